/*
 * Runs the deform pass over a range of vertices in blocks of at most kLaneBlock, carrying each
 * block through the kernel table the pass selects. A block is loaded into scratch lanes, gathers
 * the displacements of the members in order, and is written back with or without a bulge stage.
 * The scratch is overwritten block after block, so ranges computed at once each need their own.
 */
#include "shaping/LidPass.h"

#include <cstddef>

#include "shaping/PaintedWeights.h"

namespace {

// The kernels read and write the points and deltas as the doubles they hold: four and three.
typedef char PointIsFourDoubles[sizeof(MPoint) == 4 * sizeof(double) ? 1 : -1];
// A size mismatch gives an array of length -1, which does not compile; the strides of 4 and 3
// below rest on this.
typedef char VectorIsThreeDoubles[sizeof(MVector) == 3 * sizeof(double) ? 1 : -1];

} // namespace

unsigned int deformRange(const LidPass& pass, PassScratch& scratch, unsigned int begin, unsigned int end) {
    const LaneKernels& kernels = *pass.kernels;
    BlockLanes& block = scratch.block;
    unsigned int moved = 0;
    // An empty pass may have no arrays, so element 0 is not touched then.
    double* pointCoordinates = pass.count > 0 ? &pass.points[0].x : NULL;
    double* deltaCoordinates = pass.count > 0 ? &pass.deltas[0].x : NULL;
    for (unsigned int first = begin; first < end; first += kLaneBlock) {
        // The last block takes what remains; first < end keeps the subtraction from wrapping.
        const unsigned int count = end - first > kLaneBlock ? kLaneBlock : end - first;
        // Widened before multiplying, so a large index does not wrap in 32 bits.
        double* points = pointCoordinates + 4 * static_cast<std::size_t>(first);
        double* deltas = deltaCoordinates + 3 * static_cast<std::size_t>(first);
        const int* ids = pass.ids + first;
        // Only the members and the painted weights use this, so the ids are not scanned when
        // neither is present.
        const bool consecutive =
            (pass.memberCount > 0 || pass.paintedById != NULL) && (pass.idsConsecutive || consecutiveIds(ids, count));
        bool painted = false;
        if (pass.paintedById != NULL) {
            const BlockPaint paint =
                loadBlockPaint(pass.paintedById, pass.paintedCount, ids, consecutive, count, block.painted);
            if (paint == kBlockStill) {
                // The deltas are cleared here because skipping the block also skips the kernels
                // that would write them.
                for (unsigned int c = 0; c < 3 * count; ++c) {
                    deltas[c] = 0.0;
                }
                continue;
            }
            painted = paint == kBlockPainted;
        }
        // The block laid out per coordinate, its deltas cleared.
        kernels.loadBlock(points, count, block);
        for (unsigned int m = 0; m < pass.memberCount; ++m) {
            moved += blendMemberBlock(kernels, pass.members[m], ids, consecutive, painted, block, count, scratch.goals,
                                      scratch.batch);
        }
        // With no bulge to read the blended points, one kernel scales, applies and writes straight
        // to the arrays.
        if (pass.bulgeCount == 0) {
            kernels.applyScaledLast(block, count, pass.envelope, painted, points, deltas);
            continue;
        }
        kernels.applyScaled(block, count, pass.envelope, painted);
        // The bulge works on the blended points; its strength carries the envelope already.
        for (unsigned int b = 0; b < pass.bulgeCount; ++b) {
            bulgeBlock(kernels, pass.bulges[b], ids, painted, block, count, pass.falloffTable, pass.falloffStep);
        }
        kernels.apply(block, count, painted);
        kernels.storeBlock(block, count, points, deltas);
    }
    return moved;
}
