/*
 * Works out rectangles from anchors, pivot and size delta, and keeps each object's local x/y in
 * step with them. Sizes come from above: rect() asks the parent's rect(), up to a canvas area or
 * an empty rectangle. Sync works both ways, first taking in moves found on the object, then
 * writing the anchored place, and it records what it wrote so that the next call can tell an
 * outside move from its own. UiSystem::Refresh syncs the active registered rectangles, runs the
 * layout groups, then reports changes of size or parent.
 */
#include "engine/ui/RectTransform.h"

#include "engine/assets/Fields.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Engine {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vec2 XY(const Vec3& v) {
    return {v.x, v.y};
}
} // namespace

// The pointers are reused until StructureVersion changes. The render mode is not among them, so
// DrivingCanvas reads it afresh on each call.
const RectTransform::Links& RectTransform::Linked() const {
    const unsigned long long version = Owner().GetWorld().StructureVersion();
    if (m_links.version != version) {
        Links l;
        l.version = version;
        Canvas* own = Owner().GetComponent<Canvas>();
        l.ownRoot = own && own->IsRootCanvas() ? own : nullptr;
        const GameObject* p = Owner().Parent();
        l.parentRect = p ? p->GetComponent<RectTransform>() : nullptr;
        l.canvas = own ? own : (p ? p->GetComponentInParent<Canvas>() : nullptr);
        m_links = l;
    }
    return m_links;
}

Canvas* RectTransform::DrivingCanvas() const {
    Canvas* c = Linked().ownRoot;
    return c && c->m_renderMode != RenderMode::WorldSpace ? c : nullptr;
}

bool RectTransform::HasRectParent() const {
    return DrivingCanvas() || Linked().parentRect;
}

Rect RectTransform::ParentRect() const {
    if (Canvas* c = DrivingCanvas()) {
        const Vec2 a = c->AreaSize();
        return {-a.x * 0.5f, -a.y * 0.5f, a.x, a.y};
    }
    if (const RectTransform* prt = Linked().parentRect)
        return prt->rect();
    return {};
}

Vec2 RectTransform::AnchorBoxSize(const Rect& parent) const {
    return Mul(m_anchorMax - m_anchorMin, parent.size());
}

// Example: in a parent rectangle {-400, -300, 800, 600}, anchors (0, 0) and (1, 0) with pivot
// (0.5, 0.5) give a box minimum of (-400, -300), a box size of (800, 0) and the point (0, -300).
Vec2 RectTransform::ReferencePoint(const Rect& parent) const {
    const Vec2 boxMin = parent.min() + Mul(m_anchorMin, parent.size());
    return boxMin + Mul(AnchorBoxSize(parent), m_pivot);
}

