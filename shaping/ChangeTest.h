#ifndef LIDMORPH_SHAPING_CHANGETEST_H
#define LIDMORPH_SHAPING_CHANGETEST_H

// Whether a target point moves a vertex: some coordinate differs by more than the change
// tolerance. Each axis on its own, strictly, so a NaN difference never counts.

#include <cmath>

#include <maya/MPoint.h>

#include "shaping/Constants.h"

inline bool differs(const MPoint& a, const MPoint& b) {
    return std::fabs(a.x - b.x) > kChangeTolerance || std::fabs(a.y - b.y) > kChangeTolerance ||
           std::fabs(a.z - b.z) > kChangeTolerance;
}

// t: a mesh's single-precision xyz, compared as the double it widens to, with (x, y, z).
inline bool differs(const float* t, double x, double y, double z) {
    return std::fabs(static_cast<double>(t[0]) - x) > kChangeTolerance ||
           std::fabs(static_cast<double>(t[1]) - y) > kChangeTolerance ||
           std::fabs(static_cast<double>(t[2]) - z) > kChangeTolerance;
}

inline bool differs(const float* t, const MPoint& p) { return differs(t, p.x, p.y, p.z); }

#endif
