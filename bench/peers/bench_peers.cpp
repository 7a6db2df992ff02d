// bench_peers - Quillbrook's font library beside the text renderers people use instead (FTGL and
// GLUT's fonts) and beside bare OpenGL calls, in one process and one run, on Mesa's offscreen
// software renderer at 800 x 600. See bench/README.md for the command and the latest table.
//
// Options: --rounds N (samples per case, default 15), --sample-ms M (target length of one
// sample, default 20), --sgi-side S (side of the run-length picture, default 4096), --no-pillow,
// --only PREFIX[,PREFIX...] (only the cases whose key starts with one of them, for profiling),
// --no-goals (a smoke run: the ratios are printed but not judged against their goals).
#include <FTGL/ftgl.h>
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app_state.h"
#include "bare_geometry.h"
#include <quillbrook/bfont.h>
#include "bitmap/bfont_loader.h"
#include "bitmap/sgi_reader.h"
#include "osmesa_context.h"
#include "peer_harness.h"
#include "scene.h"
#include "sgi_writer.h"
#include <quillbrook/vfont.h>

namespace {

// Every projection, anchor and pixel read-back below uses this one size, and main creates the
// context with it. The images compared at the end are therefore equally large. It also bounds the
// test data: fillPoints puts point 99 at x = 5 + 8 * 99 = 797, still inside the 800-pixel width.
constexpr int W = 800, H = 600;
// The cost of one glFinish, and of one begin/end bracket for bitmap strings, is spread over this
// many draws. The bitmap cases use the constant directly, while drawCase takes it as a default
// that the frame cases replace with 1.
constexpr int kStringsPerBatch = 10;
const char kText[] = "Barycentric Coordinate = ( 0.50 , 0.25 , 0.25 )";
const char kGaramondOtf[] = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
const char kDejaVuTtf[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kGlf[] = QB_SOURCE_DIR "/fonts/garamond1.glf";
const char kBmf[] = QB_SOURCE_DIR "/fonts/dejavusans24.bmf";
// GLUT's stroke Roman draws its capital H 100 units tall.
constexpr float kGlutStrokeCapHeight = 100.0f;
// Tilt of the 3D strings about x, so that the extruded sides show.
constexpr float kTilt = -30.0f;

// Limits of the run that are not the harness's own. sgiSide fixes the memory used by the loader
// cases: at 4096 one decoded picture takes 4096 * 4096 * 4 = 67,108,864 bytes.
struct Options {
    HarnessOptions harness;
    int sgiSide = 4096;
    bool pillow = true;
};

// The harness sees each argument first and gets the address of i, so that it can step over a value
// it consumes. Arguments that neither side knows are passed over silently.
Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (peerHarnessOption(argc, argv, &i, &o.harness)) continue;
        const std::string a = argv[i];
        if (a == "--no-pillow") o.pillow = false;
        if (a == "--sgi-side" && i + 1 < argc) {
            const int v = std::atoi(argv[++i]);
            // An out-of-range side is consumed but leaves the default in place. Text that is not a
            // number becomes 0 in atoi and is turned down by the same test.
            if (v >= 16 && v <= 8192) o.sgiSide = v;
        }
    }
    return o;
}

// ---- GL state shared by the cases ----------------------------------------------------------

void prepare2D() { peerPrepare2D(W, H); }

// A deep orthographic volume with depth testing, for the extruded strings.
void prepare3D() {
    // The 2D preparation has to come first, because the projection it sets is replaced here. The
    // matrix mode ends on the modelview matrix, which the placement functions multiply without
    // selecting it themselves.
    prepare2D();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, 0, H, -4000, 4000);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
}

void prepareCulled() { peerPrepareCulled(W, H); }

// Culling both faces discards each polygon before it is rasterised, so what remains in the timing
// is mostly the call and vertex work. Lines are not subject to face culling, so this only suits
// the solid styles.
void prepareCulled3D() {
    prepare3D();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
}

std::vector<unsigned char> readRGB() { return peerReadRGB(W, H); }

// Images drawn by each case's check, for comparing a case's pixels with its floor's.
std::map<std::string, std::vector<unsigned char>> g_images;

// A drawing case: one batch = kStringsPerBatch draws, then glFinish. The check draws one batch
// into the freshly prepared buffer and counts the pixels that changed.
PeerCase drawCase(const std::string& key, const std::string& label, void (*prepare)(),
                  std::function<void()> drawOne, int perBatch = kStringsPerBatch,
                  const std::string& unit = "strings") {
    // The lambdas copy drawOne, perBatch and key, so the case stays valid after this function
    // returns. Whatever drawOne itself points to must still live until runCases has finished.
    PeerCase c;
    c.key = key;
    c.label = label;
    c.unit = unit;
    c.itemsPerBatch = perBatch;
    c.prepare = prepare;
    c.run = [drawOne, perBatch](int batches) {
        for (int b = 0; b < batches; ++b) {
            for (int i = 0; i < perBatch; ++i) drawOne();
            // The software renderer may rasterise on other threads after the calls return. Waiting
            // inside the timed loop charges that work to the batch that caused it.
            glFinish();
        }
    };
    // Untimed check with the same number of draws as one batch. The image is stored under the
    // case's key, which is how main later pairs one of our strings with its floor.
    c.verify = [key, drawOne, perBatch]() -> long {
        const std::vector<unsigned char> before = readRGB();
        for (int i = 0; i < perBatch; ++i) drawOne();
        std::vector<unsigned char> after = readRGB();
        const long n = peerDifferingPixels(before, after);
        g_images[key] = std::move(after);
        return n;
    };
    return c;
}

// ---- Placement --------------------------------------------------------------------------------

// Where a string is centred at `scale` pixels per cell unit: the demonstrator's result line at
// 14, the middle of the window at 64.
void anchor(int scale, float* x, float* y) {
    *x = 400.0f;
    *y = scale == 14 ? static_cast<float>(H - 30) : 300.0f;
}

