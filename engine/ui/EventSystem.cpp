/*
 * Turns the primary pointer's presses and releases into handler calls on user-interface objects.
 * In the update phase OnPhase sends a press to PointerDown and a release to PointerUp; both ask
 * RaycastTop for the graphic under the point, which refreshes the drawing-ordered list and
 * searches it from its end. PointerDown leaves the pressed object, its position and the click
 * eligibility for the next PointerUp, which uses them up. Handlers run arbitrary code, so objects
 * needed across a handler call are kept as Refs.
 */
#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace Engine {

namespace {

// The first object from `start` up through its parents with an active, enabled component that is an I.
template <class I> GameObject* FindHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->Parent())
        for (auto& c : o->Components())
            if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled())
                return o;
    return nullptr;
}

// Receivers are gathered as Refs before the first call, because a handler may add or remove
// components or destroy the target while the list is walked. Each is checked again just before its
// turn, so one that an earlier handler destroyed or disabled is skipped.
template <class I, class Call> void SendTo(GameObject* target, Call call) {
    if (!target)
        return;
    std::vector<Ref<Component>> receivers;
    for (auto& c : target->Components())
        if (dynamic_cast<I*>(c.get()))
            receivers.emplace_back(c.get());
    for (auto& r : receivers)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            call(*dynamic_cast<I*>(c));
}

} // namespace

EventSystem::EventSystem(World& world) : m_world(&world) {
    world.Service<InputState>();
}

EventSystem& EventSystem::Current(World& world) {
    return world.Service<EventSystem>();
}

EventSystem& EventSystem::Current() {
    return World::Current().Service<EventSystem>();
}

void EventSystem::CollectDrawn() const {
    // Both versions start at ~0, so the first call looks the canvases up. The raw pointers in
    // m_canvases are reused only while neither version has moved.
    if (m_canvasStructure != m_world->StructureVersion() ||
        m_canvasActivation != m_world->ActivationVersion()) {
        m_canvasStructure = m_world->StructureVersion();
        m_canvasActivation = m_world->ActivationVersion();
        m_canvases = m_world->FindComponents<Canvas>(false);
    }
    // Drawing order: root canvases (others before overlays, then by sorting order, then scene order),
    // each tree depth first with a parent before its children.
    m_roots.clear();
    // Roots are filtered and sorted on every call, since m_renderMode and m_sortingOrder are plain
    // fields that can change without touching either version. Nested canvases are left out here;
    // their graphics are reached through the root's tree.
    for (Canvas* c : m_canvases)
        if (c->IsRootCanvas() && c->IsActiveAndEnabled())
            m_roots.push_back(c);
    const auto before = [](const Canvas* a, const Canvas* b) {
        const bool ao = a->m_renderMode == RenderMode::ScreenSpaceOverlay;
        const bool bo = b->m_renderMode == RenderMode::ScreenSpaceOverlay;
        // The overlay test outranks the sorting order: an overlay with order 0, a camera canvas
        // with 5 and a world-space one with 2 end up as world-space, camera, overlay.
        if (ao != bo)
            return !ao;
        return a->m_sortingOrder < b->m_sortingOrder;
    };
    // A stable insertion sort: few canvases, and nothing allocated.
    for (size_t i = 1; i < m_roots.size(); ++i)
        for (size_t j = i; j > 0 && before(m_roots[j], m_roots[j - 1]); --j)
            std::swap(m_roots[j], m_roots[j - 1]);
    m_drawn.clear();
    for (Canvas* root : m_roots)
        root->Owner().VisitDepthFirst(false, [this](const GameObject& o) {
            // Graphics go in unfiltered, disabled ones and non-targets included; IsHitAt sorts
            // them out for the point in question.
            for (auto& c : o.Components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()))
                    m_drawn.push_back(g);
            return true;
        });
}

