// The deform pass through the real module and the driver, against floors computed on the same
// data in the same run, once per SIMD path the CPU runs (each in a process of its own, with
// LIDMORPH_SIMD set), and a summary of the ratios at each width at the end.
// Run: build/release/bin/bench_deform   (--help for the options; see bench/README.md)
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "PathProcesses.h"
#include "SimdPaths.h"
#include "Summary.h"
#include "Workloads.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>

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

// The SLEEF calls of the dense workload's moved elements at one width, on one thread.
void vectorFloor(benchmark::State& state, SimdPath path) {
    const Points base = shellPoints(kVertices);
    const CoordinateArrays basePoints = byCoordinate(base);
    const CoordinateArrays target = byCoordinate(turnedWhere(base, std::vector<bool>(base.size(), true), -0.5));
    for (auto _ : state) benchmark::DoNotOptimize(path.vectorFloor(basePoints, target, 0, basePoints.x.size()));
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The null deformer's pass: what the host's API costs with the still workload's targets, or
// with none, or one step of it (probe, NullDeformer.cpp). Only the empty region heeds the
// thread count.
void nullPasses(benchmark::State& state, bool withTargets, int probe = 0) {
    static std::map<std::pair<bool, int>, std::unique_ptr<NullRig>> rigs;
    std::unique_ptr<NullRig>& slot = rigs[{withTargets, probe}];
    if (!slot) slot = std::make_unique<NullRig>(kVertices, withTargets, probe);
    slot->pass();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationCount();
        benchmark::DoNotOptimize(slot->pass());
        allocations += allocationCount() - before;
    }
    state.counters["allocs/pass"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_ApiFloor(benchmark::State& state) { nullPasses(state, true); }
void BM_SerialFloor(benchmark::State& state) { nullPasses(state, false); }
void BM_SerialFloorIdsInOneCall(benchmark::State& state) { nullPasses(state, false, 1); }

// The host's per-pass serial work, one step at a time, on the face's mesh (the probe's values).
void BM_PositionsIn(benchmark::State& state) { nullPasses(state, false, 2); }
void BM_IdsWalked(benchmark::State& state) { nullPasses(state, false, 3); }
void BM_IdsInOneCall(benchmark::State& state) { nullPasses(state, false, 4); }
void BM_PositionsOut(benchmark::State& state) { nullPasses(state, false, 5); }
void BM_EmptyRegion(benchmark::State& state) {
    driver::setThreadCount(static_cast<unsigned int>(state.range(0)));
    nullPasses(state, false, 6);
    driver::setThreadCount(0);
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

// The painted face's first pass after its weights changed, the one that reads them: each pass
// follows a weight set again to what it holds (not timed), which the node hears of as a change.
void BM_FacePaintedFirst(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    Rig& r = rig(Workload::FacePainted, kVertices);
    const std::string weight = "weightList[0].weights[0]";
    const double held = driver::getNumber(*r.node, weight);
    driver::setThreadCount(static_cast<unsigned int>(threads));
    r.pass();
    const long readsBefore = driver::paintedWeightReads();
    for (auto _ : state) {
        state.PauseTiming();
        driver::setNumber(*r.node, weight, held);
        state.ResumeTiming();
        benchmark::DoNotOptimize(r.pass());
    }
    if (driver::paintedWeightReads() - readsBefore != static_cast<long>(state.iterations()))
        state.SkipWithError("a pass did not read the weights");
    state.SetItemsProcessed(state.iterations() * kVertices);
    driver::setThreadCount(0);
}

// The painted face and the face by turns (which goes first alternates): a pass of one that is
// not timed, for its meshes to be in the caches again as they are for a rig played frame after
// frame, then kPassesPerTurn timed passes, then the same of the other. The time is the painted
// passes', the paired counter the face's. Taken a few milliseconds apart, a shared machine's
// drift from one benchmark to the next does not enter their ratio.
void BM_FacePaintedByTurns(benchmark::State& state) {
    constexpr int kPassesPerTurn = 4;
    const int threads = static_cast<int>(state.range(0));
    Rig& face = rig(Workload::Face, kVertices);
    Rig& painted = rig(Workload::FacePainted, kVertices);
    driver::setThreadCount(static_cast<unsigned int>(threads));
    using Clock = std::chrono::steady_clock;
    double faceSeconds = 0.0;
    bool paintedFirst = false;
    for (auto _ : state) {
        double seconds[2] = {0.0, 0.0};
        Rig* order[2] = {&face, &painted};
        if (paintedFirst) std::swap(order[0], order[1]);
        for (Rig* r : order) {
            benchmark::DoNotOptimize(r->pass());
            const Clock::time_point start = Clock::now();
            for (int k = 0; k < kPassesPerTurn; ++k) benchmark::DoNotOptimize(r->pass());
            seconds[r == &painted ? 1 : 0] = std::chrono::duration<double>(Clock::now() - start).count() / kPassesPerTurn;
        }
        paintedFirst = !paintedFirst;
        state.SetIterationTime(seconds[1]);
        faceSeconds += seconds[0];
    }
    state.counters[kPairedCounter] = benchmark::Counter(faceSeconds * 1e9 / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kVertices);
    driver::setThreadCount(0);
}

void BM_Dense(benchmark::State& state) { runPasses(state, Workload::Dense); }
void BM_Still(benchmark::State& state) { runPasses(state, Workload::Still); }
void BM_Face(benchmark::State& state) { runPasses(state, Workload::Face); }
void BM_FacePainted(benchmark::State& state) { runPasses(state, Workload::FacePainted); }
void BM_FaceGathering(benchmark::State& state) { runPasses(state, Workload::FaceGathering); }
void BM_FaceScaling(benchmark::State& state) { runPasses(state, Workload::Face); }
void BM_StillSmall(benchmark::State& state) { runPasses(state, Workload::Still); }
void BM_DenseSmall(benchmark::State& state) { runPasses(state, Workload::Dense); }

// The driver's own cost and allocations for one pass on range(0) vertices: the node returns at
// once on a zero envelope. Taken off every pass's figure in the summary.
void BM_DriverOnly(benchmark::State& state) {
    Rig& r = rig(Workload::Face, static_cast<int>(state.range(0)));
    driver::setThreadCount(1);
    driver::setNumber(*r.node, "envelope", 0.0);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationCount();
        benchmark::DoNotOptimize(r.pass());
        allocations += allocationCount() - before;
    }
    driver::setNumber(*r.node, "envelope", 1.0);
    driver::setThreadCount(0);
    state.counters["allocs/pass"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// The same for the gathering's rig, whose set holds no vertex: its driver's cost to take off.
void BM_FaceGatheringDriverOnly(benchmark::State& state) {
    Rig& r = rig(Workload::FaceGathering, kVertices);
    driver::setThreadCount(1);
    driver::setNumber(*r.node, "envelope", 0.0);
    for (auto _ : state) benchmark::DoNotOptimize(r.pass());
    driver::setNumber(*r.node, "envelope", 1.0);
    driver::setThreadCount(0);
}

void threadCounts(benchmark::internal::Benchmark* b) {
    for (int t : {1, 2, 4, 8, 0}) b->Args({t, 0});
}

BENCHMARK(BM_TrigFloor)->Arg(1)->Arg(8)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverOnly)
    ->ArgName("n")
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApiFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialFloorIdsInOneCall)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionsIn)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdsWalked)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdsInOneCall)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionsOut)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyRegion)->Arg(8)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceGathering)->Args({1, 0})->ArgNames({"threads", "n"})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceGatheringDriverOnly)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dense)->Apply(threadCounts)->ArgNames({"threads", "n"})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Still)->Apply(threadCounts)->ArgNames({"threads", "n"})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Face)->Apply(threadCounts)->ArgNames({"threads", "n"})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacePainted)
    ->Apply(threadCounts)
    ->ArgNames({"threads", "n"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacePaintedByTurns)
    ->Args({1, 0})
    ->Args({8, 0})
    ->ArgNames({"threads", "n"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacePaintedFirst)
    ->Apply(threadCounts)
    ->ArgNames({"threads", "n"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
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

// What the summary reads; the rest (thread counts 2, 4 and all, small meshes, the memory floor,
// the trig floor on 8 threads) runs when a filter asks for it.
constexpr const char* kSummaryFilter = "^(BM_VectorFloor|BM_TrigFloor/threads:1/|BM_DriverOnly|BM_ApiFloor|"
                                       "BM_SerialFloor|BM_PositionsIn|BM_IdsWalked|BM_IdsInOneCall|"
                                       "BM_PositionsOut|BM_EmptyRegion|BM_FaceGathering|"
                                       "BM_Dense/threads:1/|BM_Still/threads:1/|"
                                       "BM_Face/threads:(1|8)/|BM_FacePainted(First|ByTurns)?/threads:(1|8)/|BM_FaceScaling)";

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void usage() {
    std::printf("usage: bench_deform [--simd=PATH[,PATH...]|all] [benchmark options]\n"
                "  Runs the workloads once per SIMD path, each in a process of its own with LIDMORPH_SIMD=PATH\n"
                "  (avx512, avx, sse2, scalar, auto), and prints the ratios at each width. Default: every path\n"
                "  this CPU runs, or only $LIDMORPH_SIMD when it is set. Unless given: %s\n"
                "  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.1\n"
                "  --benchmark_filter=. runs every benchmark, thread counts and small meshes too.\n",
                "--benchmark_filter=<what the summary reads>");
}

// One path's run: the module loads with the LIDMORPH_SIMD this process was given.
int runOnePath(int argc, char** argv, const std::string& resultsFile) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const char* value = std::getenv("LIDMORPH_SIMD");
    const std::string label = value && *value ? value : "auto";
    SummaryReporter reporter;
    reporter.results().simdPath = label;
    testing_support::module();
    reporter.results().notes = driver::takeMessages();
    // The floor at the width asked for; a path the CPU cannot run has none.
    const std::optional<SimdPath> path = simdPathNamed(label);
    if (path && cpuRuns(*path)) {
        benchmark::RegisterBenchmark(("BM_VectorFloor/" + label).c_str(), vectorFloor, *path)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!reporter.results().save(resultsFile)) {
        std::fprintf(stderr, "bench_deform: cannot write %s\n", resultsFile.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> passed(argv, argv + argc);
    for (std::size_t a = 1; a < passed.size(); ++a) {
        if (startsWith(passed[a], kResultsFlag)) {
            const std::string resultsFile = passed[a] + std::strlen(kResultsFlag);
            passed.erase(passed.begin() + static_cast<long>(a));
            int count = static_cast<int>(passed.size());
            passed.push_back(nullptr);
            return runOnePath(count, passed.data(), resultsFile);
        }
    }

    // The parent: which paths, then one process per path.
    std::vector<std::string> args = {argv[0]}, names;
    const char* fromEnvironment = std::getenv("LIDMORPH_SIMD");
    std::string simd = fromEnvironment && *fromEnvironment ? fromEnvironment : "all";
    bool filter = false, repetitions = false, aggregates = false, minTime = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (startsWith(arg, "--simd=")) {
            simd = arg.substr(7);
            continue;
        }
        filter = filter || startsWith(arg, "--benchmark_filter=");
        repetitions = repetitions || startsWith(arg, "--benchmark_repetitions=");
        aggregates = aggregates || startsWith(arg, "--benchmark_report_aggregates_only=");
        minTime = minTime || startsWith(arg, "--benchmark_min_time=");
        args.push_back(arg);
    }
    if (!filter) args.push_back(std::string("--benchmark_filter=") + kSummaryFilter);
    if (!repetitions) args.push_back("--benchmark_repetitions=5");
    if (!aggregates) args.push_back("--benchmark_report_aggregates_only=true");
    if (!minTime) args.push_back("--benchmark_min_time=0.1");

    std::vector<std::string> cannot;
    if (simd == "all") {
        for (const SimdPath& path : simdPaths()) {
            if (cpuRuns(path)) {
                names.push_back(path.name);
            } else {
                cannot.push_back(path.name);
            }
        }
    } else {
        for (std::size_t start = 0; start <= simd.size();) {
            const std::size_t comma = std::min(simd.find(',', start), simd.size());
            const std::string name = simd.substr(start, comma - start);
            if (!simdPathNamed(name)) {
                std::fprintf(stderr, "bench_deform: unknown SIMD path '%s' (avx512, avx, sse2, scalar, auto, all)\n",
                             name.c_str());
                return 2;
            }
            names.push_back(name);
            start = comma + 1;
        }
    }

    std::printf("SIMD paths this CPU runs:");
    for (const SimdPath& path : simdPaths()) {
        if (cpuRuns(path)) std::printf(" %s (%d lane%s)", path.name, path.lanes, path.lanes > 1 ? "s" : "");
    }
    std::printf("; running:");
    for (const std::string& name : names) std::printf(" %s", name.c_str());
    std::printf("\n");

    std::vector<PathResults> results;
    int status = 0;
    for (const std::string& name : names) {
        std::printf("\n==== LIDMORPH_SIMD=%s ====\n", name.c_str());
        std::optional<Results> r = runPathProcess(name, args);
        if (!r) {
            status = 1;
            continue;
        }
        PathResults p;
        p.path = name;
        p.lanes = simdPathNamed(name)->lanes;
        p.results = std::move(*r);
        p.results.simdPath = name;
        results.push_back(std::move(p));
    }
    printSummary(results, kVertices, std::thread::hardware_concurrency());
    if (!cannot.empty()) {
        std::printf("  not run, this CPU lacks it:");
        for (const std::string& name : cannot) std::printf(" %s", name.c_str());
        std::printf("\n");
    }
    return status;
}