// Our strings are centred by the library's default layout; this places and scales the origin.
void placeOurs(int scale, bool threeD) {
    // Multiplies onto the current modelview matrix, so the caller must push and pop around it or
    // start from identity. Read from the glyph outwards, the string is scaled, then tilted about
    // its own origin, then moved to the anchor.
    float x, y;
    anchor(scale, &x, &y);
    glTranslatef(x, y, 0.0f);
    if (threeD) glRotatef(kTilt, 1.0f, 0.0f, 0.0f);
    const float s = static_cast<float>(scale);
    // Scaling z as well keeps the extrusion in proportion: a depth of 0.2 cell units becomes 0.2 *
    // 64 = 12.8 pixels at scale 64.
    glScalef(s, s, s);
}

// FTGL draws from the pen position on the baseline: centre its box on the same anchor.
struct FtglString {
    // Borrowed pointer: the fonts are created by addVectorCases and must outlive the cases that
    // hold a copy of this struct.
    FTFont* font = nullptr;
    float dx = 0, dy = 0;
};

// Call this after FaceSize, since the box is measured at the current face size and the offsets
// would not fit another one. A box from x = 2 to x = 602 gives dx = -302, which moves its middle
// to 0.
FtglString placeFtgl(FTFont* font, int scale) {
    FtglString f;
    f.font = font;
    const FTBBox box = font->BBox(kText);
    f.dx = -(box.Lower().Xf() + box.Upper().Xf()) / 2.0f;
    f.dy = -(box.Lower().Yf() + box.Upper().Yf()) / 2.0f;
    (void)scale;
    return f;
}

void drawFtgl(const FtglString& f, int scale, bool threeD) {
    float x, y;
    anchor(scale, &x, &y);
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    if (threeD) glRotatef(kTilt, 1.0f, 0.0f, 0.0f);
    // The centring offset is the innermost transform, so the text is centred before it is tilted.
    // Placed before the rotation, it would leave the string turning about its baseline instead of
    // its middle.
    glTranslatef(f.dx, f.dy, 0.0f);
    f.font->Render(kText);
    glPopMatrix();
}

// ---- Cases ------------------------------------------------------------------------------------

struct VectorSetup {
    // Cell units are those of the vector font before placeOurs scales them, so multiplying by the
    // scale gives pixels.
    float capHeightCells = 0;        // height of our H in cell units
    // The cases keep pointers to these entries. A std::map does not move its elements when others
    // are inserted, so the pointer for scale 14 survives the capture at 64. The struct itself must
    // outlive runCases.
    std::map<int, BareString> bare;  // captured at each scale, 2D and tilted 3D
    std::map<int, BareString> bare3D;
};

// Measures a capital H at size 100 and scales linearly, so that the FTGL text is as tall as ours.
// If H is 65 high at 100 and 45.5 pixels are wanted, the result is 70. The font is left at size
// 100, so the caller still has to set the returned size. A box without height falls back to 14.
unsigned ftglFaceSize(FTFont& font, float capPixels) {
    font.FaceSize(100);
    const FTBBox box = font.BBox("H");
    const float h100 = box.Upper().Yf() - box.Lower().Yf();
    return h100 > 0 ? static_cast<unsigned>(std::lround(100.0f * capPixels / h100)) : 14u;
}

// The placement must be on the modelview matrix before the capture, because each recorded glyph
// matrix includes it. That is why the floor cases draw without calling placeOurs. A current
// context and a loaded vector font are needed, so main sets up both before the cases are built.
BareString captureAt(int scale, bool threeD) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    placeOurs(scale, threeD);
    BareString s = captureString(kText);
    // Removes the placement again, so that the next capture or case does not inherit it.
    glLoadIdentity();
    return s;
}

void addOurString(std::vector<PeerCase>& cases, const std::string& style, int scale,
                  void (*draw)(const char*), bool threeD) {
    const std::string sz = std::to_string(scale);
    // The key follows the pattern ours-style-scale, for example ours-3D-solid-64. The comparison
    // entries and the pixel check in main rebuild the same string, so a change of pattern has to
    // be made in all of them.
    cases.push_back(drawCase("ours-" + style + "-" + sz,
                             "our " + style + " string, " + sz + " px/unit",
                             threeD ? prepare3D : prepare2D, [=] {
                                 // The push and pop keep the ten draws of a batch on the same
                                 // spot; without them each placement would be multiplied onto the
                                 // previous one.
                                 glPushMatrix();
                                 placeOurs(scale, threeD);
                                 draw(kText);
                                 glPopMatrix();
                             }));
}

