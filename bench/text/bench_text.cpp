// bench_text - the text engine on a page of text, beside FTGL's FTPolygonFont, in one process
// and one run on Mesa's offscreen software renderer at 800 x 600: 42 lines of 106 characters
// (4,452 glyphs) of DejaVu Sans Mono at 12 and 64 pixels an em, the workload of a well-known
// texture-atlas library's own benchmark. Our page is shaped, laid out and meshed once and drawn
// from one vertex buffer in one draw call; "rebuild" cases do all of it again every frame (warm
// cache, and cold: a cache too small to keep anything). Then the demonstrator's 47-character
// result line, shaped, laid out and meshed (no drawing), cold and warm; the page and the line
// meshed alone (the two mesh calls on a layout whose glyphs are cached); then peak memory.
//
// Options: --rounds N, --sample-ms M, --only PREFIX[,...], --no-goals (see peer_harness.h).
#define GL_GLEXT_PROTOTYPES 1
#include <FTGL/ftgl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <quillbrook/tfont.h>
#include "osmesa_context.h"
#include "peer_harness.h"

namespace {

constexpr int W = 800, H = 600;
const char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kResultLine[] = "Barycentric Coordinate = ( 0.50 , 0.25 , 0.25 )";
// The flattening tolerance in pixels. At 64 px a sixteenth, the one at which the fidelity test
// holds its corpus there; at 12 px a tenth (16 units of the font's 2,048), whose fidelity is not
// a goal (bench/README.md has what a finer one costs). In font units it grows as the size
// shrinks, which is the detail matched to the size.
float tolerancePixels(int px) { return px >= 64 ? 0.0625f : 0.1f; }
constexpr float kLineTolerance = 0.2f;  // the result line, at 14 pixels

std::vector<std::string> pageLines() {
    const std::string words =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
        "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
        "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. Duis aute irure "
        "dolor in reprehenderit in voluptate velit esse cillum dolore eu fugiat nulla pariatur. ";
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (int i = 0; i < 42; ++i) {
        std::string l;
        while (l.size() < 106) {
            l += words[at % words.size()];
            ++at;
        }
        lines.push_back(l);
    }
    return lines;
}

struct Page {
    std::string text;  // the 42 lines joined with line feeds
    TfontStyle style;
    int font = -1;
};

struct Built {
    std::vector<float> positions;
    std::vector<TfontIndex> indices;
};

// Lays out and meshes the context's page into `b` (both calls of the two-call pattern).
bool build(TfontContext* ctx, const Page& p, Built* b) {
    TfontLayout L;
    if (tfontLayoutText(ctx, p.text.data(), p.text.size(), &p.style, &L) != TFONT_OK) return false;
    TfontMesh m{};
    if (tfontLayoutMesh(ctx, TFONT_MESH_FILLED, 0, &m) != TFONT_SHORT) return false;
    b->positions.resize(2 * std::size_t{m.vertexCount});
    b->indices.resize(m.indexCount);
    m.positions = b->positions.data();
    m.indices = b->indices.data();
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    return tfontLayoutMesh(ctx, TFONT_MESH_FILLED, 0, &m) == TFONT_OK;
}

// The two calls of the two-call pattern on the context's last layout: meshing alone.
bool meshOnly(TfontContext* ctx, Built* b) {
    TfontMesh m{};
    if (tfontLayoutMesh(ctx, TFONT_MESH_FILLED, 0, &m) != TFONT_SHORT) return false;
    b->positions.resize(2 * std::size_t{m.vertexCount});
    b->indices.resize(m.indexCount);
    m.positions = b->positions.data();
    m.indices = b->indices.data();
    m.vertexCapacity = m.vertexCount;
    m.indexCapacity = m.indexCount;
    return tfontLayoutMesh(ctx, TFONT_MESH_FILLED, 0, &m) == TFONT_OK;
}

struct Uploaded {
    GLuint positions = 0, indices = 0;
    GLsizei indexCount = 0;
    GLuint vertexCount = 0;
};

void upload(const Built& b, Uploaded* u, GLenum usage) {
    if (!u->positions) glGenBuffers(1, &u->positions);
    if (!u->indices) glGenBuffers(1, &u->indices);
    glBindBuffer(GL_ARRAY_BUFFER, u->positions);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.positions.size() * sizeof(float)), b.positions.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(b.indices.size() * sizeof(TfontIndex)), b.indices.data(), usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    u->indexCount = GLsizei(b.indices.size());
    u->vertexCount = GLuint(b.positions.size() / 2);
}

