#ifndef LIDMORPH_SHAPING_LANEKERNELTEMPLATES_H
#define LIDMORPH_SHAPING_LANEKERNELTEMPLATES_H

// The kernels, written once over vdouble<N>. Included by each width's kernel file after its
// vector type; everything here has internal linkage, so that no width's code can stand in for
// another's at link time. Every operation is the one the per-vertex arithmetic did, in the same
// order, and every branch a per-lane select on the same comparison.

#include "shaping/Constants.h"
#include "shaping/LaneKernels.h"
#include "shaping/Lanes.h"

namespace {

// Lanes [count, count rounded up to N) copy lane 0: defined inputs whose results are dropped.
template <int N> void padTail(double* lanes, unsigned int count) {
    const unsigned int padded = (count + N - 1) / N * N;
    for (unsigned int i = count; i < padded; ++i) {
        lanes[i] = lanes[0];
    }
}

// A point times a matrix, translation included (the point's w is 1): one column.
template <int N> vdouble<N> pointColumn(const double (*m)[4], int column, vdouble<N> x, vdouble<N> y, vdouble<N> z) {
    return ((x * m[0][column] + y * m[1][column]) + z * m[2][column]) + m[3][column];
}

// A vector times a matrix, translation ignored: one column.
template <int N> vdouble<N> vectorColumn(const double (*m)[4], int column, vdouble<N> x, vdouble<N> y, vdouble<N> z) {
    return (x * m[0][column] + y * m[1][column]) + z * m[2][column];
}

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

template <int N>
vboold<N> differsFrom(vdouble<N> px, vdouble<N> py, vdouble<N> pz, vdouble<N> x, vdouble<N> y, vdouble<N> z) {
    typedef vdouble<N> V;
    const V tolerance(kChangeTolerance);
    return ((laneAbs(x - px) > tolerance) | (laneAbs(y - py) > tolerance)) | (laneAbs(z - pz) > tolerance);
}

template <int N>
vboold<N> differsLanes(vdouble<N> px, vdouble<N> py, vdouble<N> pz, const double* x, const double* y, const double* z) {
    typedef vdouble<N> V;
    return differsFrom<N>(px, py, pz, V::load(x), V::load(y), V::load(z));
}

// Lanes whose painted weight is 0, of either sign: they take part in nothing.
template <int N> vboold<N> paintedOut(const BlockLanes& b, unsigned int i) {
    return vdouble<N>::load(b.painted + i) == vdouble<N>(0.0);
}

// The lanes of each set of four, in order, and how many there are.
const unsigned char kSetLanes[16][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}, {1, 2, 0, 0}, {0, 1, 2, 0},
    {3, 0, 0, 0}, {0, 3, 0, 0}, {1, 3, 0, 0}, {0, 1, 3, 0}, {2, 3, 0, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}, {0, 1, 2, 3}};
