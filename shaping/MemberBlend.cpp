#include "shaping/MemberBlend.h"

#include <cstddef>
#include <cstring>

#include "shaping/ChangeTest.h"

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
    return frame;
}

namespace {

// The mesh's point for id, widened, or the vertex's own where the mesh has none.
void goalPoint(const float* t, double x, double y, double z, double& gx, double& gy, double& gz) {
    if (t != NULL) {
        gx = static_cast<double>(t[0]);
        gy = static_cast<double>(t[1]);
        gz = static_cast<double>(t[2]);
    } else {
        gx = x;
        gy = y;
        gz = z;
    }
}

} // namespace

unsigned int blendMemberBlock(const LaneKernels& kernels, const MemberBlendInput& member, const int* ids,
                              BlockLanes& block, unsigned int count, BlendBatch& batch) {
    // The change test on the raw floats first: most vertices of a target stay put and cost
    // nothing more. The ones that move are laid out per coordinate for the kernel.
    unsigned int lanes[kLaneBlock];
    unsigned int moved = 0;
    for (unsigned int j = 0; j < count; ++j) {
        const double x = block.px[j], y = block.py[j], z = block.pz[j];
        const float* t = meshPoint(member.target, ids[j]);
        const float* o = member.hasOpposite ? meshPoint(member.opposite, ids[j]) : NULL;
        if (!((t != NULL && differs(t, x, y, z)) || (o != NULL && differs(o, x, y, z)))) {
            continue;
        }
        batch.px[moved] = x;
        batch.py[moved] = y;
        batch.pz[moved] = z;
        goalPoint(t, x, y, z, batch.tx[moved], batch.ty[moved], batch.tz[moved]);
        if (member.hasOpposite) {
            goalPoint(o, x, y, z, batch.ox[moved], batch.oy[moved], batch.oz[moved]);
        }
        lanes[moved++] = j;
    }
    kernels.blend(member.frame, batch, moved);
    // Each vertex gets this member's displacement after those of the members before it.
    for (unsigned int k = 0; k < moved; ++k) {
        const unsigned int j = lanes[k];
        block.dx[j] += batch.dx[k];
        block.dy[j] += batch.dy[k];
        block.dz[j] += batch.dz[k];
    }
    return moved;
}