bool EventSystem::IsHitAt(const Graphic& g, Vec2 screenPoint) const {
    if (!g.IsActiveAndEnabled() || !g.m_raycastTarget || !GroupsAllowRaycasts(g.Owner()))
        return false;
    const RectTransform* rt = g.Rect();
    return rt && rt->ScreenRect().Contains(screenPoint);
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screenPoint) const {
    CollectDrawn();
    std::vector<Graphic*> hits;
    // Walking backwards from the last drawn graphic gives the topmost first.
    for (auto it = m_drawn.rbegin(); it != m_drawn.rend(); ++it) {
        if (IsHitAt(**it, screenPoint))
            hits.push_back(*it);
    }
    return hits;
}

Graphic* EventSystem::RaycastTop(Vec2 screenPoint) const {
    CollectDrawn();
    for (auto it = m_drawn.rbegin(); it != m_drawn.rend(); ++it) {
        if (IsHitAt(**it, screenPoint))
            return *it;
    }
    return nullptr;
}

void EventSystem::PointerDown(Vec2 screenPoint) {
    m_focusVisible = false;
    Graphic* g = RaycastTop(screenPoint);
    GameObject* hit = g ? g->OwnerPtr() : nullptr;
    const Ref<GameObject> hitRef(hit);

    // The selection goes unless the press lands on the selected control again; a pressed selectable
    // selects itself in its own handler.
    GameObject* selectable = nullptr;
    for (GameObject* o = hit; o && !selectable; o = o->Parent())
        if (o->GetComponent<Selectable>())
            selectable = o;
    if (selectable != m_selected.Get())
        m_selected.Reset();

    PointerEventData e;
    // The first touch's finger id, or -1 when there is no touch.
    e.pointerId = Input::State().TouchCount() > 0 ? Input::State().GetTouch(0).fingerId : -1;
    e.position = screenPoint;
    e.pressPosition = screenPoint;
    e.delta = Input::State().PointerDelta();
    e.pointerCurrentRaycast = hit;
    e.eligibleForClick = true;

    GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
    // An object that only handles clicks still becomes the pressed one, so its release can click;
    // with downTarget null, no OnPointerDown is sent.
    GameObject* pressed = downTarget ? downTarget : FindHandler<IPointerClickHandler>(hit);
    // The press state is stored before the handlers run, so they already see this object as
    // PressedGameObject().
    m_pressed = Ref<GameObject>(pressed);
    m_pressPosition = screenPoint;
    m_eligibleForClick = pressed != nullptr;
    e.pointerPress = pressed;
    SendTo<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::PointerUp(Vec2 screenPoint) {
    // The press is taken over locally and cleared first, so handlers see no pressed object and a
    // press made from inside a handler is not wiped by this reset.
    const Ref<GameObject> pressed = m_pressed;
    m_pressed.Reset();
    Graphic* g = RaycastTop(screenPoint);
    GameObject* hit = g ? g->OwnerPtr() : nullptr;

    PointerEventData e;
    e.pointerId = Input::State().TouchCount() > 0 ? Input::State().GetTouch(0).fingerId : -1;
    e.position = screenPoint;
    e.pressPosition = m_pressPosition;
    e.delta = Input::State().PointerDelta();
    e.pointerCurrentRaycast = hit;
    e.pointerPress = pressed.Get();
    e.eligibleForClick = m_eligibleForClick;
    e.clickCount = 1;
    // The click target is settled before OnPointerUp runs, so changes that handler makes to the
    // tree do not redirect the click.
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
    SendTo<IPointerUpHandler>(pressed.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // Pressing a button's label and releasing on its icon still clicks, as both searches climb to
    // the same button. An object that took the press with a down handler but has no click handler
    // gets none. If OnPointerUp destroyed the object, the Ref is null and the click is dropped.
    if (pressed && clickTarget == pressed.Get() && m_eligibleForClick)
        SendTo<IPointerClickHandler>(pressed.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    m_eligibleForClick = false;
}

void EventSystem::OnPhase(FramePhase phase, float) {
    if (phase != FramePhase::Update)
        return;
    // The press is handled before the release, so a tap that starts and ends within one frame
    // still clicks.
    InputState& in = m_world->Service<InputState>();
    if (in.GetMouseButtonDown(0))
        PointerDown(in.MousePosition());
    if (in.GetMouseButtonUp(0))
        PointerUp(in.MousePosition());
}

} // namespace Engine
