#ifndef LIDMORPH_SHAPING_BULGEPASS_H
#define LIDMORPH_SHAPING_BULGEPASS_H

// The bulge over the eye: each odd inputTarget element with a strength and a radius pushes the
// blended points outward inside its cone, adding to the delta buffer.

#include <maya/MMatrix.h>

#include "shaping/BulgeDisplacement.h"
#include "shaping/LaneKernels.h"

// What one element's bulge needs, gathered by the node.
struct BulgeInput {
    BulgeFrame frame;
    // The bulge weights by vertex id; an absent weight, or an id beyond them, reads as 1.
    const float* weightsById;
    int weightCount;
};

// The kernel constants of a bulge: K maps the bulge frame into object space, Kinv back;
// strength is envelope x bulgeDisplacement.
BulgeFrame bulgeFrame(const MMatrix& K, const MMatrix& Kinv, double strength, const BulgeCone& cone);

// Adds the element's bulge of block lanes [0, count), whose vertex ids are ids[0, count), to
// their deltas. A weight of kBulgeWeightThreshold or less, or NaN, leaves the vertex alone; so
// does a painted weight of 0 (painted: the block's painted weights scale the displacements).
void bulgeBlock(const LaneKernels& kernels, const BulgeInput& bulge, const int* ids, bool painted, BlockLanes& block,
                unsigned int count, const double* table, double step);

#endif
