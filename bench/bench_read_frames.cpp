// Reading one OBJ frame of a production head back, as `lidmorph diff` does: the runner's own
// frame reader against the scene reader's general one (every record checked as it is read). Run:
// build/release/bin/bench_read_frames --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include "diff/FrameObjReader.h"
#include "meshio/ObjReader.h"
#include "meshio/ObjWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A frame as `lidmorph run` writes it: side*side vertices of a sphere, quads between them.
const fs::path& frameFile(int side) {
    static fs::path path;
    if (!path.empty()) return path;
    path = fs::temp_directory_path() / ("bench_read_frames_" + std::to_string(side) + ".obj");
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<int>> faces;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const double polar = 3.14159265 * (row + 0.5) / side, around = 6.2831853 * column / side;
            points.push_back({static_cast<float>(10 * std::sin(polar) * std::sin(around)),
                              static_cast<float>(10 * std::cos(polar)),
                              static_cast<float>(10 * std::sin(polar) * std::cos(around))});
            if (row + 1 < side) {
                const int next = (column + 1) % side;
                faces.push_back(
                    {row * side + column, (row + 1) * side + column, (row + 1) * side + next, row * side + next});
            }
        }
    }
    meshio::FileOutput out(path);
    meshio::writeObj(out, "bench", points, faces);
    out.close();
    return path;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_FrameReader(benchmark::State& state) {
    const std::string text = contents(frameFile(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(diff::readFramePoints(text, "frame.obj"));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

void BM_SceneMeshReader(benchmark::State& state) {
    const fs::path& path = frameFile(static_cast<int>(state.range(0)));
    const auto bytes = static_cast<long>(fs::file_size(path));
    for (auto _ : state) benchmark::DoNotOptimize(meshio::readObjMesh(path, "frame.obj"));
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_FrameReader)->Arg(548)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneMeshReader)->Arg(548)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
