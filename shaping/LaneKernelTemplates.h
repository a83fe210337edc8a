#ifndef LIDMORPH_SHAPING_LANEKERNELTEMPLATES_H
#define LIDMORPH_SHAPING_LANEKERNELTEMPLATES_H

// The kernels, written once over vdouble<N>, one file per family. Included by each width's
// kernel file after its vector type, into whose namespace (LIDMORPH_LANES) they go; everything
// there has internal linkage, so that no width's code can stand in for another's at link time.
// Every operation is the one the per-vertex arithmetic did, in the same order, and every
// branch a per-lane select on the same comparison.

#include "shaping/LaneApplyKernels.h"
#include "shaping/LaneBlendKernels.h"
#include "shaping/LaneBulgeKernels.h"
#include "shaping/LaneChangeKernels.h"
#include "shaping/LaneSweepKernels.h"

#endif
