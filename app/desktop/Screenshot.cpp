/*
 * Copies the bound framebuffer into memory in one read, then encodes it row by row as an 8-bit RGB
 * PNG. The pixels are read before the file is opened, and alpha is dropped on the way. Failures
 * are reported as exceptions.
 */
#include "app/desktop/Screenshot.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Vantage::Desktop {

void WriteScreenshot(const std::filesystem::path& file, int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::runtime_error("screenshot: the window has no size");
    // The factors are widened before multiplying, so the byte count is not computed in int.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Unpadded rows put row y at y * width * 4, the offset used below. The setting stays in the
    // context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // Closes the file on return and on a throw; a null pointer is not passed to fclose.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (!out)
        throw std::runtime_error("screenshot: cannot write '" + file.string() + "'");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Also frees the write struct when only the info struct failed; libpng accepts null for
        // either.
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("screenshot: out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("screenshot: failed writing '" + file.string() + "'");
    }
    png_init_io(png, out.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    // With a height of 3 the rows are written in the order 2, 1, 0.
    for (int y = height - 1; y >= 0; --y) { // GL rows start at the bottom
        const unsigned char* src = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)] = src[x * 4 + c];
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

} // namespace Vantage::Desktop
