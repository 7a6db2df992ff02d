// bench_font_vector - speed of the vector font library.
//
//   BM_ReadFileFloor   reading fonts/garamond1.glf into memory, nothing else (the floor)
//   BM_LoadFont        vfontLoad of the same file, then vfontUnload
//   BM_DrawResultLine  the 47-character result line, solid, scale 14, into an 800x600 OSMesa
//                      buffer, glClear and glFinish included: one frame per iteration
//   BM_EmptyFrame      the same frame without the string (glClear and glFinish only)
//
// The font path can be overridden with QB_BENCH_FONT.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/byte_reader.h"
#include <quillbrook/vfont.h>

namespace {

const char RESULT_LINE[] = "Barycentric Coordinate = ( 0.50 , 0.25 , 0.25 )";

std::string fontPath() {
    const char* env = std::getenv("QB_BENCH_FONT");
    return env ? env : std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf";
}

long fileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

void BM_ReadFileFloor(benchmark::State& state) {
    const std::string path = fontPath();
    const long size = fileSize(path);
    if (size < 0) {
        state.SkipWithError("font file missing");
        return;
    }
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        unsigned char* data = nullptr;
        std::size_t n = 0;
        readRestOfFile(f, 1u << 20, &data, &n);
        std::fclose(f);
        benchmark::DoNotOptimize(data);
        std::free(data);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ReadFileFloor);

void BM_LoadFont(benchmark::State& state) {
    const std::string path = fontPath();
    const long size = fileSize(path);
    vfontInit();
    if (size < 0 || vfontLoad(path.c_str()) != 0) {
        state.SkipWithError("font file missing or unreadable");
        vfontClose();
        return;
    }
    vfontUnload(0);
    for (auto _ : state) {
        const int slot = vfontLoad(path.c_str());
        benchmark::DoNotOptimize(slot);
        vfontUnload(slot);
    }
    state.SetBytesProcessed(state.iterations() * size);
    vfontClose();
}
BENCHMARK(BM_LoadFont);

// One frame: clear, the result line at (400, 570) scaled by 14 when `withText`, finish.
void drawFrames(benchmark::State& state, bool withText) {
    const int width = 800, height = 600;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(width) * height * 4);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, width, height) ||
        !glGetString(GL_RENDERER)) {
        state.SkipWithError("no OSMesa context");
        if (ctx) OSMesaDestroyContext(ctx);
        return;
    }
    vfontInit();
    if (vfontLoad(fontPath().c_str()) < 0) {
        state.SkipWithError("font file missing or unreadable");
        vfontClose();
        OSMesaDestroyContext(ctx);
        return;
    }
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0.3f, 0.5f, 0.1f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        if (withText) {
            glPushMatrix();
            glTranslatef(400.0f, 570.0f, 0.0f);
            glScalef(14.0f, 14.0f, 1.0f);
            vfontDrawSolidString(RESULT_LINE);
            glPopMatrix();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    vfontClose();
    OSMesaDestroyContext(ctx);
}

void BM_DrawResultLine(benchmark::State& state) { drawFrames(state, true); }
void BM_EmptyFrame(benchmark::State& state) { drawFrames(state, false); }
// Real time: llvmpipe rasterises in its own threads, which the CPU time of this one misses.
// items_per_second is frames (strings) per second.
BENCHMARK(BM_DrawResultLine)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
