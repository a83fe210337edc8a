/*
 * Collects benchmark timings by name, carries them between processes as a tab-separated text file,
 * and prints a table that compares them across SIMD paths. ReportRuns filters what the benchmark
 * library reports and hands it to Results::add; save and load share one line format. printSummary
 * then looks measurements up by exact benchmark name and derives differences and ratios from them.
 * A missing measurement travels as an empty optional through time, own, ratio and scale, so it
 * ends as a dash or a dropped row rather than a wrong number.
 */
#include "Summary.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>
#include <sstream>

namespace bench {

namespace {

// All later arithmetic assumes nanoseconds, so 2.5 reported in milliseconds is stored as 2.5e6.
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

// Shared by the per-size rows and the spread row below, so both cover the same sizes.
constexpr int kScalingSizes[] = {10000, 30000, 100000, 300000, 1000000};

// Has to match the reported name character for character, since a mismatch looks just like a
// benchmark that did not run. passName("BM_Face", 8) gives BM_Face/threads:8/n:0/real_time; the
// rows that pass no n take `vertices` as their size.
std::string passName(const char* workload, int threads, int n = 0) {
    return std::string(workload) + "/threads:" + std::to_string(threads) + "/n:" + std::to_string(n) + "/real_time";
}

std::string driverName(int n) { return "BM_DriverOnly/n:" + std::to_string(n) + "/real_time"; }

using Figure = std::function<std::optional<double>(const Results&)>;

std::optional<double> time(const Results& results, const std::string& name) {
    const Result* r = results.find(name);
    if (!r) return std::nullopt;
    return r->nanoseconds;
}

// A pass's own time: the driver's cost for a pass on as many vertices taken off.
std::optional<double> own(const Results& results, const std::string& name, int vertices) {
    // Both times are needed, as a total with the driver still in it would not compare with the
    // other figures. The difference can come out negative when a pass costs about as much as the
    // noise.
    const auto total = time(results, name);
    const auto driver = time(results, driverName(vertices));
    if (!total || !driver) return std::nullopt;
    return *total - *driver;
}

// A divisor of zero or less gives nothing: own can yield one from noise, and the quotient would
// mean nothing.
std::optional<double> ratio(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b <= 0.0) return std::nullopt;
    return *a / *b;
}

std::optional<double> scale(std::optional<double> a, double factor) {
    if (!a) return std::nullopt;
    return *a * factor;
}

} // namespace

// The pointer refers to the entry held in m_results, so it must not outlive this object; null
// means that no such name was recorded.
const Result* Results::find(const std::string& name) const {
    auto it = m_results.find(name);
    return it == m_results.end() ? nullptr : &it->second;
}

void Results::add(const std::string& name, const Result& result, bool isMedian) {
    // Creates the entry when the name is new. Among single repetitions the last one stays until a
    // median comes: 10, 12, then median 11 leaves 11, and a later single changes nothing.
    Result& slot = m_results[name];
    // A median wins over single repetitions of the same benchmark.
    if (slot.median && !isMedian) return;
    slot = result;
    // Set after the copy, which would otherwise bring in the caller's own flag.
    slot.median = isMedian;
}

bool Results::save(const std::string& path) const {
    std::ofstream out(path);
    // 17 significant digits let a double come back from the text with exactly the same value.
    out.precision(17);
    for (const auto& [name, result] : m_results) {
        // The order of the fields is the one load reads them in, so the two change together. The
        // name ends at the next tab and the record at the newline, so a name may hold neither.
        out << "result\t" << name << '\t' << result.nanoseconds << '\t' << result.allocations << '\t' << result.median
            << '\t' << result.pairedNanoseconds << '\n';
    }
    for (const std::string& note : notes) out << "note\t" << note << '\n';
    // Flushing first brings out write errors still hidden in the buffer. A failed open also ends
    // here as false, because the stream stays in its failed state.
    return static_cast<bool>(out.flush());
}

