#ifndef LIDMORPH_SHAPING_BULGEPASS_H
#define LIDMORPH_SHAPING_BULGEPASS_H

// The bulge over the eye: each odd inputTarget element with a strength and a radius pushes the
// blended points outward inside its cone, adding to the delta buffer.

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/BulgeDisplacement.h"

// What one element's bulge needs, gathered by the node.
struct BulgeInput {
    MMatrix K, Kinv; // bulge frame to object space, and back
    double strength; // envelope x bulgeDisplacement
    BulgeCone cone;
    // The bulge weights by vertex id; an absent weight, or an id beyond them, reads as 1.
    const float* weightsById;
    int weightCount;
};

// Adds the element's bulge of vertices [begin, end) to deltas; points, ids and deltas by
// iteration order, points only read. A weight of kBulgeWeightThreshold or less, or NaN, leaves
// the vertex alone.
void applyBulge(const BulgeInput& bulge, const MPoint* points, const int* ids, unsigned int begin, unsigned int end,
                MVector* deltas, const double* table, double step);

#endif
