/*
 * Works out where a canvas sits, how large it is and how its units map to pixels, and how groups
 * above an object dim or block it. Queries on a nested canvas resolve to the topmost canvas above
 * it, whose render mode, camera and scaler decide the result. The scale factor turns pixels into
 * canvas units for the area size, and root placement uses both to set the object's position,
 * rotation and scale. Two results are cached: the links to root and scaler, keyed by the world's
 * structure version, and the last computed scale, keyed by its inputs.
 */
#include "engine/ui/Canvas.h"

#include "engine/assets/Fields.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {
Vec2 ScreenPixels() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}
} // namespace

// The links are rebuilt only when the structure version has moved, so lookups within an unchanged
// hierarchy cost one comparison. Enabling or disabling a component does not move that version, so
// nothing that depends on the enabled state may be stored here.
const Canvas::Links& Canvas::Linked() const {
    const unsigned long long version = Owner().GetWorld().StructureVersion();
    if (m_links.version != version) {
        Links l;
        l.version = version;
        l.root = const_cast<Canvas*>(this);
        // The walk goes on to the top instead of stopping at the first canvas found, so the last
        // hit, the outermost canvas, wins.
        for (const GameObject* p = Owner().Parent(); p; p = p->Parent())
            if (Canvas* c = p->GetComponent<Canvas>()) {
                l.root = c;
                l.isRoot = false;
            }
        l.rootScaler = l.root->Owner().GetComponent<CanvasScaler>();
        m_links = l;
    }
    return m_links;
}

bool Canvas::IsRootCanvas() const {
    return Linked().isRoot;
}

Canvas* Canvas::RootCanvas() const {
    return Linked().root;
}

Camera* Canvas::EffectiveCamera() const {
    const Canvas* root = RootCanvas();
    switch (root->m_renderMode) {
    case RenderMode::ScreenSpaceOverlay:
        return nullptr;
    case RenderMode::ScreenSpaceCamera:
        return root->m_worldCamera.Get();
    case RenderMode::WorldSpace:
        return root->m_worldCamera ? root->m_worldCamera.Get() : Camera::Main();
    }
    return nullptr;
}

float Canvas::ScaleFactor() const {
    // The enabled state is tested on each call because the cached links do not notice a scaler
    // being switched off.
    if (const CanvasScaler* s = Linked().rootScaler; s && s->Enabled())
        return s->ScaleFactor();
    return 1;
}

// Gives the root's area in canvas units, also for a nested canvas: a 1920x1080 screen at scale
// factor 1.5 gives 1280x720. In world space the root's own rectangle is the area, or zero without
// one.
Vec2 Canvas::AreaSize() const {
    const Canvas* root = RootCanvas();
    if (root != this)
        return root->AreaSize();
    if (m_renderMode == RenderMode::WorldSpace) {
        const RectTransform* rt = Owner().GetComponent<RectTransform>();
        return rt ? rt->rect().size() : Vec2{};
    }
    const float sf = ScaleFactor();
    Vec2 px = ScreenPixels();
    if (m_renderMode == RenderMode::ScreenSpaceCamera)
        if (const Camera* cam = m_worldCamera.Get())
            px = cam->PixelRect().size();
    return sf > 0 ? px / sf : px;
}

// Unlike AreaSize, this measures the canvas's own rectangle, so a nested canvas can give a smaller
// size than its root.
Vec2 Canvas::Size() const {
    if (const RectTransform* rt = Owner().GetComponent<RectTransform>()) {
        rt->SyncHierarchy();
        return rt->rect().size();
    }
    return AreaSize();
}

void Canvas::PlaceRoot() const {
    if (!IsRootCanvas() || m_renderMode == RenderMode::WorldSpace)
        return;
    const RectTransform* rt = Owner().GetComponent<RectTransform>();
    if (!rt)
        return;
    // The rectangle's pivot in area space (canvas units, origin at the area's centre).
    const Vec2 a = AreaSize();
    // With an area of 1280x720, anchors 0 to 1 and a centred pivot, boxMin is (-640, -360), the
    // box is 1280x720 and the pivot lands on (0, 0).
    const Vec2 boxMin = Vec2{-a.x * 0.5f + rt->m_anchorMin.x * a.x, -a.y * 0.5f + rt->m_anchorMin.y * a.y};
    const Vec2 box{(rt->m_anchorMax.x - rt->m_anchorMin.x) * a.x,
                   (rt->m_anchorMax.y - rt->m_anchorMin.y) * a.y};
    const Vec2 pivot = boxMin + Vec2{box.x * rt->m_pivot.x, box.y * rt->m_pivot.y} + rt->m_anchoredPosition;

    GameObject& o = const_cast<GameObject&>(Owner());
    Vec3 position;
    Quat rotation;
    float scale;
    const Camera* cam = m_renderMode == RenderMode::ScreenSpaceCamera ? m_worldCamera.Get() : nullptr;
    // Camera mode without a camera is placed like an overlay, matching AreaSize, which then also
    // falls back to the screen. World units are pixels here, so a centred pivot on a 1920x1080
    // screen goes to (960, 540).
    if (!cam) {
        const Vec2 px = ScreenPixels();
        scale = ScaleFactor();
        position = {px.x * 0.5f + pivot.x * scale, px.y * 0.5f + pivot.y * scale, 0};
    } else {
        const GameObject& co = cam->Owner();
        const float d = m_planeDistance;
        // The visible height at the plane distance is spread over the area's height. An
        // orthographic size of 5 and an area 720 units high give a scale of 10 / 720, about
        // 0.0139.
        const float worldHeight = cam->m_orthographic ? 2 * cam->m_orthographicSize
                                                      : 2 * d * std::tan(cam->m_fieldOfView * 0.5f * DEG2RAD);
        scale = a.y != 0 ? worldHeight / a.y : 1;
        rotation = co.Rotation();
        position = co.Position() + rotation * Vec3{pivot.x * scale, pivot.y * scale, d};
    }
    o.SetPosition(position);
    o.SetRotation(rotation);
    // The scale wanted is a world scale, so the parent's is divided out; an axis where the
    // parent's scale is zero keeps the undivided value.
    Vec3 local{scale, scale, scale};
    if (const GameObject* p = o.Parent()) {
        const Vec3 ps = p->LossyScale();
        local = {ps.x != 0 ? scale / ps.x : scale, ps.y != 0 ? scale / ps.y : scale,
                 ps.z != 0 ? scale / ps.z : scale};
    }
    o.SetLocalScale(local);
}

