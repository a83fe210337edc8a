#include "shaping/DisplacementMeasure.h"

#include <cmath>

double sweepChange(const MPoint& P, const MPoint& T, const MMatrix& Finv) {
    // Cheap rejection on the untransformed points first; a NaN difference never passes.
    if (!(std::fabs(T.x - P.x) > 0.0001 || std::fabs(T.y - P.y) > 0.0001 || std::fabs(T.z - P.z) > 0.0001)) {
        return -1.0;
    }
    const MPoint p = P * Finv;
    const MPoint t = T * Finv;
    return std::fabs(std::atan2(t.y, t.z) - std::atan2(p.y, p.z));
}

double measureMaxDisplacement(MItGeometry& iter, const MFnMesh& target, const MMatrix& Finv, MDataHandle& handle) {
    double maximum = -1.0;
    while (!iter.isDone()) {
        const int id = iter.index();
        const MPoint P = iter.position(MSpace::kObject);
        MPoint T;
        if (!target.getPoint(id, T, MSpace::kObject)) {
            T = P; // no such vertex on the target: it does not move
        }
        const double change = sweepChange(P, T, Finv);
        if (change > maximum) {
            maximum = change;
        }
        iter.next();
    }
    iter.reset();
    handle.set(maximum);
    return maximum;
}