// For both scales this captures our geometry, matches the peer fonts to our capital height, then
// adds cases and the comparisons that refer to them by key. Nothing is timed here: the draws are
// stored as lambdas and run later from runCases.
void addVectorCases(std::vector<PeerCase>& cases, std::vector<PeerComparison>& cmp,
                    VectorSetup& setup, bool glut) {
    // The stored lambdas hold plain pointers to these fonts, so the fonts have to stay alive after
    // this function returns.
    static FTPolygonFont* polygon[2];
    static FTOutlineFont* outline[2];
    static FTExtrudeFont* extrude[2];
    const int scales[2] = {14, 64};
    for (int i = 0; i < 2; ++i) {
        const int scale = scales[i];
        const std::string sz = std::to_string(scale);
        // Target height of a capital in pixels, used for both FTGL and GLUT. A capital of 0.5 cell
        // units would come out at 7 pixels for scale 14 and 32 for scale 64.
        const float cap = setup.capHeightCells * static_cast<float>(scale);

        setup.bare[scale] = captureAt(scale, false);
        setup.bare3D[scale] = captureAt(scale, true);
        const BareString* bare = &setup.bare[scale];
        const BareString* bare3D = &setup.bare3D[scale];

        polygon[i] = new FTPolygonFont(kGaramondOtf);
        outline[i] = new FTOutlineFont(kGaramondOtf);
        extrude[i] = new FTExtrudeFont(kGaramondOtf);
        FtglString ftPolygon, ftOutline, ftExtrude;
        // The three fonts are taken together: an error in one leaves out the FTGL cases at this
        // scale. The comparisons further down are added regardless, so they can name a key that
        // has no case.
        const bool ftOk = !polygon[i]->Error() && !outline[i]->Error() && !extrude[i]->Error();
        if (ftOk) {
            polygon[i]->FaceSize(ftglFaceSize(*polygon[i], cap));
            outline[i]->FaceSize(ftglFaceSize(*outline[i], cap));
            extrude[i]->FaceSize(ftglFaceSize(*extrude[i], cap));
            // Our depth is in glyph units and FTGL's is in the units of its rendered text, here
            // pixels. Multiplying by the scale gives both extrusions the same thickness.
            extrude[i]->Depth(bare->depth * static_cast<float>(scale));
            // The offsets are taken only now because they depend on the face sizes just set.
            ftPolygon = placeFtgl(polygon[i], scale);
            ftOutline = placeFtgl(outline[i], scale);
            ftExtrude = placeFtgl(extrude[i], scale);
        }

        // Solid.
        addOurString(cases, "solid", scale, vfontDrawSolidString, false);
        cases.push_back(drawCase("floor-solid-" + sz, "bare calls, same triangles", prepare2D,
                                 [bare] { drawBareSolid(*bare); }));
        if (ftOk)
            cases.push_back(drawCase("ftgl-polygon-" + sz, "FTPolygonFont", prepare2D,
                                     [=] { drawFtgl(ftPolygon, scale, false); }));
        // Same draw as the plain solid case with only the preparation changed, so the gap between
        // the two timings shows what rasterisation costs.
        cases.push_back(
            drawCase("ours-solid-culled-" + sz, "our solid string, culled", prepareCulled, [=] {
                glPushMatrix();
                placeOurs(scale, false);
                vfontDrawSolidString(kText);
                glPopMatrix();
            }));
        cases.push_back(drawCase("floor-solid-culled-" + sz, "bare calls, culled", prepareCulled,
                                 [bare] { drawBareSolid(*bare); }));
        if (ftOk)
            cases.push_back(drawCase("ftgl-polygon-culled-" + sz, "FTPolygonFont, culled",
                                     prepareCulled, [=] { drawFtgl(ftPolygon, scale, false); }));
        // Entries link two cases by their key strings, which the compiler cannot check. The key,
        // the style name and the scale suffix must match the ones given to the cases above.
        cmp.push_back({"ours-solid-" + sz, "ftgl-polygon-" + sz, "peer", 1.8, ""});
        cmp.push_back({"ours-solid-" + sz, "floor-solid-" + sz, "floor", 1.1, ""});
        cmp.push_back({"ours-solid-culled-" + sz, "ftgl-polygon-culled-" + sz, "peer", 0,
                       "no rasterisation"});
        cmp.push_back({"ours-solid-culled-" + sz, "floor-solid-culled-" + sz, "floor", 1.1,
                       "no rasterisation"});
        cmp.push_back({"floor-solid-culled-" + sz, "floor-solid-" + sz, "floor", 0,
                       "share of the vertex path in the floor"});

        // Wire.
        addOurString(cases, "wire", scale, vfontDrawWireString, false);
        cases.push_back(drawCase("floor-wire-" + sz, "bare calls, same line loops", prepare2D,
                                 [bare] { drawBareWire(*bare); }));
        if (ftOk)
            cases.push_back(drawCase("ftgl-outline-" + sz, "FTOutlineFont", prepare2D,
                                     [=] { drawFtgl(ftOutline, scale, false); }));
        if (glut) {
            // Turns stroke units into pixels. For a capital of 32 pixels, k is 32 / 100 = 0.32.
            const float k = cap / kGlutStrokeCapHeight;
            // Measured once while the case is built, so the timed draw does not pay for the
            // layout. The length is in stroke units, not pixels.
            const float width = static_cast<float>(
                glutStrokeLength(GLUT_STROKE_ROMAN, reinterpret_cast<const unsigned char*>(kText)));
            cases.push_back(drawCase("glut-stroke-" + sz, "GLUT stroke Roman", prepare2D, [=] {
                float x, y;
                anchor(scale, &x, &y);
                glPushMatrix();
                glTranslatef(x, y, 0.0f);
                glScalef(k, k, 1.0f);
                // Applied inside the scale, so both offsets are in stroke units: half the line's
                // length to the left and 50 units down, which puts the middle of the capitals on
                // the anchor.
                glTranslatef(-width / 2.0f, -kGlutStrokeCapHeight / 2.0f, 0.0f);
                glutStrokeString(GLUT_STROKE_ROMAN, reinterpret_cast<const unsigned char*>(kText));
                glPopMatrix();
            }));
        }
        cmp.push_back({"ours-wire-" + sz, "ftgl-outline-" + sz, "peer", 4.0, ""});
        cmp.push_back(
            {"ours-wire-" + sz, "glut-stroke-" + sz, "peer", 0, "a different, simpler font"});
        cmp.push_back({"ours-wire-" + sz, "floor-wire-" + sz, "floor", 1.1, ""});

        // 3D wire and 3D solid.
        addOurString(cases, "3D-wire", scale, vfontDraw3DWireString, true);
        cases.push_back(drawCase("floor-3D-wire-" + sz, "bare calls, same 3D wire", prepare3D,
                                 [bare3D] { drawBare3DWire(*bare3D); }));
        cmp.push_back({"ours-3D-wire-" + sz, "floor-3D-wire-" + sz, "floor", 1.1, ""});
        addOurString(cases, "3D-solid", scale, vfontDraw3DSolidString, true);
        // The captured matrices of bare3D already hold the tilt. Passing the untilted capture here
        // would give pixels that differ from our 3D string.
        cases.push_back(drawCase("floor-3D-solid-" + sz, "bare calls, same 3D solid", prepare3D,
                                 [bare3D] { drawBare3DSolid(*bare3D); }));
        if (ftOk)
            cases.push_back(drawCase("ftgl-extrude-" + sz, "FTExtrudeFont", prepare3D,
                                     [=] { drawFtgl(ftExtrude, scale, true); }));
        cases.push_back(drawCase("ours-3D-solid-culled-" + sz, "our 3D solid string, culled",
                                 prepareCulled3D, [=] {
                                     glPushMatrix();
                                     placeOurs(scale, true);
                                     vfontDraw3DSolidString(kText);
                                     glPopMatrix();
                                 }));
        cases.push_back(drawCase("floor-3D-solid-culled-" + sz, "bare calls, culled",
                                 prepareCulled3D, [bare3D] { drawBare3DSolid(*bare3D); }));
        cmp.push_back({"ours-3D-solid-" + sz, "ftgl-extrude-" + sz, "peer", 1.0, ""});
        cmp.push_back({"ours-3D-solid-" + sz, "floor-3D-solid-" + sz, "floor", 1.1, ""});
        cmp.push_back({"ours-3D-solid-culled-" + sz, "floor-3D-solid-culled-" + sz, "floor", 1.1,
                       "no rasterisation"});
    }
}

