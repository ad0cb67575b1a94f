/*
 * Stacks child rectangles from the top down by rewriting their anchors, size delta and anchored
 * position, then letting RectTransform::Sync move the objects. The group registers with UiSystem,
 * whose Refresh calls SetLayout while the group is active and enabled.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/assets/Fields.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Engine {

void RectOffset::Describe(Fields<RectOffset>& f) {
    f.Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
}

namespace {
std::vector<RectTransform*> LaidOutChildren(const GameObject& o) {
    std::vector<RectTransform*> out;
    for (GameObject* c : o.Children())
        if (c->ActiveSelf())
            if (RectTransform* rt = c->GetComponent<RectTransform>())
                out.push_back(rt);
    return out;
}
} // namespace

void VerticalLayoutGroup::SetLayout() {
    RectTransform* self = Owner().GetComponent<RectTransform>();
    if (!self)
        return;
    self->SyncHierarchy();
    const Engine::Rect r = self->rect();
    const float inner = r.width - m_padding.left - m_padding.right;
    float y = m_padding.top;
    for (RectTransform* c : LaidOutChildren(Owner())) {
        // Takes in any pending move or re-parenting now; otherwise the Sync after the writes below
        // would replace the anchored position set there.
        c->Sync();
        const Engine::Rect cr = c->rect();
        const float width = m_childControlWidth ? inner : cr.width;
        const float height = cr.height;
        float x = m_padding.left;
        // With an inner width of 200 and a child 80 wide, centring adds 60 and right alignment
        // adds 120. A child wider than the inner width gets a negative shift.
        if (!m_childControlWidth) {
            switch (m_childAlignment) {
            case TextAnchor::UpperCenter:
            case TextAnchor::MiddleCenter:
            case TextAnchor::LowerCenter:
                x += (inner - width) * 0.5f;
                break;
            case TextAnchor::UpperRight:
            case TextAnchor::MiddleRight:
            case TextAnchor::LowerRight:
                x += inner - width;
                break;
            default:
                break;
            }
        }
        // Anchored at the parent's top-left corner; the anchored position places the pivot.
        c->m_anchorMin = {0, 1};
        c->m_anchorMax = {0, 1};
        c->m_sizeDelta = {width, height};
        // y grows downwards from the top edge, while local y points up, hence the minus signs.
        // Example: y 10, height 40 and pivot y 0.5 give -10 - 20 = -30, which puts the child's top
        // edge at -10.
        c->m_anchoredPosition = {x + c->m_pivot.x * width, -y - (1 - c->m_pivot.y) * height};
        c->Sync();
        y += height + m_spacing;
    }
}

// Spacing counts only between children: three of height 40 with spacing 5 and padding 10 above and
// below need 20 + 120 + 10 = 150. The empty check keeps the unsigned size() - 1 from wrapping.
float VerticalLayoutGroup::PreferredHeight() const {
    float h = m_padding.top + m_padding.bottom;
    const auto children = LaidOutChildren(Owner());
    for (RectTransform* c : children)
        h += c->rect().height;
    if (!children.empty())
        h += m_spacing * static_cast<float>(children.size() - 1);
    return h;
}

void VerticalLayoutGroup::OnCreate() {
    EnsureRectTransform(Owner());
    GetWorld().Service<UiSystem>().Add(this);
}

void VerticalLayoutGroup::OnEnable() {
    GetWorld().Service<UiSystem>().Add(this);
}

void VerticalLayoutGroup::Describe(Fields<VerticalLayoutGroup>& f) {
    f.Field("m_spacing", &VerticalLayoutGroup::m_spacing)
        .Field("m_padding", &VerticalLayoutGroup::m_padding)
        .Field("m_childAlignment", &VerticalLayoutGroup::m_childAlignment)
        .Field("m_childControlWidth", &VerticalLayoutGroup::m_childControlWidth);
}

} // namespace Engine
