#include "shaping/DisplacementMeasure.h"

#include <cmath>

#include "shaping/ChangeTest.h"

double sweepChange(const MPoint& P, const MPoint& T, const MMatrix& Finv) {
    // Cheap rejection on the untransformed points first.
    if (!differs(T, P)) {
        return kNothingMoves;
    }
    const MPoint p = P * Finv;
    const MPoint t = T * Finv;
    return std::fabs(std::atan2(t.y, t.z) - std::atan2(p.y, p.z));
}

double maxSweepChange(const MeshPoints& target, const MMatrix& Finv, const MPoint* points, const int* ids,
                      unsigned int begin, unsigned int end) {
    double maximum = kNothingMoves;
    for (unsigned int i = begin; i < end; ++i) {
        const float* t = meshPoint(target, ids[i]);
        if (t == NULL || !differs(t, points[i])) {
            continue;
        }
        const MPoint T(static_cast<double>(t[0]), static_cast<double>(t[1]), static_cast<double>(t[2]));
        maximum = largerSweepChange(maximum, sweepChange(points[i], T, Finv));
    }
    return maximum;
}
