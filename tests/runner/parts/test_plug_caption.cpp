// A panel's caption says what a matrix a frame set does: its turn, position and scale, not
// "a matrix".
#include "preview/PlugCaption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const double kPi = 3.14159265358979323846;

// Row-vector matrices, as the host builds them: X applied first in the default order.
MMatrix turn(int axis, double degrees) {
    // Degrees become radians here because the standard functions take radians, while captions and
    // test cases speak in degrees.
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    // A new MMatrix is the identity, so only the four entries of the turning plane need setting;
    // the row and column of the axis itself and the last row keep their ones and zeros.
    MMatrix m;
    // Taking the next two axes in cyclic order gives one sign rule for all three turns. Axis 1
    // gives a = 2 and b = 0, so the sine lands in m(2, 0) and its negative in m(0, 2); with a and
    // b in plain ascending order, turns about Y would run backwards.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m(a, a) = c;
    m(a, b) = s;
    m(b, a) = -s;
    m(b, b) = c;
    return m;
}

// Works on its own copy and overwrites the last row, where row-vector matrices hold the position.
// The turn in the upper rows stays as given, so the position is not itself turned.
MMatrix moved(MMatrix m, double x, double y, double z) {
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

} // namespace

TEST(PlugCaption, AMatrixReadsAsItsTurnPositionAndScale) {
    MMatrix mirrored = moved(MMatrix(), -3.2, 151.5, 0.8);
    // Negating one diagonal entry mirrors X alone, so the caption must give a signed scale, (-1,
    // 1, 1), rather than a turn.
    mirrored(0, 0) = -1.0;
    // Starts as the identity, so the loop has to clear all sixteen entries, the corner (3, 3)
    // included. That is why its caption reports a last column of four zeros as well as zero axes.
    MMatrix zero;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) zero(r, c) = 0.0;
    MMatrix flat = MMatrix();
    // Only one axis is flattened here, which reads as "singular" and not as "zero axes".
    flat(2, 2) = 0.0;
    MMatrix projective;
    // Row 0 of the last column, which is 0 in an affine matrix. The caption then prints the whole
    // column, (0.5, 0, 0, 1), where a usual one would go unmentioned.
    projective(0, 3) = 0.5;
    // The two products of the same turns pin down the order of angles. With Y 30 applied before X
    // 20, row 0 is (0.8660, 0.1710, -0.4698): the arcsine of 0.4698 gives Y 28.0243, and
    // atan(0.1710 / 0.8660) gives Z 11.1702, so the turn needs all three angles.
    const struct {
        MMatrix matrix;
        std::string caption;
    } cases[] = {
        {MMatrix(), "identity"},
        {turn(0, -15.0), "X -15\u00B0"}, // the eye looking up
        {turn(0, 30.0), "X 30\u00B0"},
        {turn(0, 20.0) * turn(1, 30.0), "X 20\u00B0 Y 30\u00B0"},
        {turn(1, 30.0) * turn(0, 20.0), "X 22.7959\u00B0 Y 28.0243\u00B0 Z 11.1702\u00B0"}, // Y applied first
        {turn(1, 90.0), "Y 90\u00B0"},                                                      // gimbal lock
        {moved(turn(1, 25.0), 4.92881, 151.5, -1.00215), "Y 25\u00B0 at (4.92881, 151.5, -1.00215)"},
        {moved(MMatrix(), 3.2, 151.5, 0.8), "at (3.2, 151.5, 0.8)"},
        {mirrored, "scale (-1, 1, 1) at (-3.2, 151.5, 0.8)"},
        {zero, "zero axes last column (0, 0, 0, 0)"},
        {flat, "singular"},
        {projective, "last column (0.5, 0, 0, 1)"},
    };
    // Whole strings are compared, so spacing, the order of the parts and the six significant
    // digits are all fixed by the table.
    for (const auto& c : cases) EXPECT_EQ(preview::matrixCaption(c.matrix), c.caption);
}

TEST(PlugCaption, OtherValuesReadAsTheSceneGivesThem) {
    // Nothing has been set on this value yet, and that state has a caption of its own, distinct
    // from a number 0.
    scene::PlugValue value;
    EXPECT_EQ(preview::plugValueCaption(value), "default");
    value = scene::PlugValue::ofNumber(0.1);
    EXPECT_EQ(preview::plugValueCaption(value), "0.1");
    // One third has no short decimal form, so it shows the rounding to six significant digits,
    // while 0 and -0.4 must come out without padding.
    value = scene::PlugValue::ofTriple(MVector(0.0, -0.4, 1.0 / 3.0));
    EXPECT_EQ(preview::plugValueCaption(value), "(0, -0.4, 0.333333)");
    // Ties the two functions together: a matrix held in a plug value must read as matrixCaption
    // words it, here for the Z axis that the table above leaves out as a plain turn.
    value = scene::PlugValue::ofMatrix(turn(2, 45.0));
    EXPECT_EQ(preview::plugValueCaption(value), "Z 45\u00B0");
}
