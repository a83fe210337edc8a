// What the eye's matrices show: a matrix with no rotation to give, named as the preview's
// caption names it, and the turn of a joint ordered X first, which a joint ordered zyx never makes.
#include "check/EyeMatrixTraps.h"
#include "preview/PlugCaption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kPi = 3.14159265358979323846;

// Row-vector turns: a point times Rx turns by `degrees` about X.
MMatrix turn(char axis, double degrees) {
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    MMatrix m;
    const int a = axis == 'x' ? 1 : 0, b = axis == 'z' ? 1 : 2;
    const double sign = axis == 'y' ? -1.0 : 1.0;
    m.matrix[a][a] = c;
    m.matrix[a][b] = sign * s;
    m.matrix[b][a] = -sign * s;
    m.matrix[b][b] = c;
    return m;
}

TEST(EyeMatrixTraps, NamesAMatrixWithNoRotationAsTheCaptionDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    MMatrix flatX = turn('x', 20), zero, nanMove, infAxis, tiny;
    for (int a = 0; a < 3; ++a) {
        flatX.matrix[0][a] = 0.0;
        for (int b = 0; b < 3; ++b) zero.matrix[a][b] = 0.0;
    }
    nanMove.matrix[3][1] = nan;
    infAxis.matrix[2][2] = inf;
    for (int a = 0; a < 3; ++a) tiny.matrix[a][a] = 1e-9; // small, but a sound frame
    struct Case {
        const char* name;
        MMatrix m;
        const char* named; // null: sound
    } cases[] = {
        {"an axis scaled to 0", flatX, "singular"},
        {"every axis 0", zero, "zero axes"},
        {"a position not a number", nanMove, "not finite"},
        {"an infinite axis", infAxis, "not finite"},
        {"the identity", MMatrix(), nullptr},
        {"a tiny uniform scale", tiny, nullptr},
        {"a turn", turn('y', 40) * turn('x', -15), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> named = check::degenerateMatrix(c.m);
        EXPECT_EQ(named.has_value(), c.named != nullptr);
        if (!c.named || !named) continue;
        EXPECT_EQ(*named, c.named);
        if (*named != "not finite") {
            EXPECT_EQ(preview::matrixCaption(c.m), c.named);
        }
    }
}

// A joint ordered xyz with rotateZ 0 turns as Rx * Ry; a joint ordered zyx as Rz * Ry * Rx.
TEST(EyeMatrixTraps, TellsTheTurnOfAJointOrderedXFirstOnly) {
    struct Case {
        const char* name;
        MMatrix eye;
        bool slips;
    } cases[] = {
        {"xyz: down and sideways", turn('x', 20) * turn('y', 30), true},
        {"xyz: up and sideways the other way", turn('x', -25) * turn('y', -40), true},
        {"zyx: down and sideways", turn('y', 30) * turn('x', 20), false},
        {"zyx: down, sideways and tilted", turn('z', 10) * turn('y', 30) * turn('x', 20), false},
        {"down only", turn('x', 20), false},
        {"sideways only", turn('y', 30), false},
        {"at rest", MMatrix(), false},
        {"xyz with a tilt, which no matrix tells from zyx", turn('x', 20) * turn('y', 30) * turn('z', 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<check::RotateOrderSlip> slip = check::rotateOrderSlip(c.eye);
        EXPECT_EQ(slip.has_value(), c.slips);
    }
    // What follow reads against the joint's own turn: more than its rotateX looking down and sideways.
    const std::optional<check::RotateOrderSlip> slip = check::rotateOrderSlip(turn('x', 20) * turn('y', 30));
    ASSERT_TRUE(slip);
    EXPECT_NEAR(slip->rotateX, 20.0, 1e-6);
    EXPECT_NEAR(slip->rotateY, 30.0, 1e-6);
    EXPECT_NEAR(slip->followReads, 22.80, 0.01);
}

} // namespace
