#ifndef LIDMORPH_NODE_DEFORMSCRATCH_H
#define LIDMORPH_NODE_DEFORMSCRATCH_H

// What one pass works in: kept from pass to pass so that a pass after the first allocates
// nothing. The node owns one, for the pass that takes it; a pass that runs beside that one on
// the same instance (the host may evaluate an instance twice at once) works in its own.

#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MVectorArray.h>

#include <cstddef>
#include <vector>

#include "node/ParallelRanges.h"
#include "shaping/BulgePass.h"
#include "shaping/LidPass.h"
#include "shaping/MemberBlend.h"
#include "shaping/OffsetCurve.h"

struct DeformScratch {
    DeformScratch();

    // The geometry's points and deltas, and the visited vertex ids by iteration order.
    MVectorArray deltas;
    MPointArray points;
    std::vector<int> ids;
    // The deformer's set's ids as its component lists them, read in one call.
    MIntArray listedIds;
    // What each member and bulge needs; the bulges' weights by vertex id one after another
    // (where each starts).
    std::vector<MemberBlendInput> members;
    std::vector<BulgeInput> bulges;
    std::vector<float> bulgeWeights;
    std::vector<std::size_t> bulgeWeightStarts;
    // The offset curves' knots, which every fit rewrites.
    OffsetKnots knots;
    // One measured maximum and one block's lanes per range.
    std::vector<double> rangeMaxima;
    std::vector<PassScratch> lanes;
    // Vertex-member pairs that moved, per range, and in each geometry's (multi index's) last
    // pass: what that geometry's next plan costs.
    std::vector<unsigned int> rangeMoved;
    std::vector<double> movedLastPass;
    ParallelRanges ranges;
};

inline DeformScratch::DeformScratch()
    : deltas(), points(), ids(), listedIds(), members(), bulges(), bulgeWeights(), bulgeWeightStarts(), rangeMaxima(),
      lanes(), rangeMoved(), movedLastPass(), ranges() {
    initOffsetKnots(knots);
}

#endif
