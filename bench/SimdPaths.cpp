/*
 * Keeps the table of SIMD paths and picks an entry by CPU feature or by name. The table's order
 * carries meaning: widestPath takes the first entry the CPU runs, and its last entry, scalar,
 * passes cpuRuns on any CPU.
 */
#include "SimdPaths.h"

namespace bench {

const std::vector<SimdPath>& simdPaths() {
    static const std::vector<SimdPath> paths = {
        {"avx512", 8, vectorFloorAvx512},
        {"avx", 4, vectorFloorAvx},
        {"sse2", 2, vectorFloorSse2},
        {"scalar", 1, vectorFloorScalar},
    };
    return paths;
}

bool cpuRuns(const SimdPath& path) {
    __builtin_cpu_init();
    const std::string name = path.name;
    if (name == "avx512") return __builtin_cpu_supports("avx512f");
    if (name == "avx") return __builtin_cpu_supports("avx");
    if (name == "sse2") return __builtin_cpu_supports("sse2");
    return true;
}

SimdPath widestPath() {
    for (const SimdPath& path : simdPaths()) {
        if (cpuRuns(path)) return path;
    }
    return simdPaths().back();
}

// A path asked for by name is returned without consulting cpuRuns; an unknown name gives nothing.
std::optional<SimdPath> simdPathNamed(const std::string& value) {
    if (value.empty() || value == "auto") return widestPath();
    for (const SimdPath& path : simdPaths()) {
        if (value == path.name) return path;
    }
    return std::nullopt;
}

} // namespace bench
