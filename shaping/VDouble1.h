#ifndef LIDMORPH_SHAPING_VDOUBLE1_H
#define LIDMORPH_SHAPING_VDOUBLE1_H

// One lane: plain doubles, the reference every wider path must match bit for bit.

#include <cmath>

#include <sleef.h>

#include "shaping/Lanes.h"

namespace lanes_scalar {
namespace {

LIDMORPH_LANE_TYPES

template <> struct vboold<1> {
    bool m;
    vboold() : m(false) {}
    explicit vboold(bool b) : m(b) {}
};

template <> struct vdouble<1> {
    double v;
    vdouble() : v(0.0) {}
    vdouble(double x) : v(x) {}
    static vdouble load(const double* p) { return vdouble(*p); }
    void store(double* p) const { *p = v; }
};

typedef vdouble<1> vdouble1;
typedef vboold<1> vboold1;

inline vdouble1 operator+(vdouble1 a, vdouble1 b) { return vdouble1(a.v + b.v); }
inline vdouble1 operator-(vdouble1 a, vdouble1 b) { return vdouble1(a.v - b.v); }
inline vdouble1 operator*(vdouble1 a, vdouble1 b) { return vdouble1(a.v * b.v); }
inline vdouble1 operator/(vdouble1 a, vdouble1 b) { return vdouble1(a.v / b.v); }
inline vdouble1 operator-(vdouble1 a) { return vdouble1(-a.v); }

// Ordered comparisons are false for NaN, != is true: as the scalar operators.
inline vboold1 operator<(vdouble1 a, vdouble1 b) { return vboold1(a.v < b.v); }
inline vboold1 operator>(vdouble1 a, vdouble1 b) { return vboold1(a.v > b.v); }
inline vboold1 operator==(vdouble1 a, vdouble1 b) { return vboold1(a.v == b.v); }
inline vboold1 operator!=(vdouble1 a, vdouble1 b) { return vboold1(a.v != b.v); }

inline vboold1 operator&(vboold1 a, vboold1 b) { return vboold1(a.m && b.m); }
inline vboold1 operator|(vboold1 a, vboold1 b) { return vboold1(a.m || b.m); }
// a and not b.
inline vboold1 andNot(vboold1 a, vboold1 b) { return vboold1(a.m && !b.m); }
inline bool any(vboold1 a) { return a.m; }
// Lane i in bit i.
inline unsigned int laneBits(vboold1 a) { return a.m ? 1u : 0u; }

inline vdouble1 select(vboold1 m, vdouble1 t, vdouble1 f) { return m.m ? t : f; }

// One vertex's single-precision xyz, widened.
inline void loadXyzFloats(const float* p, vdouble1& x, vdouble1& y, vdouble1& z) {
    x = vdouble1(static_cast<double>(p[0]));
    y = vdouble1(static_cast<double>(p[1]));
    z = vdouble1(static_cast<double>(p[2]));
}

// The x, y and z of one point stored as four doubles (x, y, z, w).
inline void loadXyzOfXyzw(const double* p, vdouble1& x, vdouble1& y, vdouble1& z) {
    x = vdouble1(p[0]);
    y = vdouble1(p[1]);
    z = vdouble1(p[2]);
}

// Into one point of four doubles; its w stays.
inline void storeXyzOfXyzw(double* p, vdouble1 x, vdouble1 y, vdouble1 z) {
    p[0] = x.v;
    p[1] = y.v;
    p[2] = z.v;
}

// Into one vector of three doubles.
inline void storeXyz(double* p, vdouble1 x, vdouble1 y, vdouble1 z) {
    p[0] = x.v;
    p[1] = y.v;
    p[2] = z.v;
}

inline vdouble1 laneSqrt(vdouble1 a) { return vdouble1(std::sqrt(a.v)); }
inline vdouble1 laneAbs(vdouble1 a) { return vdouble1(std::fabs(a.v)); }
inline vdouble1 laneAtan2(vdouble1 y, vdouble1 x) { return vdouble1(Sleef_cinz_atan2d1_u10purec(y.v, x.v)); }
inline vdouble1 laneAcos(vdouble1 a) { return vdouble1(Sleef_cinz_acosd1_u10purec(a.v)); }
inline void laneSinCos(vdouble1 a, vdouble1& s, vdouble1& c) {
    const Sleef_double_2 r = Sleef_cinz_sincosd1_u10purec(a.v);
    s = vdouble1(r.x);
    c = vdouble1(r.y);
}

} // namespace
} // namespace lanes_scalar

#define LIDMORPH_LANES lanes_scalar

#endif
