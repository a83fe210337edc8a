#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sleef.h>

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/OffsetCurve.h"
#include "shaping/PairResolution.h"
#include "shaping/VertexBlend.h"

#include "support/Matrices.h"

using namespace testing_support;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A frame turned about two axes and moved, so that frame and object space really differ.
MMatrix tiltedFrame() { return axisRotation(0, 0.6) * axisRotation(2, -0.4) * translation(1.5, -2.0, 0.25); }

// The point with spherical coordinates (r, sweep, polar) about the frame's X axis.
MPoint spherical(double r, double phi, double theta) {
    return MPoint(r * std::cos(theta), r * std::sin(theta) * std::sin(phi), r * std::sin(theta) * std::cos(phi));
}

OffsetCurve constantCurve(double value) {
    OffsetKnots knots;
    initOffsetKnots(knots);
    OffsetCurve curve;
    fitOffsetCurve(knots, value, value, value, curve);
    return curve;
}

LidParameters lid(double blend, double twist = 0.0, double cx = 0.0, double cy = 0.0, double cz = 0.0) {
    LidParameters p = LidParameters();
    p.blend = blend;
    p.twist = twist;
    p.curveX = constantCurve(cx);
    p.curveY = constantCurve(cy);
    p.curveZ = constantCurve(cz);
    return p;
}

void expectNear(const MPoint& actual, const MPoint& expected, double tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

bool finite(const MVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(VertexBlend, FullWeightLandsOnTheGoal) {
    const MMatrix tilted = tiltedFrame();
    const MMatrix shift = translation(0.5, 1.0, -2.0);
    const MPoint P = spherical(2.0, 0.4, 1.0) * tilted;
    const MPoint T = spherical(2.5, -0.9, 1.3) * tilted;
    const MPoint O = spherical(1.5, 1.2, 0.8) * tilted;
    const double latitude = 1.57079633 - 1.0;
    struct Case {
        const char* name;
        const MMatrix* F;
        MPoint P, T;
        bool hasOpposite;
        LidParameters lid;
        MPoint expected;
    };
    const Case cases[] = {
        {"blend 1", &tilted, P, T, false, lid(1.0), T},
        {"blend 1 beside an opposite mesh", &tilted, P, T, true, lid(1.0), T},
        {"twist against latitude", &tilted, P, T, false, lid(1.0 + 0.5 * latitude, 0.5), T},
        {"Y offset fills the blend", &tilted, P, T, false, lid(0.25, 0.0, 0.0, 0.75), T},
        {"negative blend takes the opposite mesh", &tilted, P, T, true, lid(-1.0), O},
        {"negative blend without one moves away", &tilted, P, spherical(3.0, 0.4, 1.0) * tilted, false, lid(-1.0),
         spherical(1.0, 0.4, 1.0) * tilted},
        {"base at the frame origin", &shift, MPoint(0.5, 1.0, -2.0), T, false, lid(1.0), T},
        {"goal at the frame origin", &shift, P, MPoint(0.5, 1.0, -2.0), false, lid(1.0), MPoint(0.5, 1.0, -2.0)},
    };
    // The origin cases need a frame whose inverse maps its origin to exact zeros.
    ASSERT_TRUE(MPoint(0.5, 1.0, -2.0) * shift.inverse() == MPoint(0.0, 0.0, 0.0));
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        MVector D;
        ASSERT_TRUE(vertexBlend(c.P, c.T, c.hasOpposite ? &O : NULL, *c.F, c.F->inverse(), c.lid, 0.8, 1.0, D));
        ASSERT_TRUE(finite(D));
        expectNear(c.P + D, c.expected, 1e-9);
    }
}

TEST(VertexBlend, ChangeTestIsStrictPerCoordinate) {
    const MPoint P(0.0, 0.0, 0.0);
    struct Case {
        MPoint T;
        bool hasOpposite;
        MPoint O;
        bool processed;
    };
    const Case cases[] = {
        {MPoint(0.0001, 0.0, 0.0), false, P, false},
        {MPoint(0.0, -0.0001, 0.0), false, P, false},
        {MPoint(0.0001, 0.0001, 0.0001), false, P, false},
        {MPoint(0.00010001, 0.0, 0.0), false, P, true},
        {MPoint(0.0, 0.0, -0.00010001), false, P, true},
        {MPoint(kNaN, kNaN, kNaN), false, P, false},
        {P, false, P, false},
        // an opposite mesh counts only when there is one
        {P, true, MPoint(0.0, 0.0002, 0.0), true},
        {P, true, MPoint(0.0001, -0.0001, 0.0001), false},
        {MPoint(0.0, 0.0, 0.0002), true, P, true},
    };
    const MMatrix F = tiltedFrame();
    const MVector untouched(7.0, 8.0, 9.0);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        MVector D = untouched;
        const bool processed =
            vertexBlend(P, c.T, c.hasOpposite ? &c.O : NULL, F, F.inverse(), lid(0.5, 1.0, 0.3, 0.3, 0.3), 0.8, 1.0, D);
        EXPECT_EQ(processed, c.processed) << "case " << i;
        if (!c.processed) {
            EXPECT_TRUE(D == untouched) << "case " << i;
        }
    }
}

