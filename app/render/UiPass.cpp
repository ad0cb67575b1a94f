/*
 * Turns the canvas trees and the immediate-mode commands into pixel quads, which gather in the
 * device's batch until one FlushQuads at the end of the pass. DrawUi sets the blend state, walks
 * the root canvases depth first through DrawElement and asks TextCache for a texture wherever
 * there is text. The cache ages its textures by frame and counts the new ones, so EndFrame has to
 * close the pass after the last Get.
 */
#include "app/render/UiPass.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Vantage::Render {

TextCache::TextCache(std::unique_ptr<TextRasterizer> raster) : m_raster(std::move(raster)) {}

// The GL context that made the textures must still be current here.
TextCache::~TextCache() {
    for (auto& [key, e] : m_entries)
        glDeleteTextures(1, &e.texture);
}

// The key is text and size alone: the picture is white, and the quad's colour tints it when drawn.
// The pointer stays good while other texts are added, as a std::map does not move its entries, but
// EndFrame may erase what it points to.
const TextCache::Entry* TextCache::Get(const std::string& text, int pixelSize) {
    if (!m_raster || text.empty())
        return nullptr;
    pixelSize = std::clamp(pixelSize, 6, 200);
    auto key = std::make_pair(text, pixelSize);
    // Looked up before the limit is tested, so a text that already has its texture is not
    // deferred.
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        it->second.lastUse = m_frame;
        return &it->second;
    }
    // A limit of 0 makes no new texture. Requests are counted, not texts: the same missing text
    // asked for twice counts as two.
    if (m_newLimit >= 0 && m_newThisFrame >= m_newLimit) {
        ++m_deferredThisFrame;
        return nullptr;
    }
    // Counted before rasterising, so a text that fails uses up the limit too; it is not stored and
    // is tried again at the next request.
    ++m_newThisFrame;
    TextImage image;
    // glTexImage2D reads width * height * 4 bytes whatever the vector holds: a 10 by 4 picture
    // must bring exactly 160.
    if (!m_raster->Render(text, pixelSize, image) || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return nullptr;
    Entry e;
    e.width = image.width;
    e.height = image.height;
    e.lastUse = m_frame;
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    // GLES 2 samples a texture whose sides are not powers of two only without mipmaps and with
    // clamped edges; the default filter and wrap modes would leave the text black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    return &m_entries.emplace(key, e).first->second;
}

