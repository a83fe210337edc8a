#include "shaping/MemberBlend.h"

#include <cstddef>
#include <cstring>

namespace {

bool positiveZeros(const double* c) {
    const double zeros[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    return std::memcmp(c, zeros, sizeof zeros) == 0;
}

} // namespace

BlendFrame blendFrame(const MMatrix& F, const MMatrix& Finv, const LidParameters& lid, double A, double M,
                      bool hasOpposite) {
    BlendFrame frame;
    std::memcpy(frame.F, F.matrix, sizeof frame.F);
    std::memcpy(frame.Finv, Finv.matrix, sizeof frame.Finv);
    frame.blend = lid.blend;
    frame.twist = lid.twist;
    std::memcpy(frame.curveX, lid.curveX.c, sizeof frame.curveX);
    std::memcpy(frame.curveY, lid.curveY.c, sizeof frame.curveY);
    std::memcpy(frame.curveZ, lid.curveZ.c, sizeof frame.curveZ);
    frame.A = A;
    frame.M = M;
    frame.hasOpposite = hasOpposite;
    const bool numberA = A == A;
    frame.curveXZero = numberA && positiveZeros(frame.curveX);
    frame.curveYZero = numberA && positiveZeros(frame.curveY);
    frame.curveZZero = numberA && positiveZeros(frame.curveZ);
    return frame;
}

namespace {

// A mesh's points for the block's vertices as they lie, when the goals read straight through
// (a whole mesh deformed); NULL otherwise.
const float* straightGoals(const MeshPoints& mesh, const int* ids, bool consecutive, unsigned int count) {
    if (consecutive && ids[0] >= 0 &&
        static_cast<long>(ids[0]) + static_cast<long>(count) <= static_cast<long>(mesh.count)) {
        return mesh.xyz + 3 * static_cast<std::size_t>(ids[0]);
    }
    return NULL;
}

// The block's goals on one mesh, widened; the vertex's own position where the mesh has none.
void readGoals(const MeshPoints& mesh, const int* ids, bool consecutive, const BlockLanes& block, unsigned int count,
               double* x, double* y, double* z) {
    const float* straight = straightGoals(mesh, ids, consecutive, count);
    if (straight != NULL) {
        const float* t = straight;
        for (unsigned int j = 0; j < count; ++j, t += 3) {
            x[j] = static_cast<double>(t[0]);
            y[j] = static_cast<double>(t[1]);
            z[j] = static_cast<double>(t[2]);
        }
        return;
    }
    for (unsigned int j = 0; j < count; ++j) {
        const float* t = meshPoint(mesh, ids[j]);
        x[j] = t != NULL ? static_cast<double>(t[0]) : block.px[j];
        y[j] = t != NULL ? static_cast<double>(t[1]) : block.py[j];
        z[j] = t != NULL ? static_cast<double>(t[2]) : block.pz[j];
    }
}

// The moving lanes' goals, widened from the meshes as readGoals would have read them.
void gatherStraightGoals(const float* xyz, const unsigned int* lanes, unsigned int moved, double* x, double* y,
                         double* z) {
    for (unsigned int k = 0; k < moved; ++k) {
        const float* t = xyz + 3 * static_cast<std::size_t>(lanes[k]);
        x[k] = static_cast<double>(t[0]);
        y[k] = static_cast<double>(t[1]);
        z[k] = static_cast<double>(t[2]);
    }
}

} // namespace

bool consecutiveIds(const int* ids, unsigned int count) {
    for (unsigned int j = 1; j < count; ++j) {
        if (ids[j] != ids[0] + static_cast<int>(j)) {
            return false;
        }
    }
    return true;
}

unsigned int blendMemberBlock(const LaneKernels& kernels, const MemberBlendInput& member, const int* ids,
                              bool consecutive, bool painted, BlockLanes& block, unsigned int count, BlockGoals& goals,
                              BlendBatch& batch) {
    if (count == 0) {
        return 0;
    }
    // The change test first, on every lane: most vertices of a target stay put and cost nothing
    // more. A vertex's own position as its goal never passes it, as a mesh without the vertex
    // must not move it. The ones that move are laid out per coordinate for the blend.
    unsigned int lanes[kLaneBlock];
    unsigned int moved = 0;
    const float* target = straightGoals(member.target, ids, consecutive, count);
    const float* opposite = member.hasOpposite ? straightGoals(member.opposite, ids, consecutive, count) : NULL;
    if (target != NULL && (opposite != NULL || !member.hasOpposite)) {
        // Whole meshes: the test streams through their points; unless every lane moves, the
        // moving lanes' goals are read again, compacted.
        moved = kernels.meshChanges(block, target, opposite, painted, count, lanes, batch);
        if (moved < count) {
            gatherStraightGoals(target, lanes, moved, batch.tx, batch.ty, batch.tz);
            if (opposite != NULL) {
                gatherStraightGoals(opposite, lanes, moved, batch.ox, batch.oy, batch.oz);
            }
        }
    } else {
        readGoals(member.target, ids, consecutive, block, count, goals.tx, goals.ty, goals.tz);
        if (member.hasOpposite) {
            readGoals(member.opposite, ids, consecutive, block, count, goals.ox, goals.oy, goals.oz);
        }
        moved = kernels.changes(block, goals, member.hasOpposite, painted, count, lanes);
        for (unsigned int k = 0; k < moved; ++k) {
            const unsigned int j = lanes[k];
            batch.tx[k] = goals.tx[j];
            batch.ty[k] = goals.ty[j];
            batch.tz[k] = goals.tz[j];
            if (member.hasOpposite) {
                batch.ox[k] = goals.ox[j];
                batch.oy[k] = goals.oy[j];
                batch.oz[k] = goals.oz[j];
            }
        }
    }
    // Every lane moving (a target that moves the whole block) needs no lane lists: the batch is
    // the block.
    const bool everyLane = moved == count;
    if (everyLane) {
        std::memcpy(batch.px, block.px, count * sizeof(double));
        std::memcpy(batch.py, block.py, count * sizeof(double));
        std::memcpy(batch.pz, block.pz, count * sizeof(double));
    } else {
        for (unsigned int k = 0; k < moved; ++k) {
            const unsigned int j = lanes[k];
            batch.px[k] = block.px[j];
            batch.py[k] = block.py[j];
            batch.pz[k] = block.pz[j];
        }
    }
    kernels.blend(member.frame, batch, moved);
    // Each vertex gets this member's displacement after those of the members before it.
    if (everyLane) {
        for (unsigned int j = 0; j < count; ++j) {
            block.dx[j] += batch.dx[j];
            block.dy[j] += batch.dy[j];
            block.dz[j] += batch.dz[j];
        }
    } else {
        for (unsigned int k = 0; k < moved; ++k) {
            const unsigned int j = lanes[k];
            block.dx[j] += batch.dx[k];
            block.dy[j] += batch.dy[k];
            block.dz[j] += batch.dz[k];
        }
    }
    return moved;
}
