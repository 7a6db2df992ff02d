// bench_arrays - strings drawn from the library's vertex arrays out of buffer objects (arrays
// built once, one glDrawElements call a string) beside the immediate-mode drawers and FTGL, in
// one process and one run, on Mesa's offscreen software renderer at 800 x 600; and the cost of
// building the arrays beside the cost of drawing the same string immediately. Same strings,
// placements and matched sizes as bench_peers. See bench/README.md for the command and table.
//
// Options: --rounds N (samples per case, default 15), --sample-ms M (target length of one
// sample, default 20), --only PREFIX[,PREFIX...], --no-goals (a smoke run: the ratios are printed
// but not judged against their goals).
#define GL_GLEXT_PROTOTYPES 1
#include <FTGL/ftgl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <quillbrook/bfont.h>
#include "osmesa_context.h"
#include "peer_harness.h"
#include <quillbrook/vfont.h>
#include <quillbrook/vfont_mesh.h>

namespace {

// The offscreen context, both preparations, the read-back and the placement near the top edge
// share this size, so the images stored for different cases have the same dimensions and can be
// compared pixel by pixel.
constexpr int W = 800, H = 600;
// Both the timed loop and the check in drawCase draw this many strings, and itemsPerBatch reports
// the same number; the three have to agree or the per-string figures would be wrong.
constexpr int kStringsPerBatch = 10;
// The demonstrator's result line: 47 characters.
const char kText[] = "Barycentric Coordinate = ( 0.50 , 0.25 , 0.25 )";
const char kGaramondOtf[] = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
const char kDejaVuTtf[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Literal concatenation builds this path, so the build has to define QB_SOURCE_DIR as a quoted
// string.
const char kGlf[] = QB_SOURCE_DIR "/fonts/garamond1.glf";
const char kBmf[] = QB_SOURCE_DIR "/fonts/dejavusans24.bmf";

// The index is passed by address so that peerHarnessOption can step over an option's value as well
// as its name. Scanning starts at 1 to skip the program name.
HarnessOptions parseOptions(int argc, char** argv) {
    HarnessOptions o;
    for (int i = 1; i < argc; ++i) peerHarnessOption(argc, argv, &i, &o);
    return o;
}

// These two wrappers fix the window size, which gives them the plain void() signature that
// drawCase takes; the case loops can then choose between them with a single function pointer.
void prepare2D() { peerPrepare2D(W, H); }
void prepareCulled() { peerPrepareCulled(W, H); }

std::vector<unsigned char> readRGB() { return peerReadRGB(W, H); }

// The picture each drawing case leaves after its check, by case key. The checks fill it while the
// cases run, and main reads it afterwards to compare two drawers of the same string.
std::map<std::string, std::vector<unsigned char>> g_images;

// One batch = kStringsPerBatch strings between begin and end, then glFinish. The check draws one
// batch into the freshly prepared buffer and counts the pixels that changed.
PeerCase drawCase(const std::string& key, const std::string& label, void (*prepare)(),
                  std::function<void()> begin, std::function<void()> drawOne,
                  std::function<void()> end) {
    PeerCase c;
    c.key = key;
    c.label = label;
    c.unit = "strings";
    c.itemsPerBatch = kStringsPerBatch;
    c.prepare = prepare;
    // The callbacks are captured by value because the case is stored in a vector and runs long
    // after drawCase has returned.
    c.run = [begin, drawOne, end](int batches) {
        for (int b = 0; b < batches; ++b) {
            begin();
            for (int i = 0; i < kStringsPerBatch; ++i) drawOne();
            end();
            // OpenGL may queue work and return early. Waiting here makes a batch include its
            // rasterisation, not just the submission of its commands.
            glFinish();
        }
    };
    // The check returns how many pixels one batch changed against the prepared buffer. It draws
    // with the same callbacks as the timed loop, so what it counts is what gets measured.
    c.verify = [key, begin, drawOne, end]() -> long {
        const std::vector<unsigned char> before = readRGB();
        GLuint queries[2] = {0, 0};
        glGenQueries(2, queries);
        // Two queries with different targets may be active together. They enclose begin and the
        // first string alone, which is why the counts printed below are for one string and not for
        // the batch of ten.
        glBeginQuery(GL_SAMPLES_PASSED, queries[0]);
        glBeginQuery(GL_PRIMITIVES_GENERATED, queries[1]);
        begin();
        drawOne();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glEndQuery(GL_SAMPLES_PASSED);
        // Starts at 1 because the first string was already drawn inside the queries; the batch
        // still totals ten.
        for (int i = 1; i < kStringsPerBatch; ++i) drawOne();
        end();
        GLuint fragments = 0, primitives = 0;
        // Asking for GL_QUERY_RESULT waits until the count is ready, so no polling is needed.
        glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &fragments);
        glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &primitives);
        glDeleteQueries(2, queries);
        // A case that rasterises nothing prints no line here, even if its primitive count is not
        // zero.
        if (fragments)
            std::printf("%s: %u fragments, %u primitives a string\n", key.c_str(), fragments,
                        primitives);
        std::vector<unsigned char> after = readRGB();
        const long n = peerDifferingPixels(before, after);
        // The image is moved, not copied, so the difference has to be counted before this line;
        // afterwards the local vector no longer holds the picture.
        g_images[key] = std::move(after);
        return n;
    };
    return c;
}

