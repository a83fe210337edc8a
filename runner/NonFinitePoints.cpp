/*
 * One pass in index order tallies points with a non-finite coordinate.
 */
#include "runner/NonFinitePoints.h"

#include <cmath>

namespace runner {

NonFinitePoints findNonFinite(const std::vector<std::array<float, 3>>& points) {
    NonFinitePoints found;
    for (std::size_t v = 0; v < points.size(); ++v) {
        const std::array<float, 3>& p = points[v];
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) continue;
        // Tests the count from before the increment, so hits at 4 and 7 leave first at 4.
        if (found.count++ == 0) found.first = v;
    }
    return found;
}

} // namespace runner
