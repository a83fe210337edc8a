/*
 * Checks how three values are turned into a smooth curve over [-1, 1] and how that curve is
 * evaluated. The fixture prepares seven knots, each fit writes new values into them and fills nine
 * coefficients, and the evaluator picks one of three quadratics by its argument. Expected results
 * are worked out by hand from quadratic Bezier geometry. Exact comparisons cover knots, segment
 * choice and clamping, while tolerances absorb the error of thirds rounded to eight decimals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shaping/OffsetCurve.h"

namespace {

// Must have the same eight decimals as the inner knots. With 1.0 / 3 the negative join would fall
// just left of -0.33333333, and so in segment 0 instead of 1.
const double kThird = 0.33333333;

class OffsetCurveTest : public ::testing::Test {
protected:
    OffsetCurveTest() { initOffsetKnots(knots); }

    OffsetCurve fit(double in, double mid, double out) {
        OffsetCurve curve;
        fitOffsetCurve(knots, in, mid, out, curve);
        return curve;
    }

    // Every fit overwrites the values here, so after several fits only the last one can be read
    // back. GoogleTest builds a new fixture for each test, so nothing carries over between tests.
    OffsetKnots knots;
};

// For a quadratic this quotient equals the derivative at the midpoint of a and b, provided both
// lie in the same segment. They must differ, or the division is by zero.
double slope(const OffsetCurve& curve, double a, double b) {
    return (evaluateOffsetCurve(curve, b) - evaluateOffsetCurve(curve, a)) / (b - a);
}

TEST_F(OffsetCurveTest, KnotsStartAtEightDecimalThirdsWithZeroValues) {
    const double x[7] = {-1.0, -0.66666667, -0.33333333, 0.0, 0.33333333, 0.66666667, 1.0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(knots.k[i].x, x[i]) << "knot " << i;
        EXPECT_EQ(knots.k[i].v, 0.0) << "knot " << i;
    }
}

TEST_F(OffsetCurveTest, BumpFitLeavesKnotsAndHalvedLeadingCoefficients) {
    const OffsetCurve curve = fit(0.0, 1.0, 0.0);

    // The end values are doubled and the joins are averages: in, in, (in + mid) / 2, mid, (mid +
    // out) / 2, out, out.
    const double v[7] = {0.0, 0.0, 0.5, 1.0, 0.5, 0.0, 0.0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(knots.k[i].v, v[i]) << "knot " << i;
    }
    // Three coefficients per segment, highest power first. The first segment is 9/8 (u + 1)^2,
    // which gives 0 at -1 and 9/8 * 4/9 = 0.5 at -1/3.
    const double c[9] = {9.0 / 8, 9.0 / 4, 9.0 / 8, -9.0 / 4, 0.0, 3.0 / 4, 9.0 / 8, -9.0 / 4, 9.0 / 8};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(curve.c[i], c[i], 1e-7) << "coefficient " << i;
    }
    EXPECT_EQ(curve.c[4], 0.0);
    EXPECT_EQ(curve.c[5], 0.75);

    EXPECT_NEAR(evaluateOffsetCurve(curve, -1.0), 0.0, 1e-7);
    EXPECT_NEAR(evaluateOffsetCurve(curve, 1.0), 0.0, 1e-7);
    EXPECT_NEAR(evaluateOffsetCurve(curve, -kThird), 0.5, 1e-7);
    EXPECT_NEAR(evaluateOffsetCurve(curve, kThird), 0.5, 1e-7);
    EXPECT_EQ(evaluateOffsetCurve(curve, 0.0), 0.75);
}

TEST_F(OffsetCurveTest, EqualValuesGiveAConstantCurve) {
    const double values[] = {0.0, 0.3, -2.5, 1000.0};
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i) {
        const double v = values[i];
        const OffsetCurve curve = fit(v, v, v);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(curve.c[3 * s], 0.0) << "v " << v << ", segment " << s;
            EXPECT_EQ(curve.c[3 * s + 1], 0.0) << "v " << v << ", segment " << s;
            EXPECT_EQ(curve.c[3 * s + 2], v) << "v " << v << ", segment " << s;
        }
    }
}

TEST_F(OffsetCurveTest, RampKeepsAStraightMiddleButFlattensTheEnds) {
    const OffsetCurve curve = fit(1.0, 2.0, 3.0);
    EXPECT_EQ(curve.c[3], 0.0);
    EXPECT_NEAR(curve.c[4], 1.5, 1e-7);
    EXPECT_EQ(curve.c[5], 2.0);
    EXPECT_NEAR(evaluateOffsetCurve(curve, -0.66666667), 9.0 / 8, 1e-8);
}

TEST_F(OffsetCurveTest, ShapeFollowsTheKnotsAsQuadraticBeziers) {
    // Ends at in and out with zero slope, joins at the averages, (in + 6 mid + out) / 8 at 0.
    struct Case {
        double in, mid, out;
    };
    const Case cases[] = {{1.0, -2.0, 5.0}, {-0.4, 0.1, 0.9}, {3.0, 3.0, -7.0}};
    const double h = 1e-4;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        const OffsetCurve curve = fit(c.in, c.mid, c.out);
        // Scaled by the inputs because the error from the rounded thirds grows with them; the
        // first case allows 8e-7.
        const double tol = 1e-7 * (std::fabs(c.in) + std::fabs(c.mid) + std::fabs(c.out));
        EXPECT_NEAR(evaluateOffsetCurve(curve, -1.0), c.in, tol) << "case " << i;
        EXPECT_NEAR(evaluateOffsetCurve(curve, 1.0), c.out, tol) << "case " << i;
        EXPECT_NEAR(evaluateOffsetCurve(curve, -kThird), (c.in + c.mid) / 2, tol) << "case " << i;
        EXPECT_NEAR(evaluateOffsetCurve(curve, kThird), (c.mid + c.out) / 2, tol) << "case " << i;
        EXPECT_NEAR(evaluateOffsetCurve(curve, 0.0), (c.in + 6 * c.mid + c.out) / 8, tol) << "case " << i;
        // Slopes, by difference quotients: flat at the ends, continuous across the joins.
        const double slopeTol = 1e-3 * (std::fabs(c.in) + std::fabs(c.mid) + std::fabs(c.out));
        EXPECT_NEAR(slope(curve, -1.0, -1.0 + h), 0.0, slopeTol) << "case " << i;
        EXPECT_NEAR(slope(curve, 1.0 - h, 1.0), 0.0, slopeTol) << "case " << i;
        for (int side = -1; side <= 1; side += 2) {
            const double j = side * kThird;
            // Starting h away from the join keeps each quotient inside one segment. The midpoints
            // are still 3h apart, so curvature alone makes the slopes differ slightly, hence the
            // wider tolerance.
            EXPECT_NEAR(slope(curve, j - 2 * h, j - h), slope(curve, j + h, j + 2 * h), 4 * slopeTol)
                << "case " << i << ", join " << j;
        }
    }
}

TEST_F(OffsetCurveTest, ArgumentIsClampedToTheEnds) {
    // Unequal ends reveal a clamp to the wrong side. Without clamping, the first quadratic would
    // give 1 - 9/8 * 16 = -17 at -5.
    const OffsetCurve curve = fit(1.0, 0.0, 0.0);
    const double below[] = {-1.0, -1.0000001, -5.0, -std::numeric_limits<double>::infinity()};
    const double above[] = {1.0, 1.0000001, 2.0, std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(evaluateOffsetCurve(curve, below[i]), 1.0, 1e-7) << "u " << below[i];
        EXPECT_EQ(evaluateOffsetCurve(curve, below[i]), evaluateOffsetCurve(curve, -1.0));
        EXPECT_NEAR(evaluateOffsetCurve(curve, above[i]), 0.0, 1e-7) << "u " << above[i];
        EXPECT_EQ(evaluateOffsetCurve(curve, above[i]), evaluateOffsetCurve(curve, 1.0));
    }
}

TEST_F(OffsetCurveTest, SegmentsSwitchExactlyOnTheThresholdKnots) {
    // A curve whose neighbouring segments round differently at both joins.
    const OffsetCurve curve = fit(0.3, -1.7, 2.9);
    struct Case {
        double u;
        int segment;
    };
    // A join belongs to the segment on its right, so the neighbours one unit away in the eighth
    // decimal pin down both thresholds.
    const Case cases[] = {
        {-1.0, 0}, {-0.33333334, 0}, {-kThird, 1}, {0.0, 1}, {0.33333332, 1}, {kThird, 2}, {1.0, 2},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const double u = cases[i].u;
        const double* c = curve.c + 3 * cases[i].segment;
        // Exact equality relies on this order of operations; a Horner form could round
        // differently.
        EXPECT_EQ(evaluateOffsetCurve(curve, u), ((c[0] * u) * u + c[1] * u) + c[2]) << "u " << u;
    }
    // Neighbouring segments agree at the joins to rounding, but not to the last bit.
    for (int s = 0; s < 2; ++s) {
        const double u = (s == 0) ? -kThird : kThird;
        const double* a = curve.c + 3 * s;
        const double* b = a + 3;
        const double left = ((a[0] * u) * u + a[1] * u) + a[2];
        const double right = ((b[0] * u) * u + b[1] * u) + b[2];
        EXPECT_NEAR(left, right, 1e-7);
        // If both sides were equal here, the join cases above would pass with either segment and
        // prove nothing about the switch.
        EXPECT_NE(left, right);
    }
}

TEST_F(OffsetCurveTest, NaNPropagates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so a clamp written another way could silently return an end
    // value.
    EXPECT_TRUE(std::isnan(evaluateOffsetCurve(fit(1.0, 2.0, 3.0), nan)));
    const OffsetCurve bad = fit(nan, 0.0, 0.0);
    EXPECT_TRUE(std::isnan(evaluateOffsetCurve(bad, -1.0)));
    // The in value also reaches the middle segment, through the averaged join.
    EXPECT_TRUE(std::isnan(evaluateOffsetCurve(bad, 0.0)));
}

} // namespace
