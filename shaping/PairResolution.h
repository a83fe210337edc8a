#ifndef LIDMORPH_SHAPING_PAIRRESOLUTION_H
#define LIDMORPH_SHAPING_PAIRRESOLUTION_H

// Resolves what the current member of a target pair applies: follow from the eye's rotation,
// blink toward targets shared by both members, the odd member's mirror, and the offset curves.

#include <maya/MMatrix.h>
#include <maya/MVector.h>

#include "shaping/OffsetCurve.h"

// One member's values, read at its logical index (absent elements read as 0).
struct MemberInputs {
    double blend, twist;
    MVector offsetIn, offsetMid, offsetOut;
    double follow, followMaxAngle, followOpen, followClose;
};

// Both members of a pair, and the values that belong to the pair (read at its odd index).
struct PairInputs {
    MemberInputs even, odd;
    double blink, blinkBias, offsetInfluenceAngle /* radians */;
};

// The current member's resolved blend, twist, offsets and the curves fitted from the offsets.
struct LidParameters {
    double blend, twist;
    MVector offsetIn, offsetMid, offsetOut;
    OffsetCurve curveX, curveY, curveZ;
};

// The eye's up and down rotation in degrees: the X angle of its rotation in ZYX order;
// 0 when the rotation cannot be obtained.
double eyeAngleDegrees(const MMatrix& eyeMatrix);

// Fills out for the even (oddMember false) or odd member; the fits leave their knots in knots.
void resolveLidParameters(bool oddMember, const PairInputs& inputs, double eyeAngle, OffsetKnots& knots,
                          LidParameters& out);

#endif
