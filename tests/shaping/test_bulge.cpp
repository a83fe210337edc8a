/*
 * Places points at a known cone angle in an eye frame, carries them to world space with that
 * frame's matrix, and checks what bulgeDisplacement returns and writes. The expected push is built
 * from the same unit direction and a separate interpolation of the falloff table, so the table's
 * shape is tested as well. Points at or beyond the cone's edge, and the eye position itself, must
 * give false; where the output vector is preset, it must keep its value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <sleef.h>

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/BulgeDisplacement.h"
#include "shaping/FalloffTable.h"

#include "support/Matrices.h"

using namespace testing_support;

namespace {

// An eye frame turned and moved, so that a wrongly applied translation or rotation shows.
MMatrix eyeFrame() { return axisRotation(0, 0.4) * axisRotation(2, 0.3) * translation(2.0, -1.0, 0.5); }

// Unit direction at cone angle alpha from +Z, turned by beta about Z.
MVector direction(double alpha, double beta) {
    return MVector(std::sin(alpha) * std::cos(beta), std::sin(alpha) * std::sin(beta), std::cos(alpha));
}

// Linear interpolation in the table at normalised angle t, written independently of the lookup.
double falloffAt(double t) {
    // Needs t in [0, 1): at t = 1, k would be 64 and the second sample index 65. For t = 32.5/64,
    // k is 32 and frac 0.5, the mean of samples 32 and 33.
    const double scaled = t * 64.0;
    const int k = static_cast<int>(std::floor(scaled));
    const double frac = scaled - k;
    return kBulgeFalloffTable[k] * (1.0 - frac) + kBulgeFalloffTable[k + 1] * frac;
}

TEST(BulgeDisplacement, FalloffTableRunsFromOneToZero) {
    EXPECT_EQ(kBulgeFalloffTable[0], 1.0);
    EXPECT_EQ(kBulgeFalloffTable[64], 0.0);
    for (int k = 0; k < 64; ++k) {
        EXPECT_GT(kBulgeFalloffTable[k], kBulgeFalloffTable[k + 1]) << k;
    }
    EXPECT_EQ(kFalloffStep, 1.0 / 64.0);
}

TEST(BulgeDisplacement, PushesAlongTheDirectionWithTheTabulatedFalloff) {
    // About 2.3e-7 short of a quarter turn, so an angle 1e-6 below the quarter turn is inside and
    // the exact quarter turn is outside.
    const double radius90 = 90.0 * 0.01745329; // a little less than a quarter turn
    struct Case {
        const char* name;
        double alpha, radius, strength, weight;
        bool inside;
    };
    const Case cases[] = {
        {"on a sample", 0.25, 1.0, 1.0, 1.0, true},
        {"half way between samples", 32.5 / 64.0, 1.0, 3.0, 0.25, true},
        {"last interval", 63.5 / 64.0, 1.0, 1.0, 1.0, true},
        {"behind the eye in a wide cone", 2.0, 3.0, -1.5, 1.0, true},
        {"just inside a 90 degree cone", 1.5707963267948966 - 1e-6, radius90, 1.0, 1.0, true},
        {"in the XY plane, 90 degree cone", 1.5707963267948966, radius90, 1.0, 1.0, false},
        {"beyond the cone", 0.6, 0.5, 1.0, 1.0, false},
        {"no cone", 0.0, 0.0, 1.0, 1.0, false},
    };
    const MMatrix K = eyeFrame();
    const MMatrix Kinv = K.inverse();
    const MVector untouched(7.0, 8.0, 9.0);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const MVector v = direction(c.alpha, 0.7);
        // Three units out, while the expected push uses the unit direction, so a push that grew
        // with distance would fail.
        const MPoint p = MPoint(v * 3.0) * K;
        MVector D = untouched;
        const bool inside =
            bulgeDisplacement(p, K, Kinv, c.strength, c.weight, c.radius, kBulgeFalloffTable, kFalloffStep, D);
        ASSERT_EQ(inside, c.inside);
        if (!inside) {
            EXPECT_TRUE(D == untouched);
            continue;
        }
        const double f = falloffAt(c.alpha / c.radius);
        // A vector times a matrix ignores the translation, as a displacement must.
        const MVector expected = (v * (c.strength * c.weight * f)) * K;
        EXPECT_NEAR(D.x, expected.x, 1e-12);
        EXPECT_NEAR(D.y, expected.y, 1e-12);
        EXPECT_NEAR(D.z, expected.z, 1e-12);
    }
}

// The point lies 3 units along +Z from the eye, so the angle is 0 and the falloff 1, giving 2.0 *
// 0.75 = 1.5.
TEST(BulgeDisplacement, OnTheAxisPushesWithFullStrength) {
    const MMatrix K = translation(2.0, -1.0, 0.5);
    MVector D;
    ASSERT_TRUE(
        bulgeDisplacement(MPoint(2.0, -1.0, 3.5), K, K.inverse(), 2.0, 0.75, 0.5, kBulgeFalloffTable, kFalloffStep, D));
    EXPECT_TRUE(D == MVector(0.0, 0.0, 1.5));
}

TEST(BulgeDisplacement, EdgeOfTheConeGetsNothing) {
    // The radius equal to the vertex's own cone angle, as the lookup measures it.
    const MMatrix K = eyeFrame();
    const MMatrix Kinv = K.inverse();
    const MPoint p = MPoint(direction(0.8, -1.1) * 2.0) * K;
    // Repeats the same inverse transform and normalisation so that the radius can match the
    // measured angle to the last bit.
    MVector v(p * Kinv);
    v.normalize();
    MVector D;
    EXPECT_FALSE(
        bulgeDisplacement(p, K, Kinv, 1.0, 1.0, Sleef_cinz_acosd1_u10purec(v.z), kBulgeFalloffTable, kFalloffStep, D));
}

TEST(BulgeDisplacement, EyePositionItselfGetsNothing) {
    // A cone wider than a quarter turn would take in the zero vector's acos(0).
    const MMatrix K = translation(2.0, -1.0, 0.5);
    const MMatrix Kinv = K.inverse();
    const MPoint eye(2.0, -1.0, 0.5);
    // The round trip must give an exact zero; any residue would have a direction of its own.
    ASSERT_TRUE(MVector(eye * Kinv) == MVector::zero);
    const MVector untouched(7.0, 8.0, 9.0);
    MVector D = untouched;
    EXPECT_FALSE(bulgeDisplacement(eye, K, Kinv, 1.0, 1.0, 3.0, kBulgeFalloffTable, kFalloffStep, D));
    EXPECT_TRUE(D == untouched);
}

} // namespace
