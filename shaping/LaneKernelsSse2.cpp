// The kernels on two lanes of SSE2; compiled with -msse2 alone.
#include "shaping/VDouble2Sse2.h"

#include "shaping/LaneKernelTemplates.h"

const LaneKernels kLaneKernelsSse2 = {kVectorSse2,
                                      2,
                                      &loadBlockLanes<2>,
                                      &storeBlockLanes<2>,
                                      &changeLanes<2>,
                                      &meshChangeLanes<2>,
                                      &blendLanes<2>,
                                      &bulgeLanes<2>,
                                      &sweepLanes<2>,
                                      &applyScaledLanes<2>,
                                      &applyScaledLastLanes<2>,
                                      &applyLanes<2>};
