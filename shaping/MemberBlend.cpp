#include "shaping/MemberBlend.h"

#include "shaping/VertexBlend.h"

void blendMember(MItGeometry& iter, const MPointArray& points, MVectorArray& deltas, const MFnMesh& target,
                 const MFnMesh& opposite, bool hasOpposite, const MMatrix& F, const MMatrix& Finv,
                 const LidParameters& lid, double offsetInfluenceAngle, double maxDisplacement) {
    unsigned int i = 0;
    MPoint T;
    MPoint O;
    MVector D;
    while (!iter.isDone()) {
        const int id = iter.index();
        const MPoint& P = points[i];
        if (!target.getPoint(id, T, MSpace::kObject)) {
            T = P;
        }
        if (hasOpposite && !opposite.getPoint(id, O, MSpace::kObject)) {
            O = P;
        }
        if (vertexBlend(P, T, hasOpposite ? &O : NULL, F, Finv, lid, offsetInfluenceAngle, maxDisplacement, D)) {
            MVector& delta = deltas[i];
            delta.x += D.x;
            delta.y += D.y;
            delta.z += D.z;
        }
        ++i;
        iter.next();
    }
    iter.reset();
}
