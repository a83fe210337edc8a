/*
 * Keeps the table of warning codes and answers two questions about it: whether a name is a code,
 * and which code lies nearest to one that is not. Both searches walk the table from the top, so
 * its order settles ties. findWarningCode takes exact matches only and gives null for the rest,
 * after which nearestWarningCode can supply a suggestion.
 */
#include "check/WarningCodes.h"

#include "scene/AttributeNames.h"

namespace check {

const std::vector<WarningCode>& warningCodes() {
    // A local static is built at the first call and lives until the program ends, so the reference
    // returned here and the pointers findWarningCode hands out can be kept. The flag in each row
    // is `unread`: weight-beyond-geometry has true because no vertex has those weights, while
    // weights-all-zero has false because the pass does read its weights. weightTraps names its
    // codes as plain strings, so a code renamed here must be renamed there too.
    static const std::vector<WarningCode> codes = {
        {"short-target", false,
         "a target or opposite mesh with fewer vertices than a geometry: the visited vertices "
         "beyond it get nothing from it"},
        {"long-target", true,
         "a target or opposite mesh with more vertices than a geometry: the extra ones are not read"},
        {"pair-value-at-even-index", true,
         "blink, blinkBias or offsetInfluenceAngle at a pair's even index, which "
         "the pass never reads"},
        {"bias-without-blink", true, "blinkBias where the pair has no blink"},
        {"follow-without-angle", true, "follow without the member's followMaxAngle: no follow"},
        {"follow-without-amounts", true, "follow without followOpen and followClose: no follow"},
        {"follow-one-way", false, "follow with one of followOpen, followClose unset: the lid follows one way only"},
        {"offset-mid-without-influence", true,
         "offsetMid without the pair's offsetInfluenceAngle: the curves are read at their ends"},
        {"target-without-mesh", true, "an inputTarget element without an inputMesh, which the pass skips"},
        {"no-target-mesh", true,
         "a member's or pair's value where neither target of the pair holds a mesh, or maxDisplacement "
         "where its target holds none"},
        {"element-at-default", false,
         "an element that null left at its default (-1000), which the pass reads as it is"},
        {"half-bulge", true, "bulgeDisplacement or bulgeRadius without the other: no bulge"},
        {"bulge-at-even-index", true, "a bulge value at an even index, where nothing bulges"},
        {"bulge-without-element", true, "a bulge value without its inputTarget element"},
        {"weights-without-bulge", true, "targetWeights on an element that does not bulge"},
        {"stored-displacement-replaced", true,
         "a stored maxDisplacement that the next pass measures anew, replacing it"},
        {"empty-members", true, "an empty members list: the pass visits no vertex of the geometry"},
        {"remove-missing", true, "a remove of an element that does not exist"},
        {"singular-frame", false, "a target frame (inputMatrix) that is zero or singular"},
        {"far-frame", false,
         "a target frame whose origin lies far from the lids (an unconnected inputMatrix is the "
         "identity)"},
        {"pair-eye-mismatch", false, "the two members of a pair with different eye angles while they follow"},
        {"eye-turns-sideways", false,
         "an eye matrix turned as a joint whose rotate order applies X first turns, while follow is on: "
         "follow reads the turn about X of a ZYX breakdown, which a sideways look then changes"},
        {"singular-eye", false,
         "an eyeMatrix or eyeParentMatrix that is singular or not finite, where follow or the bulge reads it"},
        {"pair-same-side", false, "a pair whose two targets close the same lid"},
        {"pair-swapped", false, "a pair whose lower and upper targets sit in each other's slots"},
        {"blend-out-of-range", false, "a blend far outside what the lids take"},
        {"bulge-out-of-range", false, "a bulgeDisplacement larger than the lids"},
        {"weight-beyond-geometry", true, "painted weights at vertex ids beyond the geometry"},
        {"weights-all-zero", false,
         "a weight map that is 0 at every visited vertex: the node leaves the geometry "
         "as it is"},
        {"weight-nan", false,
         "painted weights that are NaN, which only a scene built in code can hold: scene files and Python refuse "
         "a number that is not finite"},
        {"weights-without-geometry", true, "weightList for a geometry the scene does not deform"},
    };
    return codes;
}

const WarningCode* findWarningCode(const std::string& code) {
    for (const WarningCode& known : warningCodes()) {
        // This compares the characters, not the pointers, and exactly: case and hyphens count.
        if (code == known.code) return &known;
    }
    return nullptr;
}

std::string nearestWarningCode(const std::string& name) {
    const WarningCode* nearest = nullptr;
    std::size_t best = 0;
    for (const WarningCode& known : warningCodes()) {
        const std::size_t d = scene::nameDistance(name, known.code);
        // The first row is taken whatever its distance, since `best` means nothing before it.
        // After that only a strictly smaller distance wins, so a tie keeps the earlier row:
        // distances 4, 2, 2 give the second.
        if (!nearest || d < best) {
            nearest = &known;
            best = d;
        }
    }
    // The table has rows, so `nearest` is set by now. No distance is too large: even a name unlike
    // any code gets a suggestion.
    return nearest->code;
}

} // namespace check
