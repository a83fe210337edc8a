#include "shaping/BulgeDisplacement.h"

#include <cmath>

namespace {

// The cosine shortcut's margin (radians) and the radii it is used for: well inside (0, pi), where
// an error of a few units in the last place of cos and acos moves the angle by far less.
const double kConeMargin = 1.0e-6;
const double kShortcutMinRadius = 1.0e-3;
const double kShortcutMaxRadius = 3.1;

} // namespace

BulgeCone bulgeCone(double radius) {
    BulgeCone cone;
    cone.radius = radius;
    // Below -1 no direction is ever skipped; a NaN radius keeps the full test too.
    cone.outsideBelow = -2.0;
    if (radius >= kShortcutMinRadius && radius <= kShortcutMaxRadius) {
        cone.outsideBelow = std::cos(radius + kConeMargin);
    }
    return cone;
}

bool bulgeDisplacement(const MPoint& p, const MMatrix& K, const MMatrix& Kinv, double strength, double weight,
                       const BulgeCone& cone, const double* table, double step, MVector& D) {
    MVector v(p * Kinv);
    // The eye's own position has no direction to push along.
    if (v.x == 0.0 && v.y == 0.0 && v.z == 0.0) {
        return false;
    }
    v.normalize();
    // acos falls as v.z rises: below the widened cone's cosine the angle is past the edge.
    if (v.z < cone.outsideBelow) {
        return false;
    }

    const double alpha = std::acos(v.z);
    // Strict, and a NaN angle fails: the edge of the cone itself gets nothing.
    if (!(alpha < cone.radius)) {
        return false;
    }

    // alpha < radius keeps t in [0, 1), so k + 1 never passes the last sample. Dividing by the
    // power-of-two step is exact, as multiplying by the sample count would be.
    const double t = alpha / cone.radius;
    const int k = static_cast<int>(t / step);
    const double f = table[k] + ((t - k * step) * (table[k + 1] - table[k])) / step;

    D = (v * (strength * weight * f)) * K;
    return true;
}

bool bulgeDisplacement(const MPoint& p, const MMatrix& K, const MMatrix& Kinv, double strength, double weight,
                       double radius, const double* table, double step, MVector& D) {
    return bulgeDisplacement(p, K, Kinv, strength, weight, bulgeCone(radius), table, step, D);
}
