#include "shaping/OffsetCurve.h"

#include "shaping/Constants.h"

// The same constants serve as knots and as segment thresholds, so segments switch exactly on a knot.

void initOffsetKnots(OffsetKnots& knots) {
    const double abscissae[7] = {-1.0, -kTwoThirds, -kOneThird, 0.0, kOneThird, kTwoThirds, 1.0};
    for (int i = 0; i < 7; ++i) {
        knots.k[i].x = abscissae[i];
        knots.k[i].v = 0.0;
    }
}

void fitOffsetCurve(OffsetKnots& knots, double in, double mid, double out, OffsetCurve& curve) {
    OffsetKnot* k = knots.k;
    k[0].v = in;
    k[1].v = in;
    k[2].v = (in + mid) * 0.5;
    k[3].v = mid;
    k[4].v = (mid + out) * 0.5;
    k[5].v = out;
    k[6].v = out;

    for (int segment = 0; segment < 3; ++segment) {
        const int p = segment * 2;
        const double x0 = k[p].x, x1 = k[p + 1].x, x2 = k[p + 2].x;
        const double v0 = k[p].v, v1 = k[p + 1].v, v2 = k[p + 2].v;
        // Half the interpolating parabola's leading coefficient: with B and C fitted to the outer
        // knots this makes each segment the quadratic Bezier of its knots, smooth across the joins.
        const double a = ((v2 - v1) / (x2 - x1) - (v1 - v0) / (x1 - x0)) * 0.5 / (x2 - x0);
        const double b = ((v2 - v0) - (x2 * x2 - x0 * x0) * a) / (x2 - x0);
        const double c = v0 - (x0 * a) * x0 - x0 * b;
        curve.c[segment * 3] = a;
        curve.c[segment * 3 + 1] = b;
        curve.c[segment * 3 + 2] = c;
    }
}

double evaluateOffsetCurve(const OffsetCurve& curve, double u) {
    double t = (u > 1.0) ? 1.0 : u;
    if (t < -1.0) {
        t = -1.0;
    }
    int first;
    if (t < -kOneThird) {
        first = 0;
    } else if (t < kOneThird) {
        first = 3;
    } else {
        first = 6;
    }
    return ((curve.c[first] * t) * t + curve.c[first + 1] * t) + curve.c[first + 2];
}