// Adds to what the object already holds: notes are appended and a result of the same name is
// replaced. False means that the file could not be opened; a line of an unknown kind, or one with
// unreadable numbers, is passed over.
bool Results::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        std::getline(fields, kind, '\t');
        if (kind == "note") {
            std::string note;
            // Reads to the end of the line rather than to a tab, so a note may contain tabs.
            std::getline(fields, note);
            notes.push_back(note);
        } else if (kind == "result") {
            std::string name;
            Result result;
            std::getline(fields, name, '\t');
            fields >> result.nanoseconds >> result.allocations >> result.median >> result.pairedNanoseconds;
            // Stored if all four numbers were read. Reaching the end of the line after the last
            // one does not count as a failure, and the median flag is read back as the 0 or 1 that
            // save wrote.
            if (fields) m_results[name] = result;
        }
    }
    return true;
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    // Keeps the usual console output; the loop below only records.
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Drops the mean, the deviation and other aggregates, which would otherwise overwrite the
        // timing under the same name. Single repetitions go through, so a benchmark run without
        // repetitions still has a figure.
        if (run.run_type == Run::RT_Aggregate && !isMedian) continue;
        Result result;
        // The adjusted time is per iteration and in the run's own unit, hence the conversion.
        result.nanoseconds = toNanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        auto counter = run.counters.find("allocs/pass");
        // Without the counter the field keeps its default; printSummary takes a negative count as
        // not measured.
        if (counter != run.counters.end()) result.allocations = counter->second.value;
        auto paired = run.counters.find(kPairedCounter);
        if (paired != run.counters.end()) result.pairedNanoseconds = paired->second.value;
        // run_name leaves out the aggregate's suffix, so the median lands on the same key as its
        // repetitions and add can choose between them.
        m_results.add(run.run_name.str(), result, isMedian);
    }
}

