// The kernels on two lanes of SSE2; compiled with -msse2 alone.
#include "shaping/VDouble2Sse2.h"

#include "shaping/LaneKernelTemplates.h"

// Publishes the two-lane instantiations of the kernel templates as a table of pointers, the one
// thing other code needs from this width. Lane count and template arguments must stay equal. An
// odd count leaves half a step: 3 vertices make sweepLanes step at 0 and 2.
const LaneKernels kLaneKernelsSse2 = {kVectorSse2,
                                      2,
                                      &lanes_sse2::loadBlockLanes<2>,
                                      &lanes_sse2::storeBlockLanes<2>,
                                      &lanes_sse2::changeLanes<2>,
                                      &lanes_sse2::meshChangeLanes<2>,
                                      &lanes_sse2::blendLanes<2>,
                                      &lanes_sse2::bulgeLanes<2>,
                                      &lanes_sse2::sweepLanes<2>,
                                      &lanes_sse2::applyScaledLanes<2>,
                                      &lanes_sse2::applyScaledLastLanes<2>,
                                      &lanes_sse2::applyLanes<2>};
