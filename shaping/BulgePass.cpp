#include "shaping/BulgePass.h"

#include "shaping/Constants.h"

void applyBulge(const BulgeInput& bulge, const MPoint* points, unsigned int begin, unsigned int end, MVector* deltas,
                const double* table, double step) {
    MVector D;
    for (unsigned int j = begin; j < end; ++j) {
        // Absent weights read as 1, which passes the threshold exactly as "no test" would.
        const double w = static_cast<double>(bulge.weights[j]);
        if (!(w > kBulgeWeightThreshold)) {
            continue;
        }
        if (bulgeDisplacement(points[j], bulge.K, bulge.Kinv, bulge.strength, w, bulge.cone, table, step, D)) {
            MVector& delta = deltas[j];
            delta.x += D.x;
            delta.y += D.y;
            delta.z += D.z;
        }
    }
}