// Where a string is centred at `scale` pixels per cell unit, as in bench_peers: the
// demonstrator's result line at 14, the middle of the window at 64.
void placeOurs(int scale) {
    // Scale 14 puts the anchor at (400, 570), 30 below the top of the 600-pixel window; any other
    // scale uses the centre, (400, 300). drawFtgl repeats this choice, and the two must stay equal
    // for the strings to land in the same place.
    glTranslatef(400.0f, scale == 14 ? static_cast<float>(H - 30) : 300.0f, 0.0f);
    const float s = static_cast<float>(scale);
    glScalef(s, s, s);
}

// FTGL's box centred on the same anchor.
void drawFtgl(FTFont* font, float dx, float dy, int scale) {
    // dx and dy are the negated centre of the text's box. If the box runs from 10 to 310 in x, dx
    // is -160 and the text spans 240 to 560, centred on 400.
    glPushMatrix();
    glTranslatef(400.0f, scale == 14 ? static_cast<float>(H - 30) : 300.0f, 0.0f);
    glTranslatef(dx, dy, 0.0f);
    font->Render(kText);
    glPopMatrix();
}

// Finds the face size whose capital H is about capPixels high. It measures H at size 100, scales
// in proportion and rounds to the nearest whole size: an H of 65 at size 100 and a target of 13
// give 20. An H without height falls back to 14 instead of dividing by zero. The font is left at
// size 100, so the caller must still set the returned size.
unsigned ftglFaceSize(FTFont& font, float capPixels) {
    font.FaceSize(100);
    const FTBBox box = font.BBox("H");
    const float h100 = box.Upper().Yf() - box.Lower().Yf();
    return h100 > 0 ? static_cast<unsigned>(capPixels * 100.0f / h100 + 0.5f) : 14u;
}

// A string's arrays in buffer objects: positions (and texture coordinates) and indices.
struct Uploaded {
    // A zero texCoords name marks a string without texture coordinates; bindArrays relies on that
    // to skip the texture array.
    GLuint positions = 0, texCoords = 0, indices = 0;
    GLsizei indexCount = 0;
    GLuint vertexCount = 0;
};

// Builds the filled arrays of kText with the two calls and uploads them.
bool uploadVector(Uploaded* u) {
    // The first call has zero capacities and null arrays, so the expected answer is
    // VFONT_MESH_SHORT together with the counts needed. Any other answer, success included, is
    // treated as failure, because there would be nothing to size the arrays by.
    VfontMesh m{};
    if (vfontStringMesh(kText, VFONT_MESH_FILLED, &m) != VFONT_MESH_SHORT) return false;
    // Two floats a vertex, x and y, matching the size of 2 given to glVertexPointer in bindArrays.
    // Widening the count first keeps the multiplication in size_t.
    std::vector<float> positions(2 * std::size_t{m.vertexCount});
    std::vector<VfontIndex> indices(m.indexCount);
    m.positions = positions.data();
    m.indices = indices.data();
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    if (vfontStringMesh(kText, VFONT_MESH_FILLED, &m) != VFONT_MESH_OK) return false;
    glGenBuffers(1, &u->positions);
    glBindBuffer(GL_ARRAY_BUFFER, u->positions);
    // glBufferData copies the data into the buffer object, so the local vectors may go away when
    // the function returns.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &u->indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(VfontIndex)),
                 indices.data(), GL_STATIC_DRAW);
    // While an array buffer is bound, array pointers are read as offsets into it. Unbinding keeps
    // that from affecting later drawing code that passes ordinary memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    u->indexCount = GLsizei(m.indexCount);
    u->vertexCount = m.vertexCount;
    std::printf("our string as arrays: %u vertices, %u indices (%u triangles)\n", m.vertexCount,
                m.indexCount, m.indexCount / 3);
    return true;
}

