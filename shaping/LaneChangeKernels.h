#ifndef LIDMORPH_SHAPING_LANECHANGEKERNELS_H
#define LIDMORPH_SHAPING_LANECHANGEKERNELS_H

// The change test: which of a block's vertices differ from their goals by more than the
// tolerance, listed in order, with the goals read from buffers or straight from the meshes.

#include "shaping/LaneKernelHelpers.h"

namespace LIDMORPH_LANES {
namespace {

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

} // namespace
} // namespace LIDMORPH_LANES

#endif
