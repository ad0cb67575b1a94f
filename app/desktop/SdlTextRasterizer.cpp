// The window's text: SDL_ttf with the DejaVu font.
#include "app/desktop/SdlTextRasterizer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <map>

#ifndef VANTAGE_FONT_FILE
// Used only when the build does not define a font path of its own.
#define VANTAGE_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace Vantage::Desktop {

namespace {

using Render::TextImage;
using Render::TextRasterizer;

// Keeps one open font per pixel size, so repeated text at a size does not reopen the file. The
// fonts belong to this object.
class SdlTextRasterizer final : public TextRasterizer {
public:
    SdlTextRasterizer() { m_ok = TTF_WasInit() || TTF_Init() == 0; }
    ~SdlTextRasterizer() override {
        // Fonts are closed before TTF_Quit, which they must not outlive. An entry is null where
        // opening failed.
        for (auto& [size, font] : m_fonts)
            if (font)
                TTF_CloseFont(font);
        if (m_ok)
            TTF_Quit();
    }

    // On false, out is left untouched: it is written only once the converted surface exists.
    bool Render(const std::string& utf8, int pixelSize, TextImage& out) override {
        if (!m_ok)
            return false;
        // The reference points into the map, so a font opened below is cached by the assignment. A
        // failed open stays null and is tried again at the next call.
        TTF_Font*& font = m_fonts[pixelSize];
        if (!font)
            font = TTF_OpenFont(VANTAGE_FONT_FILE, pixelSize);
        if (!font)
            return false;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s)
            return false;
        // On a little-endian machine this format lies in memory as R, G, B, A bytes.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(s);
        if (!rgba)
            return false;
        out.width = rgba->w;
        out.height = rgba->h;
        // Rows of the surface may be padded; copy them into tight rows.
        const size_t row = static_cast<size_t>(out.width) * 4;
        // A width of 3 gives rows of 12 bytes, even if the surface's pitch is 16.
        out.rgba.resize(row * static_cast<size_t>(out.height));
        for (int y = 0; y < out.height; ++y)
            std::copy_n(static_cast<unsigned char*>(rgba->pixels) +
                            static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                        row, out.rgba.data() + static_cast<size_t>(y) * row);
        SDL_FreeSurface(rgba);
        return true;
    }

private:
    std::map<int, TTF_Font*> m_fonts;
    bool m_ok = false;
};

} // namespace

std::unique_ptr<Render::TextRasterizer> MakeTextRasterizer() {
    return std::make_unique<SdlTextRasterizer>();
}

} // namespace Vantage::Desktop
