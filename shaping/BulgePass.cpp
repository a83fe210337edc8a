#include "shaping/BulgePass.h"

#include <cstring>

namespace {

// 1 - 1e-9: the relative error of a normalised z is a few units in the last place, about 1e-15.
const double kOutsideBelowSquaredScale = 0.999999999;

} // namespace

BulgeFrame bulgeFrame(const MMatrix& K, const MMatrix& Kinv, double strength, const BulgeCone& cone) {
    BulgeFrame frame;
    std::memcpy(frame.K, K.matrix, sizeof frame.K);
    std::memcpy(frame.Kinv, Kinv.matrix, sizeof frame.Kinv);
    frame.strength = strength;
    frame.radius = cone.radius;
    frame.outsideBelow = cone.outsideBelow;
    frame.outsideBelowSquared =
        cone.outsideBelow > 0.0 ? (cone.outsideBelow * cone.outsideBelow) * kOutsideBelowSquaredScale : 0.0;
    return frame;
}

void bulgeBlock(const LaneKernels& kernels, const BulgeInput& bulge, const int* ids, bool painted, BlockLanes& block,
                unsigned int count, const double* table, double step) {
    // An element without weights needs none looked up: every weight is 1.
    const bool weighted = bulge.weightCount > 0;
    if (weighted) {
        // Absent weights read as 1, which passes the threshold exactly as "no test" would.
        for (unsigned int j = 0; j < count; ++j) {
            const int id = ids[j];
            block.w[j] = (id >= 0 && id < bulge.weightCount) ? static_cast<double>(bulge.weightsById[id]) : 1.0;
        }
    }
    kernels.bulge(bulge.frame, block, weighted, painted, count, table, step);
}
