#ifndef LIDMORPH_SHAPING_VDOUBLE4AVX_H
#define LIDMORPH_SHAPING_VDOUBLE4AVX_H

// Four lanes over AVX (__m256d); masks are all-ones or all-zeros lanes. No fused multiply-add.

#include <immintrin.h>

#include <sleef.h>

#include "shaping/Lanes.h"

namespace lanes_avx {
namespace {

LIDMORPH_LANE_TYPES

template <> struct vboold<4> {
    __m256d m;
    vboold() : m(_mm256_setzero_pd()) {}
    explicit vboold(__m256d b) : m(b) {}
};

template <> struct vdouble<4> {
    __m256d v;
    vdouble() : v(_mm256_setzero_pd()) {}
    vdouble(double x) : v(_mm256_set1_pd(x)) {}
    explicit vdouble(__m256d x) : v(x) {}
    static vdouble load(const double* p) { return vdouble(_mm256_loadu_pd(p)); }
    void store(double* p) const { _mm256_storeu_pd(p, v); }
};

typedef vdouble<4> vdouble4;
typedef vboold<4> vboold4;

inline vdouble4 operator+(vdouble4 a, vdouble4 b) { return vdouble4(_mm256_add_pd(a.v, b.v)); }
inline vdouble4 operator-(vdouble4 a, vdouble4 b) { return vdouble4(_mm256_sub_pd(a.v, b.v)); }
inline vdouble4 operator*(vdouble4 a, vdouble4 b) { return vdouble4(_mm256_mul_pd(a.v, b.v)); }
inline vdouble4 operator/(vdouble4 a, vdouble4 b) { return vdouble4(_mm256_div_pd(a.v, b.v)); }
// The sign bit flipped, as scalar negation does.
inline vdouble4 operator-(vdouble4 a) { return vdouble4(_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))); }

// Ordered and quiet, except !=, which is true for NaN: as the scalar operators.
inline vboold4 operator<(vdouble4 a, vdouble4 b) { return vboold4(_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)); }
inline vboold4 operator>(vdouble4 a, vdouble4 b) { return vboold4(_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)); }
inline vboold4 operator==(vdouble4 a, vdouble4 b) { return vboold4(_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)); }
inline vboold4 operator!=(vdouble4 a, vdouble4 b) { return vboold4(_mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ)); }

inline vboold4 operator&(vboold4 a, vboold4 b) { return vboold4(_mm256_and_pd(a.m, b.m)); }
inline vboold4 operator|(vboold4 a, vboold4 b) { return vboold4(_mm256_or_pd(a.m, b.m)); }
inline vboold4 andNot(vboold4 a, vboold4 b) { return vboold4(_mm256_andnot_pd(b.m, a.m)); }
inline bool any(vboold4 a) { return _mm256_movemask_pd(a.m) != 0; }
// Lane i in bit i.
inline unsigned int laneBits(vboold4 a) { return static_cast<unsigned int>(_mm256_movemask_pd(a.m)); }

// With the bitwise operations on doubles, as the masks are whole lanes: GCC turns a blend whose
// mask it can trace to a comparison into per-lane integer tests and branches, which AVX
// without AVX2 can only do one lane at a time.
inline vdouble4 select(vboold4 m, vdouble4 t, vdouble4 f) {
    return vdouble4(_mm256_or_pd(_mm256_and_pd(m.m, t.v), _mm256_andnot_pd(m.m, f.v)));
}

// Four vertices' single-precision xyz (twelve floats) as x, y and z per vertex, still single.
inline void splitXyz4(const float* p, __m128& x, __m128& y, __m128& z) {
    const __m128 a = _mm_loadu_ps(p);     // x0 y0 z0 x1
    const __m128 b = _mm_loadu_ps(p + 4); // y1 z1 x2 y2
    const __m128 c = _mm_loadu_ps(p + 8); // z2 x3 y3 z3
    x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)),
                       _MM_SHUFFLE(2, 0, 2, 0));
    z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), c, _MM_SHUFFLE(3, 0, 2, 0));
}

// Four vertices' single-precision xyz, widened per coordinate.
inline void loadXyzFloats(const float* p, vdouble4& x, vdouble4& y, vdouble4& z) {
    __m128 sx, sy, sz;
    splitXyz4(p, sx, sy, sz);
    x = vdouble4(_mm256_cvtps_pd(sx));
    y = vdouble4(_mm256_cvtps_pd(sy));
    z = vdouble4(_mm256_cvtps_pd(sz));
}

