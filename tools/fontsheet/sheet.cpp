// sheet.cpp - lays out and draws the font sheet.
//
// Every text is placed by measuring it first, and the box it takes is then scaled and moved into
// the panel. The library measures what it draws: vfontStringBox and bfontStringBox give exactly
// what the string drawers draw in any style, direction and centring, vfontConsoleBox what the
// character grid draws, and the 3D panels turn the string's 3D arrays as the panel turns the
// drawing. The stand-in boxes for missing characters are the sheet's own drawing: they are
// measured from the frames it builds, placed where the layout puts the stand-in glyphs.
#include "sheet.h"

#include <quillbrook/bfont.h>
#include <quillbrook/vfont.h>
#include <quillbrook/vfont_mesh.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "font_coverage.h"

namespace {

// Near and far planes of the drawing projection: scaled 3D glyphs stand far out of z = 0.
constexpr double kDepthRange = 4096.0;
// Kept free inside a content or caption box, so that one-pixel lines on the measured edge stay in.
constexpr int kInset = 2;

struct Box {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = -std::numeric_limits<float>::max(), y1 = -std::numeric_limits<float>::max();
    bool empty() const { return x0 > x1 || y0 > y1; }
    void add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

struct Placement {
    float x, y, scale;  // window position of the model origin, pixels per model unit
};

enum class Align { Centre, Left };

using Drawing = std::function<void()>;

int canvasWidth = 0, canvasHeight = 0;

void setDrawingProjection() {
    glViewport(0, 0, canvasWidth, canvasHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, canvasWidth, 0, canvasHeight, -kDepthRange, kDepthRange);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// GL window coordinates (origin bottom-left) of a picture rectangle, shrunk by `inset`.
void windowRect(const PixelRect& r, int inset, float* x, float* y, float* w, float* h) {
    *x = static_cast<float>(r.x + inset);
    *y = static_cast<float>(canvasHeight - (r.y + r.h) + inset);
    *w = static_cast<float>(r.w - 2 * inset);
    *h = static_cast<float>(r.h - 2 * inset);
}

// Scales the measured box as large as fits into `target` and places it there.
Placement fit(const Box& box, const PixelRect& target, Align align) {
    float x, y, w, h;
    windowRect(target, kInset, &x, &y, &w, &h);
    const float bw = box.x1 - box.x0, bh = box.y1 - box.y0;
    float scale = std::numeric_limits<float>::max();
    if (bw > 0.0f) scale = std::min(scale, w / bw);
    if (bh > 0.0f) scale = std::min(scale, h / bh);
    if (scale == std::numeric_limits<float>::max()) scale = 1.0f;
    Placement p;
    p.scale = scale;
    p.x = (align == Align::Left ? x : x + (w - scale * bw) / 2.0f) - scale * box.x0;
    p.y = y + (h - scale * bh) / 2.0f - scale * box.y0;
    return p;
}

// Places a drawing whose box is known and draws it into `target`.
bool placeBox(const PixelRect& target, Align align, const Box& box, const Drawing& draw) {
    if (box.empty()) return false;
    const Placement p = fit(box, target, align);
    glLoadIdentity();
    glTranslatef(p.x, p.y, 0.0f);
    glScalef(p.scale, p.scale, p.scale);
    draw();
    glLoadIdentity();
    return true;
}

// The box of a vector string with the current settings, as the library measures it.
Box stringBox(const char* s) {
    Box box;
    VfontBox b;
    if (vfontStringBox(s, &b) == 0) {
        box.add(b.left, b.bottom);
        box.add(b.right, b.top);
    }
    return box;
}

// The box of a vector string's 3D arrays turned by `turn` (a column-major 4x4 matrix), as the
// drawing turned by it would stand in an orthographic projection.
Box turnedStringBox(const char* s, const GLfloat turn[16]) {
    Box box;
    VfontMesh m{};
    if (vfontStringMesh(s, VFONT_MESH_SOLID_3D, &m) != VFONT_MESH_SHORT) return box;
    std::vector<float> positions(3 * std::size_t{m.vertexCount});
    std::vector<VfontIndex> indices(m.indexCount);
    m.positions = positions.data();
    m.indices = indices.data();
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    if (vfontStringMesh(s, VFONT_MESH_SOLID_3D, &m) != VFONT_MESH_OK) return box;
    for (std::size_t v = 0; v < m.vertexCount; ++v) {
        const float* p = &positions[3 * v];
        box.add(turn[0] * p[0] + turn[4] * p[1] + turn[8] * p[2] + turn[12],
                turn[1] * p[0] + turn[5] * p[1] + turn[9] * p[2] + turn[13]);
    }
    return box;
}

// The box of a bitmap string's cells, in the units of a picture scaled to pictureW x pictureH.
Box bitmapStringBox(const char* s, float pictureW, float pictureH) {
    Box box;
    BfontBox b;
    if (bfontStringBox(s, &b) == 0) {
        box.add(b.left * pictureW, b.bottom * pictureH);
        box.add(b.right * pictureW, b.top * pictureH);
    }
    return box;
}

void fillRect(const PixelRect& r, const unsigned char colour[3]) {
    float x, y, w, h;
    windowRect(r, 0, &x, &y, &w, &h);
    glColor3ubv(colour);
    glRectf(x, y, x + w, y + h);
}

void drawBackgrounds(const SheetLayout& layout) {
    setDrawingProjection();
    glClearColor(layout.backdrop[0] / 255.0f, layout.backdrop[1] / 255.0f,
                 layout.backdrop[2] / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Panel& panel : layout.panels) fillRect(panel.area, panel.background);
}

const Panel* findPanel(const SheetLayout& layout, const char* name) {
    for (const Panel& panel : layout.panels)
        if (std::strcmp(panel.name, name) == 0) return &panel;
    return nullptr;
}

const unsigned char kCaptionColour[3] = {150, 156, 168};

// ---- Vector fonts ----

// The rotation that turns a 3D glyph far enough for its depth to show.
void tilt() {
    glRotatef(-24.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(18.0f, 0.0f, 1.0f, 0.0f);
}

void setUpLighting() {
    glPushMatrix();
    glLoadIdentity();
    const GLfloat towardsLight[4] = {-0.45f, 0.55f, 1.0f, 0.0f};  // directional, from upper left
    glLightfv(GL_LIGHT0, GL_POSITION, towardsLight);
    glPopMatrix();
    const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    // The side walls' normals are glyph positions, not unit vectors, and the model is scaled.
    glEnable(GL_NORMALIZE);
}

// With centring off, the string drawer puts the first glyph's left edge on x = -1; the bounds
// measure from the first glyph's origin. Moving back by the same amount makes the two agree.
float firstGlyphShift(const std::string& text) {
    if (text.empty() || text[0] == ' ') return 0.0f;
    const char first[2] = {text[0], '\0'};
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    vfontStringBounds(first, &left, &bottom, &right, &top);
    const bool hasGlyph = !(left == 0.0f && bottom > top);
    return hasGlyph ? 1.0f - std::fabs(left) : 0.0f;
}

// ---- Boxes for missing characters ----

// The text whose missing characters are boxed, while a sheet draws it. The string drawer calls
// the glyph drawer once for every byte that is not a space, in order, so counting its calls
// tells which byte each call stands for.
struct BoxedText {
    const MissingText* missing = nullptr;
    std::size_t next = 0;  // the byte of missing->codes that the next glyph call stands for
};
BoxedText boxedText;

bool boxing(const MissingText* missing) {
    if (!missing) return false;
    for (bool b : missing->boxed)
        if (b) return true;
    return false;
}

bool nextGlyphIsBoxed() {
    const std::string& codes = boxedText.missing->codes;
    while (boxedText.next < codes.size() && codes[boxedText.next] == ' ') ++boxedText.next;
    const std::size_t at = boxedText.next++;
    return at < boxedText.missing->boxed.size() && boxedText.missing->boxed[at];
}

// The frame of the stand-in glyph c at its own origin.
MissingBox vectorBox(char c) {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    coverageVectorExtents(vfontGetCurrent(), static_cast<unsigned char>(c), &minX, &minY, &maxX,
                          &maxY);
    return missingBoxFrame(minX, minY, maxX, maxY);
}

void boxLoops(const MissingBox& box, bool depth3D, float z) {
    for (const float* ring : {box.outer, box.inner}) {
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 4; ++k)
            if (depth3D)
                glVertex3f(ring[2 * k], ring[2 * k + 1], z);
            else
                glVertex2f(ring[2 * k], ring[2 * k + 1]);
        glEnd();
    }
}

// The frame's filled triangles in the plane z = 0.
void boxFill(const MissingBox& box) {
    std::vector<float> soup;
    missingBoxSolid(box, -1.0f, 0.0f, &soup);
    glBegin(GL_TRIANGLES);
    for (std::size_t t = 0; t + 9 <= soup.size(); t += 9)
        if (soup[t + 2] == 0.0f && soup[t + 5] == 0.0f && soup[t + 8] == 0.0f)
            for (int k = 0; k < 3; ++k) glVertex2f(soup[t + 3 * k], soup[t + 3 * k + 1]);
    glEnd();
}

// The frame as a lit solid between z = 1 and z = 1 + depth, like the 3D solid glyphs.
void boxSolid(const MissingBox& box) {
    std::vector<float> soup;
    missingBoxSolid(box, 1.0f, 1.0f + vfontGetDepth(), &soup);
    glBegin(GL_TRIANGLES);
    for (std::size_t t = 0; t + 9 <= soup.size(); t += 9) {
        const float* p = &soup[t];
        const float ux = p[3] - p[0], uy = p[4] - p[1], uz = p[5] - p[2];
        const float wx = p[6] - p[0], wy = p[7] - p[1], wz = p[8] - p[2];
        glNormal3f(uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx);
        for (int k = 0; k < 3; ++k) glVertex3f(p[3 * k], p[3 * k + 1], p[3 * k + 2]);
    }
    glEnd();
}

void wireOrBox(char c) {
    if (!nextGlyphIsBoxed()) return vfontDrawWireSymbol(c);
    boxLoops(vectorBox(c), false, 0.0f);
}

void solidOrBox(char c) {
    if (!nextGlyphIsBoxed()) return vfontDrawSolidSymbol(c);
    boxFill(vectorBox(c));
}

void wire3DOrBox(char c) {
    if (!nextGlyphIsBoxed()) return vfontDraw3DWireSymbol(c);
    const MissingBox box = vectorBox(c);
    const float top = 1.0f + vfontGetDepth();
    boxLoops(box, true, 1.0f);
    boxLoops(box, true, top);
    glBegin(GL_LINES);
    for (const float* ring : {box.outer, box.inner})
        for (int k = 0; k < 4; ++k) {
            glVertex3f(ring[2 * k], ring[2 * k + 1], 1.0f);
            glVertex3f(ring[2 * k], ring[2 * k + 1], top);
        }
    glEnd();
}

void solid3DOrBox(char c) {
    if (!nextGlyphIsBoxed()) return vfontDraw3DSolidSymbol(c);
    boxSolid(vectorBox(c));
}

// A string of the sheet's text: through the library's own string drawer, or, with boxes, through
// its layout with the box-drawing glyph drawer.
void drawText(const char* s, void (*plain)(const char*), VectorSymbolDrawer withBoxes) {
    if (!boxedText.missing) return plain(s);
    boxedText.next = 0;
    vfontDrawStringWith(s, withBoxes);
}

// One style's arrays of a string, with where each glyph's indices end.
struct StringArrays {
    std::vector<float> positions;
    std::vector<VfontIndex> indices, ends;
};

bool stringArrays(const char* s, int style, StringArrays* a) {
    VfontMesh m{};
    const int sized = vfontStringMesh(s, style, &m);
    if (sized != VFONT_MESH_SHORT) return sized == VFONT_MESH_OK;  // OK: nothing to draw
    const std::size_t width = style == VFONT_MESH_SOLID_3D ? 3 : 2;
    a->positions.resize(width * m.vertexCount);
    a->indices.resize(m.indexCount);
    m.positions = a->positions.data();
    m.indices = a->indices.data();
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    if (vfontStringMesh(s, style, &m) != VFONT_MESH_OK) return false;
    unsigned int count = 0;
    if (vfontStringGlyphEnds(s, style, nullptr, 0, &count) < 0) return false;
    a->ends.resize(count);
    return vfontStringGlyphEnds(s, style, a->ends.data(), count, &count) == VFONT_MESH_OK;
}

// The least x and y of the vertices that indices [begin, end) name.
void leastCorner(const StringArrays& a, std::size_t width, std::size_t begin, std::size_t end,
                 float* x, float* y) {
    *x = std::numeric_limits<float>::max();
    *y = std::numeric_limits<float>::max();
    for (std::size_t i = begin; i < end; ++i) {
        *x = std::min(*x, a.positions[width * a.indices[i]]);
        *y = std::min(*y, a.positions[width * a.indices[i] + 1]);
    }
}

// The box of the sheet's text drawn with its stand-in boxes, in the plane (turn null) or turned
// by `turn` as turnedStringBox turns it, the frames then standing from z = 1 to 1 + depth. Every
// glyph but the boxed ones is its part of the string's arrays; a boxed glyph's frame goes where
// the layout puts the stand-in: the move between the stand-in's own vertices and its placed
// ones (the sheet's strings are not rotated, so a move is all there is).
Box boxedTextBox(const char* s, const GLfloat* turn) {
    Box box;
    const int style = turn ? VFONT_MESH_SOLID_3D : VFONT_MESH_FILLED;
    const std::size_t width = turn ? 3 : 2;
    StringArrays text;
    if (!stringArrays(s, style, &text)) return box;
    const auto add = [&](float x, float y, float z) {
        if (turn)
            box.add(turn[0] * x + turn[4] * y + turn[8] * z + turn[12],
                    turn[1] * x + turn[5] * y + turn[9] * z + turn[13]);
        else
            box.add(x, y);
    };
    // Which glyph of the arrays each boxed byte is: the arrays count a byte as a glyph when they
    // count it so alone.
    const MissingText& missing = *boxedText.missing;
    std::vector<int> boxedCode(text.ends.size(), -1);
    int counts[256];
    std::fill(counts, counts + 256, -1);
    std::size_t glyph = 0;
    for (std::size_t i = 0; i < missing.codes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(missing.codes[i]);
        if (counts[c] < 0) {
            const char one[2] = {static_cast<char>(c), '\0'};
            unsigned int n = 0;
            vfontStringGlyphEnds(one, style, nullptr, 0, &n);
            counts[c] = static_cast<int>(n);
        }
        if (counts[c] == 0) continue;
        if (i < missing.boxed.size() && missing.boxed[i] && glyph < boxedCode.size())
            boxedCode[glyph] = c;
        ++glyph;
    }
    std::size_t begin = 0;
    for (std::size_t k = 0; k < text.ends.size(); begin = text.ends[k++]) {
        const std::size_t end = text.ends[k];
        if (boxedCode[k] < 0) {
            for (std::size_t i = begin; i < end; ++i) {
                const float* p = &text.positions[width * text.indices[i]];
                add(p[0], p[1], turn ? p[2] : 0.0f);
            }
            continue;
        }
        const char c = static_cast<char>(boxedCode[k]);
        float placedX, placedY, ownX, ownY;
        leastCorner(text, width, begin, end, &placedX, &placedY);
        // The stand-in in its own cell, as the glyph drawers draw it.
        StringArrays cell;
        VfontMesh m{};
        if (vfontSymbolMesh(c, style, &m) != VFONT_MESH_SHORT) continue;
        cell.positions.resize(width * m.vertexCount);
        cell.indices.resize(m.indexCount);
        m.positions = cell.positions.data();
        m.indices = cell.indices.data();
        m.vertexCapacity = m.vertexCount;
        m.indexCapacity = m.indexCount;
        if (vfontSymbolMesh(c, style, &m) != VFONT_MESH_OK) continue;
        leastCorner(cell, width, 0, cell.indices.size(), &ownX, &ownY);
        const MissingBox frame = vectorBox(c);
        const float dx = placedX - ownX, dy = placedY - ownY;
        for (float z : {1.0f, 1.0f + vfontGetDepth()})
            for (int j = 0; j < 4; ++j)
                add(frame.outer[2 * j] + dx, frame.outer[2 * j + 1] + dy, z);
    }
    return box;
}

// Where a box stands in a bitmap text, from the pen: the stand-in's cell from x0 - BFONT_SPACING
// (the spacing before it) to x0 + width and from y0 to y1, the frame inside it, and the advance.
struct StandInCell {
    float advance, x0, width, y0, y1;
    MissingBox frame;
};

bool standInCell(char c, StandInCell* cell) {
    const char one[2] = {c, '\0'};
    float advance = 0.0f;
    BfontQuads quads{};
    if (bfontStringWidth(one, &advance) != 0 || bfontStringQuads(one, &quads) < 0) return false;
    float positions[8], texCoords[8];
    BfontIndex indices[6];
    quads.positions = positions;
    quads.texCoords = texCoords;
    quads.indices = indices;
    quads.vertexCapacity = 4;
    quads.indexCapacity = 6;
    if (bfontStringQuads(one, &quads) != BFONT_QUADS_OK) return false;
    // The frame kept a tenth of the cell's width clear on either side like a glyph's side
    // bearings, and a tenth of its height above and below.
    const float w = advance - BFONT_SPACING, y0 = positions[1], y1 = positions[5];
    const float x0 = positions[0] + 0.1f * w, x1 = positions[0] + 0.9f * w;
    const float inset = 0.1f * (y1 - y0);
    *cell = {advance, positions[0], w, y0, y1, missingBoxFrame(x0, y0 + inset, x1, y1 - inset)};
    return true;
}

// A boxed bitmap text in drawing order: run(part) for each run of glyphs between boxes and
// box(cell) for each box, the drawing and its measure alike.
template <class Run, class Boxed>
void walkBitmapText(const MissingText& boxes, const Run& run, const Boxed& box) {
    const std::string& codes = boxes.codes;
    std::size_t start = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i >= boxes.boxed.size() || !boxes.boxed[i]) continue;
        if (i > start) run(codes.substr(start, i - start));
        start = i + 1;
        StandInCell cell;
        if (standInCell(codes[i], &cell)) box(cell);
    }
    if (start < codes.size()) run(codes.substr(start));
}

// A bitmap string with a hollow box of the stand-in's cell wherever the text is boxed: the runs
// between boxes are drawn as strings (each moves the matrix on by its advance, the text being
// drawn uncentred), and each box moves it on by the stand-in's advance.
void drawBitmapText(const char* s, bool masked, const MissingText* boxes) {
    const auto run = [masked](const std::string& part) {
        if (masked)
            bfontDrawMaskedString(part.c_str());
        else
            bfontDrawString(part.c_str());
    };
    if (!boxes) return run(s);
    walkBitmapText(*boxes, run, [masked](const StandInCell& cell) {
        const GLboolean blending = glIsEnabled(GL_BLEND);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        if (!masked) {
            // A plain glyph brings its cell's black with it; the box's cell takes in the
            // spacing before it too, or a seam of the panel's colour shows there.
            GLfloat colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            glColor3ub(0, 0, 0);
            glRectf(cell.x0 - BFONT_SPACING, cell.y0, cell.x0 + cell.width, cell.y1);
            glColor4fv(colour);
        }
        boxFill(cell.frame);
        glEnable(GL_TEXTURE_2D);
        if (blending) glEnable(GL_BLEND);
        glTranslatef(cell.advance, 0.0f, 0.0f);
    });
}

// The box of a bitmap text drawn with its stand-in boxes, in the units of bitmapStringBox: each
// run's cells and each box (with the black cell behind it when plain) at the pen the drawing
// moves to.
Box boxedBitmapBox(bool masked, const MissingText& boxes, float pictureW, float pictureH) {
    Box box;
    float pen = 0.0f;
    const auto add = [&](float x, float y) { box.add((pen + x) * pictureW, y * pictureH); };
    walkBitmapText(
        boxes,
        [&](const std::string& part) {
            BfontBox cells;
            if (bfontStringBox(part.c_str(), &cells) == 0) {
                add(cells.left, cells.bottom);
                add(cells.right, cells.top);
            }
            float advance = 0.0f;
            if (bfontStringWidth(part.c_str(), &advance) == 0) pen += advance;
        },
        [&](const StandInCell& cell) {
            if (!masked) {
                add(cell.x0 - BFONT_SPACING, cell.y0);
                add(cell.x0 + cell.width, cell.y1);
            }
            add(cell.frame.outer[0], cell.frame.outer[1]);
            add(cell.frame.outer[4], cell.frame.outer[5]);
            pen += cell.advance;
        });
    return box;
}

}  // namespace

