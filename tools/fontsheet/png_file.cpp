// png_file.cpp - PNG encoding through libpng, into memory.
#include "png_file.h"

#include <png.h>

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng reports errors by longjmp; this function keeps every C++ object out of the frame that
// setjmp saves, so that nothing with a destructor is skipped by the jump.
bool writeRows(std::vector<unsigned char>* out, png_bytep* rows, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodeRgbPng(const std::vector<unsigned char>& bottomUpRgb, int width, int height,
                  std::vector<unsigned char>* png) {
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    if (width <= 0 || height <= 0 ||
        bottomUpRgb.size() != stride * static_cast<std::size_t>(height))
        return false;
    // PNG stores the top row first; the framebuffer gives the bottom row first.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(&bottomUpRgb[static_cast<std::size_t>(height - 1 - y) * stride]);
    png->clear();
    return writeRows(png, rows.data(), width, height);
}
