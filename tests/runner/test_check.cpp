// `lidmorph check` names each value of a rig that the pass never reads, or reads otherwise than
// it looks, with the plug and what follows; `run` says the same before it plays.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <vector>

using namespace runner_tests;

namespace {

// A unit square at z 1 that serves both as the lid and as its clean targets, so these targets move
// nothing and no pair trap about sides speaks. Its diagonal, √2, is the 1.414 "across" in the
// expected far-frame and bulge texts. Keep the mesh strings above kCases: the table calls rig()
// and lids() while it is being initialised, and a string defined further down would not be
// constructed yet.
const std::string kFourPoints = R"({"points": [[0, 0, 1], [1, 0, 1], [0, 1, 1], [1, 1, 1]]})";
// Ids 0 to 2 of the square raised by 0.5, with id 3 left out. Against the four-vertex lid that
// gives "1 vertex it visits (id 3 and up)"; with members [0, 2] the missing id is not visited, so
// the same mesh draws no warning.
const std::string kThreePoints = R"({"points": [[0, 0.5, 1], [1, 0.5, 1], [0, 1.5, 1]]})";
// All four lid vertices raised by 0.5, plus a surplus id 4. The lid has no vertex 4, which is the
// "last 1 vertex" the long-target text counts.
const std::string kFivePoints = R"({"points": [[0, 0.5, 1], [1, 0.5, 1], [0, 1.5, 1], [1, 1.5, 1], [2, 2, 2]]})";

// A clean pair of targets on a four-vertex lid, with `plugs` (comma first) after its values,
// `geometry` (comma first) in its geometry entry and `frames` as the scene's frames.
std::string rig(const std::string& plugs, const std::string& geometry = "",
                const std::string& frames = R"([{}, {}, {}])") {
    return R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": )" + kFourPoints + geometry +
           R"(}], "setAttr": {"inputTarget[0].inputMesh": )" + kFourPoints + R"(, "inputTarget[1].inputMesh": )" +
           kFourPoints + R"(, "blend[0]": 0.5)" + plugs + R"(}, "frames": )" + frames + "}";
}

// A lid of four vertices on a unit shell about the world's X axis: two of the upper lid at 40°
// above the gaze (ids 0, 1), two of the lower lid at 30° below (ids 2, 3); targets that close
// each lid to the gaze's line.
const std::string kLidsAtRest =
    R"({"points": [[-0.3, 0.6128, 0.7303], [0.3, 0.6128, 0.7303], [-0.3, -0.4770, 0.8262], [0.3, -0.4770, 0.8262]]})";
// Ids 0 and 1 go from y 0.6128, z 0.7303 to y 0, z 0.9539. Their distance from the X axis stays
// about 0.954, so the move is a turn of atan(0.6128 / 0.7303) = 40° down, the average the expected
// text prints. Ids 2 and 3 repeat the rest pose exactly, so the count of moved vertices is 2.
const std::string kUpperClosed =
    R"({"points": [[-0.3, 0, 0.9539], [0.3, 0, 0.9539], [-0.3, -0.4770, 0.8262], [0.3, -0.4770, 0.8262]]})";
// The mirror case: ids 2 and 3 turn up by atan(0.4770 / 0.8262) = 30° to y 0, and ids 0 and 1 stay
// at rest. The two lids have different angles, so a text that mixed them up would not match.
const std::string kLowerClosed =
    R"({"points": [[-0.3, 0.6128, 0.7303], [0.3, 0.6128, 0.7303], [-0.3, 0, 0.9539], [0.3, 0, 0.9539]]})";

// Puts `even` in inputTarget[0] and `odd` in inputTarget[1] over the lids at rest, so swapping the
// two arguments is what turns a rightly wired pair into a swapped one. blink and blinkBias are set
// at the odd index, where a pair reads them, which keeps the blink and bias traps out of these
// cases. There is a single frame, so a trap in it covers the whole scene and is printed without a
// frame suffix.
std::string lids(const std::string& even, const std::string& odd, const std::string& plugs = "") {
    return R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": )" + kLidsAtRest +
           R"(}], "setAttr": {"inputTarget[0].inputMesh": )" + even + R"(, "inputTarget[1].inputMesh": )" + odd +
           R"(, "blink[1]": 0.5, "blinkBias[1]": 0.5)" + plugs + R"(}, "frames": [{}]})";
}

// One row of the table: a scene and the exact warnings it must draw. A row with no warnings is a
// test too: it expects exit status 0 and the "no traps found" line, and so guards against a trap
// that speaks too readily.
struct CheckCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // ASCII letters, digits and underscores, as GoogleTest requires.
    std::string name;
    // The full JSON text, written to disk as it is.
    std::string scene;
    // Compared as a list, so the order counts as well as the words. Where a trap holds in some
    // frames but not in others, the frame suffix is part of the text: blink[1] set in the second
    // of three frames leaves "(frame 1)" on blink[0].
    std::vector<std::string> warnings; // each after "lidmorph: warning: scene.json: "
};

