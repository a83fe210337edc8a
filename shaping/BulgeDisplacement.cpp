#include "shaping/BulgeDisplacement.h"

#include <cmath>

bool bulgeDisplacement(const MPoint& p, const MMatrix& K, const MMatrix& Kinv, double strength, double weight,
                       double radius, const double* table, double step, MVector& D) {
    MVector v(p * Kinv);
    // The eye's own position has no direction to push along.
    if (v.x == 0.0 && v.y == 0.0 && v.z == 0.0) {
        return false;
    }
    v.normalize();

    const double alpha = std::acos(v.z);
    // Strict, and a NaN angle fails: the edge of the cone itself gets nothing.
    if (!(alpha < radius)) {
        return false;
    }

    // alpha < radius keeps t in [0, 1), so k + 1 never passes the last sample.
    const double t = alpha / radius;
    const int k = static_cast<int>(t * 64.0);
    const double f = table[k] + ((t - k * step) * (table[k + 1] - table[k])) / step;

    D = (v * (strength * weight * f)) * K;
    return true;
}
