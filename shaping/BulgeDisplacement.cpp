#include "shaping/BulgeDisplacement.h"

#include <sleef.h>

#include "shaping/BulgePass.h"
#include "shaping/LaneKernels.h"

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
        cone.outsideBelow = Sleef_cinz_cosd1_u10purec(radius + kConeMargin);
    }
    return cone;
}

bool bulgeDisplacement(const MPoint& p, const MMatrix& K, const MMatrix& Kinv, double strength, double weight,
                       const BulgeCone& cone, const double* table, double step, MVector& D) {
    const BulgeFrame frame = bulgeFrame(K, Kinv, strength, cone);
    BlockLanes lane;
    lane.px[0] = p.x;
    lane.py[0] = p.y;
    lane.pz[0] = p.z;
    // -0 + x is x for every x, so a delta starting at -0 holds the push itself.
    lane.dx[0] = -0.0;
    lane.dy[0] = -0.0;
    lane.dz[0] = -0.0;
    lane.w[0] = weight;
    kLaneKernelsScalar.bulge(frame, lane, true, false, 1, table, step);
    if (lane.dx[0] == 0.0 && lane.dy[0] == 0.0 && lane.dz[0] == 0.0) {
        return false;
    }
    D = MVector(lane.dx[0], lane.dy[0], lane.dz[0]);
    return true;
}

bool bulgeDisplacement(const MPoint& p, const MMatrix& K, const MMatrix& Kinv, double strength, double weight,
                       double radius, const double* table, double step, MVector& D) {
    return bulgeDisplacement(p, K, Kinv, strength, weight, bulgeCone(radius), table, step, D);
}