SheetLayout sheetLayout(FontKind kind) {
    SheetLayout layout;
    layout.width = 960;
    layout.backdrop[0] = 22;
    layout.backdrop[1] = 24;
    layout.backdrop[2] = 29;
    auto add = [&](const char* name, const char* label, PixelRect area, int captionHeight,
                   unsigned char r, unsigned char g, unsigned char b) {
        Panel p;
        p.name = name;
        p.label = label;
        p.area = area;
        p.caption = {area.x + 10, area.y + 4, area.w - 20, captionHeight};
        const int top = captionHeight + 10;
        p.content = {area.x + 10, area.y + top, area.w - 20, area.h - top - 10};
        p.background[0] = r;
        p.background[1] = g;
        p.background[2] = b;
        layout.panels.push_back(p);
    };
    if (kind == FontKind::Vector) {
        layout.height = 880;
        add("wire", "wire", {10, 10, 465, 150}, 20, 38, 42, 49);
        add("solid", "solid", {485, 10, 465, 150}, 20, 38, 42, 49);
        add("3d-wire", "3D wire", {10, 170, 465, 150}, 20, 38, 42, 49);
        add("3d-solid", "3D solid, lit", {485, 170, 465, 150}, 20, 38, 42, 49);
        add("left-to-right", "left to right", {10, 330, 620, 150}, 20, 38, 42, 49);
        add("right-to-left", "right to left", {10, 490, 620, 150}, 20, 38, 42, 49);
        add("bottom-to-top", "bottom to top", {640, 330, 150, 310}, 20, 38, 42, 49);
        add("top-to-bottom", "top to bottom", {800, 330, 150, 310}, 20, 38, 42, 49);
        add("bounds", "string bounds", {10, 650, 465, 220}, 20, 38, 42, 49);
        add("grid", "character grid", {485, 650, 465, 220}, 20, 12, 16, 14);
    } else {
        layout.height = 430;
        add("plain", "plain", {10, 10, 940, 130}, 30, 0, 0, 0);
        add("plain-on-colour", "plain over colour", {10, 150, 940, 130}, 30, 36, 104, 118);
        add("masked-on-colour", "masked over colour", {10, 290, 940, 130}, 30, 36, 104, 118);
    }
    return layout;
}

