// Fits a canvas's content rectangle to the screen's safe area (the part of the display not covered by
// rounded corners, a notch or system bars).
//
// In its first frame it finds the rectangle of m_canvas's object, shows m_bgSprite in the background
// image (or switches the image's object off when there is no picture), and updates the safe area; it
// updates again whenever its rectangle's size or place in the canvas hierarchy changes, and in the
// first frame after the screen's safe area or size changed (insets can change with no resize: a page
// going fullscreen, a system bar appearing). An update
// stretches the rectangle over its whole parent and, only when the safe area starts above the screen's
// bottom edge, pulls the bottom edge (m_useBottomSafeArea) and the top edge (m_useTopSafeArea) in by the
// safe area's insets, scaled from screen pixels to canvas units. Side insets are not handled.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace GVCore::UI {

class GorvanCanvas : public Engine::Component, public Engine::RectTransformListener {
public:
    void UpdateSafeArea();

    void OnStart() override;
    void OnUpdate() override;
    void OnRectTransformDimensionsChange() override;

    static void Describe(Engine::Fields<GorvanCanvas>& f);

    Engine::Ref<Engine::Canvas> m_canvas;
    Engine::Ref<Engine::Image> m_backgroundImage;
    std::string m_bgSprite; // sprite asset path; empty: no picture
    bool m_useTopSafeArea = false;
    bool m_useBottomSafeArea = false;
    Engine::Ref<Engine::RectTransform> rect; // found when the component starts; not stored

private:
    // The screen the last update fitted: a change of either fits again.
    Engine::Rect m_fittedSafeArea{};
    int m_fittedHeight = -1;
};

} // namespace GVCore::UI
