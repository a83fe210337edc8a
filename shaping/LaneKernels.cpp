#include "shaping/LaneKernels.h"

#include <cstddef>
#include <limits>

const double kLaneQuietNaN = std::numeric_limits<double>::quiet_NaN();

namespace {

// Set once when the module loads, before any pass runs.
const LaneKernels* g_chosen = NULL;

} // namespace

const LaneKernels* laneKernels(VectorPath path) {
    if (!cpuRunsVectorPath(path)) {
        return NULL;
    }
    switch (path) {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
    // The wide kernels are built for x86 alone; elsewhere only the scalar path runs.
    case kVectorSse2:
        return &kLaneKernelsSse2;
    case kVectorAvx:
        return &kLaneKernelsAvx;
    case kVectorAvx512:
        return &kLaneKernelsAvx512;
#endif
    default:
        return &kLaneKernelsScalar;
    }
}

const LaneKernels& activeLaneKernels() { return g_chosen != NULL ? *g_chosen : *laneKernels(widestVectorPath()); }

void useVectorPath(VectorPath path) {
    const LaneKernels* kernels = laneKernels(path);
    g_chosen = kernels != NULL ? kernels : laneKernels(widestVectorPath());
}