Rect RectTransform::rect() const {
    // Pass 0 means that no layout pass is running or that OnCreate has not set m_ui yet; the
    // rectangle is then worked out anew.
    const unsigned long long pass = m_ui ? m_ui->m_pass : 0;
    if (pass && m_memoPass == pass)
        return m_memoRect;
    // Coinciding anchors give an empty box, so the size delta is the size itself. Anchors 0 and 1
    // across an 800 wide parent with a size delta of -20 give 780.
    const Vec2 size = AnchorBoxSize(ParentRect()) + m_sizeDelta;
    const Rect r{-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
    if (pass) {
        m_memoPass = pass;
        m_memoRect = r;
    }
    return r;
}

void RectTransform::Sync() const {
    auto* self = const_cast<RectTransform*>(this);
    GameObject& o = Owner();
    GameObject* parent = o.Parent();
    if (Canvas* c = DrivingCanvas()) {
        // A screen-space root: the canvas places the object; moves by others do not count.
        m_placement = Placement{true, true, Ref<GameObject>(parent), {}, {}};
        c->PlaceRoot();
        return;
    }
    const Vec3 local = o.LocalPosition();
    // Without a rect parent the local position leads and the anchored position copies it. The
    // record says rectParent = false, so if a rect parent appears later, the copied value is used
    // as the offset from its anchors.
    if (!HasRectParent()) {
        self->m_anchoredPosition = XY(local);
        m_placement = Placement{true, false, Ref<GameObject>(parent), {}, XY(local)};
        return;
    }
    const Vec2 ref = ReferencePoint(ParentRect());
    // Laid out again only when something it depends on changed: its parent, the point its anchors
    // give in the parent's rectangle (the parent's rectangle, the canvas's scale and the screen size
    // all come in through it), its anchored position or where someone else put it.
    if (m_placement.valid && m_placement.rectParent && parent == m_placement.parent.Get() &&
        ref == m_placement.reference && XY(local) == m_placement.written &&
        ref + m_anchoredPosition == m_placement.written)
        return;
    // Settles who changed what since the last placement. Example: reference x 0, written x 10, and
    // other code moves the object to 25: the anchored x becomes 25. If the reference has also
    // shifted to 5, the old one is still subtracted, and the object lands at 30. When only
    // m_anchoredPosition was changed, neither branch runs and the new value is placed below.
    if (m_placement.valid && m_placement.rectParent) {
        if (parent != m_placement.parent.Get())
            self->m_anchoredPosition = XY(local) - ref; // re-parented: it keeps the transform it was given
        else if (XY(local) != m_placement.written)
            self->m_anchoredPosition = XY(local) - m_placement.reference; // moved by someone else
    }
    const Vec2 place = ref + m_anchoredPosition;
    if (place != XY(local))
        o.SetLocalPosition({place.x, place.y, local.z});
    m_placement = Placement{true, true, Ref<GameObject>(parent), ref, place};
}

// The chain is collected from this object upwards and walked backwards, so ancestors are placed
// first. Objects without a RectTransform are passed over, not treated as the end.
void RectTransform::SyncHierarchy() const {
    std::vector<const RectTransform*> chain;
    for (const GameObject* g = &Owner(); g; g = g->Parent())
        if (const RectTransform* rt = g->GetComponent<RectTransform>())
            chain.push_back(rt);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->Sync();
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return m_anchoredPosition;
}

// The first Sync settles a pending move or re-parenting under the old anchors, which fixes the
// anchored position; the second places the object by the new ones. SetAnchorMax and SetPivot need
// the same order, since they shift the reference point too.
void RectTransform::SetAnchorMin(Vec2 v) {
    Sync();
    m_anchorMin = v;
    Sync();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Sync();
    m_anchorMax = v;
    Sync();
}

void RectTransform::SetPivot(Vec2 v) {
    Sync();
    m_pivot = v;
    Sync();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    Sync();
    m_sizeDelta = v;
    Sync();
}

// Without the first Sync, a pending outside move would be taken in by the last one and replace v.
void RectTransform::SetAnchoredPosition(Vec2 v) {
    Sync();
    m_anchoredPosition = v;
    // Sync copies the local position into the anchored one here, so v must be written to the
    // object or it would be lost.
    if (!HasRectParent()) {
        const Vec3 l = Owner().LocalPosition();
        Owner().SetLocalPosition({v.x, v.y, l.z});
    }
    Sync();
}

Vec2 RectTransform::offsetMin() const {
    Sync();
    return m_anchoredPosition - Mul(m_sizeDelta, m_pivot);
}

Vec2 RectTransform::offsetMax() const {
    Sync();
    return m_anchoredPosition + Mul(m_sizeDelta, Vec2{1, 1} - m_pivot);
}

// The opposite offset is read before the size changes. Example in x with pivot 0.5: offsetMax 50
// and v -30 give a size delta of 80 and an anchored position of -30 + 40 = 10, so offsetMax is
// still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 max = offsetMax();
    m_sizeDelta = max - v;
    SetAnchoredPosition(v + Mul(m_sizeDelta, m_pivot));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 min = offsetMin();
    m_sizeDelta = v - min;
    SetAnchoredPosition(min + Mul(m_sizeDelta, m_pivot));
}

// Example: with anchors 0 and 1 across an 800 wide parent, a size of 300 stores a size delta of
// -500. A bad axis throws before anything changes.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1)
        throw std::out_of_range("rectangle axis " + std::to_string(axis) + " is not 0 (x) or 1 (y)");
    Sync();
    const Vec2 box = AnchorBoxSize(ParentRect());
    if (axis == 0)
        m_sizeDelta.x = size - box.x;
    else
        m_sizeDelta.y = size - box.y;
    Sync();
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    SyncHierarchy();
    const Rect r = rect();
    const GameObject& o = Owner();
    return {o.TransformPoint({r.xMin(), r.yMin(), 0}), o.TransformPoint({r.xMin(), r.yMax(), 0}),
            o.TransformPoint({r.xMax(), r.yMax(), 0}), o.TransformPoint({r.xMax(), r.yMin(), 0})};
}

void RectTransform::GetWorldCorners(Vec3 (&corners)[4]) const {
    const auto c = GetWorldCorners();
    std::copy(c.begin(), c.end(), corners);
}

Rect RectTransform::ScreenRect() const {
    const auto corners = GetWorldCorners();
    Canvas* root = RootCanvas();
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // The first corner seeds the bounds, so the zeros above never count. Taking all four corners
    // also covers rotated rectangles.
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vec2 s = root ? root->WorldToScreen(corners[i]) : XY(corners[i]);
        if (i == 0) {
            xmin = xmax = s.x;
            ymin = ymax = s.y;
        } else {
            xmin = std::min(xmin, s.x);
            xmax = std::max(xmax, s.x);
            ymin = std::min(ymin, s.y);
            ymax = std::max(ymax, s.y);
        }
    }
    return Rect::MinMax(xmin, ymin, xmax, ymax);
}

Canvas* RectTransform::GetCanvas() const {
    return Linked().canvas;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* c = GetCanvas();
    return c ? c->RootCanvas() : nullptr;
}

void RectTransform::OnCreate() {
    m_ui = &GetWorld().Service<UiSystem>();
    m_ui->Add(this);
    Sync();
}

