/*
 * Turns the inputs of a pair of lids into the blend, twist and offset curves of one member. Both
 * members' follow-adjusted blends are computed whichever is asked for, since a blink draws each
 * toward a meeting point that depends on both. Offsets are blended first, then mirrored for the
 * odd member, and only then fitted to curves.
 */
#include "shaping/PairResolution.h"

#include <maya/MStatus.h>
#include <maya/MTransformationMatrix.h>

#include "shaping/Constants.h"
#include "shaping/EyeRotation.h"
#include "shaping/FollowEasing.h"

namespace {

// The eye angle as a share of the maximum, held to [-1, 1]: 30 of 20 gives 1. A zero maximum gives
// 0 instead of dividing; NaN fails both comparisons and passes through.
double followRatio(double eyeAngle, double maxAngle) {
    if (maxAngle == 0.0) {
        return 0.0;
    }
    double q = eyeAngle / maxAngle;
    if (q < -1.0) {
        q = -1.0;
    }
    if (q > 1.0) {
        q = 1.0;
    }
    return q;
}

// Linear and unclamped: own 2, target 6, blink 0.25 gives 3.
double towards(double own, double target, double blink) { return own + (target - own) * blink; }

// The offset both members meet at; one component.
double sharedOffset(double even, double odd, double bias) { return (odd - even) * bias + even; }

// Bias 0 meets at the even member's offset, bias 1 at the odd member's, whichever member own
// belongs to.
MVector blinkOffset(const MVector& own, const MVector& even, const MVector& odd, double bias, double blink) {
    return MVector(towards(own.x, sharedOffset(even.x, odd.x, bias), blink),
                   towards(own.y, sharedOffset(even.y, odd.y, bias), blink),
                   towards(own.z, sharedOffset(even.z, odd.z, bias), blink));
}

} // namespace

// Takes the first of the three angles alone; the other two play no part in following.
double eyeAngleDegrees(const MMatrix& eyeMatrix) {
    double degrees[3];
    eyeRotationDegrees(eyeMatrix, degrees);
    return degrees[0];
}

void resolveLidParameters(bool oddMember, const PairInputs& inputs, double eyeAngle, OffsetKnots& knots,
                          LidParameters& out) {
    const MemberInputs& even = inputs.even;
    const MemberInputs& odd = inputs.odd;

    const double evenRatio = followRatio(eyeAngle, even.followMaxAngle);
    const double oddRatio = followRatio(eyeAngle, odd.followMaxAngle);
    const double xe = even.blend + followEasing(evenRatio, even.followOpen, even.followClose, false, even.follow);
    const double xo = odd.blend + followEasing(oddRatio, odd.followOpen, odd.followClose, true, odd.follow);

    const MemberInputs& own = oddMember ? odd : even;
    const double ownBlend = oddMember ? xo : xe;

    const double blink = inputs.blink;
    // A zero, negative or NaN blink leaves the member's own values.
    if (blink > 0.0) {
        // Blend targets sum to 1 and twist targets to 0; the bias picks where the lids meet.
        const double bias = inputs.blinkBias;
        const double te = even.twist;
        const double to = odd.twist;
        double blendTarget;
        double twistTarget;
        if (oddMember) {
            // With xe 0.2, xo 0.4 and bias 0.5, the odd target is 0.6 and the even one 0.4. Bias 0
            // leaves the even member at 0.2 and sends the odd one to 0.8.
            blendTarget = (((xo + xe) - 1.0) * bias - xe) + 1.0;
            twistTarget = (to + te) * bias - te;
        } else {
            blendTarget = xe - ((xo + xe) - 1.0) * bias;
            twistTarget = te - (to + te) * bias;
        }
        out.blend = towards(ownBlend, blendTarget, blink);
        out.twist = towards(own.twist, twistTarget, blink);
        out.offsetIn = blinkOffset(own.offsetIn, even.offsetIn, odd.offsetIn, bias, blink);
        out.offsetMid = blinkOffset(own.offsetMid, even.offsetMid, odd.offsetMid, bias, blink);
        out.offsetOut = blinkOffset(own.offsetOut, even.offsetOut, odd.offsetOut, bias, blink);
    } else {
        out.blend = ownBlend;
        out.twist = own.twist;
        out.offsetIn = own.offsetIn;
        out.offsetMid = own.offsetMid;
        out.offsetOut = own.offsetOut;
    }

    // The lids of a pair mirror each other, so one set of offset values shapes both.
    if (oddMember) {
        // Flipped after the blink, because sharedOffset mixes both members' offsets in their
        // unmirrored form.
        out.offsetIn.y *= -1.0;
        out.offsetMid.y *= -1.0;
        out.offsetOut.y *= -1.0;
    }

    // The three fits share knots, each overwriting the last, so the z values remain there; the
    // coefficients are kept in out.
    fitOffsetCurve(knots, out.offsetIn.x, out.offsetMid.x, out.offsetOut.x, out.curveX);
    fitOffsetCurve(knots, out.offsetIn.y, out.offsetMid.y, out.offsetOut.y, out.curveY);
    fitOffsetCurve(knots, out.offsetIn.z, out.offsetMid.z, out.offsetOut.z, out.curveZ);
}
