#include "shaping/BulgePass.h"

#include "shaping/Constants.h"

void applyBulge(const BulgeInput& bulge, const MPoint* points, const int* ids, unsigned int begin, unsigned int end,
                MVector* deltas, const double* table, double step) {
    MVector D;
    for (unsigned int j = begin; j < end; ++j) {
        // Absent weights read as 1, which passes the threshold exactly as "no test" would.
        const int id = ids[j];
        const double w = (id >= 0 && id < bulge.weightCount) ? static_cast<double>(bulge.weightsById[id]) : 1.0;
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