// `vertices` must be above zero, as it is divided by, and must be the size the driver benchmark
// ran at, as it is part of the name looked up for the driver's cost.
void printSummary(const std::vector<PathResults>& paths, int vertices, unsigned int hardwareThreads) {
    if (paths.empty()) return;
    std::printf("\nSummary: medians, one column per LIDMORPH_SIMD path (%u hardware threads). Every pass\n"
                "figure is less the driver's own cost per pass on as many vertices (the lid rig at\n"
                "envelope 0); the vector floor runs SLEEF at its column's width. %d vertices unless named.\n",
                hardwareThreads, vertices);
    // The widths, 52 for the label and 12 per path, are repeated in row; the columns line up only
    // while they agree.
    std::printf("%-52s", "");
    for (const PathResults& p : paths) {
        const std::string head = p.path + " (" + std::to_string(p.lanes) + ")";
        std::printf("%12s", head.c_str());
    }
    std::printf("  target\n");

    // Prints one line with a cell per path, or nothing when no path has the figure. The format
    // must take exactly one double. The target is text beside the row: nothing compares the value
    // with it.
    auto row = [&](const std::string& label, const Figure& figure, const char* format, const char* target = "") {
        bool any = false;
        for (const PathResults& p : paths) any = any || figure(p.results).has_value();
        if (!any) return;
        std::printf("%-52s", label.c_str());
        for (const PathResults& p : paths) {
            const auto value = figure(p.results);
            // The dash stays for a path that lacks the figure while another has it.
            char cell[64] = "-";
            if (value) std::snprintf(cell, sizeof cell, format, *value);
            std::printf("%12s", cell);
        }
        std::printf("  %s\n", target);
    };
    // Turns a whole pass into a cost per vertex: 2,000,000 ns over 100,000 vertices is 20 ns.
    const double perVertex = 1.0 / vertices;
    const double perMs = 1e-6;

    row(
        "driver's own cost per pass (ms)",
        [&](const Results& r) { return scale(time(r, driverName(vertices)), perMs); }, "%.3f");
    // Taken as measured, with no driver cost removed. Passing r.simdPath picks, for each column,
    // the floor of that column's own width.
    auto vectorFloor = [&](const Results& r, const std::string& path) {
        return time(r, "BM_VectorFloor/" + path + "/real_time");
    };
    row(
        "vector floor, its width (ns per vertex-element)",
        [&](const Results& r) { return scale(vectorFloor(r, r.simdPath), perVertex); }, "%.1f");
    row(
        "glibc trig floor, 1 lane (ns per vertex-element)",
        [&](const Results& r) { return scale(time(r, "BM_TrigFloor/threads:1/real_time"), perVertex); }, "%.1f");
    auto dense = [&](const Results& r) { return own(r, passName("BM_Dense", 1), vertices); };
    row(
        "dense, 1 thread (ns per moved vertex-element)", [&](const Results& r) { return scale(dense(r), perVertex); },
        "%.1f");
    // Both sides cover the whole pass, so the per-vertex factor would cancel out and is left off.
    row(
        "  dense / vector floor", [&](const Results& r) { return ratio(dense(r), vectorFloor(r, r.simdPath)); },
        "%.2fx", "<= 1.45x");
    row(
        "  dense / glibc trig floor",
        [&](const Results& r) { return ratio(dense(r), time(r, "BM_TrigFloor/threads:1/real_time")); }, "%.2fx");

    // The driver's cost comes off this floor as it does off the pass, so that their ratio compares
    // like with like.
    auto apiFloor = [&](const Results& r) { return own(r, "BM_ApiFloor/real_time", vertices); };
    auto still = [&](const Results& r) { return own(r, passName("BM_Still", 1), vertices); };
    row(
        "API floor: null deformer, 8 targets (ms)", [&](const Results& r) { return scale(apiFloor(r), perMs); },
        "%.3f");
    row(
        "still, 1 thread (ms)", [&](const Results& r) { return scale(still(r), perMs); }, "%.3f");
    row(
        "  still / API floor", [&](const Results& r) { return ratio(still(r), apiFloor(r)); }, "%.2fx", "<= 1.2x");
    // This name carries no real_time ending, unlike the others looked up here.
    row(
        "  still / memory floor", [&](const Results& r) { return ratio(still(r), time(r, "BM_MemoryFloor")); },
        "%.2fx");

    auto serialFloor = [&](const Results& r) { return own(r, "BM_SerialFloor/real_time", vertices); };
    auto face = [&](const Results& r, int threads) { return own(r, passName("BM_Face", threads), vertices); };
    row(
        "serial floor: null deformer, no targets (ms)", [&](const Results& r) { return scale(serialFloor(r), perMs); },
        "%.3f");
    row(
        "face, 1 thread (ms)", [&](const Results& r) { return scale(face(r, 1), perMs); }, "%.3f");
    row(
        "face, 8 threads (ms)", [&](const Results& r) { return scale(face(r, 8), perMs); }, "%.3f");
    // Painted: the passes after the first, which find the weights kept, and the first after a
    // change, which reads them.
    auto facePainted = [&](const Results& r, int threads) {
        return own(r, passName("BM_FacePainted", threads), vertices);
    };
    auto facePaintedFirst = [&](const Results& r, int threads) {
        return own(r, passName("BM_FacePaintedFirst", threads), vertices);
    };
    for (int threads : {1, 8}) {
        const std::string on = std::to_string(threads) + (threads == 1 ? " thread" : " threads");
        // row calls the figure before it returns, so capturing the loop's `threads` by reference
        // does not outlast the variable.
        row(
            "face painted on every vertex, " + on + " (ms)",
            [&](const Results& r) { return scale(facePainted(r, threads), perMs); }, "%.3f");
        row(
            "  face painted / face, " + on,
            [&](const Results& r) { return ratio(facePainted(r, threads), face(r, threads)); }, "%.2fx", "<= 1.05x");
        row(
            "face painted, first pass after a change, " + on + " (ms)",
            [&](const Results& r) { return scale(facePaintedFirst(r, threads), perMs); }, "%.3f");
        row(
            "  its first pass / face, " + on,
            [&](const Results& r) { return ratio(facePaintedFirst(r, threads), face(r, threads)); }, "%.2fx");
        row(
            "  face painted / face, passes taken by turns, " + on,
            [&](const Results& r) -> std::optional<double> {
                // One benchmark holds both timings, the painted pass as its own time and the plain
                // one as a counter. It is timed by hand, so its name ends in manual_time.
                const Result* paired = r.find("BM_FacePaintedByTurns/threads:" + std::to_string(threads) + "/n:0/manual_time");
                const auto driver = time(r, driverName(vertices));
                if (!paired || paired->pairedNanoseconds < 0.0 || !driver) return std::nullopt;
                // The driver comes off both sides before dividing, or it would pull the ratio
                // towards 1. With 5.2 ms painted, 5.0 ms plain and 1.0 ms of driver, the result is
                // 4.2 / 4.0 = 1.05x, not 1.04x.
                return ratio(paired->nanoseconds - *driver, paired->pairedNanoseconds - *driver);
            },
            "%.2fx", "<= 1.05x");
    }
    row(
        "  face 8 threads / serial floor", [&](const Results& r) { return ratio(face(r, 8), serialFloor(r)); }, "%.2fx",
        "<= 1.3x");
    auto serialFloorOneCall = [&](const Results& r) {
        return own(r, "BM_SerialFloorIdsInOneCall/real_time", vertices);
    };
    row(
        "serial floor, the ids in one call (ms)", [&](const Results& r) { return scale(serialFloorOneCall(r), perMs); },
        "%.3f");
    row(
        "  face 8 threads / serial floor, ids in one call",
        [&](const Results& r) { return ratio(face(r, 8), serialFloorOneCall(r)); }, "%.2fx");

    // The face's pass on 8 threads taken apart: the host's serial steps, each timed alone by
    // the null deformer, the node's gathering (the face on a set that holds no vertex), and
    // what is left, the region.
    const double perUs = 1e-3;
    // Adds only the ending, so a name that needs a thread count brings it along, as the empty
    // region's does below.
    auto step = [&](const Results& r, const char* name) { return own(r, std::string(name) + "/real_time", vertices); };
    std::printf("face on 8 threads, per pass (us):\n");
    row(
        "  positions in (allPositions)", [&](const Results& r) { return scale(step(r, "BM_PositionsIn"), perUs); },
        "%.0f");
    row(
        "  ids walked (index, next per vertex)",
        [&](const Results& r) { return scale(step(r, "BM_IdsWalked"), perUs); }, "%.0f");
    row(
        "  ids in one call (the set's component)",
        [&](const Results& r) { return scale(step(r, "BM_IdsInOneCall"), perUs); }, "%.0f");
    // Uses a driver run of its own instead of driverName(vertices), whose cost belongs to a pass
    // over all the vertices.
    auto gathering = [&](const Results& r) -> std::optional<double> {
        const auto pass = time(r, passName("BM_FaceGathering", 1)),
                   driver = time(r, "BM_FaceGatheringDriverOnly/real_time");
        if (!pass || !driver) return std::nullopt;
        return *pass - *driver;
    };
    row(
        "  gathering (targets, pairs, bulges, paint)", [&](const Results& r) { return scale(gathering(r), perUs); },
        "%.0f");
    // Each operand already has its driver cost removed, so plain subtraction is enough: 900 us
    // whole less 100 in, 50 ids, 150 out and 200 gathering leaves 400. The ids are those taken in
    // one call, not walked. The noise of all five measurements gathers here, so a small remainder
    // says little.
    auto region = [&](const Results& r) -> std::optional<double> {
        const auto whole = face(r, 8), in = step(r, "BM_PositionsIn"), ids = step(r, "BM_IdsInOneCall"),
                   out = step(r, "BM_PositionsOut"), gathered = gathering(r);
        if (!whole || !in || !ids || !out || !gathered) return std::nullopt;
        return *whole - *in - *ids - *out - *gathered;
    };
    row(
        "  the region (the rest)", [&](const Results& r) { return scale(region(r), perUs); }, "%.0f");
    row(
        "  an empty region, 32 tasks",
        [&](const Results& r) { return scale(step(r, "BM_EmptyRegion/threads:8"), perUs); }, "%.0f");
    row(
        "  positions out (setAllPositions)", [&](const Results& r) { return scale(step(r, "BM_PositionsOut"), perUs); },
        "%.0f");
    row(
        "  the driver (taken off the figures above)",
        [&](const Results& r) { return scale(time(r, driverName(vertices)), perUs); }, "%.0f");

    const std::pair<const char*, const char*> workloads[] = {
        {"BM_Dense", "dense"}, {"BM_Still", "still"}, {"BM_Face", "face"}};
    for (const auto& [workload, title] : workloads) {
        // 0 is the thread count in the benchmark's name that the label shows as "all".
        for (int threads : {2, 4, 8, 0}) {
            const std::string label = std::string("  ") + title + " speed-up on " +
                                      (threads ? std::to_string(threads) : std::string("all")) + " threads";
            row(
                label,
                [&](const Results& r) {
                    // One thread's time over that of several, so higher is better: 12 ms against 3
                    // ms is 4.00x. The driver is taken off both, which leaves the speed-up of the
                    // pass alone.
                    return ratio(own(r, passName(workload, 1), vertices),
                                 own(r, passName(workload, threads), vertices));
                },
                "%.2fx");
        }
    }

    row(
        "  glibc trig floor: speed-up on 8 threads (ceiling)",
        [&](const Results& r) {
            return ratio(time(r, "BM_TrigFloor/threads:1/real_time"), time(r, "BM_TrigFloor/threads:8/real_time"));
        },
        "%.2fx");

    // n goes into both the pass's name and the driver's, so each size needs a driver run at that
    // same size.
    auto scaling = [&](const Results& r, int n) { return scale(own(r, passName("BM_FaceScaling", 1, n), n), 1.0 / n); };
    for (int n : kScalingSizes) {
        row(
            "face, 1 thread, ns per vertex at " + std::to_string(n), [&](const Results& r) { return scaling(r, n); },
            "%.1f");
    }
    // The half-width of the band holding every size, about its middle.
    row(
        "  spread over the sizes (+-%)",
        [&](const Results& r) -> std::optional<double> {
            // `found` also marks the first value, which sets both bounds; starting from 0 would
            // hold low at 0. Sizes that were not run are left out.
            double low = 0.0, high = 0.0;
            int found = 0;
            for (int n : kScalingSizes) {
                const auto v = scaling(r, n);
                if (!v) continue;
                low = found ? std::min(low, *v) : *v;
                high = found ? std::max(high, *v) : *v;
                ++found;
            }
            // A single size has no spread, and would show a perfect 0.
            if (found < 2) return std::nullopt;
            // Half the range over the middle, where the two halvings cancel: 18 and 22 ns give 100
            // * 4 / 40 = 10, that is 20 ns +-10%.
            return 100.0 * (high - low) / (high + low);
        },
        "%.1f", "<= 20");

    // What a pass allocates beyond the driver's own count, so 0 means that the node added none. A
    // negative count on either side stands for no measurement and must not enter the difference.
    auto allocations = [&](const Results& r, const std::string& name) -> std::optional<double> {
        const Result* pass = r.find(name);
        const Result* driver = r.find(driverName(vertices));
        if (!pass || !driver || pass->allocations < 0.0 || driver->allocations < 0.0) return std::nullopt;
        return pass->allocations - driver->allocations;
    };
    row(
        "allocations per pass, the driver's own",
        [&](const Results& r) -> std::optional<double> {
            const Result* driver = r.find(driverName(vertices));
            if (!driver || driver->allocations < 0.0) return std::nullopt;
            return driver->allocations;
        },
        "%.0f");
    // The face is listed twice, since its count on 8 threads can differ from that on one.
    const std::tuple<const char*, const char*, int> allocated[] = {{"BM_Dense", "dense, 1 thread", 1},
                                                                   {"BM_Still", "still, 1 thread", 1},
                                                                   {"BM_Face", "face, 1 thread", 1},
                                                                   {"BM_FacePainted", "face painted, 1 thread", 1},
                                                                   {"BM_Face", "face, 8 threads", 8}};
    for (const auto& [workload, title, threads] : allocated) {
        // The format forces a sign, so two allocations more than the driver's read +2 and two
        // fewer read -2.
        row(
            std::string("  beyond them: ") + title,
            [&](const Results& r) { return allocations(r, passName(workload, threads)); }, "%+.0f", "0");
    }

    // Notes come last, each under its path's name, so that they do not break up the table.
    for (const PathResults& p : paths) {
        for (const std::string& note : p.results.notes)
            std::printf("  %s: the module said: %s\n", p.path.c_str(), note.c_str());
    }
}

} // namespace bench
