// The deform pass through the real module and the driver, against floors computed on the same
// data in the same run, and a summary of the ratios at the end.
// Run: build/release/bin/bench_deform --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "Summary.h"
#include "Workloads.h"

#include <cmath>
#include <map>
#include <memory>
#include <thread>

using namespace bench;

namespace {

constexpr int kVertices = 100000;
constexpr int kTargets = 8;

// Rigs are costly to build, so each (workload, size) is built once for the whole run.
Rig& rig(Workload workload, int vertexCount) {
    static std::map<std::pair<int, int>, std::unique_ptr<Rig>> rigs;
    auto& slot = rigs[{static_cast<int>(workload), vertexCount}];
    if (!slot) slot = std::make_unique<Rig>(workload, vertexCount);
    return *slot;
}

// The libm calls one moved vertex-element needs (two points' radius, sweep and polar angle, the
// rebuilt point's sines and cosines) over vertices [begin, end), nothing else.
double trigWork(const Points& base, const Points& target, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t v = begin; v < end; ++v) {
        const auto& p = base[v];
        const auto& t = target[v];
        const double r0 = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const double r1 = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        const double phi = 0.5 * (std::atan2(p[1], p[2]) + std::atan2(t[1], t[2]));
        const double theta = 0.5 * (std::acos(p[0] / r0) + std::acos(t[0] / r1));
        sum += std::sin(theta) * std::cos(phi) + std::cos(theta) * std::sin(phi);
    }
    return sum;
}

// The trig floor over the dense rig's points, on range(0) threads of the benchmark's own: what
// this machine gives for perfectly parallel arithmetic, the ceiling of any speed-up.
void BM_TrigFloor(benchmark::State& state) {
    const unsigned int threads = static_cast<unsigned int>(state.range(0));
    const Points base = shellPoints(kVertices);
    const Points target = turnedWhere(base, std::vector<bool>(base.size(), true), -0.5);
    std::vector<double> sums(threads);
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (unsigned int t = 1; t < threads; ++t) {
            workers.emplace_back([&, t] {
                sums[t] = trigWork(base, target, base.size() * t / threads, base.size() * (t + 1) / threads);
            });
        }
        sums[0] = trigWork(base, target, 0, base.size() / threads);
        for (std::thread& w : workers) w.join();
        benchmark::DoNotOptimize(sums.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// What a straight-line target blend must pay: read the base and every target in single
// precision, test each vertex for a change, blend the moved ones and write the result.
void BM_MemoryFloor(benchmark::State& state) {
    const Points base = shellPoints(kVertices);
    const std::size_t n = base.size();
    std::vector<float> basePoints(3 * n), out(3 * n);
    std::vector<std::vector<float>> targets(kTargets, std::vector<float>(3 * n));
    for (std::size_t v = 0; v < n; ++v) {
        for (int c = 0; c < 3; ++c) {
            basePoints[3 * v + c] = static_cast<float>(base[v][c]);
            for (auto& t : targets) t[3 * v + c] = basePoints[3 * v + c];
        }
    }
    for (int e = 0; e < kTargets; ++e) targets[e][3 * ((e * 7919) % n)] += 0.1f; // one vertex each
    for (auto _ : state) {
        for (std::size_t v = 0; v < n; ++v) {
            const double px = basePoints[3 * v], py = basePoints[3 * v + 1], pz = basePoints[3 * v + 2];
            double x = px, y = py, z = pz;
            for (const auto& t : targets) {
                const double tx = t[3 * v], ty = t[3 * v + 1], tz = t[3 * v + 2];
                if (std::fabs(tx - px) > 0.0001 || std::fabs(ty - py) > 0.0001 || std::fabs(tz - pz) > 0.0001) {
                    x += 0.5 * (tx - px);
                    y += 0.5 * (ty - py);
                    z += 0.5 * (tz - pz);
                }
            }
            out[3 * v] = static_cast<float>(x);
            out[3 * v + 1] = static_cast<float>(y);
            out[3 * v + 2] = static_cast<float>(z);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// One pass of a workload on range(0) threads (0: every hardware thread) and range(1) vertices.
void runPasses(benchmark::State& state, Workload workload) {
    const int threads = static_cast<int>(state.range(0));
    const int vertices = state.range(1) ? static_cast<int>(state.range(1)) : kVertices;
    Rig& r = rig(workload, vertices);
    driver::setThreadCount(static_cast<unsigned int>(threads));
    r.pass(); // the first pass at a new count may start the pool's threads
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationCount();
        benchmark::DoNotOptimize(r.pass());
        allocations += allocationCount() - before;
    }
    state.counters["allocs/pass"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * vertices);
    driver::setThreadCount(0);
}

void BM_Dense(benchmark::State& state) { runPasses(state, Workload::Dense); }
void BM_Still(benchmark::State& state) { runPasses(state, Workload::Still); }
void BM_Face(benchmark::State& state) { runPasses(state, Workload::Face); }
void BM_FaceScaling(benchmark::State& state) { runPasses(state, Workload::Face); }
void BM_StillSmall(benchmark::State& state) { runPasses(state, Workload::Still); }
void BM_DenseSmall(benchmark::State& state) { runPasses(state, Workload::Dense); }

// What the driver itself allocates for one pass: the node returns at once on a zero envelope.
void BM_DriverOnly(benchmark::State& state) {
    Rig& r = rig(Workload::Still, kVertices);
    driver::setNumber(*r.node, "envelope", 0.0);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationCount();
        benchmark::DoNotOptimize(r.pass());
        allocations += allocationCount() - before;
    }
    driver::setNumber(*r.node, "envelope", 1.0);
    state.counters["allocs/pass"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void threadCounts(benchmark::internal::Benchmark* b) {
    for (int t : {1, 2, 4, 8, 0}) b->Args({t, 0});
}

BENCHMARK(BM_TrigFloor)->Arg(1)->Arg(8)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dense)->Apply(threadCounts)->ArgNames({"threads", "n"})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Still)->Apply(threadCounts)->ArgNames({"threads", "n"})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Face)->Apply(threadCounts)->ArgNames({"threads", "n"})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceScaling)
    ->ArgsProduct({{1}, {10000, 30000, 100000, 300000, 1000000}})
    ->ArgNames({"threads", "n"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Where the pool starts to pay: small meshes on one thread and on all.
BENCHMARK(BM_StillSmall)
    ->ArgsProduct({{1, 0}, {2000, 4000, 8000, 16000, 32000}})
    ->ArgNames({"threads", "n"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DenseSmall)
    ->ArgsProduct({{1, 0}, {200, 400, 800, 1600, 3200}})
    ->ArgNames({"threads", "n"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(kVertices, std::thread::hardware_concurrency());
    benchmark::Shutdown();
    return 0;
}
