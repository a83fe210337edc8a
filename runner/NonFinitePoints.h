// Points that are not finite in what a pass wrote: inputs near the single-precision limit can
// overflow the node's arithmetic. That is the node's answer, not an input error, so the run
// keeps it and says so.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace runner {

struct NonFinitePoints {
    std::size_t count = 0; // points with at least one coordinate NaN or infinite
    std::size_t first = 0; // the lowest such vertex id, when count > 0
};

NonFinitePoints findNonFinite(const std::vector<std::array<float, 3>>& points);

} // namespace runner
