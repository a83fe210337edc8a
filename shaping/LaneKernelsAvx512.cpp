// The kernels on eight lanes of AVX-512F; compiled with -mavx512f alone (no fused multiply-add).
#include "shaping/VDouble8Avx512.h"

#include "shaping/LaneKernelTemplates.h"

// Gathers the eight-lane instantiations of the kernel templates behind function pointers, so a
// pass changes width by pointing at another table. The width header has to be included before the
// templates, because it defines the LIDMORPH_LANES namespace they open and that the entries here
// are taken from.
const LaneKernels kLaneKernelsAvx512 = {kVectorAvx512,
                                        8,
                                        &lanes_avx512::loadBlockLanes<8>,
                                        &lanes_avx512::storeBlockLanes<8>,
                                        &lanes_avx512::changeLanes<8>,
                                        &lanes_avx512::meshChangeLanes<8>,
                                        &lanes_avx512::blendLanes<8>,
                                        &lanes_avx512::bulgeLanes<8>,
                                        &lanes_avx512::sweepLanes<8>,
                                        &lanes_avx512::applyScaledLanes<8>,
                                        &lanes_avx512::applyScaledLastLanes<8>,
                                        &lanes_avx512::applyLanes<8>};
