/*
 * Gives graphics their rectangle, drawn colour and field descriptions. Creation ensures the
 * RectTransform that Rect() later looks up, and the colour is worked out on request from the
 * object's current groups.
 */
#include "engine/ui/Graphic.h"

#include "engine/assets/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace Engine {

RectTransform* Graphic::Rect() const {
    return Owner().GetComponent<RectTransform>();
}

// Works on a copy, so m_color keeps its own alpha: 0.8 under two groups of 0.5 is drawn at 0.2.
Rgba Graphic::EffectiveColor() const {
    Rgba c = m_color;
    c.a *= EffectiveAlpha(Owner());
    return c;
}

void Graphic::OnCreate() {
    EnsureRectTransform(Owner());
}

void Graphic::Describe(Fields<Graphic>& f) {
    f.Field("m_color", &Graphic::m_color).Field("m_raycastTarget", &Graphic::m_raycastTarget);
}

void Text::Describe(Fields<Engine::Text>& f) {
    f.Base<Graphic>()
        .Field("m_text", &Text::m_text)
        .Field("m_fontSize", &Text::m_fontSize)
        .Field("m_alignment", &Text::m_alignment)
        .Field("m_supportRichText", &Text::m_supportRichText);
}

void Image::SetFillAmount(float amount) {
    // NaN is caught before the clamp because comparisons with it are false; 1.5 becomes 1.
    m_fillAmount = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

void Image::Describe(Fields<Image>& f) {
    f.Base<Graphic>()
        .Field("m_sprite", &Image::m_sprite)
        .Field("m_fillAmount", &Image::m_fillAmount)
        .Field("m_fillMethod", &Image::m_fillMethod)
        .Field("m_verticalGradient", &Image::m_verticalGradient)
        .Field("m_bottomColor", &Image::m_bottomColor);
}

} // namespace Engine
