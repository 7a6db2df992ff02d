// sheet.h - the font sheet: a fixed grid of panels, each showing one way the font library
// draws a text, rendered offscreen through Mesa.
#ifndef QUILLBROOK_FONTSHEET_SHEET_H
#define QUILLBROOK_FONTSHEET_SHEET_H

#include <GL/osmesa.h>

#include <string>
#include <vector>

#include "missing_glyph.h"

enum class FontKind { Vector, Bitmap };

// A rectangle of the picture in pixels, y counted from the top row (as the PNG is stored).
struct PixelRect {
    int x, y, w, h;
};

struct Panel {
    const char* name;   // one word, for --layout
    const char* label;  // caption drawn in the panel, in the font itself
    PixelRect area;     // the whole panel, filled with `background`
    PixelRect caption;  // where the caption is fitted
    PixelRect content;  // where the text is fitted; nothing is drawn outside caption and content
    unsigned char background[3];
};

struct SheetLayout {
    int width, height;
    unsigned char backdrop[3];  // colour between the panels
    std::vector<Panel> panels;
};

SheetLayout sheetLayout(FontKind kind);

// An offscreen RGBA context of the sheet's size with a 24-bit depth buffer, current while it
// lives. The font must be loaded after it exists: a bitmap font's textures and display lists
// belong to it.
class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool ok() const { return ok_; }
    // glFinish, then the colour buffer as RGB, bottom row first.
    std::vector<unsigned char> readRGB() const;

  private:
    OSMesaContext context_ = nullptr;
    std::vector<unsigned char> buffer_;
    int width_, height_;
    bool ok_ = false;
};

// Draws every panel of the layout with the current font of the vector library (vfontLoad made
// it current) or of the bitmap library. Returns false, with a reason, when the text has nothing
// that the font can draw. With `boxes` (the text's missing characters under the box policy;
// `text` is then boxes->codes), a hollow box is drawn wherever boxes->boxed is set, in every
// panel but the character grid, which shows boxes->gapCodes.
bool drawVectorSheet(const SheetLayout& layout, const std::string& text, float depth,
                     std::string* error, const MissingText* boxes = nullptr);
bool drawBitmapSheet(const SheetLayout& layout, const std::string& text, std::string* error,
                     const MissingText* boxes = nullptr);

#endif
