// The kernels on one lane, plain C++; the reference the others must match.
#include "shaping/VDouble1.h"

#include "shaping/LaneKernelTemplates.h"

const LaneKernels kLaneKernelsScalar = {kVectorScalar,
                                        1,
                                        &loadBlockLanes<1>,
                                        &storeBlockLanes<1>,
                                        &changeLanes<1>,
                                        &meshChangeLanes<1>,
                                        &blendLanes<1>,
                                        &bulgeLanes<1>,
                                        &sweepLanes<1>,
                                        &applyScaledLanes<1>,
                                        &applyScaledLastLanes<1>,
                                        &applyLanes<1>};
