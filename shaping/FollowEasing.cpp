#include "shaping/FollowEasing.h"

namespace {

struct CurvePoint {
    double x;
    double y;
};

CurvePoint curvePoint(double x, double y) {
    CurvePoint p;
    p.x = x;
    p.y = y;
    return p;
}

// The cubic Bezier at t, the P0 term first; rigs are tuned against these exact roundings.
double bezier(double t, double p0, double p1, double p2, double p3) {
    double s = 1.0 - t;
    return s * s * s * p0 + (3.0 * t) * s * s * p1 + (3.0 * t) * t * s * p2 + t * t * t * p3;
}

} // namespace

double followEasing(double ratio, double open, double close, bool side, double weight) {
    if (weight == 0.0) {
        return 0.0;
    }
    if (ratio == 0.0) {
        return 0.0;
    }
    if (!side) {
        ratio *= -1.0;
    }
    if (ratio > 0.0 && close == 0.0) {
        return 0.0;
    }
    if (ratio < 0.0 && open == 0.0) {
        return 0.0;
    }

    double peak;
    double low;
    if (open > close) {
        peak = open;
        low = close;
    } else {
        peak = close;
        low = open;
    }
    // A negative amount beside a zero one leaves nothing to scale by; no follow then.
    if (peak == 0.0) {
        return 0.0;
    }
    double e = low / peak;

    // The negative half is the positive one turned about the origin with open and close swapped.
    CurvePoint p[4];
    if (ratio > 0.0) {
        double k = (close == peak) ? 1.0 : e;
        p[0] = curvePoint(0.0, 0.0);
        p[1] = curvePoint(0.05 * e + 0.3, 0.5 * e);
        p[2] = curvePoint(0.8, k);
        p[3] = curvePoint(1.0, k);
    } else {
        double m = (open == peak) ? -1.0 : -e;
        p[0] = curvePoint(-1.0, m);
        p[1] = curvePoint(-0.8, m);
        p[2] = curvePoint(-0.3 - 0.05 * e, -0.5 * e);
        p[3] = curvePoint(0.0, 0.0);
    }

    // Fixed steps by repeated addition, so the samples (and the last one, just past t = 1)
    // come out the same everywhere.
    CurvePoint prev = p[0];
    CurvePoint cur = p[0];
    double t = 0.01;
    for (;;) {
        cur.x = bezier(t, p[0].x, p[1].x, p[2].x, p[3].x);
        cur.y = bezier(t, p[0].y, p[1].y, p[2].y, p[3].y);
        if (cur.x > ratio) {
            break;
        }
        t += 0.01;
        if (!(t < 1.01)) {
            break;
        }
        prev = cur;
    }

    return ((cur.y - prev.y) * (ratio - prev.x) / (cur.x - prev.x) + prev.y) * peak * weight;
}
