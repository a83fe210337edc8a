#include "shaping/VertexBlend.h"

#include "shaping/ChangeTest.h"
#include "shaping/LaneKernels.h"
#include "shaping/MemberBlend.h"

bool vertexBlend(const MPoint& P, const MPoint& T, const MPoint* O, const MMatrix& F, const MMatrix& Finv,
                 const LidParameters& lid, double A, double M, MVector& D) {
    // Tested on the raw points first: most vertices of a target stay put and cost nothing more.
    if (!differs(T, P) && !(O != NULL && differs(*O, P))) {
        return false;
    }
    // One lane of the pass's own kernel.
    const BlendFrame frame = blendFrame(F, Finv, lid, A, M, O != NULL);
    BlendBatch batch;
    batch.px[0] = P.x;
    batch.py[0] = P.y;
    batch.pz[0] = P.z;
    batch.tx[0] = T.x;
    batch.ty[0] = T.y;
    batch.tz[0] = T.z;
    if (O != NULL) {
        batch.ox[0] = O->x;
        batch.oy[0] = O->y;
        batch.oz[0] = O->z;
    }
    kLaneKernelsScalar.blend(frame, batch, 1);
    D = MVector(batch.dx[0], batch.dy[0], batch.dz[0]);
    return true;
}