// clang-format off
const std::vector<CheckCase> kCases = {
    {"Clean", rig(R"(, "blink[1]": 0.5, "blinkBias[1]": 0.5, "follow[0]": 1, "followMaxAngle[0]": 30,
                     "followOpen[0]": 0.3, "followClose[0]": 0.3, "offsetMid[0]": [0, 0.1, 0],
                     "offsetInfluenceAngle[1]": 120, "bulgeDisplacement[3]": 0.1, "bulgeRadius[3]": 40,
                     "it[3].tw[0]": 0.5, "computeDisplacements": "Stored", "maxDisplacement[0]": 0.2)"), {}},
    {"ShortTarget", rig(R"(, "inputTarget[2].inputMesh": )" + kThreePoints),
     {R"(setAttr "inputTarget[2].inputMesh": has 3 vertices and geometry[0] has 4: 1 vertex it visits (id 3 and up) has no point on it and stays where it is for this target [short-target])"}},
    {"ShortTargetBeyondTheMembers", rig(R"(, "inputTarget[2].inputMesh": )" + kThreePoints, R"(, "members": [0, 2])"), {}},
    {"ShortOpposite", rig(R"(, "inputTarget[1].inputOppositeMesh": {"points": [[0, 0, 1], [1, 0, 1]]})"),
     {R"(setAttr "inputTarget[1].inputOppositeMesh": has 2 vertices and geometry[0] has 4: 2 vertices it visits (id 2 and up) have no point on it and never move toward it [short-target])"}},
    {"LongTarget", rig(R"(, "inputTarget[2].inputMesh": )" + kFivePoints),
     {R"(setAttr "inputTarget[2].inputMesh": has 5 vertices and geometry[0] has 4: its last 1 vertex matches no vertex of the geometry and is not read [long-target])"}},
    {"BlinkAtTheEvenIndex", rig(R"(, "blink[0]": 0.5)"),
     {R"(setAttr "blink[0]": not read: a pair's blink is read at its odd index, and blink[1] is unset (the pass takes 0), so the pair never blinks [pair-value-at-even-index])"}},
    {"BiasAtTheEvenIndex", rig(R"(, "blink[1]": 1, "bl[0]": 1, "blb[0]": 0.2)"),
     {R"(setAttr "blb[0]": not read: a pair's blinkBias is read at its odd index, and blinkBias[1] is unset (the pass takes 0), so the lids meet at bias 0 [pair-value-at-even-index])"}},
    {"InfluenceAtTheEvenIndexDiffering", rig(R"(, "offsetInfluenceAngle[0]": 90, "offsetInfluenceAngle[1]": 120)"),
     {R"(setAttr "offsetInfluenceAngle[0]": not read: a pair's offsetInfluenceAngle is read at its odd index, offsetInfluenceAngle[1] (which holds 120) [pair-value-at-even-index])"}},
    {"BiasWithoutBlink", rig(R"(, "blinkBias[1]": 0.5)"),
     {R"(setAttr "blinkBias[1]": does nothing: blink[1] is unset, so the pair never blinks [bias-without-blink])"}},
    {"FollowWithoutItsAngle", rig(R"(, "follow[1]": 1, "followOpen[1]": 0.3, "followClose[1]": 0.3)"),
     {R"(setAttr "follow[1]": does nothing: followMaxAngle[1] is unset, which the pass takes as 0 (no follow) [follow-without-angle])"}},
    {"FollowWithoutItsAmounts", rig(R"(, "follow[1]": 1, "followMaxAngle[1]": 30)"),
     {R"(setAttr "follow[1]": does nothing: followOpen[1] and followClose[1] are unset, which the pass takes as 0 [follow-without-amounts])"}},
    {"FollowOneWay", rig(R"(, "follow[1]": 1, "followMaxAngle[1]": 30, "followClose[1]": 0.3)"),
     {R"(setAttr "follow[1]": moves the lid one way only: followOpen[1] is unset, which the pass takes as 0 (only followClose[1] acts) [follow-one-way])"}},
    {"FollowOff", rig(R"(, "follow[1]": 0)"), {}},
    {"OffsetMidWithoutInfluence", rig(R"(, "offsetMid[1]": [0, 0.1, 0])"),
     {R"(setAttr "offsetMid[1]": does nothing: offsetInfluenceAngle[1] is unset (0), so every vertex reads the offset curves at their ends (offsetIn, offsetOut) [offset-mid-without-influence])"}},
    {"TargetWithoutMesh", rig(R"(, "inputTarget[2].eyeMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])"),
     {R"(setAttr "inputTarget[2].eyeMatrix": holds no inputMesh: the pass skips the element, and nothing of it acts [target-without-mesh])"}},
    {"ValuesWithoutTarget", rig(R"(, "blend[4]": 1, "maxDisplacement[5]": 0.1)"),
     {R"(setAttr "blend[4]": nothing reads it: neither inputTarget[4] nor inputTarget[5] holds an inputMesh [no-target-mesh])",
      R"(setAttr "maxDisplacement[5]": nothing reads it: inputTarget[5] holds no inputMesh [no-target-mesh])"}},
    {"NullLeavesTheDefault", rig(R"(, "twist[0]": null)"),
     {R"(setAttr "twist[0]": holds -1000, the default a null value leaves: the pass reads it as it is, where an absent element would count as 0 [element-at-default])"}},
    {"HalfABulge", rig(R"(, "bulgeDisplacement[1]": 0.1)"),
     {R"(setAttr "bulgeDisplacement[1]": does nothing: bulgeRadius[1] is unset, which the pass takes as 0 (no bulge) [half-bulge])"}},
    {"BulgeAtAnEvenIndex", rig(R"(, "bulgeDisplacement[0]": 0.1, "bulgeRadius[0]": 40)"),
     {R"(setAttr "bulgeDisplacement[0]": nothing reads it: only odd inputTarget elements bulge [bulge-at-even-index])",
      R"(setAttr "bulgeRadius[0]": nothing reads it: only odd inputTarget elements bulge [bulge-at-even-index])"}},
    {"BulgeWithoutItsElement", rig(R"(, "bulgeDisplacement[5]": 0.1, "bulgeRadius[5]": 40)"),
     {R"(setAttr "bulgeDisplacement[5]": nothing reads it: the bulge is carried by inputTarget[5], which does not exist [bulge-without-element])",
      R"(setAttr "bulgeRadius[5]": nothing reads it: the bulge is carried by inputTarget[5], which does not exist [bulge-without-element])"}},
    {"WeightsWithoutBulge", rig(R"(, "it[0].tw[2]": 0.5, "it[1].tw[2]": 0.5)"),
     {R"(setAttr "it[0].tw[2]": nothing reads them: target weights act on the bulge alone, which only odd elements carry [weights-without-bulge])",
      R"(setAttr "it[1].tw[2]": nothing reads them: target weights act on the bulge alone, which needs bulgeDisplacement[1] and bulgeRadius[1] [weights-without-bulge])"}},
    // Given whole, by vertex id: nothing to say of a clean rig, and the list named where it is said.
    {"VertexListsAreClean", rig(R"(, "bulgeDisplacement[1]": 0.1, "bulgeRadius[1]": 40, "it[1].tw": [0.5, 1, 0, 0.25],
                                   "weightList[0].weights": [1, 0.5, 0, 1], "wl[0].w[3]": 0.25)"), {}},
    {"WeightListWithoutBulge", rig(R"(, "it[0].tw": [0.5, 0.5], "it[1].tw": {"2": 0.5})"),
     {R"(setAttr "it[0].tw": nothing reads them: target weights act on the bulge alone, which only odd elements carry [weights-without-bulge])",
      R"(setAttr "it[1].tw": nothing reads them: target weights act on the bulge alone, which needs bulgeDisplacement[1] and bulgeRadius[1] [weights-without-bulge])"}},
    {"StoredValueUnderRun", rig(R"(, "maxDisplacement[1]": 0.2)"),
     {R"(setAttr "maxDisplacement[1]": replaced by the node's measurement: computeDisplacements is Run ("Stored" keeps the value) (frame 1) [stored-displacement-replaced])"}},
    {"StoredValueAfterAMissingOne", rig(R"(, "computeDisplacements": "Stored", "maxDisplacement[1]": 0.2)"),
     {R"(setAttr "maxDisplacement[1]": replaced by the node's measurement: maxDisplacement[0] is missing, and an element without a stored value has it and every later one measured (frame 1) [stored-displacement-replaced])"}},
    {"StoredValueAfterAMissingOneMeasuredByCommand",
     rig(R"(, "computeDisplacements": "Stored", "maxDisplacement[1]": 0.2)", "",
         R"([{"command": ["lidMorphMeasure", "-index", "0", "lidMorph1"]}, {}, {}])"), {}},
    {"StoredValueAfterTheFirstPass", rig("", "", R"([{}, {"setAttr": {"maxDisplacement[1]": 0.2}}, {}])"), {}},
    {"StoredValueWithRunAgain", rig("", "", R"([{}, {"setAttr": {"maxDisplacement[1]": 0.2, "computeDisplacements": "Run"}}])"),
     {R"(frames[1].setAttr "maxDisplacement[1]": replaced by the node's measurement: computeDisplacements is Run ("Stored" keeps the value) (frame 2) [stored-displacement-replaced])"}},
    // A pass that returns at once (envelope 0) leaves the Run the scene set for the next one.
    {"RunSetWhileTheEnvelopeIsZero",
     rig("", "", R"([{}, {"setAttr": {"envelope": 0, "computeDisplacements": "Run", "maxDisplacement[1]": 0.2}},
                    {"setAttr": {"envelope": 1}}])"),
     {R"(frames[1].setAttr "maxDisplacement[1]": replaced by the node's measurement: computeDisplacements is Run ("Stored" keeps the value) (frame 3) [stored-displacement-replaced])"}},
    {"NoMembers", rig("", R"(, "members": [])"),
     {R"(geometry[0].members: empty: the pass visits no vertex of this geometry [empty-members])"}},
    {"FixedInALaterFrame", rig(R"(, "blink[0]": 0.5)", "", R"([{}, {"setAttr": {"blink[1]": 0.5}}, {}])"),
     {R"(setAttr "blink[0]": not read: a pair's blink is read at its odd index, and blink[1] is unset (the pass takes 0), so the pair never blinks (frame 1) [pair-value-at-even-index])"}},
    {"BrokenByARemoval", rig(R"(, "blink[0]": 0.5, "blink[1]": 0.5)", "", R"([{}, {"remove": ["blink[1]"]}, {}])"),
     {R"(setAttr "blink[0]": not read: a pair's blink is read at its odd index, and blink[1] is unset (the pass takes 0), so the pair never blinks (frames 2 to 3) [pair-value-at-even-index])"}},
    {"SetInAFrame", rig("", "", R"([{}, {"setAttr": {"blink[2]": 0.5}}, {}, {}])"),
     {R"(frames[1].setAttr "blink[2]": nothing reads it: neither inputTarget[2] nor inputTarget[3] holds an inputMesh (frames 2 to 4) [no-target-mesh])"}},
    // One line for the value, whatever the other plug holds meanwhile, with the frames as ranges.
    {"OnceWhateverThePartnerHolds", rig(R"(, "blink[0]": 0.3)", "",
                                        R"([{"setAttr": {"blink[1]": 0.5}}, {"setAttr": {"blink[1]": 0.7}},
                                            {"setAttr": {"blink[1]": 0.3}}, {"setAttr": {"blink[1]": 0.9}}])"),
     {R"(setAttr "blink[0]": not read: a pair's blink is read at its odd index, blink[1] (which holds 0.5) (frames 1 to 2, 4) [pair-value-at-even-index])"}},
    {"RemoveOfAMissingElement", rig("", "", R"([{}, {"remove": ["blend[3]"]}])"),
     {R"(frames[1].remove "blend[3]": no such element; nothing removed (frame 2) [remove-missing])"}},
    {"SingularFrame", rig(R"(, "it[1].im": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1])"),
     {R"(setAttr "it[1].im": is zero or singular (its axes span no volume): the pass turns the lids in this frame and in its inverse, which it does not have, so what this target does and the maxDisplacement measured for it mean nothing [singular-frame])"}},
    {"FarFrame", rig(R"(, "inputTarget[1].inputMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 101, 1])"),
     {R"(setAttr "inputTarget[1].inputMatrix": puts the frame's origin 100 from the lids of geometry[0], which measure 1.414 across: the lids turn about the frame's X axis through that origin (an inputMatrix left unset is the identity, at the origin of the world) [far-frame])"}},
    // The identity frame where the lids sit far from the world's origin: named as unset.
    {"UnsetFrame", rig("", R"(, "worldMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -20, 1])"),
     {R"("inputTarget[0].inputMatrix": puts the frame's origin 19 from the lids of geometry[0], which measure 1.414 across: the lids turn about the frame's X axis through that origin (an inputMatrix left unset is the identity, at the origin of the world) [far-frame])",
      R"("inputTarget[1].inputMatrix": puts the frame's origin 19 from the lids of geometry[0], which measure 1.414 across: the lids turn about the frame's X axis through that origin (an inputMatrix left unset is the identity, at the origin of the world) [far-frame])"}},
    {"PairEyeMismatch", rig(R"(, "follow[0]": 1, "followMaxAngle[0]": 30, "followOpen[0]": 0.3, "followClose[0]": 0.3,
                               "inputTarget[1].eyeMatrix": [1, 0, 0, 0, 0, 0.9848077530, 0.1736481777, 0, 0, -0.1736481777, 0.9848077530, 0, 0, 0, 0, 1])"),
     {R"(setAttr "inputTarget[1].eyeMatrix": gives the eye 10° about X, and inputTarget[0].eyeMatrix gives 0° while the pair follows: each lid resolves the pair's follow and blink with its own element's eye, so the lids follow different eyes and at blink 1 their margins do not meet [pair-eye-mismatch])"}},
    // Looking sideways as the guide wires the eye (rotate order zyx), with a tilt too: follow
    // reads the eye's own turn about X, and nothing is said.
    {"EyeLooksSideways", rig(R"(, "follow[0]": 1, "followMaxAngle[0]": 30, "followOpen[0]": 0.3, "followClose[0]": 0.3,
                                "inputTarget[0].eyeMatrix": [0.8660254038, 0, -0.5, 0, 0, 1, 0, 0, 0.5, 0, 0.8660254038, 0, 0, 0, 0, 1],
                                "inputTarget[1].eyeMatrix": [0.8660254038, 0, -0.5, 0, 0, 1, 0, 0, 0.5, 0, 0.8660254038, 0, 0, 0, 0, 1])"), {}},
    {"EyeLooksDownAndSidewaysInZyx", rig(R"(, "follow[0]": 1, "followMaxAngle[0]": 30, "followOpen[0]": 0.3, "followClose[0]": 0.3,
                                "inputTarget[0].eyeMatrix": [0.8528685320, 0.3315879556, -0.4033171146, 0, -0.1503837332, 0.8957209911, 0.4184120444, 0, 0.5, -0.2961981327, 0.8137976813, 0, 0, 0, 0, 1],
                                "inputTarget[1].eyeMatrix": [0.8528685320, 0.3315879556, -0.4033171146, 0, -0.1503837332, 0.8957209911, 0.4184120444, 0, 0.5, -0.2961981327, 0.8137976813, 0, 0, 0, 0, 1])"), {}},
    // rotateX 20 then rotateY 30, as a joint ordered xyz turns: the matrix shows it.
    {"EyeTurnedInTheDefaultOrder", rig(R"(, "follow[0]": 1, "followMaxAngle[0]": 30, "followOpen[0]": 0.3, "followClose[0]": 0.3,
                                "inputTarget[0].eyeMatrix": [0.8660254038, 0, -0.5, 0, 0.1710100717, 0.9396926208, 0.2961981327, 0, 0.4698463104, -0.3420201433, 0.8137976813, 0, 0, 0, 0, 1],
                                "inputTarget[1].eyeMatrix": [0.8660254038, 0, -0.5, 0, 0.1710100717, 0.9396926208, 0.2961981327, 0, 0.4698463104, -0.3420201433, 0.8137976813, 0, 0, 0, 0, 1])"),
     {R"(setAttr "inputTarget[0].eyeMatrix": turns about X and then about Y with no turn about Z left over, as an eye joint turns whose rotate order applies X first (xyz, the default): follow reads the X angle of a Z, Y, X breakdown, which for such a turn is not the joint's rotateX, so looking sideways changes how far the lids follow; set the eye joint's rotate order to zyx [eye-turns-sideways])",
      R"(setAttr "inputTarget[1].eyeMatrix": turns about X and then about Y with no turn about Z left over, as an eye joint turns whose rotate order applies X first (xyz, the default): follow reads the X angle of a Z, Y, X breakdown, which for such a turn is not the joint's rotateX, so looking sideways changes how far the lids follow; set the eye joint's rotate order to zyx [eye-turns-sideways])"}},
    {"SingularEye", rig(R"(, "follow[1]": 1, "followMaxAngle[1]": 30, "followOpen[1]": 0.3, "followClose[1]": 0.3,
                           "inputTarget[1].eyeMatrix": [0, 0, 0, 0, 0, 0.9396926208, 0.3420201433, 0, 0, -0.3420201433, 0.9396926208, 0, 0, 0, 0, 1])"),
     {R"(setAttr "inputTarget[1].eyeMatrix": is singular (its X axis is scaled to 0): follow reads no turn from it and takes the eye as looking straight ahead, so the lids do not follow the eye [singular-eye])"}},
    {"SingularEyeWithoutFollow", rig(R"(, "inputTarget[1].eyeMatrix": [0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])"), {}},
    {"SingularEyeParentOfABulge", rig(R"(, "bulgeDisplacement[1]": 0.1, "bulgeRadius[1]": 40,
                                         "inputTarget[1].eyeParentMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1])"),
     {R"(setAttr "inputTarget[1].eyeParentMatrix": is singular (its Z axis is scaled to 0): the bulge's cone, placed by eyeMatrix × eyeParentMatrix, has no frame to open in [singular-eye])"}},
    {"ZeroEyeOfABulge", rig(R"(, "bulgeDisplacement[1]": 0.1, "bulgeRadius[1]": 40,
                               "inputTarget[1].eyeMatrix": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1])"),
     {R"(setAttr "inputTarget[1].eyeMatrix": has zero axes: the bulge's cone, placed by eyeMatrix × eyeParentMatrix, has no frame to open in [singular-eye])"}},
    // Which lid each target closes: an upper lid's target moves its vertices down about the
    // frame's X axis, a lower lid's up; the even element is the lower lid.
    {"PairWiredRight", lids(kLowerClosed, kUpperClosed), {}},
    {"PairOnTheUpperLid", lids(kUpperClosed, kUpperClosed),
     {R"(setAttr "inputTarget[0].inputMesh": closes the upper lid (it moves 2 vertices down about its frame's X axis, by 40° on average), as inputTarget[1].inputMesh does: a pair is a lower lid at its even element and an upper lid at its odd one, and with both targets on one lid the pair's blink closes that lid twice over and leaves the lower lid where it is [pair-same-side])"}},
    {"PairOnTheLowerLid", lids(kLowerClosed, kLowerClosed),
     {R"(setAttr "inputTarget[1].inputMesh": closes the lower lid (it moves 2 vertices up about its frame's X axis, by 30° on average), as inputTarget[0].inputMesh does: a pair is a lower lid at its even element and an upper lid at its odd one, and with both targets on one lid the pair's blink closes that lid twice over and leaves the upper lid where it is [pair-same-side])"}},
    {"PairSwapped", lids(kUpperClosed, kLowerClosed),
     {R"(setAttr "inputTarget[0].inputMesh": closes the upper lid (it moves 2 vertices down about its frame's X axis, by 40° on average) and inputTarget[1].inputMesh closes the lower lid (it moves 2 vertices up about its frame's X axis, by 30° on average): the lids sit in each other's slots (a pair is a lower lid at its even element and an upper lid at its odd one), so follow closes the lower lid as the eye looks down, blinkBias 0 keeps the upper lid still instead of the lower, and the y offsets are flipped on the lower lid [pair-swapped])"}},
    // The right eye's frame, mirrored in X: up is still up.
    {"PairWiredRightInAMirroredFrame", lids(kLowerClosed, kUpperClosed, R"(, "it[0].im": [-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], "it[1].im": [-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])"), {}},
    // A target that moves nothing, or a lone member, tells no pair.
    {"PairWithALoneTarget", lids(kUpperClosed, kLidsAtRest), {}},
    {"FollowOffLeavesTheEyeAlone", rig(R"(, "inputTarget[0].eyeMatrix": [0.8660254038, 0, -0.5, 0, 0, 1, 0, 0, 0.5, 0, 0.8660254038, 0, 0, 0, 0, 1])"), {}},
    {"BlendOutOfRange", rig(R"(, "blend[1]": -25)"),
     {R"(setAttr "blend[1]": holds -25, far outside what the lids take (the check's bound is 10 either way): the lid turns along its arc by blend times its target's sweep, and that far it wraps around the eye [blend-out-of-range])"}},
    {"BulgeOutOfRange", rig(R"(, "bulgeDisplacement[1]": 30, "bulgeRadius[1]": 40)"),
     {R"(setAttr "bulgeDisplacement[1]": pushes 30 on the cone's axis, more than the lids of geometry[0] measure across (1.414): the lids are thrown off the eye [bulge-out-of-range])"}},
    {"WeightBeyondTheGeometry", rig(R"(, "weightList[0].weights[1]": 0.5, "wl[0].w[4]": 0.5, "wl[0].w[7]": 0.5)"),
     {R"(setAttr "wl[0].w[4]": 2 painted weights lie beyond the 4 vertices of geometry[0] (the first at id 4): no vertex has them, and nothing reads them [weight-beyond-geometry])"}},
    {"WeightBeyondTheGeometryOutOfOrder", rig(R"(, "wl[0].w[7]": 0.5, "wl[0].w[4]": 0.5, "wl[0].w[1]": 0.5)"),
     {R"(setAttr "wl[0].w[4]": 2 painted weights lie beyond the 4 vertices of geometry[0] (the first at id 4): no vertex has them, and nothing reads them [weight-beyond-geometry])"}},
    {"WeightsForAGeometryNotDeformed", rig(R"(, "weightList[1].weights[0]": 0.5)"),
     {R"(setAttr "weightList[1].weights[0]": nothing reads it: the scene deforms geometry[0] only [weights-without-geometry])"}},
    {"EveryVisitedWeightZero", rig(R"(, "wl[0].w[1]": 0, "wl[0].w[3]": 0)", R"(, "members": [1, 3])"),
     {R"(setAttr "wl[0].w[3]": is 0 at every vertex the pass visits: the node leaves geometry[0] as it is [weights-all-zero])"}},
    {"SomeWeightsZero", rig(R"(, "wl[0].w[1]": 0, "wl[0].w[3]": 0)"), {}},
    // A value is named by the key that set it last, whether the whole map or one element of it.
    {"WholeMapThenAKey", rig(R"(, "weightList[0].weights": [0, 0, 0, 0], "wl[0].w[3]": 0)"),
     {R"(setAttr "wl[0].w[3]": is 0 at every vertex the pass visits: the node leaves geometry[0] as it is [weights-all-zero])"}},
    {"AKeyThenTheWholeMap", rig(R"(, "wl[0].w[3]": 0, "weightList[0].weights": [0, 0, 0, 0])"),
     {R"(setAttr "weightList[0].weights": is 0 at every vertex the pass visits: the node leaves geometry[0] as it is [weights-all-zero])"}},
    {"AKeyBeyondThenTheWholeMap", rig(R"(, "wl[0].w[4]": 0.5, "weightList[0].weights": [1, 1, 1, 1])", "", R"([{}, {"setAttr": {"weightList[0].weights[4]": 1}}])"),
     {R"(setAttr "weightList[0].weights": 1 painted weight lies beyond the 4 vertices of geometry[0] (the first at id 4): no vertex has it, and nothing reads it (frame 1) [weight-beyond-geometry])",
      R"(frames[1].setAttr "weightList[0].weights[4]": 1 painted weight lies beyond the 4 vertices of geometry[0] (the first at id 4): no vertex has it, and nothing reads it (frame 2) [weight-beyond-geometry])"}},
};
// clang-format on