TEST(VertexBlend, SweepTakesTheShortWayButScalesByTheRawDifference) {
    // d = -6.0 wraps to 0.28318531; s = |d| / M = 6.0 / 12.0 = 0.5 moves polar angle and radius.
    const MMatrix F;
    const MPoint P = spherical(1.0, 3.0, 1.2);
    const MPoint T = spherical(1.0, -3.0, 1.2);
    MVector D;
    ASSERT_TRUE(vertexBlend(P, T, NULL, F, F, lid(0.5, 0.0, 0.1, 0.0, 0.2), 0.8, 12.0, D));
    expectNear(P + D, spherical(1.1, 3.0 + 0.5 * 0.28318531, 1.2 - 0.1 * 0.5), 1e-9);
}

// A y for which atan2(y, -1) is exactly 3.14159265, if the pass's atan2 has one nearby.
bool exactHalfTurn(double& y) {
    const double y0 = 3.141592653589793 - 3.14159265;
    for (int k = -200; k <= 200; ++k) {
        y = y0 + k * 1e-17;
        if (Sleef_cinz_atan2d1_u10purec(y, -1.0) == 3.14159265) {
            return true;
        }
    }
    return false;
}

TEST(VertexBlend, ExactHalfTurnIsNotCorrected) {
    double y;
    if (!exactHalfTurn(y)) {
        GTEST_SKIP() << "no exact half-turn sweep found near the literal";
    }
    // Half way from sweep 0 to sweep 3.14159265 as given ends on +Y; a corrected sweep, on -Y.
    const MMatrix F;
    const MPoint front(0.0, 0.0, 1.0); // sweep 0
    struct Case {
        const char* name;
        MPoint P, T;
        double sideOfY;
    };
    const Case cases[] = {
        {"d = 3.14159265", front, MPoint(0.0, y, -1.0), 1.0},
        {"d = -3.14159265", MPoint(0.0, y, -1.0), front, 1.0},
        {"d just beyond", front, MPoint(0.0, 1e-9, -1.0), -1.0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        MVector D;
        ASSERT_TRUE(vertexBlend(c.P, c.T, NULL, F, F, lid(0.5), 0.8, 1.0, D)) << c.name;
        EXPECT_NEAR((c.P + D).y, c.sideOfY, 1e-6) << c.name;
    }
}

TEST(VertexBlend, ZeroMaximumDisplacementDisablesTheScaledOffsets) {
    const MMatrix F;
    const MPoint P = spherical(2.0, 0.4, 1.0);
    const MPoint goals[] = {
        spherical(2.5, -0.9, 1.3),               // |d| / 0 would be infinite
        MPoint(P.x * 2.0, P.y * 2.0, P.z * 2.0), // and 0 / 0 here
    };
    for (int i = 0; i < 2; ++i) {
        MVector plain, offset;
        ASSERT_TRUE(vertexBlend(P, goals[i], NULL, F, F, lid(0.5), 0.8, 0.0, plain));
        ASSERT_TRUE(vertexBlend(P, goals[i], NULL, F, F, lid(0.5, 0.0, 0.3, 0.0, -0.7), 0.8, 0.0, offset));
        EXPECT_TRUE(finite(offset)) << "goal " << i;
        EXPECT_TRUE(offset == plain) << "goal " << i;
    }
}

TEST(VertexBlend, NegativeMaximumDisplacementReversesTheScaledOffsets) {
    // Moved through the opposite point only, as when the target matched everywhere (M = -1).
    const MMatrix F = tiltedFrame();
    const MPoint P = spherical(2.0, 0.4, 1.0) * F;
    const MPoint O = spherical(1.8, 1.1, 1.2) * F;
    MVector reversed, mirroredCurves, forward;
    ASSERT_TRUE(vertexBlend(P, P, &O, F, F.inverse(), lid(-0.5, 0.0, 0.3, 0.0, 0.2), 0.8, -1.0, reversed));
    ASSERT_TRUE(vertexBlend(P, P, &O, F, F.inverse(), lid(-0.5, 0.0, -0.3, 0.0, -0.2), 0.8, 1.0, mirroredCurves));
    ASSERT_TRUE(vertexBlend(P, P, &O, F, F.inverse(), lid(-0.5, 0.0, 0.3, 0.0, 0.2), 0.8, 1.0, forward));
    EXPECT_TRUE(reversed == mirroredCurves);
    EXPECT_FALSE(reversed.isEquivalent(forward, 1e-6));
}

// An x for which acos(x) is exactly 1.57079633, so that the latitude is exactly 0.
bool exactEquator(double& x) {
    const double x0 = std::cos(1.57079633);
    for (int k = -200; k <= 200; ++k) {
        x = x0 + k * 1e-17;
        if (Sleef_cinz_acosd1_u10purec(x) == 1.57079633) {
            return true;
        }
    }
    return false;
}

TEST(VertexBlend, LidCoordinateIsLatitudeOverHalfTheInfluenceAngle) {
    double x;
    if (!exactEquator(x)) {
        GTEST_SKIP() << "no exact equator found near the literal";
    }
    // The Y curve of (0, 1, 0) is 0.75 at u = 0, 0.609375 at u = -0.25, 0.28125 at u = 0.5 and
    // 0 at both ends; the goal lies twice as far out, so the radius grows by that weight.
    OffsetKnots knots;
    initOffsetKnots(knots);
    LidParameters bump = lid(0.0);
    fitOffsetCurve(knots, 0.0, 1.0, 0.0, bump.curveY);
    const MMatrix F;
    const double latitude = 1.57079633 - Sleef_cinz_acosd1_u10purec(0.1 / std::sqrt(1.01));
    struct Case {
        const char* name;
        MPoint P;
        double A, growth;
    };
    const Case cases[] = {
        {"u = 0.5", MPoint(0.1, 0.0, 1.0), 4.0 * latitude, 1.28125},
        {"u = -0.25", MPoint(-0.1, 0.0, 1.0), 8.0 * latitude, 1.609375},
        // With no influence angle each hemisphere reads one end of the curves, the equator
        // their middle.
        {"A = 0 on the equator", MPoint(x, 0.0, 1.0), 0.0, 1.75},
        {"A = 0 above it", MPoint(0.1, 0.0, 1.0), 0.0, 1.0},
        {"A = 0 below it", MPoint(-0.1, 0.0, 1.0), 0.0, 1.0},
        {"A = 0 at the origin", MPoint(0.0, 0.0, 0.0), 0.0, 1.0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        const MPoint T(c.P.x * 2.0, c.P.y * 2.0, c.P.z * 2.0);
        const MPoint O(1.0, 1.0, 1.0); // keeps the origin vertex moving
        MVector D;
        ASSERT_TRUE(vertexBlend(c.P, T, &O, F, F, bump, c.A, 1.0, D)) << c.name;
        ASSERT_TRUE(finite(D)) << c.name;
        EXPECT_NEAR(MVector(c.P + D).length(), MVector(c.P).length() * c.growth, 1e-6) << c.name;
    }
}

TEST(VertexBlend, ZeroWeightKeepsTheTargetAsGoalForTheScaledOffsets) {
    // Y = 0 is not negative: the opposite point is not taken, and the X and Z offsets, scaled by
    // the target's sweep difference, still move the vertex.
    const MMatrix F;
    const MPoint P = spherical(2.0, 0.4, 1.0);
    const MPoint T = spherical(2.0, 0.9, 1.0);
    const MPoint O = spherical(2.0, -0.6, 1.0);
    const LidParameters still = lid(0.0, 0.0, 0.2, 0.0, 0.3);
    MVector withOpposite, withoutOpposite;
    ASSERT_TRUE(vertexBlend(P, T, &O, F, F, still, 0.8, 1.0, withOpposite));
    ASSERT_TRUE(vertexBlend(P, T, NULL, F, F, still, 0.8, 1.0, withoutOpposite));
    EXPECT_TRUE(withOpposite == withoutOpposite);
    expectNear(P + withOpposite, spherical(2.0 + 0.5 * 0.3, 0.4, 1.0 - 0.2 * 0.5), 1e-9);
}

} // namespace
