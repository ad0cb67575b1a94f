// Text rasterisation for the user-interface pass: each window supplies its own (SDL_ttf on the desktop,
// the browser's canvas on the web) through MakeTextRasterizer, which the window's library defines.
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

std::unique_ptr<TextRasterizer> MakeTextRasterizer();

} // namespace Vantage::Render
