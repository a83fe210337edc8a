#include "shaping/MemberBlend.h"

#include <cstddef>

#include "shaping/ChangeTest.h"
#include "shaping/VertexBlend.h"

namespace {

// The mesh's point for id, or P itself where the mesh has none.
MPoint goalPoint(const float* t, const MPoint& P) {
    return t != NULL ? MPoint(static_cast<double>(t[0]), static_cast<double>(t[1]), static_cast<double>(t[2])) : P;
}

} // namespace

void blendMember(const MemberBlendInput& member, const MPoint* points, const int* ids, unsigned int begin,
                 unsigned int end, MVector* deltas) {
    MVector D;
    for (unsigned int i = begin; i < end; ++i) {
        const MPoint& P = points[i];
        const float* t = meshPoint(member.target, ids[i]);
        const float* o = member.hasOpposite ? meshPoint(member.opposite, ids[i]) : NULL;
        // Most vertices of a target stay put: decide that on the raw floats, before any point is built.
        if (!(t != NULL && differs(t, P)) && !(o != NULL && differs(o, P))) {
            continue;
        }
        const MPoint T = goalPoint(t, P);
        const MPoint O = goalPoint(o, P);
        if (vertexBlend(P, T, member.hasOpposite ? &O : NULL, member.F, member.Finv, member.lid,
                        member.offsetInfluenceAngle, member.maxDisplacement, D)) {
            MVector& delta = deltas[i];
            delta.x += D.x;
            delta.y += D.y;
            delta.z += D.z;
        }
    }
}