// The string's quads (whole cells, or trimmed to the ink) in buffer objects.
bool uploadBitmap(Uploaded* u, int (*quads)(const char*, BfontQuads*)) {
    // The same two-call pattern as uploadVector. The quad builder is a parameter, so whole cells
    // and ink-trimmed quads go through identical upload code and differ in their data alone.
    BfontQuads q{};
    if (quads(kText, &q) != BFONT_QUADS_SHORT) return false;
    std::vector<float> positions(2 * std::size_t{q.vertexCount}),
        texCoords(2 * std::size_t{q.vertexCount});
    std::vector<BfontIndex> indices(q.indexCount);
    q.positions = positions.data();
    q.texCoords = texCoords.data();
    q.indices = indices.data();
    q.vertexCapacity = q.vertexCount;
    q.indexCapacity = q.indexCount;
    if (quads(kText, &q) != BFONT_QUADS_OK) return false;
    const GLuint* names[3] = {&u->positions, &u->texCoords, &u->indices};
    // The cast is legal because the names are members of the non-const object u points to; the
    // const comes just from the array's element type.
    for (const GLuint* n : names) glGenBuffers(1, const_cast<GLuint*>(n));
    glBindBuffer(GL_ARRAY_BUFFER, u->positions);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, u->texCoords);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(texCoords.size() * sizeof(float)), texCoords.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(BfontIndex)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    u->indexCount = GLsizei(indices.size());
    u->vertexCount = GLuint(positions.size() / 2);
    return true;
}

// Binds a string's buffers as the vertex (and texture coordinate) arrays.
void bindArrays(const Uploaded& u) {
    glBindBuffer(GL_ARRAY_BUFFER, u.positions);
    glEnableClientState(GL_VERTEX_ARRAY);
    // glVertexPointer remembers the array buffer bound at this moment, so each buffer must be
    // bound before its own pointer call. The null pointer means offset 0 in that buffer.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    if (u.texCoords) {
        glBindBuffer(GL_ARRAY_BUFFER, u.texCoords);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    }
    // The draw call looks up the index buffer when it executes, so this binding has to last until
    // the batch's strings are drawn.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u.indices);
}