// An entry used in frame 0 has age 1 after that frame's call and goes at age 121, after 120 frames
// in a row without use. Erasing returns the next iterator, so the loop advances by hand only when
// it keeps an entry.
void TextCache::EndFrame() {
    ++m_frame;
    m_deferredLast = m_deferredThisFrame;
    m_newThisFrame = m_deferredThisFrame = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (m_frame - it->second.lastUse > 120) {
            glDeleteTextures(1, &it->second.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// Nested groups multiply: 0.5 inside 0.5 gives 0.25. The object's own group counts as well.
float GroupAlpha(const Engine::GameObject& o) {
    float a = 1;
    for (const Engine::GameObject* p = &o; p; p = p->Parent())
        if (auto* g = p->GetComponent<Engine::CanvasGroup>())
            a *= g->m_alpha;
    return a;
}

// The keyboard's focus: a ring around the focused control's rectangle, kept on the screen (the start
// screen's tap-anywhere button covers all of it: its ring runs along the screen's edges).
void DrawFocusRing(const Engine::Rect& r, GlDevice& device, int width, int height) {
    // A 110th of the shorter side, at least 3 pixels: about 9.8 for 1080, and 3 from 330
    // downwards.
    const float t = std::max(3.0f, static_cast<float>(std::min(width, height)) / 110.0f);
    const Engine::Rgba ring{1.0f, 0.87f, 0.55f, 1.0f};
    const float x0 = std::max(r.x - t, 0.0f), y0 = std::max(r.y - t, 0.0f);
    const float x1 = std::min(r.x + r.width + t, static_cast<float>(width));
    const float y1 = std::min(r.y + r.height + t, static_cast<float>(height));
    // Clamping leaves a negative or tiny extent for a control beyond the screen, and below two
    // thicknesses the side bars would have no length.
    if (x1 - x0 < 2 * t || y1 - y0 < 2 * t)
        return; // off the screen
    device.AddQuad(x0, y0, x1 - x0, t, width, height, ring);
    device.AddQuad(x0, y1 - t, x1 - x0, t, width, height, ring);
    // The side bars stop short of the horizontal ones by a thickness at both ends, so the four do
    // not overlap.
    device.AddQuad(x0, y0 + t, t, y1 - y0 - 2 * t, width, height, ring);
    device.AddQuad(x1 - t, y0 + t, t, y1 - y0 - 2 * t, width, height, ring);
}

// Parent before children, so children lie on top. An object without a RectTransform draws nothing
// itself, but its children are still visited. An inactive child takes its whole subtree out.
void DrawElement(const Engine::GameObject& o, GlDevice& device, TextCache& text, int width, int height,
                 const Engine::GameObject* focus) {
    auto* rt = o.GetComponent<Engine::RectTransform>();
    if (rt) {
        const Engine::Rect r = rt->ScreenRect();
        const float alpha = GroupAlpha(o);
        if (auto* img = o.GetComponent<Engine::Image>(); img && img->IsActiveAndEnabled()) {
            Engine::Rgba c = img->m_color;
            c.a *= alpha;
            // A filled image shows the part of its width that its fill amount says.
            const float shown = r.width * std::clamp(img->m_fillAmount, 0.0f, 1.0f);
            if (img->m_verticalGradient) {
                Engine::Rgba bottom = img->m_bottomColor;
                bottom.a *= alpha;
                device.AddGradientQuad(r.x, r.y, shown, r.height, width, height, c, bottom);
            } else {
                device.AddQuad(r.x, r.y, shown, r.height, width, height, c);
            }
        }
        if (auto* t = o.GetComponent<Engine::Text>(); t && t->IsActiveAndEnabled()) {
            auto* canvas = rt->RootCanvas();
            const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
            // Rounded down to whole pixels: size 20 at scale 1.5 gives 30, and a text scale of 1.5
            // then tries 45 first. If that picture is wider than the rectangle, the 30 is used,
            // even where it does not fit either.
            const int px = static_cast<int>(static_cast<float>(t->m_fontSize) * scale);
            const TextCache::Entry* e = nullptr;
            // Larger text (the player's setting) where it still fits the rectangle's width.
            if (canvas && canvas->TextScale() > 1) {
                e = text.Get(t->m_text, static_cast<int>(static_cast<float>(px) * canvas->TextScale()));
                if (e && static_cast<float>(e->width) > r.width)
                    e = nullptr;
            }
            if (!e)
                e = text.Get(t->m_text, px);
            if (e) {
                Engine::Rgba c = t->m_color;
                c.a *= alpha;
                const float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
                // A picture larger than the rectangle gets a negative offset and sticks out
                // equally on both sides.
                const float x = r.x + (r.width - w) / 2, y = r.y + (r.height - h) / 2; // centred
                device.AddQuad(x, y, w, h, width, height, c, e->texture);
            }
        }
    }
    for (const Engine::GameObject* child : o.Children())
        if (child->ActiveSelf())
            DrawElement(*child, device, text, width, height, focus);
    // Over what the control holds (a ring inside a control that fills the screen).
    if (rt && &o == focus)
        DrawFocusRing(rt->ScreenRect(), device, width, height);
}

} // namespace

void DrawUi(Engine::World& world, GlDevice& device, TextCache& text, int width, int height) {
    auto canvases = world.FindComponents<Engine::Canvas>();
    // Stable, so canvases of equal order keep the order in which the world lists them.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Engine::Canvas* a, const Engine::Canvas* b) {
        return a->m_sortingOrder < b->m_sortingOrder;
    });
    DrawUi(canvases, world, device, text, width, height);
}

void DrawUi(const std::vector<Engine::Canvas*>& canvases, Engine::World& world, GlDevice& device,
            TextCache& text, int width, int height) {
    // Overlap is decided by drawing order alone. AddQuad only collects, so this state has to hold
    // until FlushQuads.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const Engine::EventSystem* events = world.FindService<Engine::EventSystem>();
    const Engine::GameObject* focus =
        events && events->FocusVisible() ? events->CurrentSelectedGameObject() : nullptr;
    // Every quad of the pass goes into one batch: one upload, a draw call per change of texture.
    for (Engine::Canvas* c : canvases) {
        if (!c->IsActiveAndEnabled())
            continue;
        // Nested canvases are drawn with their root.
        if (!c->IsRootCanvas())
            continue;
        DrawElement(c->Owner(), device, text, width, height, focus);
    }
    // Immediate-mode boxes, labels and buttons (the assert dialog) go over everything.
    if (auto* gui = world.FindService<Engine::GuiSystem>()) {
        for (const Engine::GuiCommand& cmd : gui->LastCommands()) {
            const Engine::Rect& r = cmd.rect;
            if (cmd.kind != Engine::GuiCommandKind::Label)
                device.AddQuad(r.x, r.y, r.width, r.height, width, height, cmd.style.background);
            // A command with empty text gets no entry and shows just its background.
            if (const TextCache::Entry* e = text.Get(cmd.text, cmd.style.fontSize)) {
                const float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
                const bool centred = cmd.kind == Engine::GuiCommandKind::Button;
                const float x = centred ? r.x + (r.width - w) / 2 : r.x + 4;
                // y grows upwards, so this puts the text 4 pixels below the top edge: a box at 50
                // of height 100 with text 20 high gives 126, its top at 146 of 150.
                const float y = centred ? r.y + (r.height - h) / 2 : r.y + r.height - h - 4;
                device.AddQuad(x, y, w, h, width, height, cmd.style.textColor, e->texture);
            }
        }
    }
    device.FlushQuads();
    text.EndFrame();
}

} // namespace Vantage::Render