class Check : public testing::TestWithParam<CheckCase> {};

// Splits at '\n' without keeping it. A final newline adds no empty last line, so "a\nb\n" and
// "a\nb" both give {"a", "b"}; a blank line in the middle is kept as an empty string, and empty
// text gives an empty list. That last case is what lets a silent run compare equal to a row
// without warnings.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Strictly less: after "a\n" the position is 2, the size of the text, and the loop ends
    // instead of adding an empty line.
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // When no newline is left, `end` is npos and the count is a huge number; substr cuts it
        // down to what remains, so the last line comes out whole.
        lines.push_back(text.substr(at, end - at));
        // npos needs its own branch: npos + 1 wraps round to 0, and the loop would start again
        // from the first line without end.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Runs `check` and then `run` on the same file and holds both to one list of expected lines. They
// print on different streams: check puts its warnings and a closing summary on stdout, run puts
// the warnings alone on stderr.
TEST_P(Check, NamesEachTrapOnceAndRunSaysTheSame) {
    const CheckCase& c = GetParam();
    TempFolder folder;
    // Written and later passed under its bare name, with the folder given separately, so the
    // messages read "scene.json: ..." and the expected texts need no temporary path.
    folder.write("scene.json", c.scene);
    const ProcessResult checked = lidmorph({"check", "scene.json"}, folder.path());
    std::vector<std::string> expected;
    // The table leaves this prefix out; it is the same for check's stdout and run's stderr, so one
    // list serves both comparisons.
    for (const std::string& warning : c.warnings) expected.push_back("lidmorph: warning: scene.json: " + warning);
    std::vector<std::string> printed = linesOf(checked.out);
    // Fatal on purpose: back() and pop_back() below are undefined on an empty list. If the program
    // printed nothing on stdout, its stderr is the useful clue.
    ASSERT_FALSE(printed.empty()) << checked.err;
    // A copy, not a reference, since pop_back() on the next line destroys the element. Taking the
    // summary off leaves the warnings alone for the comparison.
    const std::string summary = printed.back();
    printed.pop_back();
    // Compares number, order and words at once, so a trap printed twice, or an extra one, fails
    // here just as a missing one does.
    EXPECT_EQ(printed, expected);
    // Warnings make check exit with 1. That is kept apart from 2, the status the tests below
    // expect for input that is refused.
    EXPECT_EQ(checked.status, c.warnings.empty() ? 0 : 1) << checked.err;
    // The count comes from the table. One warning gives "lidmorph: scene.json: 1 warning", two
    // give "2 warnings", and none gives a sentence without a number.
    EXPECT_EQ(summary, c.warnings.empty() ? "lidmorph: scene.json: no traps found"
                                          : "lidmorph: scene.json: " + std::to_string(c.warnings.size()) +
                                                (c.warnings.size() == 1 ? " warning" : " warnings"));

    // run warns the same, once, on stderr, and plays as before.
    const ProcessResult run = lidmorph({"run", "scene.json", "--out", "out"}, folder.path());
    // Warnings do not make run fail: its status stays 0 for the very scenes on which check returns
    // 1.
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole of stderr is compared, with no line taken off, so run must print neither a summary
    // nor anything else there.
    EXPECT_EQ(linesOf(run.err), expected);
}