// ---- Bitmap strings -----------------------------------------------------------------------

struct BitmapSetup {
    // The slot selects the font's entries in the library's state arrays, and -1 means not loaded.
    // Glyph positions and sizes are fractions of the picture, which is why the picture size is
    // kept beside them.
    int slot = -1;
    int pictureW = 0, pictureH = 0;
    BitmapGlyph glyphs[256];
};

// Reads the font file a second time, apart from bfontLoad, to get the glyph table and picture size
// that the placement and the immediate-mode case need. A short file, a header that does not parse
// or an empty picture gives false, and main then leaves the bitmap cases out.
bool readBitmapSetup(BitmapSetup& b) {
    std::FILE* f = std::fopen(kBmf, "rb");
    if (!f) return false;
    // Twelve bytes past the header reach far enough into the SGI header to cover its two size
    // fields, bytes 6 to 9.
    std::vector<unsigned char> bytes(BFONT_SGI_OFFSET + 12);
    const bool ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok || !bitmapParseHeader(bytes.data(), bytes.size(), b.glyphs)) return false;
    const unsigned char* sgi = bytes.data() + BFONT_SGI_OFFSET;
    // SGI headers store numbers with the high byte first, so the bytes 1 and 0 mean 1 * 256 + 0 =
    // 256 pixels.
    b.pictureW = sgi[6] << 8 | sgi[7];
    b.pictureH = sgi[8] << 8 | sgi[9];
    return b.pictureW > 0 && b.pictureH > 0;
}

// One texel per pixel, from the left part of the window.
void placeBitmap(const BitmapSetup& b, float y) {
    // Because glyph sizes are fractions of the picture, scaling by its size restores pixels: a
    // glyph 0.0625 wide in a picture of 256 is drawn 16 pixels wide.
    glTranslatef(20.0f, y, 0.0f);
    glScalef(static_cast<float>(b.pictureW), static_cast<float>(b.pictureH), 1.0f);
}

void prepareMasked() {
    prepare2D();
    // A scene under the text, which the mask pass must keep around the glyphs.
    glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Completes the clear before timing begins; otherwise the first batch could be charged for it.
    glFinish();
}

// A batch of bitmap strings: one begin/end bracket around kStringsPerBatch strings.
PeerCase bitmapCase(const std::string& key, const std::string& label, void (*prepare)(),
                    std::function<void()> begin, std::function<void()> drawOne,
                    std::function<void()> end) {
    // drawCase fills in the labels, counts and preparation. Its run and verify know nothing of the
    // bracket and would draw without the texture state, so both are replaced below.
    PeerCase c = drawCase(key, label, prepare, drawOne);
    c.run = [begin, drawOne, end](int batches) {
        for (int b = 0; b < batches; ++b) {
            begin();
            for (int i = 0; i < kStringsPerBatch; ++i) drawOne();
            end();
            glFinish();
        }
    };
    // Must stay in step with run above: the check has to use the same bracket and the same number
    // of strings to show what the timed batch draws.
    c.verify = [key, begin, drawOne, end]() -> long {
        const std::vector<unsigned char> before = readRGB();
        begin();
        for (int i = 0; i < kStringsPerBatch; ++i) drawOne();
        end();
        std::vector<unsigned char> after = readRGB();
        const long n = peerDifferingPixels(before, after);
        g_images[key] = std::move(after);
        return n;
    };
    return c;
}

