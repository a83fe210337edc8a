#ifndef LIDMORPH_SHAPING_LANEBULGEKERNELS_H
#define LIDMORPH_SHAPING_LANEBULGEKERNELS_H

// The bulge: a push along each vertex's direction from the eye inside the element's cone.

#include "shaping/LaneKernelHelpers.h"

namespace LIDMORPH_LANES {
namespace {

template <int N>
void bulgeLanes(const BulgeFrame& f, BlockLanes& b, bool weighted, bool painted, unsigned int count,
                const double* table, double step) {
    typedef vdouble<N> V;
    typedef vboold<N> B;
    if (count == 0) {
        return;
    }
    double* inputs[] = {b.px, b.py, b.pz, b.dx, b.dy, b.dz, b.w};
    for (int a = 0; a < (weighted ? 7 : 6); ++a) {
        padTail<N>(inputs[a], count);
    }
    if (painted) {
        padTail<N>(b.painted, count);
    }
    const double(*K)[4] = f.K;
    const double(*Ki)[4] = f.Kinv;
    for (unsigned int i = 0; i < count; i += N) {
        const V w = weighted ? V::load(b.w + i) : V(1.0);
        B inside = w > V(kBulgeWeightThreshold);
        if (painted) {
            inside = andNot(inside, paintedOut<N>(b, i));
        }
        if (!any(inside)) {
            continue;
        }
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        V vx = pointColumn<N>(Ki, 0, px, py, pz), vy = pointColumn<N>(Ki, 1, px, py, pz),
          vz = pointColumn<N>(Ki, 2, px, py, pz);
        // The eye's own position has no direction to push along.
        inside = inside & ((vx != V(0.0)) | (vy != V(0.0)) | (vz != V(0.0)));
        // Normalised as the platform's vector normalises: a tiny vector stays as it is.
        const V squared = (vx * vx + vy * vy) + vz * vz;
        const B normalisable = squared > V(1.0e-20);
        // Lanes plainly below the cone's cosine cost no square root: a vector of them is done.
        if (f.outsideBelowSquared > 0.0) {
            const B below =
                normalisable & (((vz < V(0.0)) | (vz == V(0.0))) | (vz * vz < squared * V(f.outsideBelowSquared)));
            if (!any(andNot(inside, below))) {
                continue;
            }
        }
        const V inverse = V(1.0) / laneSqrt(squared);
        vx = select(normalisable, vx * inverse, vx);
        vy = select(normalisable, vy * inverse, vy);
        vz = select(normalisable, vz * inverse, vz);
        // Below the widened cone's cosine the angle is past the edge.
        inside = andNot(inside, vz < V(f.outsideBelow));
        if (!any(inside)) {
            continue;
        }
        // Strict, and a NaN angle fails: the edge of the cone itself gets nothing.
        const V alpha = laneAcos(vz);
        inside = inside & (alpha < V(f.radius));
        if (!any(inside)) {
            continue;
        }
        // alpha < radius keeps t in [0, 1), so k + 1 never passes the last sample; lanes outside
        // read sample 0.
        const V t = alpha / V(f.radius);
        double samples[N], low[N], high[N], index[N];
        select(inside, t / V(step), V(0.0)).store(samples);
        for (int l = 0; l < N; ++l) {
            const int k = static_cast<int>(samples[l]);
            low[l] = table[k];
            high[l] = table[k + 1];
            index[l] = static_cast<double>(k);
        }
        const V lo = V::load(low);
        const V falloff = lo + ((t - V::load(index) * V(step)) * (V::load(high) - lo)) / V(step);
        const V scale = (V(f.strength) * w) * falloff;
        const V sx = vx * scale, sy = vy * scale, sz = vz * scale;
        V bx = vectorColumn<N>(K, 0, sx, sy, sz), by = vectorColumn<N>(K, 1, sx, sy, sz),
          bz = vectorColumn<N>(K, 2, sx, sy, sz);
        // The displacement as the bulge gives it, then scaled by the painted weight.
        if (painted) {
            const V painting = V::load(b.painted + i);
            bx = bx * painting;
            by = by * painting;
            bz = bz * painting;
        }
        const V dx = V::load(b.dx + i), dy = V::load(b.dy + i), dz = V::load(b.dz + i);
        select(inside, dx + bx, dx).store(b.dx + i);
        select(inside, dy + by, dy).store(b.dy + i);
        select(inside, dz + bz, dz).store(b.dz + i);
    }
}

} // namespace
} // namespace LIDMORPH_LANES

#endif
