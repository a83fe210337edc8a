#ifndef LIDMORPH_SHAPING_LANEBLENDKERNELS_H
#define LIDMORPH_SHAPING_LANEBLENDKERNELS_H

// The vertex blend: each moving vertex's displacement along its arcs about the target frame's X
// axis, with blend, twist and the offset curves.

#include "shaping/LaneKernelHelpers.h"

namespace LIDMORPH_LANES {
namespace {

// Radius, sweep angle and polar angle about X. At the origin any polar angle would do; the
// equator keeps the lid coordinate at 0.
template <int N>
void sphericalAboutX(vdouble<N> x, vdouble<N> y, vdouble<N> z, vdouble<N>& r, vdouble<N>& phi, vdouble<N>& theta) {
    r = laneSqrt((x * x + y * y) + z * z);
    phi = laneAtan2(y, z);
    theta = select(r == vdouble<N>(0.0), vdouble<N>(kHalfPi), laneAcos(x / r));
}

// An offset curve at u, clamped to [-1, 1] (NaN passes and reads the last segment).
template <int N> vdouble<N> curveAt(const double* c, vdouble<N> u) {
    typedef vdouble<N> V;
    V t = select(u > V(1.0), V(1.0), u);
    t = select(t < V(-1.0), V(-1.0), t);
    const vboold<N> first = t < V(-kOneThird);
    const vboold<N> second = t < V(kOneThird);
    const V a = select(first, V(c[0]), select(second, V(c[3]), V(c[6])));
    const V b = select(first, V(c[1]), select(second, V(c[4]), V(c[7])));
    const V k = select(first, V(c[2]), select(second, V(c[5]), V(c[8])));
    return ((a * t) * t + b * t) + k;
}

template <int N> void blendLanes(const BlendFrame& f, BlendBatch& b, unsigned int count) {
    typedef vdouble<N> V;
    typedef vboold<N> B;
    if (count == 0) {
        return;
    }
    double* inputs[] = {b.px, b.py, b.pz, b.tx, b.ty, b.tz, b.ox, b.oy, b.oz};
    for (int a = 0; a < (f.hasOpposite ? 9 : 6); ++a) {
        padTail<N>(inputs[a], count);
    }
    const double(*Fi)[4] = f.Finv;
    const double(*F)[4] = f.F;
    for (unsigned int i = 0; i < count; i += N) {
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        const V qx = pointColumn<N>(Fi, 0, px, py, pz), qy = pointColumn<N>(Fi, 1, px, py, pz),
                qz = pointColumn<N>(Fi, 2, px, py, pz), qw = pointColumn<N>(Fi, 3, px, py, pz);
        V r0, phi0, theta0;
        sphericalAboutX<N>(qx, qy, qz, r0, phi0, theta0);
        const V latitude = V(kHalfPi) - theta0;

        // A zero influence angle spreads the lid's ends over each hemisphere; the equator itself
        // reads the middle of the curves rather than 0/0.
        V u = (latitude / V(f.A)) * V(2.0);
        if (f.A == 0.0) {
            u = select(latitude == V(0.0), V(0.0), u);
        }
        const V cy = f.curveYZero ? V(0.0) : curveAt<N>(f.curveY, u);
        const V cx = f.curveXZero ? V(0.0) : curveAt<N>(f.curveX, u);
        const V cz = f.curveZZero ? V(0.0) : curveAt<N>(f.curveZ, u);
        V Y = (V(f.blend) - V(f.twist) * latitude) + cy;

        // A negative weight on a pair with an opposite mesh blends toward that mesh instead.
        V gx = V::load(b.tx + i), gy = V::load(b.ty + i), gz = V::load(b.tz + i);
        if (f.hasOpposite) {
            const B opposite = Y < V(0.0);
            gx = select(opposite, V::load(b.ox + i), gx);
            gy = select(opposite, V::load(b.oy + i), gy);
            gz = select(opposite, V::load(b.oz + i), gz);
            Y = select(opposite, -Y, Y);
        }
        V r1, phi1, theta1;
        sphericalAboutX<N>(pointColumn<N>(Fi, 0, gx, gy, gz), pointColumn<N>(Fi, 1, gx, gy, gz),
                           pointColumn<N>(Fi, 2, gx, gy, gz), r1, phi1, theta1);

        // Sweep the short way round; the scale keeps the raw difference, as the stored maximum
        // displacement was measured with it.
        const V d = phi1 - phi0;
        const V dWrapped = select(d > V(kPi), d - V(kTwoPi), select(d < V(-kPi), d + V(kTwoPi), d));
        const V phi = phi0 + Y * dWrapped;
        // A target measured as not sweeping at all gives the offsets nothing to scale.
        const V s = f.M == 0.0 ? V(0.0) : laneAbs(d) / V(f.M);
        const V theta = (theta0 + Y * (theta1 - theta0)) - cx * s;
        const V r = (r0 + Y * (r1 - r0)) + s * cz;

        V sinTheta, cosTheta, sinPhi, cosPhi;
        laneSinCos(theta, sinTheta, cosTheta);
        laneSinCos(phi, sinPhi, cosPhi);
        const V rSinTheta = r * sinTheta;
        const V nx = r * cosTheta, ny = rSinTheta * sinPhi, nz = rSinTheta * cosPhi;

        // N - Q as the platform's point difference takes it: Q divided by its w where that is
        // neither 0 nor 1 (a frame that is not affine).
        V cqx = qx, cqy = qy, cqz = qz;
        const B rational = (qw != V(0.0)) & (qw != V(1.0));
        if (any(rational)) {
            cqx = select(rational, qx / qw, qx);
            cqy = select(rational, qy / qw, qy);
            cqz = select(rational, qz / qw, qz);
        }
        const V ex = nx - cqx, ey = ny - cqy, ez = nz - cqz;
        vectorColumn<N>(F, 0, ex, ey, ez).store(b.dx + i);
        vectorColumn<N>(F, 1, ex, ey, ez).store(b.dy + i);
        vectorColumn<N>(F, 2, ex, ey, ez).store(b.dz + i);
    }
}

} // namespace
} // namespace LIDMORPH_LANES

#endif