void addBitmapCases(std::vector<PeerCase>& cases, std::vector<PeerComparison>& cmp,
                    const BitmapSetup& b, bool glut) {
    // Looks up the list base and texture names once, so that the floor cases use the library's own
    // objects with no lookup in the timed part. The slot indexes these arrays directly and
    // therefore must belong to a loaded font.
    const BitmapFontState& st = bitmapFontState();
    const GLuint listBase = st.listBase[b.slot], glyphTex = st.glyphTexture[b.slot],
                 maskTex = st.maskTexture[b.slot];
    const GLsizei length = static_cast<GLsizei>(std::strlen(kText));
    const float y = 300.0f;
    // The lambdas keep this pointer, so the caller's setup must live until the cases have run.
    const BitmapSetup* bp = &b;
    static GLboolean saved;

    auto noop = [] {};
    cases.push_back(bitmapCase(
        "ours-bitmap", "our bitmap string, plain", prepare2D, bfontBegin,
        [bp, y] {
            glPushMatrix();
            placeBitmap(*bp, y);
            bfontDrawString(kText);
            glPopMatrix();
        },
        bfontEnd));
    // The same GL calls as bfontBegin, bfontDrawString and bfontEnd, with every value known.
    cases.push_back(bitmapCase(
        "floor-bitmap", "bare calls, same lists", prepare2D,
        [glyphTex] {
            glGetBooleanv(GL_TEXTURE_2D, &saved);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, glyphTex);
        },
        [bp, y, listBase, length] {
            glPushMatrix();
            placeBitmap(*bp, y);
            // The base is added to each byte of the text to find its list: with 'B', which is 66,
            // list listBase + 66 is called.
            glListBase(listBase);
            glCallLists(length, GL_UNSIGNED_BYTE, kText);
            glPopMatrix();
        },
        [] { glDisable(GL_TEXTURE_2D); }));
    // The same quads as immediate-mode calls instead of display lists.
    cases.push_back(bitmapCase(
        "imm-bitmap", "same quads, immediate mode", prepare2D,
        [glyphTex] {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, glyphTex);
        },
        [bp, y] {
            glPushMatrix();
            placeBitmap(*bp, y);
            // Unsigned bytes keep the index within 0 to 255; with a signed char, codes above 127
            // would index in front of the table.
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(kText); *p; ++p) {
                const BitmapGlyph& g = bp->glyphs[*p];
                glBegin(GL_QUADS);
                glTexCoord2f(g.x, g.y);
                glVertex2f(0.0f, 0.0f);
                glTexCoord2f(g.x + g.width, g.y);
                glVertex2f(g.width, 0.0f);
                glTexCoord2f(g.x + g.width, g.y + g.height);
                glVertex2f(g.width, g.height);
                glTexCoord2f(g.x, g.y + g.height);
                glVertex2f(0.0f, g.height);
                glEnd();
                // Moves the origin to the next glyph. Both terms are fractions of the picture,
                // since the scale of placeBitmap is already on the matrix.
                glTranslatef(BFONT_SPACING + g.width, 0.0f, 0.0f);
            }
            glPopMatrix();
        },
        [] { glDisable(GL_TEXTURE_2D); }));

    cases.push_back(bitmapCase(
        "ours-bitmap-masked", "our bitmap string, masked", prepareMasked, bfontBegin,
        [bp, y] {
            glPushMatrix();
            placeBitmap(*bp, y);
            bfontDrawMaskedString(kText);
            glPopMatrix();
        },
        bfontEnd));
    cases.push_back(bitmapCase(
        "floor-bitmap-masked", "bare calls, same two passes", prepareMasked,
        [glyphTex] {
            glGetBooleanv(GL_TEXTURE_2D, &saved);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, glyphTex);
        },
        [bp, y, listBase, length, glyphTex, maskTex] {
            glPushMatrix();
            placeBitmap(*bp, y);
            // Second, inner save of the matrix. Drawing the string moves the origin along the
            // line, so the second pass would start where the first one ended without the matching
            // pop.
            glPushMatrix();
            glPushAttrib(GL_CURRENT_BIT);
            // The texture is multiplied by the current colour under GL's default environment, so
            // white leaves the mask unchanged. The attribute push just before saves the caller's
            // colour, and the pop gives it back for the glyph pass.
            glColor3ub(255, 255, 255);
            // Result = source * destination. White mask texels keep the scene and black ones clear
            // it: a background of 0.5 stays 0.5 under 1 and becomes 0 under 0.
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            glBindTexture(GL_TEXTURE_2D, maskTex);
            glListBase(listBase);
            glCallLists(length, GL_UNSIGNED_BYTE, kText);
            glPopAttrib();
            glPopMatrix();
            glBindTexture(GL_TEXTURE_2D, glyphTex);
            // Result = source + destination. Over the pixels the mask cleared to 0, a glyph value
            // of 0.8 gives 0.8, while the black surroundings of the glyph add nothing to the
            // scene.
            glBlendFunc(GL_ONE, GL_ONE);
            glListBase(listBase);
            glCallLists(length, GL_UNSIGNED_BYTE, kText);
            glPopMatrix();
        },
        [] { glDisable(GL_TEXTURE_2D); }));

    // Static storage lets the drawing lambda use the pointer without capturing it and keeps it
    // valid when the case runs later.
    static FTTextureFont* texture = new FTTextureFont(kDejaVuTtf);
    if (!texture->Error()) {
        texture->FaceSize(24);
        cases.push_back(bitmapCase(
            "ftgl-texture", "FTTextureFont, DejaVu Sans 24 px", prepare2D, noop,
            [y] {
                glPushMatrix();
                glTranslatef(20.0f, y, 0.0f);
                texture->Render(kText);
                glPopMatrix();
            },
            noop));
    }
    if (glut)
        cases.push_back(bitmapCase(
            "glut-bitmap", "GLUT bitmap Times Roman 24", prepare2D, noop,
            [y] {
                // GLUT's bitmap text advances the raster position and not the modelview matrix.
                // Setting the position anew for each string is enough, with no push or pop.
                glRasterPos2f(20.0f, y);
                glutBitmapString(GLUT_BITMAP_TIMES_ROMAN_24,
                                 reinterpret_cast<const unsigned char*>(kText));
            },
            noop));

    cmp.push_back({"ours-bitmap", "floor-bitmap", "floor", 1.1, ""});
    cmp.push_back({"ours-bitmap-masked", "floor-bitmap-masked", "floor", 1.1, ""});
    cmp.push_back(
        {"ours-bitmap", "imm-bitmap", "floor", 0, "display lists against immediate mode"});
    cmp.push_back({"ours-bitmap", "ftgl-texture", "peer", 0, ""});
    cmp.push_back({"ours-bitmap", "glut-bitmap", "peer", 0, ""});
    cmp.push_back({"ours-bitmap-masked", "ftgl-texture", "peer", 0, "two passes against one"});
}

// ---- Loaders ----------------------------------------------------------------------------------

void readWholeFile(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // Asks for at least one byte, so an empty file or a failed size query still gives a valid
    // request. The read is then skipped, and the block is freed on each path past the open.
    void* block = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (block && size > 0 && std::fread(block, 1, static_cast<std::size_t>(size), f) == 0)
        std::fputs("short read\n", stderr);
    std::fclose(f);
    std::free(block);
}

// A glyph atlas in colour: each channel is the sample font's grey picture tiled, shifted so
// that the channels differ; long dark runs between antialiased glyphs, as in real atlases.
SgiPicture makeAtlas(int side) {
    // If the font cannot be opened or decoded, the all-zero picture is returned as it is. The
    // loader cases then still run, but on one long black run per row, which is not a comparable
    // load.
    SgiPicture p;
    p.width = p.height = side;
    p.channels = 4;
    p.planes.assign(static_cast<std::size_t>(side) * side * 4, 0);
    std::FILE* f = std::fopen(kBmf, "rb");
    if (!f) return p;
    std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
    int w = 0, h = 0, c = 0;
    unsigned char* rgba = bfontSgiLoad(f, &w, &h, &c);
    std::fclose(f);
    if (!rgba) return p;
    // Per-channel offsets into the tile, wrapped at its edges. At x = 0, y = 0, channel 1 reads
    // column 7 of row 0 and channel 2 reads row 13 of column 0.
    const int shiftX[4] = {0, 7, 0, 3}, shiftY[4] = {0, 0, 13, 5};
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                p.planes[(static_cast<std::size_t>(z) * side + y) * side + x] =
                    rgba[(static_cast<std::size_t>((y + shiftY[z]) % h) * w + (x + shiftX[z]) % w) *
                         4];
    // The decoded block was allocated by the loader and belongs to this function, so it is
    // released once the planes are filled.
    std::free(rgba);
    return p;
}

// The process id keeps two simultaneous runs from writing to the same file. An empty TMPDIR counts
// as unset.
std::string tempPath(const char* stem) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + stem + std::to_string(getpid());
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its result matters too,
    // because buffered bytes may only fail to reach the disk at this point.
    return std::fclose(f) == 0 && ok;
}