// Makes one test per row and names it by the row, for example
// Traps/Check.NamesEachTrapOnceAndRunSaysTheSame/ShortTarget, so a single case can be picked with
// a filter instead of by its index.
INSTANTIATE_TEST_SUITE_P(Traps, Check, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// Collects the scenes first and checks them afterwards, so that their number can be tested before
// the loop relies on it.
TEST(CheckCommand, TheExamplesAreClean) {
    // Every scene a user can start from, the gallery's included.
    std::vector<std::filesystem::path> scenes;
    // LIDMORPH_SOURCE_DIR has to be defined by the build as a string. The iterator throws if the
    // examples folder does not exist, which GoogleTest reports as a failure of this test.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(LIDMORPH_SOURCE_DIR) + "/examples")) {
        // Takes files by extension alone, at any depth. A .json file put under examples for
        // another purpose would be checked as a scene as well.
        if (entry.is_regular_file() && entry.path().extension() == ".json") scenes.push_back(entry.path());
    }
    // Without a lower bound the loop below would pass on an empty list, say after the folder's
    // files had moved. 3 is a floor, not the exact number, so adding examples needs no change
    // here.
    ASSERT_GE(scenes.size(), 3u);
    for (const auto& scene : scenes) {
        // No working folder is passed here, unlike in the other tests, because the path already
        // starts at the source directory.
        const ProcessResult checked = lidmorph({"check", scene.string()});
        // Not fatal, so one run reports all the scenes that have traps. Status 0 means no trap
        // left unsilenced: a scene that silences one through its own "checks" would pass too.
        EXPECT_EQ(checked.status, 0) << scene << ": " << checked.out << checked.err;
    }
}