void unbindArrays() {
    // Disabling the texture coordinate array is harmless when bindArrays did not enable it, so one
    // function serves both kinds of string. An array left enabled would leak into the next case's
    // drawing.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Building the arrays into buffers already sized: one call (the second of the two-call pattern),
// and both calls (counts, then arrays).
PeerCase buildCase(const std::string& key, const std::string& label, int style, bool twoCalls) {
    // Static storage lets the run lambda use these vectors after buildCase returns, without
    // capturing them.
    static std::vector<float> positions, normals;
    static std::vector<VfontIndex> indices;
    VfontMesh probe{};
    // With zero capacities this call is made for its counts alone, which size the shared buffers
    // below.
    vfontStringMesh(kText, style, &probe);
    // The buffers serve every build case, so they only grow: each case's run takes their
    // whole size as its capacity.
    positions.resize(std::max(positions.size(), 3 * std::size_t{probe.vertexCount}));
    normals.resize(std::max(normals.size(), 3 * std::size_t{probe.vertexCount}));
    indices.resize(std::max(indices.size(), std::size_t{probe.indexCount}));
    PeerCase c;
    c.key = key;
    c.label = label;
    c.unit = "builds";
    // Must equal the 100 in the run loop, which counts single builds and not batches.
    c.itemsPerBatch = 100;
    c.prepare = [] {};
    c.run = [style, twoCalls](int batches) {
        for (int b = 0; b < batches * 100; ++b) {
            VfontMesh m{};
            // The counting call sees null arrays and zero capacities, as a caller's first call
            // would. Its result is not needed, since the buffers are already large enough; it is
            // here so that its cost is measured.
            if (twoCalls) vfontStringMesh(kText, style, &m);
            // The pointers are fetched on each build and not captured, because a later buildCase
            // may grow a vector and move its storage. Three floats a vertex are reserved for every
            // style, more than the two that uploadVector uses for filled text.
            m.positions = positions.data();
            m.normals = normals.data();
            m.indices = indices.data();
            m.vertexCapacity = unsigned(positions.size() / 3);
            m.indexCapacity = unsigned(indices.size());
            // A failed build would make the timing meaningless, so the program stops at once.
            if (vfontStringMesh(kText, style, &m) != VFONT_MESH_OK) std::abort();
        }
    };
    // Nothing is drawn, so there are no changed pixels to count and no image is stored.
    c.verify = [] { return -1L; };
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const HarnessOptions options = parseOptions(argc, argv);
    peerSteadyHeap();
    OffscreenContext ctx(W, H, 24);
    if (!ctx.ok()) {
        std::fputs("no OSMesa context (or the gl* calls went to another library)\n", stderr);
        return 1;
    }
    // getenv returns null for an unset variable, which %s must not be given; the text below stands
    // in for it.
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("renderer: %s; LP_NUM_THREADS=%s; %d x %d; text \"%s\" (%zu characters)\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                threads ? threads : "(unset: one per core)", W, H, kText, std::strlen(kText));
    std::printf("%d strings per batch, glFinish after each batch\n", kStringsPerBatch);

    vfontInit();
    if (vfontLoad(kGlf) < 0) {
        std::fprintf(stderr, "cannot load %s\n", kGlf);
        return 1;
    }
    // The height of our capital H in cell units. Multiplied by the pixels per cell it becomes the
    // target for ftglFaceSize, so both libraries draw capitals of about the same height: 0.65
    // cells at scale 14 would ask for 9.1 pixels.
    float left = 0, bottom = 0, right = 0, top = 0;
    vfontStringBounds("H", &left, &bottom, &right, &top);
    const float capCells = top - bottom;

    // Static, so that the drawing lambdas can name them or hold their addresses while the cases
    // run.
    static Uploaded vector, bitmap, bitmapInk;
    if (!uploadVector(&vector)) {
        std::fputs("the arrays of our string failed\n", stderr);
        return 1;
    }
    std::vector<PeerCase> cases;
    std::vector<PeerComparison> cmp;
    auto noop = [] {};
    for (int scale : {14, 64}) {
        // Allocated on the heap because the case lambdas keep the pointer and run after this loop
        // iteration has ended.
        FTPolygonFont* polygon = new FTPolygonFont(kGaramondOtf);
        float dx = 0, dy = 0;
        const bool ftgl = !polygon->Error();
        if (ftgl) {
            // The size has to be set before the box is measured, since the box, and with it the
            // centring offset, depends on the size.
            polygon->FaceSize(ftglFaceSize(*polygon, capCells * float(scale)));
            const FTBBox box = polygon->BBox(kText);
            dx = -(box.Lower().Xf() + box.Upper().Xf()) / 2.0f;
            dy = -(box.Lower().Yf() + box.Upper().Yf()) / 2.0f;
        }
        for (bool culled : {false, true}) {
            // The key carries the variant and the scale, as in arrays-vbo-14 and
            // arrays-vbo-culled-14. The comparisons below and the image lookups at the end rebuild
            // these names by hand, so a change here has to be made there too.
            const std::string sz = (culled ? "culled-" : "") + std::to_string(scale);
            const std::string how = culled ? ", culled" : "";
            void (*prepare)() = culled ? prepareCulled : prepare2D;
            cases.push_back(drawCase(
                "ours-solid-" + sz, "our solid string, immediate" + how, prepare, noop,
                [scale] {
                    glPushMatrix();
                    placeOurs(scale);
                    vfontDrawSolidString(kText);
                    glPopMatrix();
                },
                noop));
            // The buffers stay bound over a batch, as they would over a frame's text.
            cases.push_back(drawCase(
                "arrays-vbo-" + sz, "our arrays from a VBO, one draw call" + how, prepare,
                [] { bindArrays(vector); },
                [scale] {
                    glPushMatrix();
                    placeOurs(scale);
                    // The range is inclusive, hence vertexCount - 1. The null pointer is offset 0
                    // in the bound index buffer, and GL_UNSIGNED_INT has to match the type of
                    // VfontIndex.
                    glDrawRangeElements(GL_TRIANGLES, 0, vector.vertexCount - 1, vector.indexCount,
                                        GL_UNSIGNED_INT, nullptr);
                    glPopMatrix();
                },
                unbindArrays));
            if (ftgl)
                cases.push_back(drawCase(
                    "ftgl-polygon-" + sz, "FTPolygonFont" + how, prepare, noop,
                    [=] { drawFtgl(polygon, dx, dy, scale); }, noop));
            const std::string note = culled ? "no rasterisation" : "";
            // Just the rasterised pairs carry a nonzero figure, 3.0 against FTGL and 1.15 against
            // our immediate drawer; culled pairs get 0.
            cmp.push_back(
                {"arrays-vbo-" + sz, "ftgl-polygon-" + sz, "peer", culled ? 0 : 3.0, note});
            cmp.push_back(
                {"arrays-vbo-" + sz, "ours-solid-" + sz, "peer", culled ? 0 : 1.15, note});
            cmp.push_back({"ours-solid-" + sz, "ftgl-polygon-" + sz, "peer", 0, "for reference"});
        }
    }

    const int slot = bfontLoad(kBmf);
    int pw = 0, ph = 0;
    // The order matters: the picture size and the quads are asked for only once a font has loaded.
    // If any of the three steps fails, the bitmap cases are skipped and the else branch says so.
    if (slot >= 0 && bfontPictureSize(&pw, &ph) == 0 && uploadBitmap(&bitmap, bfontStringQuads)) {
        // The caller's own texture, made from the picture the library hands over.
        std::vector<unsigned char> picture(std::size_t(pw) * std::size_t(ph) * 4);
        bfontPicturePixels(picture.data(), picture.size());
        static GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows are read without padding. The picture holds four bytes a pixel, so a width of 3
        // gives rows of 12 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // RGB, as the library's own glyph texture: the same pixels as the text drawer.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.data());
        // The default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete and would not be sampled, so a filter without mipmaps is required.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        uploadBitmap(&bitmapInk, bfontStringInkQuads);
        std::printf("bitmap quads: %u vertices as cells, %u trimmed to the ink\n",
                    bitmap.vertexCount, bitmapInk.vertexCount);
        // Quad positions are scaled by the picture's width and height, so one unit in x becomes pw
        // and one in y becomes ph. The display-list case uses the same placement, which lets its
        // image be compared with those of the quads.
        const float sx = float(pw), sy = float(ph);
        auto place = [sx, sy] {
            glTranslatef(20.0f, 300.0f, 0.0f);
            glScalef(sx, sy, 1.0f);
        };
        cases.push_back(drawCase(
            "ours-bitmap", "our bitmap string, display lists", prepare2D, bfontBegin,
            [place] {
                glPushMatrix();
                place();
                bfontDrawString(kText);
                glPopMatrix();
            },
            bfontEnd));
        FTTextureFont* texture24 = new FTTextureFont(kDejaVuTtf);
        const bool ftgl = !texture24->Error();
        if (ftgl) texture24->FaceSize(24);
        // The quads as the library gives them (whole glyph cells), and trimmed to the ink.
        for (const Uploaded* quads : {&bitmap, &bitmapInk})
            for (bool culled : {false, true}) {
                // Identified by address, as the loop holds pointers to the two static objects.
                const bool ink = quads == &bitmapInk;
                const std::string suffix = culled ? "-culled" : "", how = culled ? ", culled" : "";
                const std::string key =
                    (ink ? "quads-ink-vbo-bitmap" : "quads-vbo-bitmap") + suffix;
                void (*prepare)() = culled ? prepareCulled : prepare2D;
                cases.push_back(drawCase(
                    key,
                    std::string(ink ? "our bitmap ink quads (bfontStringInkQuads)"
                                    : "our bitmap quads") +
                        " from a VBO, one draw call" + how,
                    prepare,
                    [quads] {
                        // The texture is bound again in every batch because other cases may have
                        // bound their own in between. The matching end callback turns texturing
                        // off, so that untextured cases are not drawn with it.
                        glEnable(GL_TEXTURE_2D);
                        glBindTexture(GL_TEXTURE_2D, texture);
                        bindArrays(*quads);
                    },
                    [place, quads] {
                        glPushMatrix();
                        place();
                        glDrawRangeElements(GL_TRIANGLES, 0, quads->vertexCount - 1,
                                            quads->indexCount, GL_UNSIGNED_INT, nullptr);
                        glPopMatrix();
                    },
                    [] {
                        unbindArrays();
                        glDisable(GL_TEXTURE_2D);
                    }));
                // The FTGL case does not depend on which quads are used, so it is added in the
                // whole-cell pass alone, once plain and once culled. Both passes compare against
                // it by key.
                if (ftgl && !ink)
                    cases.push_back(drawCase(
                        "ftgl-texture" + suffix, "FTTextureFont, DejaVu Sans 24 px" + how, prepare,
                        noop,
                        [texture24] {
                            glPushMatrix();
                            glTranslatef(20.0f, 300.0f, 0.0f);
                            texture24->Render(kText);
                            glPopMatrix();
                        },
                        noop));
                // A figure of 1.0 is set just for ink-trimmed quads that are rasterised; whole
                // cells and culled runs get 0.
                cmp.push_back({key, "ftgl-texture" + suffix, "peer", culled || !ink ? 0 : 1.0,
                               culled ? "no rasterisation"
                               : ink  ? ""
                                      : "whole cells, spaces included"});
            }
        cmp.push_back({"quads-vbo-bitmap", "ours-bitmap", "peer", 0, "against our display lists"});
        cmp.push_back(
            {"quads-ink-vbo-bitmap", "quads-vbo-bitmap", "peer", 0, "trimming the cells"});
        cmp.push_back({"ours-bitmap", "ftgl-texture", "peer", 0, "for reference"});
    } else {
        std::printf("bitmap font %s not loaded: bitmap strings not measured\n", kBmf);
    }

    // The build cases are all created before anything runs, so by then the shared buffers have
    // reached their final size and every build case is given the same capacities.
    cases.push_back(buildCase("build-filled", "build the filled arrays (buffers sized)",
                              VFONT_MESH_FILLED, false));
    cases.push_back(buildCase("build-filled-2calls", "count, then build the filled arrays",
                              VFONT_MESH_FILLED, true));
    cases.push_back(buildCase("build-3D-solid", "build the 3D solid arrays (buffers sized)",
                              VFONT_MESH_SOLID_3D, false));

    cmp.push_back({"build-filled", "ours-solid-14", "floor", 0,
                   "building the arrays against drawing the string once"});
    cmp.push_back({"build-3D-solid", "ours-solid-14", "floor", 0, ""});

    // Has to come before the image comparison and the table below, as the checks that fill
    // g_images are part of the cases.
    runCases(cases, options);

    std::printf("\nPixels that differ between the arrays and the immediate drawer (one batch):");
    for (const char* sz : {"14", "64"}) {
        // Looked up with find because a case that was not run has no image, and operator[] would
        // insert an empty one. A pair with either image absent is left out of the line.
        const auto a = g_images.find(std::string("arrays-vbo-") + sz);
        const auto b = g_images.find(std::string("ours-solid-") + sz);
        if (a != g_images.end() && b != g_images.end())
            std::printf(" solid-%s %ld;", sz, peerDifferingPixels(a->second, b->second));
    }
    const auto b = g_images.find("ours-bitmap");
    for (const char* key : {"quads-vbo-bitmap", "quads-ink-vbo-bitmap"}) {
        const auto a = g_images.find(key);
        if (a != g_images.end() && b != g_images.end())
            std::printf(" %s %ld;", key, peerDifferingPixels(a->second, b->second));
    }
    std::printf("\n");

    printTable(cases, cmp, options);
    return 0;
}