// Large blocks come from fresh pages of the system by default; on this kind of virtual machine
// a fresh page costs tens of microseconds, which swamps a decoder's work. The warm setting keeps
// freed memory in the heap (no mmap for large blocks, no trimming), as in a program that has
// been running a while; cold samples hand the heap's free memory back first.
const char kWarmHeapEnv[] = "MALLOC_MMAP_MAX_=0 MALLOC_TRIM_THRESHOLD_=4294967295 ";

// Has to run before the big blocks are allocated, so main calls it ahead of everything but option
// parsing. The threshold of 1 << 30 bytes is 1 GiB, well above the 268,435,456 bytes of the
// largest decoded picture, at side 8192.
void useWarmHeap() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Untimed, before a cold sample: the free memory at the top of the heap goes back to the system,
// so that the next large blocks are fresh pages.
void prepareColdHeap() { malloc_trim(0); }

// Pillow's decoding of the same stand-alone SGI file, timed by Python's own timeit: one raw time
// per repetition, in seconds.
std::vector<double> pillowSamples(const std::string& sgiPath, int rounds, bool warm) {
    // Runs Python in a shell and parses its verbose output. An empty result means no measurement:
    // the process could not be started, it failed, or no line with raw times appeared.
    std::vector<double> out;
    const std::string cmd = std::string(warm ? kWarmHeapEnv : "") +
                            "/usr/bin/python3 -m timeit -v -n 1 -r " + std::to_string(rounds) +
                            " -s 'from PIL import Image' \"im = Image.open('" + sgiPath +
                            "'); im.load()\" 2>/dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        const char* raw = std::strstr(line, "raw times:");
        if (!raw) continue;
        // "raw times: 85.1 msec, 86 msec, ..." (each for one loop, as -n 1).
        const char* s = raw + 10;
        while (*s) {
            char* end = nullptr;
            const double v = std::strtod(s, &end);
            // strtod leaves end at s when no number follows, as at the line break after the last
            // entry. Without this test the loop would append zeros.
            if (end == s) break;
            s = end;
            while (*s == ' ') ++s;
            // A plain "sec" matches none of the prefixes and keeps the factor 1. For "85.1 msec"
            // the stored value is 85.1 * 1e-3 = 0.0851 seconds.
            double scale = 1.0;
            if (!std::strncmp(s, "nsec", 4))
                scale = 1e-9;
            else if (!std::strncmp(s, "usec", 4))
                scale = 1e-6;
            else if (!std::strncmp(s, "msec", 4))
                scale = 1e-3;
            out.push_back(v * scale);
            while (*s && *s != ',') ++s;
            if (*s == ',') ++s;
        }
    }
    // A non-zero exit, for instance when Python or Pillow is not installed, also discards times
    // already parsed, so a partial run is never reported.
    if (pclose(p) != 0) out.clear();
    return out;
}

// Owns the two temporary files and deletes them when it goes out of scope. It must outlive both
// runCases and the Pillow run, and it is passed by reference because a copy's destructor would
// delete the files too early.
struct LoaderFiles {
    std::string bmf, sgi;
    std::size_t rgbaBytes = 0;
    ~LoaderFiles() {
        if (!bmf.empty()) std::remove(bmf.c_str());
        if (!sgi.empty()) std::remove(sgi.c_str());
    }
};

