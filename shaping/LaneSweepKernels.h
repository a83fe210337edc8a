#ifndef LIDMORPH_SHAPING_LANESWEEPKERNELS_H
#define LIDMORPH_SHAPING_LANESWEEPKERNELS_H

// The measurement: the largest sweep change of a target's moving vertices.

#include "shaping/LaneKernelHelpers.h"

namespace LIDMORPH_LANES {
namespace {

template <int N> double sweepLanes(const double (*Finv)[4], SweepBatch& b, unsigned int count, double maximum) {
    typedef vdouble<N> V;
    if (count == 0) {
        return maximum;
    }
    double* inputs[] = {b.px, b.py, b.pz, b.tx, b.ty, b.tz};
    for (int a = 0; a < 6; ++a) {
        padTail<N>(inputs[a], count);
    }
    V largest(maximum);
    for (unsigned int i = 0; i < count; i += N) {
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        const V tx = V::load(b.tx + i), ty = V::load(b.ty + i), tz = V::load(b.tz + i);
        const V change = laneAbs(laneAtan2(pointColumn<N>(Finv, 1, tx, ty, tz), pointColumn<N>(Finv, 2, tx, ty, tz)) -
                                 laneAtan2(pointColumn<N>(Finv, 1, px, py, pz), pointColumn<N>(Finv, 2, px, py, pz)));
        largest = select(change > largest, change, largest);
    }
    // Changes are never negative, so the strict maximum is the same in any order.
    double lanes[N];
    largest.store(lanes);
    for (int l = 0; l < N; ++l) {
        if (lanes[l] > maximum) {
            maximum = lanes[l];
        }
    }
    return maximum;
}

} // namespace
} // namespace LIDMORPH_LANES

#endif