// Three scenes in one folder: one with two traps for the shape of a record, one whose trap comes
// and goes for the frame ranges, and one with a misspelt attribute that both commands must refuse
// in the same words.
TEST(CheckCommand, PrintsJsonAndRefusesBadInputAsRunDoes) {
    TempFolder folder;
    // Two traps of different kinds: blink[0] sits at the even index while blink[1] is unset, and
    // blend[4] belongs to a pair with no mesh in either element.
    folder.write("scene.json", rig(R"(, "blink[0]": 0.5, "blend[4]": 1)"));
    const ProcessResult checked = lidmorph({"check", "scene.json", "--json"}, folder.path());
    // The JSON form keeps the exit status of the text form, so a script can branch on it before it
    // parses anything.
    EXPECT_EQ(checked.status, 1);
    // parse() throws on anything but a single JSON document, so this also proves that the text
    // form's summary line is not on stdout.
    const nlohmann::json report = nlohmann::json::parse(checked.out);
    EXPECT_EQ(report["format"], "lidmorph-check/1");
    EXPECT_EQ(report["scene"], "scene.json");
    // Fatal, because the records are then read by index, and reading past the end of a const array
    // is undefined in nlohmann::json.
    ASSERT_EQ(report["warnings"].size(), 2u);
    // The records do not follow the order of the scene's keys: blend[4] comes first although the
    // scene sets blink[0] before it.
    EXPECT_EQ(report["warnings"][0]["code"], "no-target-mesh");
    // "where" is the place as the text form prints it, with the key in quotes; "plug" below is the
    // bare name, which a script can use without taking a sentence apart.
    EXPECT_EQ(report["warnings"][0]["where"], "setAttr \"blend[4]\"");
    EXPECT_EQ(report["warnings"][0]["plug"], "blend[4]");
    EXPECT_EQ(report["warnings"][0]["silenced"], false);
    // The two counts are separate, and objects compare without regard to the order of their keys.
    EXPECT_EQ(report["summary"], (nlohmann::json{{"warnings", 2}, {"silenced", 0}}));
    EXPECT_EQ(report["warnings"][1]["plug"], "blink[0]");
    // "what" is the sentence alone. The place, the code and the frames, which the text form joins
    // into one line, have fields of their own.
    EXPECT_EQ(report["warnings"][1]["what"],
              "not read: a pair's blink is read at its odd index, and blink[1] is unset (the pass takes 0), so the "
              "pair never blinks");
    // Each record with the frames it holds in, as ranges: here every one of the three.
    EXPECT_EQ(report["warnings"][1]["frames"], nlohmann::json::parse("[[1, 3]]"));

    // blink[0] holds 0.3 throughout while blink[1] takes 0.5, 0.7, 0.3 and 0.9. The trap needs the
    // two to differ, so it holds in frames 1, 2 and 4 and pauses in frame 3, where both are 0.3.
    folder.write("partner.json", rig(R"(, "blink[0]": 0.3)", "",
                                     R"([{"setAttr": {"blink[1]": 0.5}}, {"setAttr": {"blink[1]": 0.7}},
                                         {"setAttr": {"blink[1]": 0.3}}, {"setAttr": {"blink[1]": 0.9}}])"));
    const nlohmann::json partner =
        nlohmann::json::parse(lidmorph({"check", "partner.json", "--json"}, folder.path()).out);
    // One record although blink[1] holds three different values while the trap lasts: a change in
    // the partner's value does not open a new record.
    ASSERT_EQ(partner["warnings"].size(), 1u) << partner.dump();
    // Ranges count frames from 1 and include both ends, so a lone frame is written as [4, 4]. The
    // text form says the same as "frames 1 to 2, 4".
    EXPECT_EQ(partner["warnings"][0]["frames"], nlohmann::json::parse("[[1, 2], [4, 4]]"));

    // A misspelt attribute is an error in the input, not a trap, so the scene is refused as a
    // whole.
    folder.write("bad.json", rig(R"(, "blnk[1]": 0.5)"));
    const ProcessResult bad = lidmorph({"check", "bad.json"}, folder.path());
    const ProcessResult badRun = lidmorph({"run", "bad.json", "--out", "out"}, folder.path());
    EXPECT_EQ(bad.status, 2);
    // Without --json a refused scene leaves stdout empty; the message goes to stderr.
    EXPECT_EQ(bad.out, "");
    // Compares the two commands with each other instead of with a fixed text, so the wording can
    // change as long as it changes in both.
    EXPECT_EQ(bad.err, badRun.err);
}