Vec2 Canvas::WorldToScreen(const Vec3& world) const {
    if (const Camera* cam = EffectiveCamera()) {
        const Vec3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Without a camera the world position is taken as pixels already, which is how PlaceRoot lays
    // out an overlay.
    return {world.x, world.y};
}

void Canvas::OnCreate() {
    RectTransform* rt = Owner().GetComponent<RectTransform>();
    if (!rt)
        rt = Owner().AddComponent<RectTransform>();
    // A screen-space root is stretched over its whole area, overwriting any layout the rectangle
    // had; nested and world-space canvases keep theirs.
    if (IsRootCanvas() && m_renderMode != RenderMode::WorldSpace) {
        rt->m_anchorMin = {0, 0};
        rt->m_anchorMax = {1, 1};
        rt->m_pivot = {0.5f, 0.5f};
        rt->m_anchoredPosition = {};
        rt->m_sizeDelta = {};
        rt->Sync();
    }
    // Asking for a service creates it on first use, so the first canvas brings both into the world
    // and later ones find them there.
    GetWorld().Service<UiSystem>();
    GetWorld().Service<EventSystem>();
}

void Canvas::Describe(Fields<Canvas>& f) {
    f.Field("m_renderMode", &Canvas::m_renderMode)
        .Field("m_worldCamera", &Canvas::m_worldCamera)
        .Field("m_planeDistance", &Canvas::m_planeDistance)
        .Field("m_sortingOrder", &Canvas::m_sortingOrder);
}

// ---- CanvasScaler ----

float CanvasScaler::ScaleFactor() const {
    if (m_uiScaleMode == ScaleMode::ConstantPixelSize)
        return m_scaleFactor > 0 ? m_scaleFactor : 1;
    Vec2 px = ScreenPixels();
    if (const Canvas* c = Owner().GetComponent<Canvas>())
        if (c->m_renderMode == RenderMode::ScreenSpaceCamera)
            if (const Camera* cam = c->m_worldCamera.Get())
                px = cam->PixelRect().size();
    // Written as negated comparisons so that NaN is turned away as well as zero and negative
    // sizes, keeping the divisions and logarithms below defined.
    if (!(m_referenceResolution.x > 0) || !(m_referenceResolution.y > 0) || !(px.x > 0) || !(px.y > 0))
        return 1;
    const float inputs[5] = {px.x, px.y, m_referenceResolution.x, m_referenceResolution.y,
                             m_matchWidthOrHeight};
    // The inputs are compared bit by bit, so a NaN match value can still hit the cache, which a
    // float comparison would never allow.
    std::array<std::uint32_t, 5> from;
    static_assert(sizeof(from) == sizeof(inputs));
    std::memcpy(from.data(), inputs, sizeof(inputs));
    if (m_scaled.set && m_scaled.from == from)
        return m_scaled.scale;
    // Blending logarithms makes doubling and halving cancel out: 1600x300 against a reference of
    // 800x600 gives 1 and -1, and a match of 0.5 yields a scale of 1, where a plain average would
    // give 1.25.
    const float logW = std::log2(px.x / m_referenceResolution.x);
    const float logH = std::log2(px.y / m_referenceResolution.y);
    const float t = Clamp01(m_matchWidthOrHeight);
    m_scaled = {from, std::exp2(logW + (logH - logW) * t), true};
    return m_scaled.scale;
}

void CanvasScaler::Describe(Fields<CanvasScaler>& f) {
    f.Field("m_uiScaleMode", &CanvasScaler::m_uiScaleMode)
        .Field("m_referenceResolution", &CanvasScaler::m_referenceResolution)
        .Field("m_matchWidthOrHeight", &CanvasScaler::m_matchWidthOrHeight)
        .Field("m_scaleFactor", &CanvasScaler::m_scaleFactor);
}

// ---- CanvasGroup ----

void CanvasGroup::Describe(Fields<CanvasGroup>& f) {
    f.Field("m_alpha", &CanvasGroup::m_alpha)
        .Field("m_interactable", &CanvasGroup::m_interactable)
        .Field("m_blocksRaycasts", &CanvasGroup::m_blocksRaycasts);
}

float EffectiveAlpha(const GameObject& object) {
    float a = 1;
    for (const GameObject* o = &object; o; o = o->Parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled())
                a *= g->m_alpha;
    return a;
}

// One enabled group that refuses is enough, wherever it sits on the way up; a group nearer the
// object cannot lift the refusal.
bool GroupsAllowInteraction(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled() && !g->m_interactable)
                return false;
    return true;
}

// Follows the same veto rule, but on its own flag, so a group may stop interaction and still block
// raycasts.
bool GroupsAllowRaycasts(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled() && !g->m_blocksRaycasts)
                return false;
    return true;
}

} // namespace Engine