void RectTransform::Describe(Fields<RectTransform>& f) {
    f.Field("m_anchorMin", &RectTransform::m_anchorMin)
        .Field("m_anchorMax", &RectTransform::m_anchorMax)
        .Field("m_pivot", &RectTransform::m_pivot)
        .Field("m_anchoredPosition", &RectTransform::m_anchoredPosition)
        .Field("m_sizeDelta", &RectTransform::m_sizeDelta);
}

RectTransform* EnsureRectTransform(GameObject& object) {
    if (RectTransform* rt = object.GetComponent<RectTransform>())
        return rt;
    // Writing the old position back looks like an outside move to Sync, which then derives the
    // anchored position from it.
    const Vec3 local = object.LocalPosition();
    RectTransform* rt = object.AddComponent<RectTransform>();
    if (object.LocalPosition() != local) {
        // Placed by its new anchors: put it back, so the anchored position takes up where it was.
        object.SetLocalPosition(local);
        rt->Sync();
    }
    return rt;
}

// ---- UiSystem ----

void UiSystem::Add(RectTransform* rect) {
    for (auto& r : m_rects)
        if (r.Get() == rect)
            return;
    m_rects.emplace_back(rect);
}

void UiSystem::Add(VerticalLayoutGroup* layout) {
    for (auto& r : m_layouts)
        if (r.Get() == layout)
            return;
    m_layouts.emplace_back(layout);
}

// Entries are emptied, not erased, because Refresh may be walking these lists by index; it drops
// the empty ones at its next start.
void UiSystem::OnComponentDestroyed(Component* component) {
    for (auto& r : m_rects)
        if (static_cast<Component*>(r.Get()) == component)
            r.Reset();
    for (auto& r : m_layouts)
        if (static_cast<Component*>(r.Get()) == component)
            r.Reset();
}

void UiSystem::OnPhase(FramePhase phase, float) {
    if (phase == FramePhase::Update || phase == FramePhase::LateUpdate)
        Refresh();
}

void UiSystem::Refresh() {
    m_rects.erase(std::remove_if(m_rects.begin(), m_rects.end(),
                                 [](const Ref<RectTransform>& r) { return r.Get() == nullptr; }),
                  m_rects.end());
    // Rectangles added while this runs (by change listeners) wait for the next refresh; the list is
    // walked by index because adding may move it.
    const size_t count = m_rects.size();
    // Each pass takes a new number, so rectangles remembered in earlier passes go stale without
    // being cleared. Syncing changes positions but not sizes, which is why rect() may be
    // remembered here.
    m_pass = ++m_passes;
    for (size_t i = 0; i < count; ++i)
        if (RectTransform* rt = m_rects[i].Get(); rt && rt->Owner().ActiveInHierarchy())
            rt->Sync(); // creation order puts parents before children
    m_pass = 0;
    m_layouts.erase(std::remove_if(m_layouts.begin(), m_layouts.end(),
                                   [](const Ref<VerticalLayoutGroup>& r) { return r.Get() == nullptr; }),
                    m_layouts.end());
    const size_t layouts = m_layouts.size();
    // The pass is off because SetLayout changes size deltas. The second bound matters when a
    // nested Refresh has shortened the list.
    for (size_t i = 0; i < layouts && i < m_layouts.size(); ++i)
        if (VerticalLayoutGroup* g = m_layouts[i].Get(); g && g->IsActiveAndEnabled())
            g->SetLayout();
    m_pass = ++m_passes;
    for (size_t i = 0; i < count && i < m_rects.size(); ++i) {
        RectTransform* rt = m_rects[i].Get();
        if (!rt || !rt->Owner().ActiveInHierarchy())
            continue;
        const Vec2 size = rt->rect().size();
        GameObject* parent = rt->Owner().Parent();
        // The first sighting only records a baseline, so a new rectangle sends no notification for
        // its initial size.
        if (!rt->m_notified) {
            rt->m_notified = true;
            rt->m_notifiedSize = size;
            rt->m_notifiedParent = Ref<GameObject>(parent);
            continue;
        }
        if (size == rt->m_notifiedSize && parent == rt->m_notifiedParent.Get())
            continue;
        // Stored before the listeners run, so a nested Refresh does not report the same change
        // again.
        rt->m_notifiedSize = size;
        rt->m_notifiedParent = Ref<GameObject>(parent);
        m_listeners.clear();
        for (auto& c : rt->Owner().Components())
            if (dynamic_cast<RectTransformListener*>(c.get()))
                m_listeners.emplace_back(c.get());
        const auto listeners = std::move(m_listeners); // a listener may refresh again
        // Listeners may resize rectangles, so remembering stops while they run and resumes under a
        // new number.
        m_pass = 0;
        for (auto& l : listeners)
            if (Component* c = l.Get(); c && c->IsActiveAndEnabled())
                dynamic_cast<RectTransformListener*>(c)->OnRectTransformDimensionsChange();
        m_pass = ++m_passes;
    }
    m_pass = 0;
}

} // namespace Engine
