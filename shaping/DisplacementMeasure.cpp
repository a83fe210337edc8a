/*
 * Measures how far target points turn vertices in sweep angle, using the lane kernels' sweep.
 * Unmoved points are dropped before any transform; one function measures a single pair, the other
 * packs moved vertices into batches and carries a running maximum from call to call.
 */
#include "shaping/DisplacementMeasure.h"

#include <limits>

#include "shaping/ChangeTest.h"

double sweepChange(const MPoint& P, const MPoint& T, const MMatrix& Finv) {
    // Cheap rejection on the untransformed points first.
    if (!differs(T, P)) {
        return kNothingMoves;
    }
    SweepBatch batch;
    batch.px[0] = P.x;
    batch.py[0] = P.y;
    batch.pz[0] = P.z;
    batch.tx[0] = T.x;
    batch.ty[0] = T.y;
    batch.tz[0] = T.z;
    // Below every change, so the lane's own value comes back; only a NaN change leaves it.
    const double below = -std::numeric_limits<double>::infinity();
    const double change = kLaneKernelsScalar.sweep(Finv.matrix, batch, 1, below);
    return change == below ? std::numeric_limits<double>::quiet_NaN() : change;
}

double maxSweepChange(const LaneKernels& kernels, const MeshPoints& target, const MMatrix& Finv, const MPoint* points,
                      const int* ids, unsigned int begin, unsigned int end) {
    double maximum = kNothingMoves;
    SweepBatch batch;
    unsigned int moved = 0;
    for (unsigned int i = begin; i < end; ++i) {
        const float* t = meshPoint(target, ids[i]);
        if (t == NULL || !differs(t, points[i])) {
            continue;
        }
        // Moved vertices are packed without gaps, so a lane is not i: if only vertices 3 and 7
        // move, they fill lanes 0 and 1.
        batch.px[moved] = points[i].x;
        batch.py[moved] = points[i].y;
        batch.pz[moved] = points[i].z;
        batch.tx[moved] = static_cast<double>(t[0]);
        batch.ty[moved] = static_cast<double>(t[1]);
        batch.tz[moved] = static_cast<double>(t[2]);
        if (++moved == kLaneBlock) {
            maximum = kernels.sweep(Finv.matrix, batch, moved, maximum);
            moved = 0;
        }
    }
    // Flushes the leftover lanes, possibly none; the kernel must then hand maximum back unchanged,
    // still kNothingMoves if no vertex moved.
    return kernels.sweep(Finv.matrix, batch, moved, maximum);
}
