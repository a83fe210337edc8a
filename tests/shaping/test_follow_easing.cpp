#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shaping/FollowEasing.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EasingCase {
    double ratio, open, close;
    bool side;
    double weight, expected;
};

TEST(FollowEasing, MatchesTheCurveToTwoDecimals) {
    const EasingCase cases[] = {
        // open = close = 1
        {1.0, 1.0, 1.0, true, 1.0, 1.0},
        {-1.0, 1.0, 1.0, true, 1.0, -1.0},
        {0.5, 1.0, 1.0, true, 1.0, 0.63},
        {-0.5, 1.0, 1.0, true, 1.0, -0.63},
        {0.25, 1.0, 1.0, true, 1.0, 0.34},
        {0.75, 1.0, 1.0, true, 1.0, 0.87},
        // the even side runs the other way
        {0.5, 1.0, 1.0, false, 1.0, -0.63},
        {-1.0, 1.0, 1.0, false, 1.0, 1.0},
        // weight scales linearly
        {0.5, 1.0, 1.0, true, 0.5, 0.31},
        // unequal amounts, and the same exchanged
        {1.0, 1.0, 0.5, true, 1.0, 0.5},
        {-1.0, 1.0, 0.5, true, 1.0, -1.0},
        {0.5, 1.0, 0.5, true, 1.0, 0.32},
        {-0.5, 1.0, 0.5, true, 1.0, -0.54},
        {0.5, 0.5, 1.0, true, 1.0, 0.54},
        {-0.5, 0.5, 1.0, true, 1.0, -0.32},
        // no open amount: e = 0, and nothing below 0
        {0.5, 0.0, 1.0, true, 1.0, 0.45},
        {-0.5, 0.0, 1.0, true, 1.0, 0.0},
        {-1.0, 0.0, 1.0, true, 1.0, 0.0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const EasingCase& c = cases[i];
        EXPECT_NEAR(followEasing(c.ratio, c.open, c.close, c.side, c.weight), c.expected, 0.005)
            << "case " << i << ": ratio " << c.ratio << ", open " << c.open << ", close " << c.close << ", side "
            << c.side << ", weight " << c.weight;
    }
}

TEST(FollowEasing, ReturnsExactZeroWithoutAmountOrRatio) {
    const EasingCase cases[] = {
        {kNaN, 1.0, 1.0, true, 0.0, 0.0}, // weight 0 is tested before anything else
        {0.7, 5.0, 3.0, false, 0.0, 0.0},
        {0.0, kNaN, kNaN, true, 2.0, 0.0}, // ratio 0
        {-0.0, 1.0, 1.0, false, 1.0, 0.0},
        {0.5, 0.0, 0.0, true, 1.0, 0.0}, // open = close = 0
        {-0.5, 0.0, 0.0, true, 1.0, 0.0},
        {0.5, 0.0, 1.0, false, 1.0, 0.0}, // the missing amount is judged after the reversal
        {-0.5, 1.0, 0.0, false, 1.0, 0.0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const EasingCase& c = cases[i];
        EXPECT_EQ(followEasing(c.ratio, c.open, c.close, c.side, c.weight), 0.0) << "case " << i;
    }
}

TEST(FollowEasing, FullNegativeRatioIsExactlyTheStartOfTheCurve) {
    // The first sample already lies right of -1, so the interpolation collapses onto P0.y = m.
    struct Case {
        double open, close, weight, expected;
    };
    const Case cases[] = {
        {0.7, 0.3, 0.9, -1.0 * 0.7 * 0.9},         // open is the peak: m = -1
        {0.3, 0.7, 0.9, -(0.3 / 0.7) * 0.7 * 0.9}, // close is the peak: m = -e
        {2.5, 2.5, 1.3, -1.0 * 2.5 * 1.3},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(followEasing(-1.0, c.open, c.close, true, c.weight), c.expected) << "case " << i;
        EXPECT_EQ(followEasing(1.0, c.open, c.close, false, c.weight), c.expected) << "case " << i;
    }
}

TEST(FollowEasing, NaNRatioYieldsNaN) {
    EXPECT_TRUE(std::isnan(followEasing(kNaN, 1.0, 1.0, true, 1.0)));
    EXPECT_TRUE(std::isnan(followEasing(kNaN, 0.5, 1.0, false, 0.3)));
}

TEST(FollowEasing, ZeroPeakGivesNoFollow) {
    // Negative amounts (the unset attribute value is -1000) beside a zero one leave a peak of 0.
    const EasingCase cases[] = {
        {-0.5, -1000.0, 0.0, true, 1.0, 0.0}, {0.5, -1000.0, 0.0, false, 1.0, 0.0},
        {-1.0, -1000.0, 0.0, true, 2.0, 0.0}, {kNaN, 0.0, 0.0, true, 1.0, 0.0},
        {kNaN, -1000.0, 0.0, true, 1.0, 0.0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const EasingCase& c = cases[i];
        EXPECT_EQ(followEasing(c.ratio, c.open, c.close, c.side, c.weight), c.expected) << "case " << i;
    }
}

} // namespace
