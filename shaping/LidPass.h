#ifndef LIDMORPH_SHAPING_LIDPASS_H
#define LIDMORPH_SHAPING_LIDPASS_H

// One deform pass on plain data, by ranges of vertices: every vertex's result depends on that
// vertex alone, so ranges can be computed in any order, or at once, with the same result.

#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/BulgePass.h"
#include "shaping/LaneKernels.h"
#include "shaping/MemberBlend.h"

// Everything the node gathered for the pass; arrays by iteration order unless noted.
struct LidPass {
    MPoint* points;
    MVector* deltas; // written by the pass; holds the bulge's displacements afterwards
    const int* ids;
    bool idsConsecutive; // ids run ids[0], ids[0] + 1, ...: so does every block's; else each block is asked
    unsigned int count;
    const MemberBlendInput* members; // in the order the elements were visited
    unsigned int memberCount;
    const BulgeInput* bulges;
    unsigned int bulgeCount;
    double envelope;
    // The geometry's painted weights by vertex id, NULL where nothing is painted; an id beyond
    // them reads as 1.
    const float* paintedById;
    int paintedCount;
    const double* falloffTable;
    double falloffStep;
    const LaneKernels* kernels;
};

// One range's working storage, kept by the caller so that a pass allocates nothing.
struct PassScratch {
    BlockLanes block;
    BlockGoals goals;
    BlendBatch batch;
};

// Block by block of [begin, end): blends every member into cleared deltas, applies them scaled
// by the envelope and then by the painted weight, bulges the blended points and applies the
// bulge (scaled by the painted weight too), then writes the points and the bulge's deltas back.
// A block painted 0 throughout is left as it is, its deltas zero.
// Returns how many vertex-member pairs moved, which tells the next pass what its work costs.
unsigned int deformRange(const LidPass& pass, PassScratch& scratch, unsigned int begin, unsigned int end);

#endif