// The page's first baseline near the top of the frame, lines going down.
void placePage(int px) {
    glTranslatef(10.0f, float(H) - 1.2f * float(px), 0.0f);
}

void drawUploaded(const Uploaded& u, int px) {
    glPushMatrix();
    placePage(px);
    glBindBuffer(GL_ARRAY_BUFFER, u.positions);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u.indices);
    glDrawRangeElements(GL_TRIANGLES, 0, u.vertexCount ? u.vertexCount - 1 : 0, u.indexCount,
                        GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopMatrix();
}

// A drawing case: one frame a batch, glFinish after it; the check counts the pixels it lit and
// the primitives it sent.
PeerCase frameCase(const std::string& key, const std::string& label, std::function<void()> frame) {
    PeerCase c;
    c.key = key;
    c.label = label;
    c.unit = "pages";
    c.prepare = [] { peerPrepare2D(W, H); };
    c.run = [frame](int batches) {
        for (int b = 0; b < batches; ++b) {
            frame();
            glFinish();
        }
    };
    c.verify = [key, frame]() -> long {
        const std::vector<unsigned char> before = peerReadRGB(W, H);
        GLuint q = 0;
        glGenQueries(1, &q);
        glBeginQuery(GL_PRIMITIVES_GENERATED, q);
        frame();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(q, GL_QUERY_RESULT, &primitives);
        glDeleteQueries(1, &q);
        std::printf("%s: %u triangles a page\n", key.c_str(), primitives);
        return peerDifferingPixels(before, peerReadRGB(W, H));
    };
    return c;
}

// A CPU case: `items` builds a batch, no drawing.
PeerCase cpuCase(const std::string& key, const std::string& label, int items, std::function<void()> one) {
    PeerCase c;
    c.key = key;
    c.label = label;
    c.unit = "builds";
    c.itemsPerBatch = items;
    c.prepare = [] {};
    c.run = [items, one](int batches) {
        for (int b = 0; b < batches * items; ++b) one();
    };
    c.verify = [] { return -1L; };
    return c;
}

double fileMegabytes(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? double(st.st_size) / 1e6 : 0.0;
}