// A trap chosen on purpose is silenced by its code, for one plug or for all; silenced, it still
// counts in the JSON's summary, and run says nothing of it either.
TEST(CheckCommand, SilencesByCodeFromTheSceneAndTheCommandLine) {
    TempFolder folder;
    // Three traps: follow[1] lacks followOpen[1] and follow[0] lacks followClose[0], both
    // follow-one-way, and blink[0] is at the even index. Two share a code on different plugs,
    // which shows whether silencing by plug spares the other one.
    const std::string scene = rig(R"(, "follow[1]": 1, "followMaxAngle[1]": 30, "followClose[1]": 0.3,
                                     "follow[0]": 1, "followMaxAngle[0]": 30, "followOpen[0]": 0.3, "blink[0]": 0.5)");
    // Cuts the scene's last brace and adds a "checks" key beside setAttr; the final "}" of the
    // added text closes the scene again. The entry says fl[1] where the scene says follow[1], so a
    // match has to be made on the plug and not on its spelling.
    const std::string silenced =
        scene.substr(0, scene.size() - 1) + R"(, "checks": {"ignore": [{"code": "follow-one-way", "plug": "fl[1]"}]}})";
    folder.write("scene.json", silenced);

    const ProcessResult checked = lidmorph({"check", "scene.json", "--json"}, folder.path());
    // Still 1: silencing one trap leaves two that count.
    EXPECT_EQ(checked.status, 1);
    const nlohmann::json report = nlohmann::json::parse(checked.out);
    std::vector<std::pair<std::string, bool>> found;
    for (const nlohmann::json& w : report["warnings"]) found.emplace_back(w["plug"], w["silenced"]);
    // The silenced trap keeps its record and its place in the list and is merely flagged. The
    // order again differs from the scene's, which sets follow[1] before follow[0].
    EXPECT_EQ(found, (std::vector<std::pair<std::string, bool>>{
                         {"follow[0]", false}, {"follow[1]", true}, {"blink[0]", false}}));
    // "warnings" counts the unsilenced ones alone, so the two numbers add up to the three records.
    EXPECT_EQ(report["summary"], (nlohmann::json{{"warnings", 2}, {"silenced", 1}}));

    // The option takes codes separated by commas and no plug, so follow-one-way now covers
    // follow[0] too. It adds to the scene's own list: two follow traps and one blink trap make the
    // 3 silenced.
    const ProcessResult text =
        lidmorph({"check", "scene.json", "--ignore", "follow-one-way,pair-value-at-even-index"}, folder.path());
    EXPECT_EQ(text.status, 0) << text.out;
    // The full output: silenced traps get no lines in the text form, just their number in the
    // summary.
    EXPECT_EQ(text.out, "lidmorph: scene.json: no traps found (3 silenced)\n");

    const ProcessResult run = lidmorph({"run", "scene.json", "--out", "out"}, folder.path());
    EXPECT_EQ(run.status, 0);
    // This run has no --ignore, so the scene's own entry is the one silence in force, and two of
    // the three traps are still printed.
    EXPECT_EQ(linesOf(run.err).size(), 2u) << run.err;
    // A search for the name is enough here, as neither of the two remaining texts mentions
    // follow[1].
    EXPECT_EQ(run.err.find("follow[1]"), std::string::npos) << run.err;

    // A code that is none is refused, as a misspelt key is.
    const ProcessResult unknown = lidmorph({"check", "scene.json", "--ignore", "follow-oneway"}, folder.path());
    // An unknown code stops the command. Were it let through, a misspelt --ignore would silence
    // nothing and give no sign of it.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("\"follow-oneway\" is not a warning code"), std::string::npos) << unknown.err;
    // The nearest code, not the list of all.
    EXPECT_EQ(unknown.err, "lidmorph: error: --ignore: \"follow-oneway\" is not a warning code (did you mean "
                           "\"follow-one-way\"?)\n");
    // Built from the scene before its "checks" key was added, so the key appears once. "blink" is
    // a real attribute but not a code, and a code is what this field takes.
    folder.write("typo.json", scene.substr(0, scene.size() - 1) + R"(, "checks": {"ignore": [{"code": "blink"}]}})");
    // The first list spells out its type because the loop takes its element type from there; a
    // bare inner brace list gives the compiler nothing to deduce from.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"check", "typo.json"}, {"run", "typo.json", "--out", "out2"}}) {
        const ProcessResult typo = lidmorph(command, folder.path());
        EXPECT_EQ(typo.status, 2) << command[0];
        // The message leads to the entry by its path, with the list index counted from 0, and the
        // file name replaces the option name used for --ignore.
        EXPECT_NE(typo.err.find("typo.json: checks.ignore[0].code: \"blink\" is not a warning code"), std::string::npos)
            << typo.err;
    }
}

