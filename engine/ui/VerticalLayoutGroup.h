// A vertical list: the active children with a RectTransform are laid out top to bottom inside the
// padding, m_spacing apart, each keeping its own height. With m_childControlWidth each child is as wide
// as the inner width; otherwise it keeps its width and is aligned by m_childAlignment's horizontal part.
// Children are anchored and pivoted at their top-left corner by the layout. Layout happens each frame
// (UiSystem) and on SetLayout().
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void Describe(Fields<RectOffset>& f);
};

class VerticalLayoutGroup : public UIBehaviour {
public:
    float m_spacing = 0;
    RectOffset m_padding;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
    bool m_childControlWidth = true;

    // Lays the children out now.
    void SetLayout();
    // Height the children need: padding + heights + spacing.
    float PreferredHeight() const;

    void OnCreate() override;
    void OnEnable() override;
    static void Describe(Fields<VerticalLayoutGroup>& f);
};

} // namespace Engine
