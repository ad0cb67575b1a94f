// Graphics of the user interface: texts and images. A graphic is drawn in its object's rectangle and,
// with m_raycastTarget, takes pointer presses (see EventSystem.h). An object with a graphic gets a
// RectTransform when it has none.
#pragma once

#include "engine/math/Rgba.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace Engine {

class Graphic : public UIBehaviour {
public:
    Rgba m_color = Rgba::White();
    bool m_raycastTarget = true;

    Rgba Color() const { return m_color; }
    void SetColor(const Rgba& c) { m_color = c; }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool b) { m_raycastTarget = b; }
    RectTransform* Rect() const;
    // Drawn colour: m_color with its alpha times the CanvasGroups' alpha.
    Rgba EffectiveColor() const;

    void OnCreate() override;
    static void Describe(Fields<Graphic>& f);
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text() { m_color = Rgba(0.196f, 0.196f, 0.196f, 1); }

    std::string m_text;
    int m_fontSize = 14;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_supportRichText = true;

    // (A class cannot have a member named like itself, so the getter is GetText.)
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int s) { m_fontSize = s; }
    bool SupportRichText() const { return m_supportRichText; }
    void SetSupportRichText(bool b) { m_supportRichText = b; }
    TextAnchor Alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a) { m_alignment = a; }

    static void Describe(Fields<Engine::Text>& f);
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::string m_sprite; // asset path, may be empty
    float m_fillAmount = 1;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    // With m_verticalGradient the image fades from m_color at its top edge to m_bottomColor at its
    // bottom edge (drawn dithered, so that a gentle fade shows no steps on an 8-bit screen).
    bool m_verticalGradient = false;
    Rgba m_bottomColor = Rgba::White();

    const std::string& Sprite() const { return m_sprite; }
    void SetSprite(std::string sprite) { m_sprite = std::move(sprite); }
    float FillAmount() const { return m_fillAmount; }
    // Clamped to 0..1 (NaN counts as 0).
    void SetFillAmount(float amount);

    static void Describe(Fields<Image>& f);
};

} // namespace Engine

VANTAGE_ENUM_NAMES(Engine::TextAnchor, {{"UpperLeft", Engine::TextAnchor::UpperLeft},
                                        {"UpperCenter", Engine::TextAnchor::UpperCenter},
                                        {"UpperRight", Engine::TextAnchor::UpperRight},
                                        {"MiddleLeft", Engine::TextAnchor::MiddleLeft},
                                        {"MiddleCenter", Engine::TextAnchor::MiddleCenter},
                                        {"MiddleRight", Engine::TextAnchor::MiddleRight},
                                        {"LowerLeft", Engine::TextAnchor::LowerLeft},
                                        {"LowerCenter", Engine::TextAnchor::LowerCenter},
                                        {"LowerRight", Engine::TextAnchor::LowerRight}})
VANTAGE_ENUM_NAMES(Engine::FillMethod, {{"Horizontal", Engine::FillMethod::Horizontal},
                                        {"Vertical", Engine::FillMethod::Vertical},
                                        {"Radial360", Engine::FillMethod::Radial360}})
