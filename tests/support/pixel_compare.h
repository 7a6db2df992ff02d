// pixel_compare.h - compares two renderings of the same scene pixel by pixel, telling apart
// differences on an edge of the reference picture from differences anywhere else.
#ifndef QUILLBROOK_TESTS_PIXEL_COMPARE_H
#define QUILLBROOK_TESTS_PIXEL_COMPARE_H

#include <cstdlib>
#include <vector>

struct PixelDiff {
    int differing = 0;  // pixels whose colour differs by more than the tolerance in a channel
    int offEdge = 0;    // of those, pixels inside a flat area of the reference (no edge nearby)
    int ink = 0;        // pixels of the reference that are not black
};

// True when the 3x3 block around (x, y) of rgb holds more than one colour.
inline bool onEdge(const std::vector<unsigned char>& rgb, int width, int height, int x, int y) {
    const unsigned char* c = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            const unsigned char* n = &rgb[(static_cast<std::size_t>(ny) * width + nx) * 3];
            if (n[0] != c[0] || n[1] != c[1] || n[2] != c[2]) return true;
        }
    return false;
}

// Compares rgb with the reference, both width x height RGB.
inline PixelDiff comparePixels(const std::vector<unsigned char>& reference,
                               const std::vector<unsigned char>& rgb, int width, int height,
                               int tolerance = 0) {
    PixelDiff d;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
            if (reference[i] || reference[i + 1] || reference[i + 2]) ++d.ink;
            bool differs = false;
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(reference[i + k]) - int(rgb[i + k])) > tolerance) differs = true;
            if (!differs) continue;
            ++d.differing;
            if (!onEdge(reference, width, height, x, y)) ++d.offEdge;
        }
    return d;
}

#endif
