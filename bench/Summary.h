// Each benchmark's median (or only) time per iteration, kept by a console reporter, carried
// from the process that ran a SIMD path to the one that prints the summary, and the summary of
// the ratios the deform benchmark is read by, one column per path.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// The counter a benchmark that times two passes by turns gives the other pass's time in (ns).
constexpr const char* kPairedCounter = "paired ns";

struct Result {
    double nanoseconds = 0.0; // per iteration
    double allocations = -1.0;
    // A paired benchmark's other pass, timed beside this one iteration by iteration (ns).
    double pairedNanoseconds = -1.0;
    bool median = false;
};

// "BM_Face/threads:8/n:0/real_time" -> result
class Results {
public:
    const Result* find(const std::string& name) const;
    void add(const std::string& name, const Result& result, bool isMedian);
    // The LIDMORPH_SIMD value they ran with, and what the module said when it loaded (a path
    // it could not run ...).
    std::string simdPath;
    std::vector<std::string> notes;

    // One line per result and note; false when the file cannot be written or read.
    bool save(const std::string& path) const;
    bool load(const std::string& path);

private:
    std::map<std::string, Result> m_results;
};

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    Results& results() { return m_results; }

private:
    Results m_results;
};

struct PathResults {
    std::string path; // the LIDMORPH_SIMD value it ran with
    int lanes = 1;
    Results results; // results.simdPath == path
};

void printSummary(const std::vector<PathResults>& paths, int vertices, unsigned int hardwareThreads);

} // namespace bench
