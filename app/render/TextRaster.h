// Text rasterisation for the user-interface pass: each front end hands the renderer its own (SDL_ttf in
// the window, the browser's canvas on the page), so the renderer needs neither.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Vantage::Render {

// White text with coverage in alpha, RGBA rows without padding, top row first.
struct TextImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // False when the text cannot be drawn (no font); `pixelSize` is the font's size in pixels.
    virtual bool Render(const std::string& utf8, int pixelSize, TextImage& out) = 0;
};

} // namespace Vantage::Render
