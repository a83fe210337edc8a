// One deform pass of a blinking, eye-following lid pair with offsets and a bulge, by vertex count.
// Run: build/release/bin/bench_deform --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>

#include "support/Module.h"

using namespace testing_support;

namespace {

// A grid on the unit shell in front of the eye; the target turns it down about X.
Points shell(int side) {
    Points points;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const double across = -0.8 + 1.6 * i / (side - 1);
            const double sweep = 0.1 + 0.9 * j / (side - 1);
            points.push_back(
                {std::sin(across), std::cos(across) * std::sin(sweep), std::cos(across) * std::cos(sweep)});
        }
    }
    return points;
}

void BM_DeformPass(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ScopedNode node("bench");
    const Points base = shell(side);
    const driver::Mesh mesh = driver::Mesh::fromPoints(base);
    driver::setMesh(*node, "it[0].i", driver::Mesh::fromPoints(turnedAboutX(base, -0.5)));
    driver::setMesh(*node, "it[1].i", driver::Mesh::fromPoints(turnedAboutX(base, 0.6)));
    for (const char* plug : {"blend[0]", "blend[1]", "twist[0]", "twist[1]", "follow[0]", "follow[1]"}) {
        driver::setNumber(*node, plug, 0.3);
    }
    for (const char* plug : {"followMaxAngle[0]", "followMaxAngle[1]"}) driver::setNumber(*node, plug, 40.0);
    for (const char* plug : {"followOpen[0]", "followOpen[1]", "followClose[0]", "followClose[1]"}) {
        driver::setNumber(*node, plug, 0.8);
    }
    driver::setNumber(*node, "blink[1]", 0.4);
    driver::setNumber(*node, "blinkBias[1]", 0.5);
    driver::setNumber(*node, "offsetInfluenceAngle[1]", 60.0);
    driver::setTriple(*node, "offsetMid[0]", MVector(0.05, 0.1, 0.02));
    driver::setTriple(*node, "offsetMid[1]", MVector(0.05, 0.1, 0.02));
    driver::setNumber(*node, "bulgeDisplacement[1]", 0.05);
    driver::setNumber(*node, "bulgeRadius[1]", 30.0);
    MMatrix eye;
    eye.matrix[1][1] = std::cos(0.2);
    eye.matrix[1][2] = std::sin(0.2);
    eye.matrix[2][1] = -std::sin(0.2);
    eye.matrix[2][2] = std::cos(0.2);
    driver::setMatrix(*node, "it[0].em", eye);
    driver::setMatrix(*node, "it[1].em", eye);
    driver::deform(*node, mesh, MMatrix(), std::nullopt, 0); // measures and stores once
    for (auto _ : state) {
        benchmark::DoNotOptimize(driver::deform(*node, mesh, MMatrix(), std::nullopt, 0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(base.size()));
}

BENCHMARK(BM_DeformPass)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
