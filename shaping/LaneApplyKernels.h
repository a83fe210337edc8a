#ifndef LIDMORPH_SHAPING_LANEAPPLYKERNELS_H
#define LIDMORPH_SHAPING_LANEAPPLYKERNELS_H

// A block in and out of the points and deltas, and the applications of its deltas: scaled by
// the envelope (and the painted weights), and unscaled at the end.

#include "shaping/LaneKernelHelpers.h"

namespace LIDMORPH_LANES {
namespace {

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
} // namespace LIDMORPH_LANES

#endif