void addLoaderCases(std::vector<PeerCase>& cases, std::vector<PeerComparison>& cmp,
                    LoaderFiles& files, const Options& o) {
    PeerCase load;
    load.key = "ours-glf-load";
    load.label = "vfontLoad + vfontUnload of garamond1.glf";
    load.unit = "loads";
    load.run = [](int batches) {
        // The string cases draw with the font that main loaded. Remembering the current slot and
        // selecting it again keeps this case from changing what they draw, whatever order the
        // cases run in.
        const int current = vfontGetCurrent();
        for (int b = 0; b < batches; ++b) {
            const int slot = vfontLoad(kGlf);
            if (slot < 0) std::fputs("glf load failed\n", stderr);
            vfontUnload(slot);
        }
        vfontSelect(current);
    };
    cases.push_back(load);
    PeerCase read;
    read.key = "floor-glf-read";
    read.label = "reading the file's bytes (open, size, read, close)";
    read.unit = "reads";
    read.run = [](int batches) {
        for (int b = 0; b < batches; ++b) readWholeFile(kGlf);
    };
    cases.push_back(read);
    cmp.push_back({"ours-glf-load", "floor-glf-read", "floor", 2.0, ""});

    const SgiPicture atlas = makeAtlas(o.sgiSide);
    const std::vector<std::uint8_t> sgi = writeSgi(atlas, true, "bench");
    // Builds the smallest file the decode cases need: the tag, zeros up to BFONT_SGI_OFFSET, then
    // the picture. They seek straight to the picture, so the empty glyph table is not looked at.
    // Pillow gets the same picture bytes without this header.
    std::vector<std::uint8_t> bmf(BFONT_SGI_OFFSET, 0);
    std::memcpy(bmf.data(), "BMF", 3);
    bmf.insert(bmf.end(), sgi.begin(), sgi.end());
    files.bmf = tempPath("qb_peers_bmf_");
    files.sgi = tempPath("qb_peers_sgi_") + ".sgi";
    // The paths are stored before writing, so the destructor also removes a file that was only
    // partly written. The font loading cases were added earlier and remain; the SGI cases are left
    // out.
    if (!writeFile(files.bmf, bmf) || !writeFile(files.sgi, sgi)) {
        std::fputs("cannot write the SGI benchmark files\n", stderr);
        return;
    }
    files.rgbaBytes = static_cast<std::size_t>(o.sgiSide) * o.sgiSide * 4;
    std::printf(
        "SGI picture: %d x %d RGBA, run-length encoded, %zu bytes on disk, %zu bytes RGBA\n",
        o.sgiSide, o.sgiSide, sgi.size(), files.rgbaBytes);

    const std::string side = std::to_string(o.sgiSide);
    PeerCase decode;
    decode.key = "ours-sgi-decode";
    decode.label =
        "bfontSgiLoad of a " + side + "x" + side + " RGBA RLE picture (file read included)";
    decode.unit = "images";
    const std::string bmfPath = files.bmf;
    // Opening, seeking and closing are inside the loop, so each image pays for its file access as
    // the Pillow measurement does.
    decode.run = [bmfPath](int batches) {
        for (int b = 0; b < batches; ++b) {
            std::FILE* f = std::fopen(bmfPath.c_str(), "rb");
            if (!f) return;
            std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
            int w = 0, h = 0, c = 0;
            unsigned char* rgba = bfontSgiLoad(f, &w, &h, &c);
            std::fclose(f);
            if (!rgba) std::fputs("SGI decode failed\n", stderr);
            std::free(rgba);
        }
    };
    // Warm: one untimed decode first, so that the timed one finds the same blocks in the heap.
    decode.prepare = [run = decode.run] { run(1); };
    // The preparation has just made one untimed pass, so a further warm-up would only repeat it.
    decode.warmUp = false;
    cases.push_back(decode);
    PeerCase cold = decode;
    cold.key = "ours-sgi-decode-cold";
    cold.label = "the same, every block from fresh pages";
    cold.prepare = prepareColdHeap;
    // One decode per sample: a second one in the same batch would reuse the heap pages that the
    // first had freed and would no longer be cold.
    cold.fixedBatches = 1;
    cold.warmUp = false;
    cases.push_back(cold);
    // The same load with the decoder's fast zone turned off, to show what it buys.
    PeerCase plain = decode;
    plain.key = "ours-sgi-decode-plain";
    plain.label = "the same with every packet through the checked step (no fast zone)";
    plain.run = [bmfPath](int batches) {
        for (int b = 0; b < batches; ++b) {
            std::FILE* f = std::fopen(bmfPath.c_str(), "rb");
            if (!f) return;
            std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
            // Uses the reader's separate steps instead of bfontSgiLoad, because only
            // bfontSgiDecodeRows takes the switch for the fast zone. The output block is allocated
            // here, four bytes per pixel, and the image is closed before the file under it.
            SgiImage* image = bfontSgiOpen(f);
            unsigned char* rgba = image ? static_cast<unsigned char*>(std::malloc(
                                              std::size_t{image->xsize} * image->ysize * 4))
                                        : nullptr;
            if (!rgba || !bfontSgiDecodeRows(image, rgba, false))
                std::fputs("SGI decode failed\n", stderr);
            std::free(rgba);
            bfontSgiClose(image);
            std::fclose(f);
        }
    };
    // The copied case still carries a preparation that runs the ordinary decode. Replacing it
    // makes the untimed pass use the same path as the timed one.
    plain.prepare = [run = plain.run] { run(1); };
    cases.push_back(plain);
    cmp.push_back(
        {"ours-sgi-decode", "ours-sgi-decode-plain", "peer", 0, "what the fast zone buys"});
    PeerCase copy;
    copy.key = "floor-sgi-memcpy";
    copy.label = "memcpy of the same RGBA bytes into a fresh block";
    copy.unit = "images";
    // The copying lambda captures nothing and reads this static directly, which also keeps the
    // bytes alive until the case runs.
    static std::vector<unsigned char> source;
    source.assign(files.rgbaBytes, 7);
    copy.run = [](int batches) {
        for (int b = 0; b < batches; ++b) {
            unsigned char* to = static_cast<unsigned char*>(std::malloc(source.size()));
            if (!to) return;
            std::memcpy(to, source.data(), source.size());
            // Keeps the copy from being optimised away.
            asm volatile("" : : "r"(to) : "memory");
            std::free(to);
        }
    };
    copy.prepare = [run = copy.run] { run(1); };
    copy.warmUp = false;
    cases.push_back(copy);
    PeerCase copyCold = copy;
    copyCold.key = "floor-sgi-memcpy-cold";
    copyCold.label = "the same memcpy into fresh pages";
    copyCold.prepare = prepareColdHeap;
    copyCold.fixedBatches = 1;
    copyCold.warmUp = false;
    cases.push_back(copyCold);
    PeerCase pillow;
    pillow.key = "pillow-sgi-decode";
    pillow.label = "Pillow Image.open + load of the same picture (python3 -m timeit)";
    pillow.unit = "images";
    // There is nothing to run in this process. main fills in the samples after runCases by
    // starting Python.
    pillow.external = true;
    cases.push_back(pillow);
    // Differs from the case before it only by key and label. main chooses the heap settings from
    // the key: this one runs Python without the warm heap variables.
    PeerCase pillowCold = pillow;
    pillowCold.key = "pillow-sgi-decode-cold";
    pillowCold.label = "the same, Python's default heap";
    cases.push_back(pillowCold);
    cmp.push_back({"ours-sgi-decode", "pillow-sgi-decode", "peer", 2.0, "warm heap"});
    cmp.push_back({"ours-sgi-decode", "floor-sgi-memcpy", "floor", 4.0, "warm heap"});
    cmp.push_back({"ours-sgi-decode-cold", "pillow-sgi-decode-cold", "peer", 0, "fresh pages"});
    cmp.push_back({"ours-sgi-decode-cold", "floor-sgi-memcpy-cold", "floor", 0, "fresh pages"});
}

// ---- The demonstrator's frames ----------------------------------------------------------------

void fillPoints(Point2d* p, int count, unsigned seed) {
    // Linear congruential generator with unsigned wrap-around, so each run gets the same points.
    // The low bits of such a generator repeat quickly, hence the shift by 8. With seed 1 the first
    // r is 1103527590, r >> 8 is 4310654, its remainder by 500 is 154, and the point is (5, 204).
    unsigned r = seed;
    for (int i = 0; i < count; ++i) {
        r = r * 1103515245u + 12345u;
        p[i] = {5.0 + 8 * i, 50.0 + static_cast<double>((r >> 8) % 500)};
    }
}

// The frame setups all write to the one global appState that drawScene reads. Each must therefore
// run as the preparation of its own case, after the previous frame case has finished.
void frameHermite() {
    resetAppState();
    appState.mode = MODE_HERMITE;
    fillPoints(appState.hermitePoints, APP_MAX_HERMITE_COUNT, 1);
    appState.hermiteCount = APP_MAX_HERMITE_COUNT;
    onReshape(W, H);
}