// Long and short names are one plug: two values for it in one setAttr are an error, naming both.
TEST(CheckCommand, RefusesOnePlugUnderTwoNames) {
    TempFolder folder;
    // To a JSON reader the two keys are different strings, so this is no duplicate key; the clash
    // appears once both names are resolved to the plug blend[1].
    folder.write("scene.json", rig(R"(, "b[1]": 0.5, "blend[1]": 0)"));
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"check", "scene.json"}, {"run", "scene.json", "--out", "out"}}) {
        const ProcessResult result = lidmorph(command, folder.path());
        EXPECT_EQ(result.status, 2);
        // Both commands must give the same full text. It is reported at the later key, blend[1],
        // and points back to the earlier b[1].
        EXPECT_EQ(result.err,
                  "lidmorph: error: scene.json: setAttr \"blend[1]\": the same plug as \"b[1]\" (blend[1]): a "
                  "plug takes one value per setAttr\n");
    }
    // run refuses the scene before it creates its output folder, so a failed run leaves nothing
    // behind that could pass for a result.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
    // In different frames the same plug is set twice on purpose.
    folder.write("frames.json", rig("", "", R"([{"setAttr": {"b[1]": 0.5}}, {"setAttr": {"blend[1]": 0}}])"));
    // The limit is one value per setAttr, not per scene: frame 1 sets 0.5 by the short name and
    // frame 2 sets 0 by the long one.
    EXPECT_EQ(lidmorph({"check", "frames.json"}, folder.path()).status, 0);
}

