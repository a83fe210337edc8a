#include "shaping/LidPass.h"

unsigned int deformRange(const LidPass& pass, PassScratch& scratch, unsigned int begin, unsigned int end) {
    const LaneKernels& kernels = *pass.kernels;
    BlockLanes& block = scratch.block;
    unsigned int moved = 0;
    for (unsigned int first = begin; first < end; first += kLaneBlock) {
        const unsigned int count = end - first > kLaneBlock ? kLaneBlock : end - first;
        // The block laid out per coordinate, its deltas cleared.
        for (unsigned int j = 0; j < count; ++j) {
            const MPoint& p = pass.points[first + j];
            block.px[j] = p.x;
            block.py[j] = p.y;
            block.pz[j] = p.z;
            block.dx[j] = 0.0;
            block.dy[j] = 0.0;
            block.dz[j] = 0.0;
        }
        const int* ids = pass.ids + first;
        const bool consecutive = pass.memberCount > 0 && consecutiveIds(ids, count);
        for (unsigned int m = 0; m < pass.memberCount; ++m) {
            moved += blendMemberBlock(kernels, pass.members[m], ids, consecutive, block, count, scratch.goals,
                                      scratch.batch);
        }
        if (pass.bulgeCount == 0) {
            kernels.applyScaledLast(block, count, pass.envelope);
        } else {
            kernels.applyScaled(block, count, pass.envelope);
            // The bulge works on the blended points; its strength carries the envelope already.
            for (unsigned int b = 0; b < pass.bulgeCount; ++b) {
                bulgeBlock(kernels, pass.bulges[b], ids, block, count, pass.falloffTable, pass.falloffStep);
            }
            kernels.apply(block, count);
        }
        for (unsigned int j = 0; j < count; ++j) {
            MPoint& p = pass.points[first + j];
            p.x = block.px[j];
            p.y = block.py[j];
            p.z = block.pz[j];
            MVector& d = pass.deltas[first + j];
            d.x = block.dx[j];
            d.y = block.dy[j];
            d.z = block.dz[j];
        }
    }
    return moved;
}
