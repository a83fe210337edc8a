#ifndef LIDMORPH_SHAPING_OFFSETCURVE_H
#define LIDMORPH_SHAPING_OFFSETCURVE_H

// Offset profiles across the width of a lid: three values (in, mid, out) become three
// parabolas over u in [-1, 1], one per third of the lid.

struct OffsetKnot {
    double x;
    double v;
};

// The node's seven knots; every fit rewrites their values, the abscissae never change.
struct OffsetKnots {
    OffsetKnot k[7];
};

// Abscissae -1 .. 1 in thirds (as 8-decimal literals), values 0.
void initOffsetKnots(OffsetKnots& knots);

// Coefficients A1, B1, C1, A2, B2, C2, A3, B3, C3; segment s is As*u^2 + Bs*u + Cs in u itself.
struct OffsetCurve {
    double c[9];
};

// Fits the curve of (in, mid, out), leaving its knot values in knots.
void fitOffsetCurve(OffsetKnots& knots, double in, double mid, double out, OffsetCurve& curve);

// The curve at u, clamped to [-1, 1]; a NaN u gives NaN.
double evaluateOffsetCurve(const OffsetCurve& curve, double u);

#endif
