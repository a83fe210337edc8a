// The SIMD paths that LIDMORPH_SIMD names, which of them this CPU runs, and the vector floor at
// each: the benchmark runs the lid workloads once per path the CPU runs.
#pragma once

#include "VectorFloor.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct SimdPath {
    const char* name; // as LIDMORPH_SIMD spells it
    int lanes;        // doubles per vector
    double (*vectorFloor)(const CoordinateArrays&, const CoordinateArrays&, std::size_t, std::size_t);
};

// Widest first: avx512, avx, sse2, scalar.
const std::vector<SimdPath>& simdPaths();
bool cpuRuns(const SimdPath& path);
// The path a LIDMORPH_SIMD value asks for; auto (or nothing) is the widest the CPU runs.
std::optional<SimdPath> simdPathNamed(const std::string& value);
SimdPath widestPath();

} // namespace bench