// Bad input with --json is the report's error, where in the file it is: a script parses it.
TEST(CheckCommand, PrintsBadInputAsJson) {
    TempFolder folder;
    // One broken file and the error expected for it.
    struct Bad {
        std::string text;
        // Both count from 1. They are held as JSON values so that they go straight into the
        // expected object below.
        nlohmann::json line, column;
        // The message without the "lidmorph: error:" prefix or the file name, which has a field of
        // its own.
        std::string message;
    };
    const std::vector<Bad> cases = {
        {"{\"format\": \"lidmorph-scene/1\",\n  \"geometry\": [}", 2, 16,
         "not valid JSON: parse error at line 2, column 16: syntax error while parsing value - unexpected '}'; "
         "expected '[', '{', or a literal"},
        {rig(",\n \"blnk[1]\": 0.5"), 2, 2, "setAttr \"blnk[1]\": unknown attribute 'blnk' (did you mean 'blink'?)"},
        {rig("", "", "[{},\n {\"remove\": [\"blend[0]\", \"x[0]\"]}]"), 2, 26,
         "frames[1].remove \"x[0]\": unknown attribute 'x' (did you mean 'blend'?)"},
        {"{\"format\": \"lidmorph-scene/1\", \"format\": 1}", 1, 32, "not valid scene JSON: duplicate key \"format\""},
        // The same key in an earlier object is no duplicate: the place is the second one's in its own object.
        {"{\"format\": \"lidmorph-scene/1\",\n \"geometry\": [{\"mesh\": \"a.obj\"},\n  {\"mesh\": \"b.obj\", "
         "\"mesh\": \"c.obj\"}]}",
         3, 21, "not valid scene JSON: duplicate key \"mesh\""},
        // Found by the check, after the reader: still at its place.
        {rig("", "",
             "[{}],\n \"checks\": {\"ignore\": [{\"plug\": \"blend[0]\",\n   \"code\": \"blend-out-of-rang\"}]}"),
         3, 4,
         "checks.ignore[0].code: \"blend-out-of-rang\" is not a warning code (did you mean \"blend-out-of-range\"?)"},
    };
    for (const Bad& bad : cases) {
        // Adds the broken text to any failure inside this pass of the loop; without it the cases
        // could not be told apart, as they share one file name.
        SCOPED_TRACE(bad.text);
        folder.write("bad.json", bad.text);
        const ProcessResult checked = lidmorph({"check", "bad.json", "--json"}, folder.path());
        EXPECT_EQ(checked.status, 2);
        // With --json, stdout holds a document even when the scene is refused, where the text form
        // leaves it empty.
        const nlohmann::json report = nlohmann::json::parse(checked.out);
        EXPECT_EQ(report["format"], "lidmorph-check/1");
        // Compares the whole object, so an additional field in the error would fail as well as a
        // wrong one.
        EXPECT_EQ(report["error"],
                  (nlohmann::json{
                      {"file", "bad.json"}, {"line", bad.line}, {"column", bad.column}, {"message", bad.message}}));
        // A report carries either "error" or "warnings", so a refused scene cannot be taken for
        // one that was checked and found to have none.
        EXPECT_EQ(report.count("warnings"), 0u);
        // The error line is said as without --json.
        EXPECT_EQ(checked.err, lidmorph({"check", "bad.json"}, folder.path()).err);
    }
}

} // namespace
