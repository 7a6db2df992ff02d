// A line of text to a closed mesh, as textmesh makes it without writing the file: each glyph's
// piece from the font library's arrays (text_solid), then the repair (mesh_repair). The line is
// every printable ISO-8859-1 character of fonts/garamond1.glf in turn, cut to the length given.
#include <benchmark/benchmark.h>

#include <quillbrook/vfont.h>

#include <string>

#include "mesh_repair.h"
#include "text_solid.h"

namespace {

std::string printableLine(std::size_t bytes) {
    std::string line;
    for (std::size_t i = 0; line.size() < bytes; ++i) {
        const unsigned k = static_cast<unsigned>(i % (94 + 95));
        line += static_cast<char>(k < 94 ? 33 + k : 161 + (k - 94));
    }
    return line;
}

void meshLine(benchmark::State& state, const std::string& text, float depth) {
    vfontInit();
    const int slot = vfontLoad(QB_SOURCE_DIR "/fonts/garamond1.glf");
    if (slot < 0) {
        state.SkipWithError("fonts/garamond1.glf not loaded");
        vfontClose();
        return;
    }
    vfontSetDepth(depth);
    std::size_t faces = 0;
    for (auto _ : state) {
        TextSolid solid;
        IndexedMesh mesh;
        if (textSolidPieces(slot, text.c_str(), &solid) != TextSolidResult::ok ||
            !meshRepairPieces(solid.pieces.data(), solid.pieces.size(), &mesh, nullptr) ||
            !meshIsClosed(meshCheckEdges(mesh))) {
            state.SkipWithError("not closed");
            break;
        }
        faces = mesh.indices.size() / 3;
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    state.counters["triangles"] = static_cast<double>(faces);
    state.counters["chars/s"] = benchmark::Counter(
        static_cast<double>(text.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    vfontClose();
}

void BM_PrintableLine(benchmark::State& state) {
    meshLine(state, printableLine(static_cast<std::size_t>(state.range(0))), 0.2f);
}
BENCHMARK(BM_PrintableLine)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// "3" and a row of W, the line that once took 83 s from a damaged copy of the font.
void BM_RowOfW(benchmark::State& state) {
    meshLine(state, "3" + std::string(static_cast<std::size_t>(state.range(0)), 'W'), 0.2f);
}
BENCHMARK(BM_RowOfW)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The deepest solid the tool takes.
void BM_DeepLine(benchmark::State& state) {
    meshLine(state, printableLine(static_cast<std::size_t>(state.range(0))), 1000.0f);
}
BENCHMARK(BM_DeepLine)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
