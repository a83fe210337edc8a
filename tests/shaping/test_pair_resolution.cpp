#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <maya/MMatrix.h>
#include <maya/MVector.h>

#include "shaping/OffsetCurve.h"
#include "shaping/PairResolution.h"

namespace {

// A pair with distinct values everywhere, no follow and no blink.
PairInputs distinctPair() {
    PairInputs in = PairInputs();
    in.even.blend = 0.2;
    in.even.twist = 0.3;
    in.even.offsetIn = MVector(1.0, 2.0, 3.0);
    in.even.offsetMid = MVector(4.0, 5.0, 6.0);
    in.even.offsetOut = MVector(7.0, 8.0, 9.0);
    in.odd.blend = 0.4;
    in.odd.twist = -0.1;
    in.odd.offsetIn = MVector(-1.0, -3.0, 0.5);
    in.odd.offsetMid = MVector(2.0, 0.25, -4.0);
    in.odd.offsetOut = MVector(0.0, 6.0, 1.5);
    return in;
}

LidParameters resolve(bool oddMember, const PairInputs& in, double eyeAngle = 0.0) {
    OffsetKnots knots;
    initOffsetKnots(knots);
    LidParameters out;
    resolveLidParameters(oddMember, in, eyeAngle, knots, out);
    return out;
}

MVector mirrored(const MVector& v) { return MVector(v.x, -v.y, v.z); }

void expectNear(const MVector& actual, const MVector& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << what;
}

TEST(PairResolution, BlinkDrawsTheMembersTogether) {
    const PairInputs base = distinctPair();
    const MemberInputs& e = base.even;
    const MemberInputs& o = base.odd;
    struct Case {
        double blink, bias;
        bool oddMember;
        double blend, twist;
        const MemberInputs* offsets; // whose offsets the member ends with
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // no blink: each member keeps its own values
        {0.0, 0.7, false, e.blend, e.twist, &e},
        {0.0, 0.7, true, o.blend, o.twist, &o},
        {-1.0, 0.7, true, o.blend, o.twist, &o},
        {nan, 0.7, false, e.blend, e.twist, &e},
        // full blink, bias 0: the odd member meets the even one
        {1.0, 0.0, false, e.blend, e.twist, &e},
        {1.0, 0.0, true, 1.0 - e.blend, -e.twist, &e},
        // full blink, bias 1: the even member meets the odd one
        {1.0, 1.0, false, 1.0 - o.blend, -o.twist, &o},
        {1.0, 1.0, true, o.blend, o.twist, &o},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        PairInputs in = base;
        in.blink = c.blink;
        in.blinkBias = c.bias;
        const LidParameters lid = resolve(c.oddMember, in);
        SCOPED_TRACE(testing::Message() << "case " << i);
        EXPECT_NEAR(lid.blend, c.blend, 1e-12);
        EXPECT_NEAR(lid.twist, c.twist, 1e-12);
        // The odd member's y offsets are mirrored whether it blinks or not.
        const MemberInputs& m = *c.offsets;
        expectNear(lid.offsetIn, c.oddMember ? mirrored(m.offsetIn) : m.offsetIn, "in");
        expectNear(lid.offsetMid, c.oddMember ? mirrored(m.offsetMid) : m.offsetMid, "mid");
        expectNear(lid.offsetOut, c.oddMember ? mirrored(m.offsetOut) : m.offsetOut, "out");
    }
}

TEST(PairResolution, HalfBlinkGoesHalfWayToTheTargets) {
    PairInputs in = distinctPair();
    in.blink = 0.5;
    in.blinkBias = 0.5;
    EXPECT_NEAR(resolve(false, in).blend, 0.3, 1e-12);
    EXPECT_NEAR(resolve(true, in).blend, 0.5, 1e-12);
    // Offsets: half way from own to the shared target half way between the members.
    const double shared = (in.odd.offsetMid.z - in.even.offsetMid.z) * 0.5 + in.even.offsetMid.z;
    EXPECT_NEAR(resolve(false, in).offsetMid.z, (in.even.offsetMid.z + shared) / 2, 1e-12);
    EXPECT_NEAR(resolve(true, in).offsetMid.z, (in.odd.offsetMid.z + shared) / 2, 1e-12);
}

TEST(PairResolution, FollowComesFromTheEyeAngle) {
    struct Case {
        double eyeAngle, evenMaxAngle, oddMaxAngle;
        double evenGain, oddGain; // expected blend gains, to two decimals
    };
    // Both members: followOpen 0.8, followClose 0.6, follow 0.5 (even) and followOpen 0.3,
    // followClose 0.9, follow 2 (odd); at full ratio the gains are -open*follow and close*follow.
    const Case cases[] = {
        {90.0, 45.0, 45.0, -0.8 * 0.5, 0.9 * 2.0},  // ratios clamped to 1
        {-90.0, 45.0, 45.0, 0.6 * 0.5, -0.3 * 2.0}, // and to -1
        {50.0, 0.0, 10.0, 0.0, 0.9 * 2.0},          // no max angle, no follow
        {50.0, 10.0, 0.0, -0.8 * 0.5, 0.0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        PairInputs in = distinctPair();
        in.even.followMaxAngle = c.evenMaxAngle;
        in.even.followOpen = 0.8;
        in.even.followClose = 0.6;
        in.even.follow = 0.5;
        in.odd.followMaxAngle = c.oddMaxAngle;
        in.odd.followOpen = 0.3;
        in.odd.followClose = 0.9;
        in.odd.follow = 2.0;
        SCOPED_TRACE(testing::Message() << "case " << i);
        EXPECT_NEAR(resolve(false, in, c.eyeAngle).blend, in.even.blend + c.evenGain, 1e-9);
        EXPECT_NEAR(resolve(true, in, c.eyeAngle).blend, in.odd.blend + c.oddGain, 1e-9);
    }

    // Equal settings: the two sides follow in opposite directions.
    const double angles[] = {30.0, -30.0};
    for (int i = 0; i < 2; ++i) {
        PairInputs in = PairInputs();
        in.even.followMaxAngle = in.odd.followMaxAngle = 60.0;
        in.even.followOpen = in.odd.followOpen = 1.0;
        in.even.followClose = in.odd.followClose = 1.0;
        in.even.follow = in.odd.follow = 1.0;
        const double sign = angles[i] > 0.0 ? 1.0 : -1.0;
        EXPECT_NEAR(resolve(false, in, angles[i]).blend, -0.63 * sign, 0.005) << angles[i];
        EXPECT_NEAR(resolve(true, in, angles[i]).blend, 0.63 * sign, 0.005) << angles[i];
    }
}

TEST(PairResolution, FollowFeedsTheBlinkTargets) {
    // Blink at bias 0 takes the odd member to 1 - Xe, with Xe including the even follow gain.
    PairInputs in = distinctPair();
    in.even.followMaxAngle = 45.0;
    in.even.followOpen = 0.8;
    in.even.follow = 0.5;
    in.blink = 1.0;
    in.blinkBias = 0.0;
    EXPECT_NEAR(resolve(true, in, 90.0).blend, 1.0 - (in.even.blend - 0.8 * 0.5), 1e-9);
}

TEST(PairResolution, CurvesAreFittedPerComponentFromTheResolvedOffsets) {
    const PairInputs in = distinctPair();
    OffsetKnots knots;
    initOffsetKnots(knots);
    LidParameters lid;
    resolveLidParameters(true, in, 0.0, knots, lid);

    OffsetKnots scratch;
    initOffsetKnots(scratch);
    const MemberInputs& o = in.odd;
    OffsetCurve x, y, z;
    fitOffsetCurve(scratch, o.offsetIn.x, o.offsetMid.x, o.offsetOut.x, x);
    fitOffsetCurve(scratch, -o.offsetIn.y, -o.offsetMid.y, -o.offsetOut.y, y);
    fitOffsetCurve(scratch, o.offsetIn.z, o.offsetMid.z, o.offsetOut.z, z);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(lid.curveX.c[i], x.c[i]) << i;
        EXPECT_EQ(lid.curveY.c[i], y.c[i]) << i;
        EXPECT_EQ(lid.curveZ.c[i], z.c[i]) << i;
    }
    // The knots keep the last fit, the Z curve's.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(knots.k[i].v, scratch.k[i].v) << i;
    }
}