const unsigned char kSetSizes[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// The lanes of vector i that changed, as a set, without the padded ones past count.
template <int N> unsigned int changedSet(vboold<N> changed, unsigned int i, unsigned int count) {
    const unsigned int bits = laneBits(changed);
    return i + N <= count ? bits : bits & ((1u << (count - i)) - 1u);
}

// The lanes in sets[0, vectors) (vector v's set holds lanes v * N ...) listed in order: no branch
// on which lanes moved, as a change test on random vertices would mispredict it. any: some set
// is not empty; without, nothing moved and nothing is written.
template <int N>
unsigned int listMoved(const unsigned int* sets, unsigned int vectors, unsigned int any, unsigned int* moved) {
    if (any == 0) {
        return 0;
    }
    const int width = N < 4 ? N : 4;
    unsigned int found = 0;
    for (unsigned int v = 0; v < vectors; ++v) {
        for (int q = 0; q < N; q += 4) {
            // Written for every lane of the group, kept for those that move; found never passes
            // the group's first lane, so nothing is written past it.
            const unsigned int group = (sets[v] >> q) & 15u;
            const unsigned int first = v * N + q;
            for (int l = 0; l < width; ++l) {
                moved[found + l] = first + kSetLanes[group][l];
            }
            found += kSetSizes[group];
        }
    }
    return found;
}

// Collects the moving lanes vector by vector. Narrow vectors list theirs at once, a store per
// lane and no branch; wider ones keep each vector's set and list them from the table at the end,
// which a block where nothing moves skips.
template <int N> struct MovedLanes {
    explicit MovedLanes(unsigned int* lanes) : any(0), found(0), moved(lanes) {}
    void add(unsigned int i, unsigned int set) {
        if (N <= 2) {
            for (int l = 0; l < N; ++l) {
                moved[found] = i + l;
                found += (set >> l) & 1u;
            }
        } else {
            sets[i / N] = set;
            any |= set;
        }
    }
    unsigned int list(unsigned int count) {
        return N <= 2 ? found : listMoved<N>(sets, (count + N - 1) / N, any, moved);
    }

    unsigned int sets[kLaneBlock / N];
    unsigned int any;
    unsigned int found;
    unsigned int* moved;
};

template <int N>
unsigned int changeLanes(BlockLanes& b, BlockGoals& g, bool opposite, bool painted, unsigned int count,
                         unsigned int* moved) {
    typedef vdouble<N> V;
    if (count == 0) {
        return 0;
    }
    double* inputs[] = {b.px, b.py, b.pz, g.tx, g.ty, g.tz, g.ox, g.oy, g.oz};
    for (int a = 0; a < (opposite ? 9 : 6); ++a) {
        padTail<N>(inputs[a], count);
    }
    if (painted) {
        padTail<N>(b.painted, count);
    }
    MovedLanes<N> lanes(moved);
    for (unsigned int i = 0; i < count; i += N) {
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        vboold<N> changed = differsLanes<N>(px, py, pz, g.tx + i, g.ty + i, g.tz + i);
        if (opposite) {
            changed = changed | differsLanes<N>(px, py, pz, g.ox + i, g.oy + i, g.oz + i);
        }
        if (painted) {
            changed = andNot(changed, paintedOut<N>(b, i));
        }
        lanes.add(i, changedSet<N>(changed, i, count));
    }
    return lanes.list(count);
}

// Whether N vertices differ from the points xyz of the target (and of the opposite, where not
// NULL): 3 * N single-precision floats each. Where keep, the widened points go to goals at lane i.
template <int N>
vboold<N> meshDiffers(vdouble<N> px, vdouble<N> py, vdouble<N> pz, const float* target, const float* opposite,
                      bool keep, BlendBatch& goals, unsigned int i) {
    vdouble<N> x, y, z;
    loadXyzFloats(target, x, y, z);
    if (keep) {
        x.store(goals.tx + i);
        y.store(goals.ty + i);
        z.store(goals.tz + i);
    }
    vboold<N> changed = differsFrom<N>(px, py, pz, x, y, z);
    if (opposite != NULL) {
        loadXyzFloats(opposite, x, y, z);
        if (keep) {
            x.store(goals.ox + i);
            y.store(goals.oy + i);
            z.store(goals.oz + i);
        }
        changed = changed | differsFrom<N>(px, py, pz, x, y, z);
    }
    return changed;
}

// Points [first, count) of a mesh's xyz, then copies of point first up to N points.
template <int N> void meshTail(const float* xyz, unsigned int first, unsigned int count, float* tail) {
    for (unsigned int l = 0; l < static_cast<unsigned int>(N); ++l) {
        const unsigned int v = first + l < count ? first + l : first;
        tail[3 * l] = xyz[3 * v];
        tail[3 * l + 1] = xyz[3 * v + 1];
        tail[3 * l + 2] = xyz[3 * v + 2];
    }
}

// The change test with the goals read as they lie in the meshes, in one stream: nothing is
// written for the many vertices that stay, and nothing past the count is read (the last
// partial vector comes from a padded copy).
template <int N>
unsigned int meshChangeLanes(BlockLanes& b, const float* target, const float* opposite, bool painted,
                             unsigned int count, unsigned int* moved, BlendBatch& goals) {
    typedef vdouble<N> V;
    if (count == 0) {
        return 0;
    }
    double* inputs[] = {b.px, b.py, b.pz, b.painted};
    for (int a = 0; a < (painted ? 4 : 3); ++a) {
        padTail<N>(inputs[a], count);
    }
    MovedLanes<N> lanes(moved);
    // The goals are kept while every lane so far moves: only a block that moves whole uses them.
    const unsigned int allLanes = (1u << N) - 1u;
    bool whole = true;
    unsigned int i = 0;
    for (; i + N <= count; i += N) {
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        vboold<N> changed =
            meshDiffers<N>(px, py, pz, target + 3 * i, opposite != NULL ? opposite + 3 * i : NULL, whole, goals, i);
        if (painted) {
            changed = andNot(changed, paintedOut<N>(b, i));
        }
        const unsigned int set = laneBits(changed);
        lanes.add(i, set);
        whole = whole && set == allLanes;
    }
    if (i < count) {
        float targetTail[3 * N], oppositeTail[3 * N];
        meshTail<N>(target, i, count, targetTail);
        if (opposite != NULL) {
            meshTail<N>(opposite, i, count, oppositeTail);
        }
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        vboold<N> changed =
            meshDiffers<N>(px, py, pz, targetTail, opposite != NULL ? oppositeTail : NULL, whole, goals, i);
        if (painted) {
            changed = andNot(changed, paintedOut<N>(b, i));
        }
        lanes.add(i, changedSet<N>(changed, i, count));
    }
    return lanes.list(count);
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

template <int N> double sweepLanes(const double (*Finv)[4], SweepBatch& b, unsigned int count, double maximum) {
    typedef vdouble<N> V;
    if (count == 0) {
        return maximum;
    }
    double* inputs[] = {b.px, b.py, b.pz, b.tx, b.ty, b.tz};
    for (int a = 0; a < 6; ++a) {
        padTail<N>(inputs[a], count);
    }
    V largest(maximum);
    for (unsigned int i = 0; i < count; i += N) {
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        const V tx = V::load(b.tx + i), ty = V::load(b.ty + i), tz = V::load(b.tz + i);
        const V change = laneAbs(laneAtan2(pointColumn<N>(Finv, 1, tx, ty, tz), pointColumn<N>(Finv, 2, tx, ty, tz)) -
                                 laneAtan2(pointColumn<N>(Finv, 1, px, py, pz), pointColumn<N>(Finv, 2, px, py, pz)));
        largest = select(change > largest, change, largest);
    }
    // Changes are never negative, so the strict maximum is the same in any order.
    double lanes[N];
    largest.store(lanes);
    for (int l = 0; l < N; ++l) {
        if (lanes[l] > maximum) {
            maximum = lanes[l];
        }
    }
    return maximum;
}

template <int N> vboold<N> nonZero(vdouble<N> x, vdouble<N> y, vdouble<N> z) {
    return (x != vdouble<N>(0.0)) | (y != vdouble<N>(0.0)) | (z != vdouble<N>(0.0));
}

template <int N> void padBlock(BlockLanes& b, unsigned int count, bool painted) {
    double* lanes[] = {b.px, b.py, b.pz, b.dx, b.dy, b.dz, b.painted};
    for (int a = 0; a < (painted ? 7 : 6); ++a) {
        padTail<N>(lanes[a], count);
    }
}

// The lanes a delta is applied to: not exactly zero and, painted, not of weight 0.
template <int N, bool Painted>
vboold<N> movedLanes(const BlockLanes& b, unsigned int i, vdouble<N> dx, vdouble<N> dy, vdouble<N> dz) {
    return Painted ? andNot(nonZero<N>(dx, dy, dz), paintedOut<N>(b, i)) : nonZero<N>(dx, dy, dz);
}

// A member's delta as it reaches the point: times the envelope, then times the painted weight.
template <int N, bool Painted> vdouble<N> scaledDelta(vdouble<N> d, vdouble<N> envelope, vdouble<N> weight) {
    return Painted ? (d * envelope) * weight : d * envelope;
}

template <int N, bool Painted> void applyScaledLanesAs(BlockLanes& b, unsigned int count, double envelope) {
    typedef vdouble<N> V;
    padBlock<N>(b, count, Painted);
    const V e(envelope);
    for (unsigned int i = 0; i < count; i += N) {
        const V dx = V::load(b.dx + i), dy = V::load(b.dy + i), dz = V::load(b.dz + i);
        const vboold<N> moved = movedLanes<N, Painted>(b, i, dx, dy, dz);
        if (!any(moved)) {
            continue;
        }
        const V w = Painted ? V::load(b.painted + i) : V(1.0);
        select(moved, V::load(b.px + i) + scaledDelta<N, Painted>(dx, e, w), V::load(b.px + i)).store(b.px + i);
        select(moved, V::load(b.py + i) + scaledDelta<N, Painted>(dy, e, w), V::load(b.py + i)).store(b.py + i);
        select(moved, V::load(b.pz + i) + scaledDelta<N, Painted>(dz, e, w), V::load(b.pz + i)).store(b.pz + i);
        select(moved, V(0.0), dx).store(b.dx + i);
        select(moved, V(0.0), dy).store(b.dy + i);
        select(moved, V(0.0), dz).store(b.dz + i);
    }
}

template <int N> void applyScaledLanes(BlockLanes& b, unsigned int count, double envelope, bool painted) {
    if (count == 0) {
        return;
    }
    if (painted) {
        applyScaledLanesAs<N, true>(b, count, envelope);
    } else {
        applyScaledLanesAs<N, false>(b, count, envelope);
    }
}

template <int N> vdouble<N> quietNaNs(vdouble<N> x) { return select(x != x, vdouble<N>(kLaneQuietNaN), x); }

// The coordinate written back: NaNs quietened, except where a lane of weight 0 keeps what it came with.
template <int N, bool Painted> vdouble<N> written(vdouble<N> x, vdouble<N> before, vboold<N> out) {
    return Painted ? select(out, before, quietNaNs<N>(x)) : quietNaNs<N>(x);
}

template <int N, bool Painted> void applyLanesAs(BlockLanes& b, unsigned int count) {
    typedef vdouble<N> V;
    padBlock<N>(b, count, Painted);
    for (unsigned int i = 0; i < count; i += N) {
        const V dx = V::load(b.dx + i), dy = V::load(b.dy + i), dz = V::load(b.dz + i);
        const vboold<N> out = Painted ? paintedOut<N>(b, i) : vboold<N>();
        const vboold<N> moved = Painted ? andNot(nonZero<N>(dx, dy, dz), out) : nonZero<N>(dx, dy, dz);
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        written<N, Painted>(select(moved, px + dx, px), px, out).store(b.px + i);
        written<N, Painted>(select(moved, py + dy, py), py, out).store(b.py + i);
        written<N, Painted>(select(moved, pz + dz, pz), pz, out).store(b.pz + i);
    }
}

template <int N> void applyLanes(BlockLanes& b, unsigned int count, bool painted) {
    if (count == 0) {
        return;
    }
    if (painted) {
        applyLanesAs<N, true>(b, count);
    } else {
        applyLanesAs<N, false>(b, count);
    }
}

// The block's vertices from `first` to `count` back one by one, where a whole vector no longer fits.
inline void storeBlockTail(const BlockLanes& b, unsigned int first, unsigned int count, double* points,
                           double* deltas) {
    for (unsigned int i = first; i < count; ++i) {
        points[4 * i] = b.px[i];
        points[4 * i + 1] = b.py[i];
        points[4 * i + 2] = b.pz[i];
        deltas[3 * i] = b.dx[i];
        deltas[3 * i + 1] = b.dy[i];
        deltas[3 * i + 2] = b.dz[i];
    }
}

// applyScaledLanes and applyLanes at once, for a pass with nothing between them (no bulge): the
// second finds every delta cleared or zero, so it only quiets the NaNs, here on the way out,
// which for whole vectors goes straight into the points and deltas (storeBlockLanes for the rest).
template <int N, bool Painted>
void applyScaledLastLanesAs(BlockLanes& b, unsigned int count, double envelope, double* points, double* deltas) {
    typedef vdouble<N> V;
    padBlock<N>(b, count, Painted);
    const V e(envelope);
    unsigned int i = 0;
    for (; i < count; i += N) {
        const V dx = V::load(b.dx + i), dy = V::load(b.dy + i), dz = V::load(b.dz + i);
        const vboold<N> out = Painted ? paintedOut<N>(b, i) : vboold<N>();
        const vboold<N> moved = Painted ? andNot(nonZero<N>(dx, dy, dz), out) : nonZero<N>(dx, dy, dz);
        const V w = Painted ? V::load(b.painted + i) : V(1.0);
        const V px = V::load(b.px + i), py = V::load(b.py + i), pz = V::load(b.pz + i);
        const V x = written<N, Painted>(select(moved, px + scaledDelta<N, Painted>(dx, e, w), px), px, out),
                y = written<N, Painted>(select(moved, py + scaledDelta<N, Painted>(dy, e, w), py), py, out),
                z = written<N, Painted>(select(moved, pz + scaledDelta<N, Painted>(dz, e, w), pz), pz, out);
        const V cx = select(moved, V(0.0), dx), cy = select(moved, V(0.0), dy), cz = select(moved, V(0.0), dz);
        if (i + N > count) {
            // The last, partial vector through the block.
            x.store(b.px + i), y.store(b.py + i), z.store(b.pz + i);
            cx.store(b.dx + i), cy.store(b.dy + i), cz.store(b.dz + i);
            break;
        }
        storeXyzOfXyzw(points + 4 * i, x, y, z);
        storeXyz(deltas + 3 * i, cx, cy, cz);
    }
    storeBlockTail(b, i, count, points, deltas);
}

template <int N>
void applyScaledLastLanes(BlockLanes& b, unsigned int count, double envelope, bool painted, double* points,
                          double* deltas) {
    if (count == 0) {
        return;
    }
    if (painted) {
        applyScaledLastLanesAs<N, true>(b, count, envelope, points, deltas);
    } else {
        applyScaledLastLanesAs<N, false>(b, count, envelope, points, deltas);
    }
}

// The block's points from points of four doubles (x, y, z, w) laid out per coordinate, its
// deltas cleared.
template <int N> void loadBlockLanes(const double* points, unsigned int count, BlockLanes& b) {
    typedef vdouble<N> V;
    unsigned int i = 0;
    for (; i + N <= count; i += N) {
        V x, y, z;
        loadXyzOfXyzw(points + 4 * i, x, y, z);
        x.store(b.px + i);
        y.store(b.py + i);
        z.store(b.pz + i);
        V(0.0).store(b.dx + i);
        V(0.0).store(b.dy + i);
        V(0.0).store(b.dz + i);
    }
    for (; i < count; ++i) {
        b.px[i] = points[4 * i];
        b.py[i] = points[4 * i + 1];
        b.pz[i] = points[4 * i + 2];
        b.dx[i] = 0.0;
        b.dy[i] = 0.0;
        b.dz[i] = 0.0;
    }
}

// The block's points back into points of four doubles (their w untouched), and its deltas into
// vectors of three.
template <int N> void storeBlockLanes(const BlockLanes& b, unsigned int count, double* points, double* deltas) {
    typedef vdouble<N> V;
    unsigned int i = 0;
    for (; i + N <= count; i += N) {
        storeXyzOfXyzw(points + 4 * i, V::load(b.px + i), V::load(b.py + i), V::load(b.pz + i));
        storeXyz(deltas + 3 * i, V::load(b.dx + i), V::load(b.dy + i), V::load(b.dz + i));
    }
    storeBlockTail(b, i, count, points, deltas);
}

} // namespace

#endif
