// A console reporter that also keeps each benchmark's median (or only) time per iteration,
// and prints the ratios the deform benchmark is read by.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void printSummary(int vertices, unsigned int hardwareThreads) const;

private:
    struct Result {
        double nanoseconds = 0.0; // per iteration
        double allocations = -1.0;
        bool median = false;
    };
    // "BM_Face/threads:8/n:0" -> result
    std::map<std::string, Result> m_results;
    const Result* find(const std::string& name) const;
};

} // namespace bench
