#ifndef LIDMORPH_SHAPING_VDOUBLE2SSE2_H
#define LIDMORPH_SHAPING_VDOUBLE2SSE2_H

// Two lanes over SSE2 (__m128d); masks are all-ones or all-zeros lanes.

#include <emmintrin.h>

#include <sleef.h>

#include "shaping/Lanes.h"

namespace lanes_sse2 {
namespace {

LIDMORPH_LANE_TYPES

template <> struct vboold<2> {
    __m128d m;
    vboold() : m(_mm_setzero_pd()) {}
    explicit vboold(__m128d b) : m(b) {}
};

template <> struct vdouble<2> {
    __m128d v;
    vdouble() : v(_mm_setzero_pd()) {}
    vdouble(double x) : v(_mm_set1_pd(x)) {}
    explicit vdouble(__m128d x) : v(x) {}
    static vdouble load(const double* p) { return vdouble(_mm_loadu_pd(p)); }
    void store(double* p) const { _mm_storeu_pd(p, v); }
};

typedef vdouble<2> vdouble2;
typedef vboold<2> vboold2;

inline vdouble2 operator+(vdouble2 a, vdouble2 b) { return vdouble2(_mm_add_pd(a.v, b.v)); }
inline vdouble2 operator-(vdouble2 a, vdouble2 b) { return vdouble2(_mm_sub_pd(a.v, b.v)); }
inline vdouble2 operator*(vdouble2 a, vdouble2 b) { return vdouble2(_mm_mul_pd(a.v, b.v)); }
inline vdouble2 operator/(vdouble2 a, vdouble2 b) { return vdouble2(_mm_div_pd(a.v, b.v)); }
// The sign bit flipped, as scalar negation does (0 - a would turn +0 into +0).
inline vdouble2 operator-(vdouble2 a) { return vdouble2(_mm_xor_pd(a.v, _mm_set1_pd(-0.0))); }

inline vboold2 operator<(vdouble2 a, vdouble2 b) { return vboold2(_mm_cmplt_pd(a.v, b.v)); }
inline vboold2 operator>(vdouble2 a, vdouble2 b) { return vboold2(_mm_cmpgt_pd(a.v, b.v)); }
inline vboold2 operator==(vdouble2 a, vdouble2 b) { return vboold2(_mm_cmpeq_pd(a.v, b.v)); }
inline vboold2 operator!=(vdouble2 a, vdouble2 b) { return vboold2(_mm_cmpneq_pd(a.v, b.v)); }

inline vboold2 operator&(vboold2 a, vboold2 b) { return vboold2(_mm_and_pd(a.m, b.m)); }
inline vboold2 operator|(vboold2 a, vboold2 b) { return vboold2(_mm_or_pd(a.m, b.m)); }
inline vboold2 andNot(vboold2 a, vboold2 b) { return vboold2(_mm_andnot_pd(b.m, a.m)); }
inline bool any(vboold2 a) { return _mm_movemask_pd(a.m) != 0; }
// Lane i in bit i.
inline unsigned int laneBits(vboold2 a) { return static_cast<unsigned int>(_mm_movemask_pd(a.m)); }

inline vdouble2 select(vboold2 m, vdouble2 t, vdouble2 f) {
    return vdouble2(_mm_or_pd(_mm_and_pd(m.m, t.v), _mm_andnot_pd(m.m, f.v)));
}

// Two vertices' single-precision xyz (six floats, x0 y0 z0 x1 y1 z1), widened per coordinate.
inline void loadXyzFloats(const float* p, vdouble2& x, vdouble2& y, vdouble2& z) {
    const __m128 a = _mm_loadu_ps(p);                                                            // x0 y0 z0 x1
    const __m128 b = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4))); // y1 z1
    const __m128 yz = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));                             // y0 z0 y1 z1
    x = vdouble2(_mm_cvtps_pd(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 0))));
    y = vdouble2(_mm_cvtps_pd(_mm_shuffle_ps(yz, yz, _MM_SHUFFLE(3, 3, 2, 0))));
    z = vdouble2(_mm_cvtps_pd(_mm_shuffle_ps(yz, yz, _MM_SHUFFLE(3, 3, 3, 1))));
}

// The x, y and z of two points stored as four doubles each (x, y, z, w).
inline void loadXyzOfXyzw(const double* p, vdouble2& x, vdouble2& y, vdouble2& z) {
    const __m128d xy0 = _mm_loadu_pd(p), xy1 = _mm_loadu_pd(p + 4);
    x = vdouble2(_mm_unpacklo_pd(xy0, xy1));
    y = vdouble2(_mm_unpackhi_pd(xy0, xy1));
    z = vdouble2(_mm_unpacklo_pd(_mm_load_sd(p + 2), _mm_load_sd(p + 6)));
}

// Into two points of four doubles; their w stay.
inline void storeXyzOfXyzw(double* p, vdouble2 x, vdouble2 y, vdouble2 z) {
    _mm_storeu_pd(p, _mm_unpacklo_pd(x.v, y.v));
    _mm_storeu_pd(p + 4, _mm_unpackhi_pd(x.v, y.v));
    _mm_storel_pd(p + 2, z.v);
    _mm_storeh_pd(p + 6, z.v);
}

// Into two vectors of three doubles: x0 y0 z0 x1 y1 z1.
inline void storeXyz(double* p, vdouble2 x, vdouble2 y, vdouble2 z) {
    _mm_storeu_pd(p, _mm_unpacklo_pd(x.v, y.v));
    _mm_storeu_pd(p + 2, _mm_shuffle_pd(z.v, x.v, 2));
    _mm_storeu_pd(p + 4, _mm_unpackhi_pd(y.v, z.v));
}

inline vdouble2 laneSqrt(vdouble2 a) { return vdouble2(_mm_sqrt_pd(a.v)); }
inline vdouble2 laneAbs(vdouble2 a) { return vdouble2(_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)); }
inline vdouble2 laneAtan2(vdouble2 y, vdouble2 x) { return vdouble2(Sleef_cinz_atan2d2_u10sse2(y.v, x.v)); }
inline vdouble2 laneAcos(vdouble2 a) { return vdouble2(Sleef_cinz_acosd2_u10sse2(a.v)); }
inline void laneSinCos(vdouble2 a, vdouble2& s, vdouble2& c) {
    const Sleef___m128d_2 r = Sleef_cinz_sincosd2_u10sse2(a.v);
    s = vdouble2(r.x);
    c = vdouble2(r.y);
}

} // namespace
} // namespace lanes_sse2

#define LIDMORPH_LANES lanes_sse2

#endif