// The x, y and z of four points stored as four doubles each (x, y, z, w).
inline void loadXyzOfXyzw(const double* p, vdouble4& x, vdouble4& y, vdouble4& z) {
    const __m256d r0 = _mm256_loadu_pd(p), r1 = _mm256_loadu_pd(p + 4);
    const __m256d r2 = _mm256_loadu_pd(p + 8), r3 = _mm256_loadu_pd(p + 12);
    const __m256d xz01 = _mm256_unpacklo_pd(r0, r1), xz23 = _mm256_unpacklo_pd(r2, r3);
    const __m256d yw01 = _mm256_unpackhi_pd(r0, r1), yw23 = _mm256_unpackhi_pd(r2, r3);
    x = vdouble4(_mm256_permute2f128_pd(xz01, xz23, 0x20));
    y = vdouble4(_mm256_permute2f128_pd(yw01, yw23, 0x20));
    z = vdouble4(_mm256_permute2f128_pd(xz01, xz23, 0x31));
}

// Into four points of four doubles; their w are read and written back as they were.
inline void storeXyzOfXyzw(double* p, vdouble4 x, vdouble4 y, vdouble4 z) {
    const __m256d r0 = _mm256_loadu_pd(p), r1 = _mm256_loadu_pd(p + 4);
    const __m256d r2 = _mm256_loadu_pd(p + 8), r3 = _mm256_loadu_pd(p + 12);
    const __m256d w = _mm256_permute2f128_pd(_mm256_unpackhi_pd(r0, r1), _mm256_unpackhi_pd(r2, r3), 0x31);
    const __m256d xz01 = _mm256_permute2f128_pd(x.v, z.v, 0x20), xz23 = _mm256_permute2f128_pd(x.v, z.v, 0x31);
    const __m256d yw01 = _mm256_permute2f128_pd(y.v, w, 0x20), yw23 = _mm256_permute2f128_pd(y.v, w, 0x31);
    _mm256_storeu_pd(p, _mm256_unpacklo_pd(xz01, yw01));
    _mm256_storeu_pd(p + 4, _mm256_unpackhi_pd(xz01, yw01));
    _mm256_storeu_pd(p + 8, _mm256_unpacklo_pd(xz23, yw23));
    _mm256_storeu_pd(p + 12, _mm256_unpackhi_pd(xz23, yw23));
}

// Into four vectors of three doubles: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
inline void storeXyz(double* p, vdouble4 x, vdouble4 y, vdouble4 z) {
    const __m128d x01 = _mm256_castpd256_pd128(x.v), x23 = _mm256_extractf128_pd(x.v, 1);
    const __m128d y01 = _mm256_castpd256_pd128(y.v), y23 = _mm256_extractf128_pd(y.v, 1);
    const __m128d z01 = _mm256_castpd256_pd128(z.v), z23 = _mm256_extractf128_pd(z.v, 1);
    _mm_storeu_pd(p, _mm_unpacklo_pd(x01, y01));
    _mm_storeu_pd(p + 2, _mm_shuffle_pd(z01, x01, 2));
    _mm_storeu_pd(p + 4, _mm_unpackhi_pd(y01, z01));
    _mm_storeu_pd(p + 6, _mm_unpacklo_pd(x23, y23));
    _mm_storeu_pd(p + 8, _mm_shuffle_pd(z23, x23, 2));
    _mm_storeu_pd(p + 10, _mm_unpackhi_pd(y23, z23));
}

inline vdouble4 laneSqrt(vdouble4 a) { return vdouble4(_mm256_sqrt_pd(a.v)); }
inline vdouble4 laneAbs(vdouble4 a) { return vdouble4(_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)); }
inline vdouble4 laneAtan2(vdouble4 y, vdouble4 x) { return vdouble4(Sleef_cinz_atan2d4_u10avx(y.v, x.v)); }
inline vdouble4 laneAcos(vdouble4 a) { return vdouble4(Sleef_cinz_acosd4_u10avx(a.v)); }
inline void laneSinCos(vdouble4 a, vdouble4& s, vdouble4& c) {
    const Sleef___m256d_2 r = Sleef_cinz_sincosd4_u10avx(a.v);
    s = vdouble4(r.x);
    c = vdouble4(r.y);
}

} // namespace
} // namespace lanes_avx

#define LIDMORPH_LANES lanes_avx

#endif