void frameSpline() {
    resetAppState();
    appState.mode = MODE_SPLINE;
    // Filling starts at index 1, so element 0 keeps what resetAppState left there. The number of
    // points is one less than the stored count, and the last index written is APP_MAX_SPLINE_COUNT
    // - 1.
    fillPoints(appState.splinePoints + 1, APP_MAX_SPLINE_COUNT - 1, 2);
    appState.splineCount = APP_MAX_SPLINE_COUNT;
    onReshape(W, H);
}

void frameBarycentric() {
    resetAppState();
    appState.mode = MODE_BARYCENTRIC;
    appState.trianglePoints[0] = {200, 100};
    appState.trianglePoints[1] = {600, 150};
    appState.trianglePoints[2] = {380, 500};
    appState.triangleCount = 3;
    // The size limit cuts the text to the buffer, and the "%s" format keeps the text itself from
    // being read as a format.
    std::snprintf(appState.resultText, sizeof appState.resultText, "%s", kText);
    appState.resultVisible = 1;
    onReshape(W, H);
}

void addFrameCases(std::vector<PeerCase>& cases, std::vector<PeerComparison>& cmp) {
    auto frame = [](const std::string& key, const std::string& label, void (*setup)()) {
        // One frame per batch, so glFinish is paid for each frame and not shared among ten as it
        // is for strings.
        PeerCase c = drawCase(key, label, setup, drawScene, 1, "frames");
        // A black buffer first, so that the check sees what the frame drew over it.
        c.prepare = [setup] {
            setup();
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
            onReshape(W, H);
        };
        return c;
    };
    cases.push_back(frame("frame-hermite", "whole frame, 100 Hermite points", frameHermite));
    cases.push_back(frame("frame-spline", "whole frame, 98 spline points", frameSpline));
    cases.push_back(
        frame("frame-barycentric", "whole frame, triangle and result line", frameBarycentric));
    // Baseline for the three frames above: it borrows the Hermite setup for its GL state but only
    // clears, so the number of points plays no part in its time.
    cases.push_back(drawCase(
        "frame-empty", "cleared frame, nothing drawn", frameHermite,
        [] { glClear(GL_COLOR_BUFFER_BIT); }, 1, "frames"));
    for (const char* k : {"frame-hermite", "frame-spline", "frame-barycentric"})
        cmp.push_back({k, "frame-empty", "floor", 0, "against a cleared frame"});
}

// glutInit ends the whole process when it cannot open the display, so a connection is tried first.
// A false result merely leaves the GLUT cases out.
bool glutUsable(int* argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    Display* d = XOpenDisplay(display);
    if (!d) return false;
    XCloseDisplay(d);
    // Initialises GLUT's fonts without a window: the gl* calls still go to the OSMesa context.
    glutInit(argc, argv);
    return true;
}

}  // namespace

// Builds all cases first, then runs them, compares the stored images, adds the Pillow samples and
// prints the table. The context, the fonts and the setup objects are created before runCases and
// stay in scope to the end, because the stored lambdas refer to them.
int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    useWarmHeap();
    OffscreenContext ctx(W, H, 24);
    if (!ctx.ok()) {
        std::fputs("no OSMesa context (or the gl* calls went to another library)\n", stderr);
        return 1;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("renderer: %s; LP_NUM_THREADS=%s; %d x %d; text \"%s\"\n", renderer,
                threads ? threads : "(unset: one per core)", W, H, kText);
    std::printf("%d strings per batch, glFinish after each batch\n", kStringsPerBatch);

    // GLUT gets an argument list of its own with only the program name, so it cannot interpret or
    // remove this program's options.
    int glutArgc = 1;
    char* glutArgv[] = {argv[0], nullptr};
    const bool glut = glutUsable(&glutArgc, glutArgv);
    if (!glut) std::printf("GLUT: no X display, GLUT's fonts are not measured\n");

    vfontInit();
    if (vfontLoad(kGlf) < 0) {
        std::fprintf(stderr, "cannot load %s\n", kGlf);
        return 1;
    }
    float left = 0, bottom = 0, right = 0, top = 0;
    vfontStringBounds("H", &left, &bottom, &right, &top);
    VectorSetup vector;
    // Height of our capital H at scale 1. It has to be known before addVectorCases, which derives
    // the size of each peer font from it.
    vector.capHeightCells = top - bottom;

    std::vector<PeerCase> cases;
    std::vector<PeerComparison> cmp;
    addVectorCases(cases, cmp, vector, glut);
    std::printf("our string: %zu glyphs, %ld triangles (%ld vertex calls) in the solid style\n",
                vector.bare[14].glyphs.size(), vector.bare[14].triangles,
                vector.bare[14].vertexCalls);

    BitmapSetup bitmap;
    bitmap.slot = bfontLoad(kBmf);
    // The slot is tested first because addBitmapCases uses it as an array index.
    if (bitmap.slot >= 0 && readBitmapSetup(bitmap))
        addBitmapCases(cases, cmp, bitmap, glut);
    else
        std::printf("bitmap font %s not loaded: bitmap strings not measured\n", kBmf);

    LoaderFiles files;
    addLoaderCases(cases, cmp, files, options);
    addFrameCases(cases, cmp);

    runCases(cases, options.harness);

    // Our strings and their floors must put the same pixels on screen.
    std::printf("\nPixels that differ between our string and its floor (one batch each):");
    for (const char* style : {"solid", "wire", "3D-wire", "3D-solid"})
        for (const char* sz : {"14", "64"}) {
            const auto a = g_images.find(std::string("ours-") + style + "-" + sz);
            const auto b = g_images.find(std::string("floor-") + style + "-" + sz);
            // A case that did not run, for example one excluded by --only, leaves no image under
            // its key, so the pair is skipped rather than compared with nothing.
            if (a != g_images.end() && b != g_images.end())
                std::printf(" %s-%s %ld;", style, sz, peerDifferingPixels(a->second, b->second));
        }
    std::printf("\n");

    // Runs after the in-process cases, so the Python process does not compete with them for the
    // processor. The files must still exist here, and the number of rounds is the same as for our
    // own cases.
    if (options.pillow && !files.sgi.empty())
        for (PeerCase& c : cases)
            if (c.key == "pillow-sgi-decode" || c.key == "pillow-sgi-decode-cold")
                c.samples =
                    pillowSamples(files.sgi, options.harness.rounds, c.key == "pillow-sgi-decode");

    printTable(cases, cmp, options.harness);
    return 0;
}
