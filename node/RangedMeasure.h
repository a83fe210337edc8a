#ifndef LIDMORPH_NODE_RANGEDMEASURE_H
#define LIDMORPH_NODE_RANGEDMEASURE_H

// The maximum displacement of points toward one target, measured in vertex ranges on the
// host's pool: what the pass measures on request and the measuring command stores.

#include <vector>

#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include "node/ParallelRanges.h"
#include "shaping/LaneKernels.h"
#include "shaping/MeshPoints.h"

// count points with their vertex ids, by iteration order; maxima is working storage (one per
// range). The same value a single walk over all of them finds, for every thread count.
double measureInRanges(ParallelRanges& ranges, std::vector<double>& maxima, const LaneKernels& kernels,
                       const MeshPoints& target, const MMatrix& inverseFrame, const MPoint* points, const int* ids,
                       unsigned int count);

#endif
