/*
 * Keeps a canvas rectangle inside the screen's safe area. OnStart looks the rectangle up and fits
 * it once; later fits are triggered by OnUpdate, which polls the screen, and by the dimension
 * callback. Both end in UpdateSafeArea, which notes the screen values it used so that OnUpdate
 * stays idle until they change.
 */
#include "core/adapters/GorvanCanvas.h"

#include "engine/input/Input.h"

namespace GVCore::UI {

void GorvanCanvas::OnStart() {
    if (Engine::Canvas* canvas = m_canvas.Get())
        rect = canvas->Owner().GetComponent<Engine::RectTransform>();
    if (Engine::Image* image = m_backgroundImage.Get()) {
        if (!m_bgSprite.empty())
            image->SetSprite(m_bgSprite);
        else
            image->Owner().SetActive(false);
    }
    UpdateSafeArea();
}

void GorvanCanvas::OnUpdate() {
    if (Engine::Screen::SafeArea() != m_fittedSafeArea || Engine::Screen::Height() != m_fittedHeight)
        UpdateSafeArea();
}

void GorvanCanvas::OnRectTransformDimensionsChange() {
    // Before the start rect has not been looked up, and OnStart does the first fit itself.
    if (Started())
        UpdateSafeArea();
}

void GorvanCanvas::UpdateSafeArea() {
    Engine::RectTransform* r = rect.Get();
    if (!r)
        return;
    m_fittedSafeArea = Engine::Screen::SafeArea();
    m_fittedHeight = Engine::Screen::Height();
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    const float screenHeight = static_cast<float>(Engine::Screen::Height());
    // The height of the stretched rectangle without any inset: the current height with the vertical
    // offsets taken out. Using the inset height itself would pull the edges in further on every update.
    const float height = r->rect().height - r->offsetMax().y + r->offsetMin().y;
    const Engine::Rect safe = Engine::Screen::SafeArea();
    if (safe.y > 0) {
        // With a 2000 pixel high screen, a 1000 unit high rectangle and a safe area from y 100 to
        // 1900, the bottom offset is 100 / 2000 * 1000 = 50 and the top offset 1900 / 2000 * 1000
        // - 1000 = -50, negative because it moves the edge down.
        if (m_useBottomSafeArea)
            r->SetOffsetMin({0, safe.y / screenHeight * height});
        if (m_useTopSafeArea)
            r->SetOffsetMax({0, safe.yMax() / screenHeight * height - height});
    }
}

void GorvanCanvas::Describe(Engine::Fields<GorvanCanvas>& f) {
    f.Field("m_canvas", &GorvanCanvas::m_canvas)
        .Field("m_backgroundImage", &GorvanCanvas::m_backgroundImage)
        .Field("m_bgSprite", &GorvanCanvas::m_bgSprite)
        .Field("m_useTopSafeArea", &GorvanCanvas::m_useTopSafeArea)
        .Field("m_useBottomSafeArea", &GorvanCanvas::m_useBottomSafeArea);
}

} // namespace GVCore::UI
