// bench_font_bitmap - SGI decoding throughput and bitmap text drawing speed.
//
//   SgiDecodeRle/0   bfontSgiLoad of a 2048 x 2048 four-channel run-length-encoded picture of
//                    short runs and noise, embedded in a ".bmf" file, file reading included;
//                    bytes/s counts the RGBA produced.
//   SgiDecodeRle/1   the same for a 2048 x 2048 grey glyph atlas: the sample font's picture
//                    tiled, long black runs between antialiased glyphs.
//   MemcpyRgba       copying the same number of RGBA bytes: the floor.
//   DrawString/...   one 43-character string of the sample font per iteration, through OSMesa.
// Set QB_BENCH_SGI_OUT=prefix to also write the pictures (prefix0.sgi, prefix1.sgi) as a
// stand-alone SGI file, for timing Pillow on the very same image (see bench/README.md).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <quillbrook/bfont.h>
#include "osmesa_context.h"
#include "sgi_writer.h"

namespace {

constexpr int kSide = 2048;

// A picture with runs and noise, like a glyph atlas with colour: about a third of the pixels
// start a new value, the rest repeat their left neighbour.
SgiPicture makePicture() {
    SgiPicture p;
    p.width = p.height = kSide;
    p.channels = 4;
    p.planes.resize(std::size_t(kSide) * kSide * 4);
    std::mt19937 rng(20261216);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < kSide; ++y) {
            unsigned char v = 0;
            for (int x = 0; x < kSide; ++x) {
                if (rng() % 3 == 0) v = static_cast<unsigned char>(rng());
                p.planes[(std::size_t(z) * kSide + std::size_t(y)) * kSide + std::size_t(x)] = v;
            }
        }
    return p;
}

// The sample font's grey picture tiled over kSide x kSide.
SgiPicture makeAtlas() {
    SgiPicture p;
    p.width = p.height = kSide;
    p.channels = 1;
    p.planes.assign(std::size_t(kSide) * kSide, 0);
    std::FILE* f = std::fopen(QB_SOURCE_DIR "/fonts/dejavusans24.bmf", "rb");
    if (!f) return p;
    std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
    int w = 0, h = 0, c = 0;
    unsigned char* rgba = bfontSgiLoad(f, &w, &h, &c);
    std::fclose(f);
    if (!rgba) return p;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            p.planes[std::size_t(y) * kSide + std::size_t(x)] =
                rgba[(std::size_t(y % h) * std::size_t(w) + std::size_t(x % w)) * 4];
    std::free(rgba);
    return p;
}

std::vector<std::string> g_files;

void removeFiles() {
    for (const std::string& f : g_files) std::remove(f.c_str());
}

// The picture embedded in a temporary ".bmf" file; returns its path.
const std::string& benchFile(int which) {
    static std::string paths[2];
    if (!paths[which].empty()) return paths[which];
    std::vector<std::uint8_t> sgi = writeSgi(which ? makeAtlas() : makePicture(), true, "bench");
    if (const char* prefix = std::getenv("QB_BENCH_SGI_OUT")) {
        std::string out = prefix + std::to_string(which) + ".sgi";
        if (std::FILE* f = std::fopen(out.c_str(), "wb")) {
            std::fwrite(sgi.data(), 1, sgi.size(), f);
            std::fclose(f);
        }
    }
    std::vector<std::uint8_t> bmf(BFONT_SGI_OFFSET, 0);
    std::memcpy(bmf.data(), "BMF", 3);
    bmf.insert(bmf.end(), sgi.begin(), sgi.end());
    char name[] = "/tmp/qb_bench_sgi_XXXXXX";
    int fd = mkstemp(name);
    if (std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr) {
        std::fwrite(bmf.data(), 1, bmf.size(), f);
        std::fclose(f);
    }
    if (g_files.empty()) std::atexit(removeFiles);
    g_files.push_back(name);
    paths[which] = name;
    return paths[which];
}

void SgiDecodeRle(benchmark::State& state) {
    const std::string& path = benchFile(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, BFONT_SGI_OFFSET, SEEK_SET);
        int w = 0, h = 0, c = 0;
        unsigned char* block = bfontSgiLoad(f, &w, &h, &c);
        std::fclose(f);
        if (!block) {
            state.SkipWithError("the picture did not load");
            return;
        }
        benchmark::DoNotOptimize(block);
        std::free(block);
        bytes = std::size_t(w) * std::size_t(h) * 4;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(SgiDecodeRle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void MemcpyRgba(benchmark::State& state) {
    const std::size_t bytes = std::size_t(kSide) * kSide * 4;
    std::vector<unsigned char> from(bytes, 7);
    for (auto _ : state) {
        // A fresh destination each time, as the decoder allocates its result each time.
        unsigned char* to = static_cast<unsigned char*>(std::malloc(bytes));
        std::memcpy(to, from.data(), bytes);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
        std::free(to);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(MemcpyRgba)->Unit(benchmark::kMillisecond)->UseRealTime();

const char kText[] = "The quick brown fox jumps over the lazy dog";

void DrawString(benchmark::State& state) {
    const bool masked = state.range(0) != 0;
    OffscreenContext ctx(640, 48);
    if (!ctx.ok() || bfontLoad(QB_SOURCE_DIR "/fonts/dejavusans24.bmf") < 0) {
        state.SkipWithError("no context or no sample font");
        return;
    }
    bfontBegin();
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (masked) glEnable(GL_BLEND);
    glColor3f(1, 1, 0);
    glTranslatef(4, 8, 0);
    glScalef(float(w), float(h), 1);
    for (auto _ : state) {
        glPushMatrix();
        if (masked)
            bfontDrawMaskedString(kText);
        else
            bfontDrawString(kText);
        glPopMatrix();
        glFinish();
    }
    bfontEnd();
    bfontUnloadCurrent();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(masked ? "masked, strings/s" : "plain, strings/s");
}
// Real time: llvmpipe rasterises on threads of its own.
BENCHMARK(DrawString)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