// Bytes the heap holds now (glibc), for what one context takes.
std::size_t heapBytes() {
#ifdef __GLIBC__
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

// The memory a context takes for the page (font bytes, shaping, layout, meshes, cache), and a
// cache under a 1 MiB budget fed with 3,000 different CJK glyphs.
void reportMemory(const Page& page) {
    std::size_t before = heapBytes();
    TfontContext* ctx = tfontCreate(0);
    int font = tfontAddFile(ctx, kMono, 0);
    Page p = page;
    p.font = font;
    p.style.fonts = &p.font;
    Built b;
    bool ok = font >= 0 && build(ctx, p, &b);
    std::size_t withPage = heapBytes();
    std::printf("memory for the page: %.1f MB in the heap while held (font file %.1f MB, arrays %.1f MB)%s\n",
                double(withPage - before) / 1e6, fileMegabytes(kMono), double(b.positions.size() * 4 + b.indices.size() * 4) / 1e6,
                ok ? "" : " (the build failed)");
    tfontDestroy(ctx);
    const char cjk[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    before = heapBytes();
    ctx = tfontCreate(1u << 20);
    font = tfontAddFile(ctx, cjk, 0);
    if (font < 0) {
        std::printf("memory under a cache budget: left out (no %s)\n", cjk);
        tfontDestroy(ctx);
        return;
    }
    std::string text;
    for (unsigned c = 0x4E00; c < 0x4E00 + 3000; ++c) {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
    Page q;
    q.text = text;
    tfontStyleInit(&q.style);
    q.font = font;
    q.style.fonts = &q.font;
    q.style.fontCount = 1;
    q.style.size = 64;
    q.style.tolerance = tolerancePixels(64);
    q.style.wrapWidth = 4000;
    build(ctx, q, &b);
    TfontCacheStats s;
    tfontGetCacheStats(ctx, &s);
    std::printf("memory under a 1 MiB cache budget, 3,000 CJK glyphs at 64 px: cache %.2f MB, heap %.1f MB while held (font file %.1f MB, arrays %.1f MB)\n",
                double(s.bytes) / 1e6, double(heapBytes() - before) / 1e6, fileMegabytes(cjk), double(b.positions.size() * 4 + b.indices.size() * 4) / 1e6);
    tfontDestroy(ctx);
}

long peakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    HarnessOptions options;
    for (int i = 1; i < argc; ++i)
        if (!peerHarnessOption(argc, argv, &i, &options)) {
            std::fprintf(stderr, "bench_text: unknown option %s\n", argv[i]);
            return 2;
        }
    peerSteadyHeap();
    const long rssStart = peakKilobytes();
    OffscreenContext gl(W, H, 24);
    if (!gl.ok()) {
        std::fputs("no OSMesa context\n", stderr);
        return 1;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("renderer: %s; LP_NUM_THREADS=%s; %d x %d; 42 lines of 106 characters of DejaVu Sans Mono\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), threads ? threads : "(unset)", W, H);

    std::vector<std::string> lines = pageLines();
    std::vector<PeerCase> cases;
    std::vector<PeerComparison> cmp;
    static TfontContext* warm[2] = {tfontCreate(0), tfontCreate(0)};
    static TfontContext* tiny[2] = {tfontCreate(1), tfontCreate(1)};
    static Page pages[2];
    static Uploaded drawn[2], rebuilt[2];
    static Built scratch[2];
    const int sizes[2] = {12, 64};
    for (int k = 0; k < 2; ++k) {
        const int px = sizes[k];
        Page& p = pages[k];
        for (const std::string& l : lines) p.text += l + "\n";
        p.text.pop_back();
        tfontStyleInit(&p.style);
        int fw = tfontAddFile(warm[k], kMono, 0), fc = tfontAddFile(tiny[k], kMono, 0);
        if (fw != 0 || fc != 0) {
            std::fprintf(stderr, "cannot open %s\n", kMono);
            return 1;
        }
        p.font = 0;
        p.style.fonts = &p.font;
        p.style.fontCount = 1;
        p.style.size = float(px);
        p.style.tolerance = tolerancePixels(px);
        auto t0 = std::chrono::steady_clock::now();
        if (!build(warm[k], p, &scratch[k])) {
            std::fputs("the page's arrays failed\n", stderr);
            return 1;
        }
        double coldMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        upload(scratch[k], &drawn[k], GL_STATIC_DRAW);
        TfontCacheStats s;
        tfontGetCacheStats(warm[k], &s);
        std::printf("our page at %d px: %u vertices, %u triangles; first build %.2f ms; cache %zu bytes for %lu glyphs\n",
                    px, drawn[k].vertexCount, drawn[k].indexCount / 3u, coldMs, s.bytes, s.builds);

        FTPolygonFont* ftgl = new FTPolygonFont(kMono);
        const bool haveFtgl = !ftgl->Error() && ftgl->FaceSize(unsigned(px));
        const std::string sz = std::to_string(px);
        cases.push_back(frameCase("ours-draw-" + sz, "our page from one VBO, one draw call, " + sz + " px",
                                  [k, px] { drawUploaded(drawn[k], px); }));
        cases.push_back(frameCase("ours-rebuild-" + sz, "our page rebuilt every frame (warm cache), " + sz + " px",
                                  [k, px] {
                                      build(warm[k], pages[k], &scratch[k]);
                                      upload(scratch[k], &rebuilt[k], GL_STREAM_DRAW);
                                      drawUploaded(rebuilt[k], px);
                                  }));
        cases.push_back(frameCase("ours-rebuild-cold-" + sz, "our page rebuilt every frame, cache emptied first, " + sz + " px",
                                  [k, px] {
                                      tfontClearCache(warm[k]);
                                      build(warm[k], pages[k], &scratch[k]);
                                      upload(scratch[k], &rebuilt[k], GL_STREAM_DRAW);
                                      drawUploaded(rebuilt[k], px);
                                  }));
        cases.push_back(frameCase("ours-rebuild-nocache-" + sz, "our page rebuilt every frame, no glyph kept, " + sz + " px",
                                  [k, px] {
                                      build(tiny[k], pages[k], &scratch[k]);
                                      upload(scratch[k], &rebuilt[k], GL_STREAM_DRAW);
                                      drawUploaded(rebuilt[k], px);
                                  }));
        if (haveFtgl) {
            const float lineHeight = ftgl->LineHeight();
            cases.push_back(frameCase("ftgl-polygon-" + sz, "FTPolygonFont, 42 Render calls, " + sz + " px",
                                      [ftgl, px, lineHeight, &lines] {
                                          glPushMatrix();
                                          placePage(px);
                                          for (const std::string& l : lines) {
                                              ftgl->Render(l.c_str());
                                              glTranslatef(0.0f, -lineHeight, 0.0f);
                                          }
                                          glPopMatrix();
                                      }));
            cmp.push_back({"ours-draw-" + sz, "ftgl-polygon-" + sz, "peer", 3.0, ""});
            cmp.push_back({"ours-rebuild-" + sz, "ftgl-polygon-" + sz, "peer", 1.0, "rebuilt vs drawn"});
            cmp.push_back({"ours-rebuild-cold-" + sz, "ftgl-polygon-" + sz, "peer", 0, "rebuilt from an empty cache"});
            cmp.push_back({"ours-rebuild-nocache-" + sz, "ftgl-polygon-" + sz, "peer", 0, "every glyph built at every use"});
        } else {
            std::printf("FTGL could not open %s: its cases are left out\n", kMono);
        }
    }

    // The result line, shaped, laid out and meshed into buffers already sized.
    static TfontContext* lineWarm = tfontCreate(0);
    static int lineFont = tfontAddFile(lineWarm, kSans, 0);
    static Page line;
    line.text = kResultLine;
    tfontStyleInit(&line.style);
    line.font = lineFont;
    line.style.fonts = &line.font;
    line.style.fontCount = 1;
    line.style.size = 14;
    line.style.tolerance = kLineTolerance;
    static Built lineBuilt;
    if (lineFont < 0 || !build(lineWarm, line, &lineBuilt)) {
        std::fputs("the result line failed\n", stderr);
        return 1;
    }
    cases.push_back(cpuCase("line-warm", "the 47-character line: shape, lay out, mesh (warm)", 20,
                            [] { build(lineWarm, line, &lineBuilt); }));
    cases.push_back(cpuCase("line-cold", "the 47-character line: shape, lay out, mesh (empty cache)", 5, [] {
        tfontClearCache(lineWarm);
        build(lineWarm, line, &lineBuilt);
    }));

    // Meshing alone, of the laid-out page and line with their glyphs cached: what the cache's
    // look-ups cost beside writing the arrays.
    static TfontContext* meshed[2] = {tfontCreate(0), tfontCreate(0)};
    static Built meshScratch[3];
    for (int k = 0; k < 2; ++k) {
        Page p = pages[k];
        p.font = tfontAddFile(meshed[k], kMono, 0);
        p.style.fonts = &p.font;
        if (p.font < 0 || !build(meshed[k], p, &meshScratch[k])) {
            std::fputs("the page's arrays failed\n", stderr);
            return 1;
        }
        cases.push_back(cpuCase("page-mesh-warm-" + std::to_string(sizes[k]),
                                "the page's two mesh calls alone (warm), " + std::to_string(sizes[k]) + " px", 1,
                                [k] { meshOnly(meshed[k], &meshScratch[k]); }));
    }
    static TfontContext* lineMeshed = tfontCreate(0);
    static Page meshLine = line;
    meshLine.font = tfontAddFile(lineMeshed, kSans, 0);
    meshLine.style.fonts = &meshLine.font;
    if (meshLine.font < 0 || !build(lineMeshed, meshLine, &meshScratch[2])) {
        std::fputs("the result line failed\n", stderr);
        return 1;
    }
    cases.push_back(cpuCase("line-mesh-warm", "the 47-character line's two mesh calls alone (warm)", 20,
                            [] { meshOnly(lineMeshed, &meshScratch[2]); }));

    runCases(cases, options);
    int missed = printTable(cases, cmp, options);
    for (const PeerCase& c : cases)
        if (c.key.rfind("line-", 0) == 0 || c.key.rfind("page-mesh-", 0) == 0)
            std::printf("%s: %.1f us a %s\n", c.key.c_str(), medianSeconds(c) * 1e6, c.key[0] == 'l' ? "line" : "page");
    for (int k = 0; k < 2; ++k) {
        TfontCacheStats s;
        tfontGetCacheStats(warm[k], &s);
        std::printf("cache at %d px: %zu of %zu bytes, %lu builds, %lu hits\n", sizes[k], s.bytes, s.budget, s.builds, s.hits);
    }
    std::printf("peak memory of the process: %ld KB (%ld KB before the first context)\n", peakKilobytes(), rssStart);
    reportMemory(pages[0]);
    return missed ? 1 : 0;
}
