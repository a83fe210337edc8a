#ifndef LIDMORPH_SHAPING_LIDPASS_H
#define LIDMORPH_SHAPING_LIDPASS_H

// One deform pass on plain data, by ranges of vertices: every vertex's result depends on that
// vertex alone, so ranges can be computed in any order, or at once, with the same result.

#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/BulgePass.h"
#include "shaping/MemberBlend.h"

// Everything the node gathered for the pass; arrays by iteration order unless noted.
struct LidPass {
    MPoint* points;
    MVector* deltas; // cleared by the pass; holds the bulge's displacements afterwards
    const int* ids;
    unsigned int count;
    const MemberBlendInput* members; // in the order the elements were visited
    unsigned int memberCount;
    const BulgeInput* bulges;
    unsigned int bulgeCount;
    double envelope;
    const double* falloffTable;
    double falloffStep;
};

// Clears the deltas of [begin, end), blends every member into them, applies them scaled by the envelope,
// bulges the blended points and applies the bulge.
// Returns how many vertex-member pairs moved, which tells the next pass what its work costs.
unsigned int deformRange(const LidPass& pass, unsigned int begin, unsigned int end);

// Adds each delta of [begin, end) that is not exactly zero (a NaN component counts as non-zero)
// to its point, scaled by the envelope, and clears it.
void applyScaledDeltas(MPoint* points, MVector* deltas, unsigned int begin, unsigned int end, double envelope);

// Adds each delta of [begin, end) that is not exactly zero to its point, unscaled; the deltas stay.
void applyDeltas(MPoint* points, const MVector* deltas, unsigned int begin, unsigned int end);

#endif
