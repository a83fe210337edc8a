// The node's attribute interface. Defaults of -1000 are what an element reads when it exists
// without a value; a missing element reads the deform pass's own fallback instead.
#include "node/LidMorph.h"
#include "node/ReadingRules.h"

#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>

namespace {

// Shared by every per-target number and by the vertex weights. Being negative, it makes a
// maxDisplacement element that exists without a value fail the below-zero test in cpuOnlyReason,
// so such an element counts as one still to be measured.
const double kUnsetDefault = -1000.0;

// Derives the child names from the parent's: "offsetIn" and "oi" give offsetInX with short name
// oix, and so on. The children come back through the references because initialize keeps them in
// static members. Their default is 0, so an element that exists without a value reads as the same
// zero vector that readVector returns for a missing one.
MObject createTriple(MFnNumericAttribute& numeric, const char* name, const char* shortName, MObject& x, MObject& y,
                     MObject& z) {
    const MString longName(name);
    const MString brief(shortName);
    x = numeric.create(longName + "X", brief + "x", MFnNumericData::kDouble, 0.0);
    y = numeric.create(longName + "Y", brief + "y", MFnNumericData::kDouble, 0.0);
    z = numeric.create(longName + "Z", brief + "z", MFnNumericData::kDouble, 0.0);
    // The function set works on whatever it created last, so the parent has to be made after its
    // children and before the array flags, which would otherwise land on the Z child.
    MObject parent = numeric.create(longName, brief, x, y, z);
    numeric.setArray(true);
    numeric.setUsesArrayDataBuilder(true);
    return parent;
}

// A per-target number: array, builder, then the optional limits, keyable or channel box.
MObject createPerTarget(MFnNumericAttribute& numeric, const char* name, const char* shortName, bool keyable,
                        bool channelBox, bool hasMin, bool hasMax, double maxValue) {
    // Every setter below acts on this new attribute until the next create call on the same
    // function set, so all flags must be set before returning.
    MObject attribute = numeric.create(name, shortName, MFnNumericData::kDouble, kUnsetDefault);
    numeric.setArray(true);
    numeric.setUsesArrayDataBuilder(true);
    if (hasMin) {
        // The lower limit is fixed at 0; only the upper one varies by caller.
        numeric.setMin(0.0);
    }
    if (hasMax) {
        // maxValue counts only together with hasMax; callers without an upper limit pass 0.0 as a
        // filler.
        numeric.setMax(maxValue);
    }
    if (keyable) {
        numeric.setKeyable(true);
    }
    if (channelBox) {
        numeric.setChannelBox(true);
    }
    return attribute;
}

} // namespace

