// osmesa_context.h - a real OpenGL context without a window (Mesa's OSMesa, llvmpipe), for
// rendering tests: draw with the code under test, then read the pixels back.
#ifndef QUILLBROOK_TESTS_OSMESA_CONTEXT_H
#define QUILLBROOK_TESTS_OSMESA_CONTEXT_H

#include <GL/osmesa.h>

#include <array>
#include <string>
#include <vector>

// glFinish, then reads the current context's w x h colour buffer as RGB, row 0 = bottom row.
std::vector<unsigned char> readRGBPixels(int width, int height);
// Writes such RGB rows (row 0 = bottom) as a binary PPM file, top row first; false on failure.
bool writeRGBAsPPM(const std::string& path, const std::vector<unsigned char>& rgb, int width,
                   int height);

class OffscreenContext {
  public:
    // Creates and makes current a width x height RGBA context (no depth buffer unless asked),
    // with a viewport over the whole buffer and a pixel-exact orthographic projection
    // (origin bottom-left, one unit one pixel). ok() tells whether it worked.
    OffscreenContext(int width, int height, int depthBits = 0);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool ok() const { return ok_; }
    // Makes this context current again (after another context was).
    bool makeCurrent();
    int width() const { return width_; }
    int height() const { return height_; }
    // glFinish, then reads the colour buffer as RGB, row 0 = bottom row.
    std::vector<unsigned char> readRGB() const;
    // Pixel (x, y), y counted from the bottom, of the last readRGB() result.
    static std::array<unsigned char, 3> pixel(const std::vector<unsigned char>& rgb, int width,
                                              int x, int y);
    // Writes the buffer as a PNG file (top row first, as image viewers expect).
    bool writePNG(const std::string& path) const;

  private:
    OSMesaContext ctx_ = nullptr;
    std::vector<unsigned char> buffer_;
    int width_, height_;
    bool ok_ = false;
};

#endif
