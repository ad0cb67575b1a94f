// The window's text rasteriser for the renderer: SDL_ttf with the DejaVu font (no text where the font
// cannot be opened).
#pragma once

#include "app/render/TextRaster.h"

#include <memory>

namespace Vantage::Desktop {

std::unique_ptr<Render::TextRasterizer> MakeTextRasterizer();

} // namespace Vantage::Desktop
