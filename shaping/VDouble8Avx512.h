#ifndef LIDMORPH_SHAPING_VDOUBLE8AVX512_H
#define LIDMORPH_SHAPING_VDOUBLE8AVX512_H

// Eight lanes over AVX-512F (__m512d) with bit masks; SLEEF's variants without fused
// multiply-add, the same bits as the narrower paths.

#include <immintrin.h>

#include <sleef.h>

#include "shaping/Lanes.h"

namespace lanes_avx512 {
namespace {

LIDMORPH_LANE_TYPES

template <> struct vboold<8> {
    __mmask8 m;
    vboold() : m(0) {}
    explicit vboold(__mmask8 b) : m(b) {}
};

template <> struct vdouble<8> {
    __m512d v;
    vdouble() : v(_mm512_setzero_pd()) {}
    vdouble(double x) : v(_mm512_set1_pd(x)) {}
    explicit vdouble(__m512d x) : v(x) {}
    static vdouble load(const double* p) { return vdouble(_mm512_loadu_pd(p)); }
    void store(double* p) const { _mm512_storeu_pd(p, v); }
};

typedef vdouble<8> vdouble8;
typedef vboold<8> vboold8;

inline vdouble8 operator+(vdouble8 a, vdouble8 b) { return vdouble8(_mm512_add_pd(a.v, b.v)); }
inline vdouble8 operator-(vdouble8 a, vdouble8 b) { return vdouble8(_mm512_sub_pd(a.v, b.v)); }
inline vdouble8 operator*(vdouble8 a, vdouble8 b) { return vdouble8(_mm512_mul_pd(a.v, b.v)); }
inline vdouble8 operator/(vdouble8 a, vdouble8 b) { return vdouble8(_mm512_div_pd(a.v, b.v)); }
// The sign bit flipped, as scalar negation does (AVX-512F has the integer xor, not the double one).
inline vdouble8 operator-(vdouble8 a) {
    return vdouble8(
        _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a.v), _mm512_castpd_si512(_mm512_set1_pd(-0.0)))));
}

// Ordered and quiet, except !=, which is true for NaN: as the scalar operators.
inline vboold8 operator<(vdouble8 a, vdouble8 b) { return vboold8(_mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ)); }
inline vboold8 operator>(vdouble8 a, vdouble8 b) { return vboold8(_mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ)); }
inline vboold8 operator==(vdouble8 a, vdouble8 b) { return vboold8(_mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ)); }
inline vboold8 operator!=(vdouble8 a, vdouble8 b) { return vboold8(_mm512_cmp_pd_mask(a.v, b.v, _CMP_NEQ_UQ)); }

inline vboold8 operator&(vboold8 a, vboold8 b) { return vboold8(static_cast<__mmask8>(a.m & b.m)); }
inline vboold8 operator|(vboold8 a, vboold8 b) { return vboold8(static_cast<__mmask8>(a.m | b.m)); }
inline vboold8 andNot(vboold8 a, vboold8 b) { return vboold8(static_cast<__mmask8>(a.m & ~b.m)); }
inline bool any(vboold8 a) { return a.m != 0; }
// Lane i in bit i.
inline unsigned int laneBits(vboold8 a) { return a.m; }

inline vdouble8 select(vboold8 m, vdouble8 t, vdouble8 f) { return vdouble8(_mm512_mask_blend_pd(m.m, f.v, t.v)); }

// Masked with every lane set: the same square roots, without the unmasked form's undefined
// source, which GCC 12 warns about.
// Four vertices' single-precision xyz (twelve floats) as x, y and z per vertex, still single.
// Named for this file: the AVX file has its own, compiled for another instruction set.
inline void splitXyz4Avx512(const float* p, __m128& x, __m128& y, __m128& z) {
    const __m128 a = _mm_loadu_ps(p);     // x0 y0 z0 x1
    const __m128 b = _mm_loadu_ps(p + 4); // y1 z1 x2 y2
    const __m128 c = _mm_loadu_ps(p + 8); // z2 x3 y3 z3
    x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)),
                       _MM_SHUFFLE(2, 0, 2, 0));
    z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), c, _MM_SHUFFLE(3, 0, 2, 0));
}

// Eight vertices' single-precision xyz, widened per coordinate: two groups of four. Masked with
// every lane set, for the reason laneSqrt is.
inline void loadXyzFloats(const float* p, vdouble8& x, vdouble8& y, vdouble8& z) {
    __m128 x0, y0, z0, x1, y1, z1;
    splitXyz4Avx512(p, x0, y0, z0);
    splitXyz4Avx512(p + 12, x1, y1, z1);
    x = vdouble8(_mm512_maskz_cvtps_pd(0xFF, _mm256_insertf128_ps(_mm256_castps128_ps256(x0), x1, 1)));
    y = vdouble8(_mm512_maskz_cvtps_pd(0xFF, _mm256_insertf128_ps(_mm256_castps128_ps256(y0), y1, 1)));
    z = vdouble8(_mm512_maskz_cvtps_pd(0xFF, _mm256_insertf128_ps(_mm256_castps128_ps256(z0), z1, 1)));
}

// The x, y and z of eight points stored as four doubles each (x, y, z, w), lane by lane.
inline void loadXyzOfXyzw(const double* p, vdouble8& x, vdouble8& y, vdouble8& z) {
    double lanes[3][8];
    for (int l = 0; l < 8; ++l) {
        lanes[0][l] = p[4 * l];
        lanes[1][l] = p[4 * l + 1];
        lanes[2][l] = p[4 * l + 2];
    }
    x = vdouble8::load(lanes[0]);
    y = vdouble8::load(lanes[1]);
    z = vdouble8::load(lanes[2]);
}

// Into eight points of four doubles (`stride` 4) or vectors of three (3); w stays.
inline void storeXyzStrided(double* p, int stride, vdouble8 x, vdouble8 y, vdouble8 z) {
    double lanes[3][8];
    x.store(lanes[0]);
    y.store(lanes[1]);
    z.store(lanes[2]);
    for (int l = 0; l < 8; ++l) {
        p[stride * l] = lanes[0][l];
        p[stride * l + 1] = lanes[1][l];
        p[stride * l + 2] = lanes[2][l];
    }
}

inline void storeXyzOfXyzw(double* p, vdouble8 x, vdouble8 y, vdouble8 z) { storeXyzStrided(p, 4, x, y, z); }
inline void storeXyz(double* p, vdouble8 x, vdouble8 y, vdouble8 z) { storeXyzStrided(p, 3, x, y, z); }

inline vdouble8 laneSqrt(vdouble8 a) { return vdouble8(_mm512_mask_sqrt_pd(a.v, 0xFF, a.v)); }
inline vdouble8 laneAbs(vdouble8 a) { return vdouble8(_mm512_abs_pd(a.v)); }
inline vdouble8 laneAtan2(vdouble8 y, vdouble8 x) { return vdouble8(Sleef_cinz_atan2d8_u10avx512fnofma(y.v, x.v)); }
inline vdouble8 laneAcos(vdouble8 a) { return vdouble8(Sleef_cinz_acosd8_u10avx512fnofma(a.v)); }
inline void laneSinCos(vdouble8 a, vdouble8& s, vdouble8& c) {
    const Sleef___m512d_2 r = Sleef_cinz_sincosd8_u10avx512fnofma(a.v);
    s = vdouble8(r.x);
    c = vdouble8(r.y);
}

} // namespace
} // namespace lanes_avx512

#define LIDMORPH_LANES lanes_avx512

#endif
