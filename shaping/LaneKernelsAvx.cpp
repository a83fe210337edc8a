// The kernels on four lanes of AVX; compiled with -mavx alone (no fused multiply-add).
#include "shaping/VDouble4Avx.h"

#include "shaping/LaneKernelTemplates.h"

const LaneKernels kLaneKernelsAvx = {kVectorAvx,
                                     4,
                                     &loadBlockLanes<4>,
                                     &storeBlockLanes<4>,
                                     &changeLanes<4>,
                                     &meshChangeLanes<4>,
                                     &blendLanes<4>,
                                     &bulgeLanes<4>,
                                     &sweepLanes<4>,
                                     &applyScaledLanes<4>,
                                     &applyScaledLastLanes<4>,
                                     &applyLanes<4>};
