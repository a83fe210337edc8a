// What an eye's matrices show that breaks follow or the bulge: a matrix with no rotation to
// give (an axis scaled to 0, a value that is no finite number), and the turn of an eye joint
// whose rotate order applies X first, which follow reads otherwise than its rotateX.
#pragma once

#include "check/SceneCheck.h"

#include <maya/MMatrix.h>

#include <optional>
#include <string>
#include <vector>

namespace check {

// How a degenerate matrix is named, in the words of the preview's caption ("singular", "zero
// axes") or as not finite; none for a matrix with three independent, finite axes.
std::optional<std::string> degenerateMatrix(const MMatrix& m);

// An eye that turns about X and then about Y, with no turn about Z left over: the turn of a
// joint whose rotate order applies X first (xyz, xzy, zxy with rotateZ at 0). Follow reads
// `followReads`, the X angle of the Z, Y, X breakdown; the joint's own rotateX is `rotateX`.
struct RotateOrderSlip {
    double rotateX = 0.0, rotateY = 0.0, followReads = 0.0; // degrees
};
// None for a turn a joint ordered zyx makes (any turn about Z left over, or the two readings
// of X agreeing), and for a degenerate matrix.
std::optional<RotateOrderSlip> rotateOrderSlip(const MMatrix& eye);

// The traps of inputTarget[element]'s eye matrices (`where` left to the caller): `follows`
// when its pair follows and the element holds a target, `bulges` when it carries a bulge.
std::vector<SceneWarning> eyeMatrixTraps(unsigned int element, const MMatrix& eye, const MMatrix& eyeParent,
                                         bool follows, bool bulges);

} // namespace check
