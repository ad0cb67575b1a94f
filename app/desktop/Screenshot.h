// Writes the current GL framebuffer as a PNG file.
#pragma once

#include <filesystem>
#include <string>

namespace Vantage::Desktop {

// Reads width × height pixels of the bound framebuffer and writes them (top row first) as an RGB PNG.
// Throws std::runtime_error naming the file when it cannot be written.
void WriteScreenshot(const std::filesystem::path& file, int width, int height);

} // namespace Vantage::Desktop
