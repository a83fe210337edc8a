// Runs the benchmark once per SIMD path, each in a fresh process of its own with LIDMORPH_SIMD
// set: the module reads the variable once, when it loads, and a process loads it once.
#pragma once

#include "Summary.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

// The flag that makes a process one path's run: it writes its results to the file it names.
constexpr const char* kResultsFlag = "--bench_results=";

// This program again (args[0] its name as it was started), with the rest of args and
// kResultsFlag, LIDMORPH_SIMD=path in its environment and the same standard output; its
// results, or nothing when it failed.
std::optional<Results> runPathProcess(const std::string& path, const std::vector<std::string>& args);

} // namespace bench
