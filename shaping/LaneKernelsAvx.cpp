// The kernels on four lanes of AVX; compiled with -mavx alone (no fused multiply-add).
#include "shaping/VDouble4Avx.h"

#include "shaping/LaneKernelTemplates.h"

// Binds the kernel templates, instantiated at width 4, into one table that block code calls
// through pointers without knowing the instruction set. The lane count must equal the template
// argument of each entry. In sweepLanes, for example, 5 vertices take two steps, at 0 and 4.
const LaneKernels kLaneKernelsAvx = {kVectorAvx,
                                     4,
                                     &lanes_avx::loadBlockLanes<4>,
                                     &lanes_avx::storeBlockLanes<4>,
                                     &lanes_avx::changeLanes<4>,
                                     &lanes_avx::meshChangeLanes<4>,
                                     &lanes_avx::blendLanes<4>,
                                     &lanes_avx::bulgeLanes<4>,
                                     &lanes_avx::sweepLanes<4>,
                                     &lanes_avx::applyScaledLanes<4>,
                                     &lanes_avx::applyScaledLastLanes<4>,
                                     &lanes_avx::applyLanes<4>};