Canvas::Canvas(int width, int height)
    : buffer_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4),
      width_(width),
      height_(height) {
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context_ || !OSMesaMakeCurrent(context_, buffer_.data(), GL_UNSIGNED_BYTE, width, height))
        return;
    // A null renderer means the gl* calls reach a library other than Mesa's offscreen one.
    if (!glGetString(GL_RENDERER)) return;
    canvasWidth = width;
    canvasHeight = height;
    ok_ = true;
}

Canvas::~Canvas() {
    if (context_) OSMesaDestroyContext(context_);
}

std::vector<unsigned char> Canvas::readRGB() const {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width_) *
                                   static_cast<std::size_t>(height_) * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

bool drawVectorSheet(const SheetLayout& layout, const std::string& text, float depth,
                     std::string* error, const MissingText* boxes) {
    const char* s = text.c_str();
    boxedText = BoxedText{};
    if (boxing(boxes)) boxedText.missing = boxes;
    drawBackgrounds(layout);
    vfontSetSymbolSpacing(0.2f);
    vfontSetSpaceWidth(2.0f);
    vfontSetRotation(0.0f);
    vfontSetDepth(depth);
    vfontDisable(VFONT_TEXTURING);
    vfontDisable(VFONT_CONTOURING);
    vfontSetDirection(VFONT_LEFT_TO_RIGHT);
    vfontSetCentering(1);

    // With stand-in boxes drawn, the sheet's own frames take part; else the library's box.
    const auto textBox = [&] {
        return boxedText.missing ? boxedTextBox(s, nullptr) : stringBox(s);
    };
    if (textBox().empty()) {
        boxedText = BoxedText{};
        *error = "the text has no character that this font can draw";
        return false;
    }

    for (const Panel& panel : layout.panels) {
        vfontSetDirection(VFONT_LEFT_TO_RIGHT);
        vfontSetCentering(0);
        glColor3ubv(kCaptionColour);
        placeBox(panel.caption, Align::Left, stringBox(panel.label),
                 [&] { vfontDrawSolidString(panel.label); });
        vfontSetCentering(1);
    }

    const unsigned char ink[3] = {236, 236, 236};
    glColor3ubv(ink);
    placeBox(findPanel(layout, "wire")->content, Align::Centre, textBox(),
             [&] { drawText(s, vfontDrawWireString, wireOrBox); });
    placeBox(findPanel(layout, "solid")->content, Align::Centre, textBox(),
             [&] { drawText(s, vfontDrawSolidString, solidOrBox); });

    // The 3D panels' turn as a matrix, for turning the arrays as the drawing is turned.
    GLfloat turn[16];
    glPushMatrix();
    glLoadIdentity();
    tilt();
    glGetFloatv(GL_MODELVIEW_MATRIX, turn);
    glPopMatrix();
    const auto turnedBox = [&] {
        return boxedText.missing ? boxedTextBox(s, turn) : turnedStringBox(s, turn);
    };
    glColor3ub(120, 190, 255);
    placeBox(findPanel(layout, "3d-wire")->content, Align::Centre, turnedBox(), [&] {
        tilt();
        drawText(s, vfontDraw3DWireString, wire3DOrBox);
    });

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    setUpLighting();
    glColor3ub(240, 196, 110);
    placeBox(findPanel(layout, "3d-solid")->content, Align::Centre, turnedBox(), [&] {
        tilt();
        drawText(s, vfontDraw3DSolidString, solid3DOrBox);
    });
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    glColor3ubv(ink);
    const struct {
        const char* panel;
        int direction;
    } directions[] = {{"left-to-right", VFONT_LEFT_TO_RIGHT},
                      {"right-to-left", VFONT_RIGHT_TO_LEFT},
                      {"bottom-to-top", VFONT_BOTTOM_TO_TOP},
                      {"top-to-bottom", VFONT_TOP_TO_BOTTOM}};
    for (const auto& d : directions) {
        vfontSetDirection(d.direction);
        placeBox(findPanel(layout, d.panel)->content, Align::Centre, textBox(),
                 [&] { drawText(s, vfontDrawSolidString, solidOrBox); });
    }
    vfontSetDirection(VFONT_LEFT_TO_RIGHT);

    // The string and the box that vfontStringBounds gives for it, in the same model units.
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    vfontStringBounds(s, &left, &bottom, &right, &top);
    const float shift = firstGlyphShift(text);
    vfontSetCentering(0);
    // The documented box and the string moved by the shift, together.
    Box both = textBox();
    if (!both.empty()) {
        both.x0 += shift;
        both.x1 += shift;
    }
    both.add(left, bottom);
    both.add(right, top);
    placeBox(findPanel(layout, "bounds")->content, Align::Centre, both, [&] {
        glColor3ub(255, 150, 40);
        glBegin(GL_LINE_LOOP);
        glVertex2f(left, bottom);
        glVertex2f(right, bottom);
        glVertex2f(right, top);
        glVertex2f(left, top);
        glEnd();
        glColor3ubv(ink);
        glPushMatrix();
        glTranslatef(shift, 0.0f, 0.0f);
        drawText(s, vfontDrawSolidString, solidOrBox);
        glPopMatrix();
    });
    vfontSetCentering(1);

    // The grid: the text (wrapping at the right edge), a row of digits, and a prompt with the
    // cursor after it.
    vfontConsoleSetSize(24, 4);
    vfontConsoleSetFont(vfontGetCurrent());
    // The grid draws its rows itself, so it shows a gap where the other panels show a box.
    vfontConsolePrint(boxedText.missing ? boxedText.missing->gapCodes.c_str() : s);
    vfontConsolePrint("\n0123456789\n$ ");
    vfontEnable(VFONT_CONSOLE_CURSOR);
    glColor3ub(140, 230, 150);
    // A fresh period shows the cursor in the next draw, which the box looks ahead to.
    vfontConsoleSetBlinkPeriod(10);
    Box gridBox;
    VfontBox drawn;
    if (vfontConsoleBox(&drawn) == 0) {
        gridBox.add(drawn.left, drawn.bottom);
        gridBox.add(drawn.right, drawn.top);
    }
    placeBox(findPanel(layout, "grid")->content, Align::Centre, gridBox, [&] {
        vfontConsoleSetBlinkPeriod(10);
        glPushMatrix();
        vfontConsoleDraw();
        glPopMatrix();
    });
    boxedText = BoxedText{};
    return true;
}

