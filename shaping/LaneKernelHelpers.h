#ifndef LIDMORPH_SHAPING_LANEKERNELHELPERS_H
#define LIDMORPH_SHAPING_LANEKERNELHELPERS_H

// What the kernel families share, written once over vdouble<N>, in the width's namespace.

#include "shaping/Constants.h"
#include "shaping/LaneKernels.h"
#include "shaping/Lanes.h"

#ifndef LIDMORPH_LANES
#error "a width's vector type (shaping/VDouble*.h) comes first: it names the namespace of its kernels"
#endif

namespace LIDMORPH_LANES {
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

// Lanes whose painted weight is 0, of either sign: they take part in nothing.
template <int N> vboold<N> paintedOut(const BlockLanes& b, unsigned int i) {
    return vdouble<N>::load(b.painted + i) == vdouble<N>(0.0);
}

} // namespace
} // namespace LIDMORPH_LANES

#endif
