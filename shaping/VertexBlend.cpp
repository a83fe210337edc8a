#include "shaping/VertexBlend.h"

#include <cmath>
#include <cstddef>

#include "shaping/ChangeTest.h"
#include "shaping/Constants.h"
#include "shaping/OffsetCurve.h"

namespace {

struct Spherical {
    double r;
    double phi;
    double theta;
};

Spherical sphericalAboutX(const MPoint& q) {
    Spherical s;
    s.r = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    s.phi = std::atan2(q.y, q.z);
    // At the origin any polar angle would do; the equator keeps the lid coordinate at 0.
    s.theta = (s.r == 0.0) ? kHalfPi : std::acos(q.x / s.r);
    return s;
}

} // namespace

bool vertexBlend(const MPoint& P, const MPoint& T, const MPoint* O, const MMatrix& F, const MMatrix& Finv,
                 const LidParameters& lid, double A, double M, MVector& D) {
    // Tested on the raw points first: most vertices of a target stay put and cost nothing more.
    if (!differs(T, P) && !(O != NULL && differs(*O, P))) {
        return false;
    }

    const MPoint Q = P * Finv;
    const Spherical base = sphericalAboutX(Q);
    const double latitude = kHalfPi - base.theta;

    // A zero influence angle spreads the lid's ends over each hemisphere; the equator itself
    // reads the middle of the curves rather than 0/0.
    const double u = (A == 0.0 && latitude == 0.0) ? 0.0 : (latitude / A) * 2.0;
    const double cy = evaluateOffsetCurve(lid.curveY, u);
    const double cx = evaluateOffsetCurve(lid.curveX, u);
    const double cz = evaluateOffsetCurve(lid.curveZ, u);

    double Y = lid.blend - lid.twist * latitude + cy;

    // A negative weight on a pair with an opposite mesh blends toward that mesh instead.
    const MPoint* goal = &T;
    if (O != NULL && Y < 0.0) {
        goal = O;
        Y = -Y;
    }

    const MPoint G = *goal * Finv;
    const Spherical target = sphericalAboutX(G);

    // Sweep the short way round; the scale below keeps the raw difference, as the stored
    // maximum displacement was measured with it.
    const double d = target.phi - base.phi;
    double dWrapped = d;
    if (d > kPi) {
        dWrapped = d - kTwoPi;
    } else if (d < -kPi) {
        dWrapped = d + kTwoPi;
    }
    const double phi = base.phi + Y * dWrapped;

    // A target measured as not sweeping at all gives the offsets nothing to scale.
    const double s = (M == 0.0) ? 0.0 : std::fabs(d) / M;

    const double theta = base.theta + Y * (target.theta - base.theta) - cx * s;
    const double r = base.r + Y * (target.r - base.r) + s * cz;

    const double rSinTheta = r * std::sin(theta);
    const MPoint N(r * std::cos(theta), rSinTheta * std::sin(phi), rSinTheta * std::cos(phi));

    D = (N - Q) * F;
    return true;
}