bool drawBitmapSheet(const SheetLayout& layout, const std::string& text, std::string* error,
                     const MissingText* boxes) {
    const char* s = text.c_str();
    if (!boxing(boxes)) boxes = nullptr;
    drawBackgrounds(layout);
    bfontSetCentering(0);

    // One model unit is the whole picture: scaling by its size in texels draws glyphs texel for
    // pixel. bfontBegin binds the glyph texture, whose size is then asked.
    bfontBegin();
    GLint texWidth = 0, texHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texHeight);
    if (texWidth <= 0 || texHeight <= 0) {
        bfontEnd();
        *error = "the font's picture did not become a texture";
        return false;
    }
    const float pictureW = static_cast<float>(texWidth), pictureH = static_cast<float>(texHeight);

    // Measures at the picture's own size, then draws at the largest whole multiple of it that
    // fits (sharper than any fraction), or smaller when even that is too large.
    auto placeCrisp = [&](const PixelRect& target, Align align, bool masked) {
        const Drawing draw = [&] {
            glScalef(pictureW, pictureH, 1.0f);
            drawBitmapText(s, masked, s == text.c_str() ? boxes : nullptr);
        };
        // Stand-in boxes are drawn by the sheet: then its own frames take part.
        const MissingText* drawnBoxes = s == text.c_str() ? boxes : nullptr;
        const Box box = drawnBoxes ? boxedBitmapBox(masked, *drawnBoxes, pictureW, pictureH)
                                   : bitmapStringBox(s, pictureW, pictureH);
        if (box.empty()) return false;
        Placement p = fit(box, target, align);
        if (p.scale >= 1.0f) {
            const float whole = std::floor(p.scale);
            float x, y, w, h;
            windowRect(target, kInset, &x, &y, &w, &h);
            const float bw = box.x1 - box.x0, bh = box.y1 - box.y0;
            p.x = (align == Align::Left ? x : x + (w - whole * bw) / 2.0f) - whole * box.x0;
            p.y = y + (h - whole * bh) / 2.0f - whole * box.y0;
            p.x = std::round(p.x);
            p.y = std::round(p.y);
            p.scale = whole;
        }
        glLoadIdentity();
        glTranslatef(p.x, p.y, 0.0f);
        glScalef(p.scale, p.scale, 1.0f);
        draw();
        glLoadIdentity();
        return true;
    };
    auto drawLabel = [&](const Panel& panel) {
        const char* keep = s;
        s = panel.label;
        glEnable(GL_BLEND);
        glColor3ubv(kCaptionColour);
        placeCrisp(panel.caption, Align::Left, true);
        glDisable(GL_BLEND);
        s = keep;
    };

    const Box whole = bitmapStringBox(s, pictureW, pictureH);
    // Every glyph is a quad, so an empty text is the one thing without anything to show.
    if (whole.empty() || text.empty()) {
        bfontEnd();
        *error = "the text is empty";
        return false;
    }

    for (const Panel& panel : layout.panels) drawLabel(panel);

    glColor3ub(255, 255, 255);
    placeCrisp(findPanel(layout, "plain")->content, Align::Centre, false);
    placeCrisp(findPanel(layout, "plain-on-colour")->content, Align::Centre, false);
    // The mask pass multiplies the panel's colour away under painted texels only; the glyph
    // pass adds the glyph in the current colour.
    glEnable(GL_BLEND);
    glColor3ub(255, 222, 90);
    placeCrisp(findPanel(layout, "masked-on-colour")->content, Align::Centre, true);
    glDisable(GL_BLEND);
    bfontEnd();
    return true;
}