// Children are created before the compound that takes them in, and every attribute is added before
// attributeAffects names it; keep that order when adding an input.
MStatus lidMorph::initialize() {
    MFnTypedAttribute typed;
    MFnMatrixAttribute matrix;
    MFnNumericAttribute numeric;
    MFnEnumAttribute enumeration;
    MFnCompoundAttribute compound;

    inputMesh = typed.create("inputMesh", "i", MFnData::kMesh, MObject::kNullObj);
    addAttribute(inputMesh);
    inputOppositeMesh = typed.create("inputOppositeMesh", "io", MFnData::kMesh, MObject::kNullObj);
    addAttribute(inputOppositeMesh);

    inputMatrix = matrix.create("inputMatrix", "im", MFnMatrixAttribute::kDouble);
    addAttribute(inputMatrix);
    eyeMatrix = matrix.create("eyeMatrix", "em", MFnMatrixAttribute::kDouble);
    addAttribute(eyeMatrix);
    eyeParentMatrix = matrix.create("eyeParentMatrix", "epm", MFnMatrixAttribute::kDouble);
    addAttribute(eyeParentMatrix);

    // The four flags read keyable, channel box, minimum, maximum. Blend and twist have neither
    // limit, so values below 0 or above 1 reach the pass.
    blend = createPerTarget(numeric, "blend", "b", true, false, false, false, 0.0);
    addAttribute(blend);
    twist = createPerTarget(numeric, "twist", "t", true, false, false, false, 0.0);
    addAttribute(twist);

    offsetIn = createTriple(numeric, "offsetIn", "oi", offsetInX, offsetInY, offsetInZ);
    addAttribute(offsetIn);
    offsetMid = createTriple(numeric, "offsetMid", "om", offsetMidX, offsetMidY, offsetMidZ);
    addAttribute(offsetMid);
    offsetOut = createTriple(numeric, "offsetOut", "oo", offsetOutX, offsetOutY, offsetOutZ);
    addAttribute(offsetOut);

    blink = createPerTarget(numeric, "blink", "bl", true, false, true, true, 1.0);
    addAttribute(blink);
    blinkBias = createPerTarget(numeric, "blinkBias", "blb", true, false, true, true, 1.0);
    addAttribute(blinkBias);
    follow = createPerTarget(numeric, "follow", "fl", true, false, true, true, 1.0);
    addAttribute(follow);

    followMaxAngle = createPerTarget(numeric, "followMaxAngle", "fma", false, true, true, true, 90.0);
    addAttribute(followMaxAngle);
    followOpen = createPerTarget(numeric, "followOpen", "fo", false, true, true, true, 1.0);
    addAttribute(followOpen);
    followClose = createPerTarget(numeric, "followClose", "fc", false, true, true, true, 1.0);
    addAttribute(followClose);
    // Entered in degrees; readPair converts it to radians, as gatherBulges does for bulgeRadius.
    offsetInfluenceAngle = createPerTarget(numeric, "offsetInfluenceAngle", "oia", false, true, true, true, 180.0);
    addAttribute(offsetInfluenceAngle);

    // Deliberately without a minimum: gatherMembers writes -1 into an element to ask for a
    // measurement, and a limit of 0 would stand in the way of that.
    maxDisplacement = createPerTarget(numeric, "maxDisplacement", "md", false, false, false, false, 0.0);
    addAttribute(maxDisplacement);
    bulgeDisplacement = createPerTarget(numeric, "bulgeDisplacement", "bd", false, true, true, false, 0.0);
    addAttribute(bulgeDisplacement);
    bulgeRadius = createPerTarget(numeric, "bulgeRadius", "br", false, true, true, true, 90.0);
    addAttribute(bulgeRadius);

    // One weight per vertex id within each inputTarget element. It is made by hand because
    // createPerTarget produces doubles while the bulge weights are floats.
    targetWeights = numeric.create("targetWeights", "tw", MFnNumericData::kFloat, kUnsetDefault);
    numeric.setMin(0.0);
    numeric.setMax(1.0);
    numeric.setArray(true);
    numeric.setReadable(true);
    numeric.setUsesArrayDataBuilder(true);
    addAttribute(targetWeights);

    // More than a user setting: after a pass that was asked to measure, deformIn writes a new mode
    // back into this value.
    computeDisplacements = enumeration.create("computeDisplacements", "cs", 0);
    enumeration.addField(kModeRunName, kModeRun);
    enumeration.addField(kModeStoredName, kModeStored);
    enumeration.setChannelBox(true);
    addAttribute(computeDisplacements);

    // The logical index of an element ties its meshes and matrices to the node-level arrays:
    // inputTarget[3] takes its values from those arrays by index 3, or by the index the pair rules
    // derive from it.
    inputTarget = compound.create("inputTarget", "it");
    compound.setArray(true);
    compound.addChild(inputMesh);
    compound.addChild(inputOppositeMesh);
    compound.addChild(inputMatrix);
    compound.addChild(eyeMatrix);
    compound.addChild(eyeParentMatrix);
    compound.addChild(targetWeights);
    compound.setUsesArrayDataBuilder(true);
    addAttribute(inputTarget);

    // An input that the pass reads but that no entry here covers would leave the output geometry
    // clean when it changes. The loop takes its count from the array, so a new entry needs no
    // other edit.
    const MObject* affecting[] = {&blend,           &twist,
                                  &offsetIn,        &offsetMid,
                                  &offsetOut,       &blink,
                                  &blinkBias,       &follow,
                                  &followMaxAngle,  &followOpen,
                                  &followClose,     &offsetInfluenceAngle,
                                  &maxDisplacement, &bulgeDisplacement,
                                  &bulgeRadius,     &computeDisplacements,
                                  &inputTarget};
    for (unsigned int i = 0; i < sizeof(affecting) / sizeof(affecting[0]); ++i) {
        attributeAffects(*affecting[i], outputGeom);
    }
    return MStatus::kSuccess;
}