TEST(PairResolution, ZeroOffsetsGiveZeroCurvesWhateverTheBlink) {
    PairInputs in = PairInputs();
    in.even.blend = 0.3;
    in.odd.twist = 0.2;
    in.blink = 0.6;
    in.blinkBias = 0.25;
    for (int member = 0; member < 2; ++member) {
        const LidParameters lid = resolve(member == 1, in);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(lid.curveX.c[i], 0.0);
            EXPECT_EQ(lid.curveY.c[i], 0.0);
            EXPECT_EQ(lid.curveZ.c[i], 0.0);
        }
    }
}

// Row-vector rotations about X, Y and Z.
MMatrix rotation(int axis, double angle) {
    MMatrix m;
    const double c = std::cos(angle), s = std::sin(angle);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.matrix[a][a] = c;
    m.matrix[a][b] = s;
    m.matrix[b][a] = -s;
    m.matrix[b][b] = c;
    return m;
}

TEST(PairResolution, EyeAngleIsTheXAngleOfAZYXRotation) {
    const double rx = 0.5, ry = 0.2, rz = -0.3;
    // Z applied first, X last; the translation plays no part.
    MMatrix eye = rotation(2, rz) * rotation(1, ry) * rotation(0, rx);
    eye.matrix[3][0] = 4.0;
    eye.matrix[3][1] = -2.0;
    EXPECT_NEAR(eyeAngleDegrees(eye), rx * 57.29577951, 1e-9);
    EXPECT_NEAR(eyeAngleDegrees(rotation(0, -0.7)), -0.7 * 57.29577951, 1e-9);
    EXPECT_EQ(eyeAngleDegrees(MMatrix()), 0.0);
    // A flattened eye has no rotation to read: no follow rather than a made-up angle.
    MMatrix flat = rotation(0, 0.5);
    flat.matrix[2][0] = flat.matrix[2][1] = flat.matrix[2][2] = 0.0;
    EXPECT_EQ(eyeAngleDegrees(flat), 0.0);
}

} // namespace
