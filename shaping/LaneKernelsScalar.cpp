// The kernels on one lane, plain C++; the reference the others must match.
#include "shaping/VDouble1.h"

#include "shaping/LaneKernelTemplates.h"

// Fills the kernel table with the one-lane instantiations, so the same templates run one vertex
// per step and callers need no separate scalar path. Entries are positional: they have to follow
// the field order of LaneKernels, and the count 1 has to agree with each template argument.
const LaneKernels kLaneKernelsScalar = {kVectorScalar,
                                        1,
                                        &lanes_scalar::loadBlockLanes<1>,
                                        &lanes_scalar::storeBlockLanes<1>,
                                        &lanes_scalar::changeLanes<1>,
                                        &lanes_scalar::meshChangeLanes<1>,
                                        &lanes_scalar::blendLanes<1>,
                                        &lanes_scalar::bulgeLanes<1>,
                                        &lanes_scalar::sweepLanes<1>,
                                        &lanes_scalar::applyScaledLanes<1>,
                                        &lanes_scalar::applyScaledLastLanes<1>,
                                        &lanes_scalar::applyLanes<1>};
