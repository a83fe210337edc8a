#include "shaping/PaintedWeights.h"

#include <cstddef>

BlockPaint loadBlockPaint(const float* weightsById, int weightCount, const int* ids, bool consecutive,
                          unsigned int count, double* painted) {
    if (count == 0) {
        return kBlockUnpainted;
    }
    bool allOne = true, allZero = true;
    if (consecutive && ids[0] >= 0 && static_cast<long>(ids[0]) + static_cast<long>(count) <= weightCount) {
        const float* w = weightsById + static_cast<std::size_t>(ids[0]);
        // Counted without a branch, so that the loop runs as vectors.
        unsigned int ones = 0, zeros = 0;
        for (unsigned int j = 0; j < count; ++j) {
            const double weight = static_cast<double>(w[j]);
            painted[j] = weight;
            ones += weight == 1.0 ? 1u : 0u;
            zeros += weight == 0.0 ? 1u : 0u;
        }
        allOne = ones == count;
        allZero = zeros == count;
    } else {
        for (unsigned int j = 0; j < count; ++j) {
            const int id = ids[j];
            const double weight = id >= 0 && id < weightCount ? static_cast<double>(weightsById[id]) : 1.0;
            painted[j] = weight;
            allOne = allOne && weight == 1.0;
            allZero = allZero && weight == 0.0;
        }
    }
    // A weight of exactly 1 changes no bit of what the lane does, so such a block runs as an
    // unpainted one; NaN is neither.
    return allOne ? kBlockUnpainted : allZero ? kBlockStill : kBlockPainted;
}
