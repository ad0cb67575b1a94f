// The web's text: the browser draws it on a 2-D canvas; the pixels come back as white with coverage.
#include "app/render/TextRaster.h"
#include "app/web/WebPlatform.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>

// Returns malloc'ed [width, height, rgba...] (two 32-bit integers, then the pixels), or null.
EM_JS(int*, vantage_render_text, (const char* text, int pixelSize), {
    const image = VantagePage.renderText(UTF8ToString(text), pixelSize);
    if (!image)
        return 0;
    const ptr = _malloc(8 + image.data.length);
    if (!ptr)
        return 0;
    HEAP32[ptr >> 2] = image.width;
    HEAP32[(ptr >> 2) + 1] = image.height;
    HEAPU8.set(image.data, ptr + 8);
    return ptr;
});

namespace Vantage::Web {

namespace {

using Render::TextImage;
using Render::TextRasterizer;

class CanvasTextRasterizer final : public TextRasterizer {
public:
    bool Render(const std::string& utf8, int pixelSize, TextImage& out) override {
        int* block = vantage_render_text(utf8.c_str(), pixelSize);
        if (!block)
            return false;
        const int w = block[0], h = block[1];
        const bool ok = w > 0 && h > 0 && w <= 8192 && h <= 8192;
        if (ok) {
            out.width = w;
            out.height = h;
            out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            std::memcpy(out.rgba.data(), block + 2, out.rgba.size());
        }
        std::free(block);
        return ok;
    }
};

} // namespace

std::unique_ptr<Render::TextRasterizer> MakeTextRasterizer() {
    return std::make_unique<CanvasTextRasterizer>();
}

} // namespace Vantage::Web
