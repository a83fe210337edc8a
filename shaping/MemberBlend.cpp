#include "shaping/MemberBlend.h"

#include <cstddef>

#include "shaping/ChangeTest.h"
#include "shaping/VertexBlend.h"

namespace {

// The mesh's point for id, or P itself where the mesh has none.
MPoint goalPoint(const float* t, const MPoint& P) {
    return t != NULL ? MPoint(static_cast<double>(t[0]), static_cast<double>(t[1]), static_cast<double>(t[2])) : P;
}

// The blend of one vertex that moves: t and o are its target and opposite points, NULL where
// the mesh has none.
void addVertexBlend(const MemberBlendInput& member, const MPoint& P, const float* t, const float* o, MVector& delta) {
    const MPoint T = goalPoint(t, P);
    // The opposite point only where there is an opposite mesh.
    MPoint O;
    if (member.hasOpposite) {
        O = goalPoint(o, P);
    }
    MVector D;
    if (vertexBlend(P, T, member.hasOpposite ? &O : NULL, member.F, member.Finv, member.lid,
                    member.offsetInfluenceAngle, member.maxDisplacement, D)) {
        delta.x += D.x;
        delta.y += D.y;
        delta.z += D.z;
    }
}

} // namespace

unsigned int blendMembers(const MemberBlendInput* members, unsigned int memberCount, const MPoint* points,
                          const int* ids, unsigned int begin, unsigned int end, MVector* deltas) {
    unsigned int moved = 0;
    // Vertex by vertex, each summing the members in order: the point stays in registers while
    // every target is tested against it.
    for (unsigned int i = begin; i < end; ++i) {
        const MPoint& P = points[i];
        const int id = ids[i];
        for (unsigned int m = 0; m < memberCount; ++m) {
            const MemberBlendInput& member = members[m];
            const float* t = meshPoint(member.target, id);
            const float* o = member.hasOpposite ? meshPoint(member.opposite, id) : NULL;
            // Most vertices of a target stay put: decided on the raw floats, before any point is built.
            if ((t != NULL && differs(t, P)) || (o != NULL && differs(o, P))) {
                addVertexBlend(member, P, t, o, deltas[i]);
                ++moved;
            }
        }
    }
    return moved;
}
