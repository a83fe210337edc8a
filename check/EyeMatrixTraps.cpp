/*
 * Finds eye matrices that give follow no usable angle or the bulge's cone no frame, and words a
 * warning for each. eyeMatrixTraps first asks degenerateMatrix; only an eye that passes goes on to
 * rotateOrderSlip, which compares two breakdowns of the same rotation. The short names
 * degenerateMatrix returns also choose the wording.
 */
#include "check/EyeMatrixTraps.h"

#include "shaping/Constants.h"
#include "shaping/EyeRotation.h"

#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <cmath>

namespace check {

namespace {

// A turn about Z below this, in degrees, is what rounding leaves of none: a joint's matrix
// written with ten digits or more keeps it far below.
const double kNoTurn = 1e-3;
// Readings of the eye's X angle apart by more than this, in degrees, change what follow does.
const double kReadingsApart = 0.1;

} // namespace

// Finiteness is tested before anything is measured, so the axis lengths and the determinant are
// computed from finite entries only.
std::optional<std::string> degenerateMatrix(const MMatrix& m) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (!std::isfinite(m[row][column])) return std::string("not finite");
        }
    }
    // As the caption decides it: axes that span (next to) no volume for their lengths.
    double largest = 0.0;
    for (int row = 0; row < 3; ++row) {
        largest = std::max(largest, std::sqrt(m[row][0] * m[row][0] + m[row][1] * m[row][1] + m[row][2] * m[row][2]));
    }
    if (largest == 0.0) return std::string("zero axes");
    // Holding the determinant against the cube of the longest axis makes the test independent of
    // uniform scale: three square axes of length 0.001 give 1e-9 against a bound of 1e-21 and
    // pass. The negated comparison also takes a NaN as singular.
    if (!(std::abs(m.det3x3()) > 1e-12 * largest * largest * largest)) return std::string("singular");
    return std::nullopt;
}

// Reads the X angle twice, as follow does and in XYZ order. Turning 30° about X and then 60° about
// Y reads 30, 60, 0 in XYZ order, while the Z, Y, X breakdown gives atan(tan 30° / cos 60°), about
// 49° about X.
std::optional<RotateOrderSlip> rotateOrderSlip(const MMatrix& eye) {
    if (degenerateMatrix(eye)) return std::nullopt;
    double zyx[3];
    if (!eyeRotationDegrees(eye, zyx)) return std::nullopt;
    MTransformationMatrix breakdown;
    breakdown = eye;
    MTransformationMatrix::RotationOrder order = MTransformationMatrix::kXYZ;
    breakdown.reorderRotation(order);
    double xyz[3];
    if (breakdown.getRotation(xyz, order) != MStatus::kSuccess) return std::nullopt;
    for (double& angle : xyz) angle *= kRadiansToDegrees; // as the pass turns its reading into degrees
    // Both tests are negated so that a NaN angle ends in no slip. A turn about X alone ends here
    // too, since both readings of it agree.
    if (!(std::abs(xyz[2]) < kNoTurn) || !(std::abs(xyz[0] - zyx[0]) > kReadingsApart)) return std::nullopt;
    return RotateOrderSlip{xyz[0], xyz[1], zyx[0]};
}

namespace {

// "is singular (its X axis is scaled to 0)", in the caption's words.
std::string degenerateText(const MMatrix& m, const std::string& named) {
    // These names must match the strings degenerateMatrix returns; an unknown one would be worded
    // as singular.
    if (named == "not finite") return "holds a value that is not a finite number";
    if (named == "zero axes") return "has zero axes";
    std::string zero;
    const char* const axes[3] = {"X", "Y", "Z"};
    for (int row = 0; row < 3; ++row) {
        // Only an axis of exact zeros is named. One that is merely tiny, or parallel to another,
        // leaves the list empty and gets the text about no volume.
        if (m[row][0] == 0.0 && m[row][1] == 0.0 && m[row][2] == 0.0)
            zero += (zero.empty() ? "" : " and ") + std::string(axes[row]);
    }
    // A length of 1 means a single axis letter; two axes read "X and Z" and take the plural.
    return "is singular" + (zero.empty()
                                ? std::string(" (its axes span no volume)")
                                : " (its " + zero + (zero.size() == 1 ? " axis is" : " axes are") + " scaled to 0)");
}

} // namespace

std::vector<SceneWarning> eyeMatrixTraps(unsigned int element, const MMatrix& eye, const MMatrix& eyeParent,
                                         bool follows, bool bulges) {
    std::vector<SceneWarning> found;
    const std::string it = "inputTarget[" + std::to_string(element) + "]";
    const std::string bulge = "the bulge's cone, placed by eyeMatrix × eyeParentMatrix, has no frame to open in";
    // An eye matrix that neither follow nor a bulge uses is not looked at.
    if (follows || bulges) {
        if (const std::optional<std::string> named = degenerateMatrix(eye)) {
            double degrees[3];
            std::string what = degenerateText(eye, *named) + ": ";
            if (follows) {
                // Only the return value matters here: it tells whether follow still gets an angle
                // or falls back to straight ahead.
                what += eyeRotationDegrees(eye, degrees)
                            ? "follow reads the eye's angle from axes that span no volume, which means nothing"
                            : "follow reads no turn from it and takes the eye as looking straight ahead, so the lids "
                              "do not follow the eye";
                if (bulges) what += ", and " + bulge;
            } else {
                what += bulge;
            }
            found.push_back(SceneWarning{"singular-eye", "", it + ".eyeMatrix", what});
        } else if (follows) {
            if (const std::optional<RotateOrderSlip> slip = rotateOrderSlip(eye)) {
                found.push_back(SceneWarning{
                    "eye-turns-sideways", "", it + ".eyeMatrix",
                    "turns about X and then about Y with no turn about Z left over, as an eye joint turns whose rotate "
                    "order applies X first (xyz, the default): follow reads the X angle of a Z, Y, X breakdown, which "
                    "for such a turn is not the joint's rotateX, so looking sideways changes how far the lids follow; "
                    "set the eye joint's rotate order to zyx"});
            }
        }
    }
    // The parent matrix matters to the bulge alone. Both matrices of one element can be reported
    // under the same code, told apart by their plug.
    if (bulges) {
        if (const std::optional<std::string> named = degenerateMatrix(eyeParent)) {
            found.push_back(SceneWarning{"singular-eye", "", it + ".eyeParentMatrix",
                                         degenerateText(eyeParent, *named) + ": " + bulge});
        }
    }
    return found;
}

} // namespace check
