// The kernels on eight lanes of AVX-512F; compiled with -mavx512f alone (no fused multiply-add).
#include "shaping/VDouble8Avx512.h"

#include "shaping/LaneKernelTemplates.h"

const LaneKernels kLaneKernelsAvx512 = {kVectorAvx512,
                                        8,
                                        &loadBlockLanes<8>,
                                        &storeBlockLanes<8>,
                                        &changeLanes<8>,
                                        &meshChangeLanes<8>,
                                        &blendLanes<8>,
                                        &bulgeLanes<8>,
                                        &sweepLanes<8>,
                                        &applyScaledLanes<8>,
                                        &applyScaledLastLanes<8>,
                                        &applyLanes<8>};
