// Selectable controls and buttons.
//
// Pressing a selectable that is interactable (its own flag, every CanvasGroup above it, enabled and on
// an active object) makes its object the event system's selected object. A Button is clicked when the
// pointer is released over the button it went down on: it then invokes m_onClick in order and raises
// OnClick.
#pragma once

#include "engine/events/Event.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Engine {

class Selectable : public UIBehaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool m_interactable = true;

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool b) { m_interactable = b; }
    // Interactable, enabled, active, and allowed by the CanvasGroups above.
    bool IsInteractable() const;
    // Makes this the selected object of the world's event system (when interactable).
    void Select();

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnCreate() override;
    static void Describe(Fields<Selectable>& f);
};

class Button : public Selectable, public IPointerClickHandler {
public:
    std::vector<PersistentCall> m_onClick;
    // Raised after the configured calls.
    Event<> OnClick;

    // A click from code: does what a pointer click does when the button is interactable.
    void Press();
    int ClickCount() const { return m_clicks; }

    void OnPointerClick(const PointerEventData& eventData) override;
    static void Describe(Fields<Button>& f);

private:
    int m_clicks = 0;
};

} // namespace Engine
