// Rectangles of the user interface.
//
// A RectTransform lays its object out inside its parent's rectangle (the parent's RectTransform; for a
// root canvas, the canvas area). Units are canvas units; a rectangle's local space has its pivot at the
// origin, and its object's local position is the pivot's place in the parent's local space:
//   anchor box     = parent rect min + anchorMin/anchorMax × parent rect size
//   size           = anchor box size + sizeDelta
//   local position = anchor box min + anchor box size × pivot + anchoredPosition   (x and y; z is kept)
//   offsetMin      = lower-left corner − anchor box min  = anchoredPosition − sizeDelta × pivot
//   offsetMax      = upper-right corner − anchor box max = anchoredPosition + sizeDelta × (1 − pivot)
// With a rect parent the layout owns the object's x/y position: when the parent's size changes the
// position follows the anchors, and when code (or an animation) moves the object, the anchored position
// follows the move. Without a rect parent (a world-space canvas, or an object under a plain object) the
// anchored position simply is the local x/y position.
//
// Sibling order is drawing order: later children are drawn on top (and hit first).
#pragma once

#include "engine/assets/Fields.h"
#include "engine/input/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

#include <array>
#include <vector>

namespace Engine {

class Canvas;
class Camera;
class VerticalLayoutGroup;
class UiSystem;

// Components that want to hear when their rectangle's size or place in the canvas hierarchy changes
// (a new screen size, a new parent) derive from this as well as from Component.
class RectTransformListener {
public:
    virtual ~RectTransformListener() = default;
    virtual void OnRectTransformDimensionsChange() {}
};

// Convenience base of user-interface components.
class UIBehaviour : public Component, public RectTransformListener {};

class RectTransform : public Component {
public:
    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_anchoredPosition;
    Vec2 m_sizeDelta{100, 100};

    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    Vec2 anchoredPosition() const;
    // Setters keep the other stored values (anchoredPosition, sizeDelta) and re-place the object.
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    // Move one corner, keeping the other corner where it is.
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors: sizeDelta = size − anchor box.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The local rectangle: {−pivot × size, size}.
    Rect rect() const;
    // The parent's rectangle in the parent's local space (the canvas area for a root canvas; an empty
    // rectangle at the origin without a rect parent).
    Rect ParentRect() const;
    bool HasRectParent() const;
    // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    void GetWorldCorners(Vec3 (&corners)[4]) const;
    // The rectangle on the screen in pixels (bounds of the projected corners), for hit-testing. An
    // object under no canvas is taken as a screen-space overlay element.
    Rect ScreenRect() const;
    // The canvas this rectangle belongs to (the nearest one up the hierarchy, itself included).
    Canvas* GetCanvas() const;
    Canvas* RootCanvas() const;

    // Re-applies the layout of this rectangle: picks up moves made by others, then places the object
    // from its anchors. SyncHierarchy does the same for every rectangle from the root down to this one.
    void Sync() const;
    void SyncHierarchy() const;

    void OnCreate() override;
    static void Describe(Fields<RectTransform>& f);

private:
    friend class UiSystem;
    struct Placement {
        bool valid = false;
        bool rectParent = false;
        Ref<GameObject> parent;
        Vec2 reference; // anchor reference point used for the last placement
        Vec2 written;   // local x/y written by the last placement
    };
    // What this rectangle hangs on, looked up again only when the world's structure changed.
    struct Links {
        unsigned long long version = ~0ull;
        Canvas* ownRoot = nullptr;           // a root canvas on this object
        RectTransform* parentRect = nullptr; // the parent object's rectangle
        Canvas* canvas = nullptr;            // the nearest canvas up the hierarchy, itself included
    };
    const Links& Linked() const;
    Vec2 ReferencePoint(const Rect& parent) const;
    Vec2 AnchorBoxSize(const Rect& parent) const;
    // The screen-space root canvas on this object, if this rectangle is one's.
    Canvas* DrivingCanvas() const;

    mutable Links m_links;
    // Within one layout pass of the UiSystem a rectangle's rect() is worked out once.
    UiSystem* m_ui = nullptr;
    mutable unsigned long long m_memoPass = 0;
    mutable Rect m_memoRect;
    mutable Placement m_placement;
    // Last size and parent seen by the change notifications.
    Vec2 m_notifiedSize;
    Ref<GameObject> m_notifiedParent;
    bool m_notified = false;
};

// The object's RectTransform, added when it has none; an added one keeps the object where it stands.
RectTransform* EnsureRectTransform(GameObject& object);

// The per-world service that keeps rectangles placed, applies layout groups and calls
// OnRectTransformDimensionsChange, in the update phase (before components) and after the late updates.
class UiSystem : public WorldService {
public:
    explicit UiSystem(World& world) : m_world(&world) {}
    void Add(RectTransform* rect);
    void Add(VerticalLayoutGroup* layout);
    void OnPhase(FramePhase phase, float deltaTime) override;
    void OnComponentDestroyed(Component* component) override;
    // Places every rectangle, applies layouts and sends change notifications now.
    void Refresh();

private:
    friend class RectTransform;
    // Non-zero while a layout pass runs and no rectangle's own values can change; rect() answers are
    // remembered for the pass.
    unsigned long long m_pass = 0;
    unsigned long long m_passes = 0;
    [[maybe_unused]] World* m_world; // the world it serves
    std::vector<Ref<RectTransform>> m_rects;
    std::vector<Ref<Component>> m_listeners; // scratch of Refresh
    std::vector<Ref<VerticalLayoutGroup>> m_layouts;
};

} // namespace Engine
