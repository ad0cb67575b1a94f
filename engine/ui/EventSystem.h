// The event system: pointer presses on user-interface elements and the selected control.
//
// Each frame in the update phase (after input is latched, before components update) it looks at the
// primary pointer (Input::GetMouseButtonDown/Up(0) and Input::MousePosition(); a touch counts):
//   - Hit-testing: the raycast targets are the enabled Graphics with m_raycastTarget on active objects
//     whose screen rectangle holds the pointer and that no CanvasGroup with m_blocksRaycasts false
//     hides; the topmost in drawing order wins (canvases by drawing order, then depth first through the
//     tree: later siblings and children above their parents).
//   - Press: the object that takes the press is the first object, from the hit one up through its
//     parents, with an IPointerDownHandler (else the first with an IPointerClickHandler); its handlers
//     get OnPointerDown. The selection is cleared unless the nearest Selectable from the hit object up
//     is the selected one; a pressed Selectable that is interactable then selects itself. So the
//     selected object is the last pressed interactable selectable, none after a press on anything else.
//   - Release: the pressed object's IPointerUpHandlers get OnPointerUp; if the first object from the
//     hit one up with an IPointerClickHandler is the pressed object, its click handlers get
//     OnPointerClick (a Button then clicks).
// Objects are kept as handles: a destroyed selection or pressed object reads as none.
#pragma once

#include "engine/scene/World.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace Engine {

class Canvas;
class Graphic;

class EventSystem : public WorldService {
public:
    explicit EventSystem(World& world);

    // The world's event system (created on first use).
    static EventSystem& Current(World& world);
    static EventSystem& Current();

    GameObject* CurrentSelectedGameObject() const { return m_selected.Get(); }
    void SetSelectedGameObject(GameObject* object) { m_selected = Ref<GameObject>(object); }
    // Whether the selection is shown as the keyboard's focus: set by keyboard navigation, cleared by
    // the next pointer press (a pointer user sees no focus ring).
    bool FocusVisible() const { return m_focusVisible && m_selected.Get(); }
    void SetFocusVisible(bool visible) { m_focusVisible = visible; }
    // The object holding the current press (none when the pointer is up).
    GameObject* PressedGameObject() const { return m_pressed.Get(); }

    // The topmost raycast-target graphic at a screen point, or null.
    Graphic* RaycastTop(Vec2 screenPoint) const;
    // Every raycast target at the point, topmost first.
    std::vector<Graphic*> RaycastAll(Vec2 screenPoint) const;

    // Sends a press / release at a point now (the update phase does this from the input).
    void PointerDown(Vec2 screenPoint);
    void PointerUp(Vec2 screenPoint);

    void OnPhase(FramePhase phase, float deltaTime) override;

private:
    // Whether the graphic takes a press at the point: drawn, a raycast target, not blocked by its groups.
    bool IsHitAt(const Graphic& g, Vec2 screenPoint) const;
    // The raycast targets in drawing order into m_drawn (storage kept between calls).
    void CollectDrawn() const;

    World* m_world;
    // The world's canvases, found again only when its structure or an activation changed.
    mutable unsigned long long m_canvasStructure = ~0ull, m_canvasActivation = ~0ull;
    mutable std::vector<Canvas*> m_canvases;
    mutable std::vector<Canvas*> m_roots;
    mutable std::vector<Graphic*> m_drawn;
    Ref<GameObject> m_selected;
    Ref<GameObject> m_pressed;
    Vec2 m_pressPosition;
    bool m_eligibleForClick = false;
    bool m_focusVisible = false;
};

} // namespace Engine
