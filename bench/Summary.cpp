#include "Summary.h"

#include <cstdio>
#include <string>

namespace bench {

namespace {

double toNanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return value;
    case benchmark::kMicrosecond:
        return value * 1e3;
    case benchmark::kMillisecond:
        return value * 1e6;
    case benchmark::kSecond:
        return value * 1e9;
    }
    return value;
}

} // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !isMedian) continue;
        Result& result = m_results[run.run_name.str()];
        // A median wins over single repetitions of the same benchmark.
        if (result.median && !isMedian) continue;
        result.median = isMedian;
        result.nanoseconds = toNanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        auto counter = run.counters.find("allocs/pass");
        if (counter != run.counters.end()) result.allocations = counter->second.value;
    }
}

const SummaryReporter::Result* SummaryReporter::find(const std::string& name) const {
    auto it = m_results.find(name);
    return it == m_results.end() ? nullptr : &it->second;
}

void SummaryReporter::printSummary(int vertices, unsigned int hardwareThreads) const {
    auto pass = [this](const char* workload, int threads, int n = 0) {
        return find(std::string(workload) + "/threads:" + std::to_string(threads) + "/n:" + std::to_string(n) +
                    "/real_time");
    };
    std::printf("\nSummary (medians where repetitions ran; %u hardware threads)\n", hardwareThreads);
    const Result* trig = find("BM_TrigFloor/threads:1/real_time");
    const Result* trig8 = find("BM_TrigFloor/threads:8/real_time");
    const Result* memory = find("BM_MemoryFloor");
    const Result* dense = pass("BM_Dense", 1);
    if (trig && dense) {
        std::printf("  dense, 1 thread: %.1f ns per moved vertex-element = %.2f x the trig floor (%.1f ns)\n",
                    dense->nanoseconds / vertices, dense->nanoseconds / trig->nanoseconds,
                    trig->nanoseconds / vertices);
    }
    const Result* still = pass("BM_Still", 1);
    if (memory && still) {
        std::printf("  still, 1 thread: %.3f ms per pass = %.2f x the memory floor (%.3f ms)\n",
                    still->nanoseconds / 1e6, still->nanoseconds / memory->nanoseconds, memory->nanoseconds / 1e6);
    }
    if (trig && trig8) {
        std::printf("  trig floor on 8 threads of its own: %.2fx faster (the machine's ceiling)\n",
                    trig->nanoseconds / trig8->nanoseconds);
    }
    for (const char* workload : {"BM_Dense", "BM_Still", "BM_Face"}) {
        const Result* one = pass(workload, 1);
        if (!one) continue;
        std::printf("  %-9s speed-up over 1 thread:", workload + 3);
        for (int threads : {2, 4, 8, 0}) {
            if (const Result* r = pass(workload, threads)) {
                std::printf("  %s %.2fx", threads ? std::to_string(threads).c_str() : "all",
                            one->nanoseconds / r->nanoseconds);
            }
        }
        std::printf("   (1 thread: %.3f ms)\n", one->nanoseconds / 1e6);
    }
    std::printf("  face, 1 thread, ns per vertex by size:");
    for (int n : {10000, 30000, 100000, 300000, 1000000}) {
        if (const Result* r = pass("BM_FaceScaling", 1, n)) std::printf("  %d: %.1f", n, r->nanoseconds / n);
    }
    std::printf("\n");
    const Result* driverOnly = find("BM_DriverOnly");
    if (driverOnly) {
        std::printf("  allocations per pass: driver alone %.0f;", driverOnly->allocations);
        for (const char* workload : {"BM_Dense", "BM_Still", "BM_Face"}) {
            for (int threads : {1, 0}) {
                if (const Result* r = pass(workload, threads)) {
                    std::printf(" %s/%s +%.0f", workload + 3, threads ? "1" : "all",
                                r->allocations - driverOnly->allocations);
                }
            }
        }
        std::printf(" (beyond the driver's)\n");
    }
}

} // namespace bench
