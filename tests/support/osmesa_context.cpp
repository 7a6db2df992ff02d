// osmesa_context.cpp - offscreen Mesa context for rendering tests.
#include "osmesa_context.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>

// Renders through Mesa into a memory buffer of four bytes per pixel and hands the image out as RGB
// bytes, PPM or PNG. Construction binds the buffer and sets a projection of one unit per pixel
// with the origin at bottom left; ok_ becomes true only if every step worked. Reads use whichever
// context is current, so with several, call makeCurrent() first. Rows arrive bottom first, and
// both file writers reverse them.
OffscreenContext::OffscreenContext(int width, int height, int depthBits)
    : buffer_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4),
      width_(width),
      height_(height) {
    ctx_ = OSMesaCreateContextExt(OSMESA_RGBA, depthBits, 0, 0, nullptr);
    if (!ctx_ || !OSMesaMakeCurrent(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, width, height)) return;
    // A null renderer string means the gl* calls went to a different (contextless) library.
    if (!glGetString(GL_RENDERER)) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ok_ = true;
}

bool OffscreenContext::makeCurrent() {
    return ctx_ && OSMesaMakeCurrent(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, width_, height_);
}

// The body runs before members are destroyed, so buffer_ outlives the context drawing into it.
OffscreenContext::~OffscreenContext() {
    if (ctx_) OSMesaDestroyContext(ctx_);
}

std::vector<unsigned char> readRGBPixels(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    glFinish();
    // Packs rows tightly. At width 5 a row is 15 bytes; the default alignment of 4 would step 16
    // and overrun rgb.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

bool writeRGBAsPPM(const std::string& path, const std::vector<unsigned char>& rgb, int width,
                   int height) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", width, height) > 0;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = height - 1; ok && y >= 0; --y)
        ok = std::fwrite(&rgb[static_cast<std::size_t>(y) * row], 1, row, f) == row;
    // Closes even after a failed write, and counts a failed final flush as failure.
    return std::fclose(f) == 0 && ok;
}

std::vector<unsigned char> OffscreenContext::readRGB() const {
    return readRGBPixels(width_, height_);
}

// y counts from the bottom, and width must match the read. At width 320, (10, 2) starts at byte
// 1950.
std::array<unsigned char, 3> OffscreenContext::pixel(const std::vector<unsigned char>& rgb,
                                                     int width, int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool OffscreenContext::writePNG(const std::string& path) const {
    std::vector<unsigned char> rgb = readRGB();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, so one branch cleans up for both failed creation
    // and later write errors.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = height_ - 1; y >= 0; --y)
        png_write_row(png, &rgb[static_cast<std::size_t>(y) * width_ * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}
