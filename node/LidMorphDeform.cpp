// One evaluation: blend every target into the delta buffer, apply the envelope, bulge, write.
#include "node/LidMorph.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include "shaping/BulgePass.h"
#include "shaping/MemberBlend.h"
#include "shaping/PairResolution.h"

namespace {

// computeDisplacements values; kRequested marks a pass that asked for a measurement.
const short kModeStored = 1;
const short kModeRequested = -1;

double readDouble(MArrayDataHandle& array, unsigned int index) {
    if (array.jumpToElement(index)) {
        return array.inputValue().asDouble();
    }
    return 0.0;
}

MVector readVector(MArrayDataHandle& array, unsigned int index) {
    if (array.jumpToElement(index)) {
        return array.inputValue().asVector();
    }
    return MVector::zero;
}

bool isZero(const MVector& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

} // namespace

MStatus lidMorph::deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int /*multiIndex*/) {
    const double envelopeValue = static_cast<double>(block.inputValue(envelope).asFloat());
    MArrayDataHandle targets = block.inputArrayValue(inputTarget);
    const unsigned int elementCount = targets.elementCount();
    if (envelopeValue == 0.0 || elementCount == 0) {
        return MStatus::kSuccess;
    }

    MArrayDataHandle blendArray = block.inputArrayValue(blend);
    MArrayDataHandle twistArray = block.inputArrayValue(twist);
    MArrayDataHandle offsetInArray = block.inputArrayValue(offsetIn);
    MArrayDataHandle offsetMidArray = block.inputArrayValue(offsetMid);
    MArrayDataHandle offsetOutArray = block.inputArrayValue(offsetOut);
    MArrayDataHandle blinkArray = block.inputArrayValue(blink);
    MArrayDataHandle blinkBiasArray = block.inputArrayValue(blinkBias);
    MArrayDataHandle followArray = block.inputArrayValue(follow);
    MArrayDataHandle followMaxAngleArray = block.inputArrayValue(followMaxAngle);
    MArrayDataHandle followOpenArray = block.inputArrayValue(followOpen);
    MArrayDataHandle followCloseArray = block.inputArrayValue(followClose);
    MArrayDataHandle offsetInfluenceAngleArray = block.inputArrayValue(offsetInfluenceAngle);
    MArrayDataHandle maxDisplacementArray = block.inputArrayValue(maxDisplacement);
    MArrayDataHandle bulgeDisplacementArray = block.inputArrayValue(bulgeDisplacement);
    MArrayDataHandle bulgeRadiusArray = block.inputArrayValue(bulgeRadius);
    MDataHandle modeHandle = block.inputValue(computeDisplacements);
    short mode = modeHandle.asShort();

    const MMatrix inverseWorld = mat.inverse();

    iter.allPositions(m_points, MSpace::kObject);
    const unsigned int pointCount = m_points.length();
    m_deltas.setLength(pointCount);
    for (unsigned int i = 0; i < pointCount; ++i) {
        m_deltas[i] = MVector::zero;
    }

    PairInputs pair;
    LidParameters lid;
    for (unsigned int e = 0; e < elementCount; ++e, targets.next()) {
        const unsigned int index = targets.elementIndex();
        const bool odd = index % 2 != 0;
        const unsigned int evenIndex = odd ? index - 1 : index;
        const unsigned int oddIndex = evenIndex + 1;

        MDataHandle element = targets.inputValue();
        MDataHandle targetHandle = element.child(inputMesh);
        if (targetHandle.type() != MFnData::kMesh) {
            continue;
        }
        MObject targetMesh = targetHandle.asMesh();
        MFnMesh targetFn(targetMesh);
        MDataHandle oppositeHandle = element.child(inputOppositeMesh);
        const bool hasOpposite = oppositeHandle.type() == MFnData::kMesh;
        MObject oppositeMesh = hasOpposite ? oppositeHandle.asMesh() : targetMesh;
        MFnMesh oppositeFn(oppositeMesh);

        MMatrix frame = element.child(inputMatrix).asMatrix();
        frame *= inverseWorld;
        const MMatrix inverseFrame = frame.inverse();

        pair.even.blend = readDouble(blendArray, evenIndex);
        pair.odd.blend = readDouble(blendArray, oddIndex);
        pair.even.twist = readDouble(twistArray, evenIndex);
        pair.odd.twist = readDouble(twistArray, oddIndex);
        pair.even.offsetIn = readVector(offsetInArray, evenIndex);
        pair.odd.offsetIn = readVector(offsetInArray, oddIndex);
        pair.even.offsetMid = readVector(offsetMidArray, evenIndex);
        pair.odd.offsetMid = readVector(offsetMidArray, oddIndex);
        pair.even.offsetOut = readVector(offsetOutArray, evenIndex);
        pair.odd.offsetOut = readVector(offsetOutArray, oddIndex);
        pair.blink = readDouble(blinkArray, oddIndex);
        pair.blinkBias = readDouble(blinkBiasArray, oddIndex);
        pair.even.follow = readDouble(followArray, evenIndex);
        pair.odd.follow = readDouble(followArray, oddIndex);
        pair.even.followMaxAngle = readDouble(followMaxAngleArray, evenIndex);
        pair.odd.followMaxAngle = readDouble(followMaxAngleArray, oddIndex);
        pair.even.followOpen = readDouble(followOpenArray, evenIndex);
        pair.odd.followOpen = readDouble(followOpenArray, oddIndex);
        pair.even.followClose = readDouble(followCloseArray, evenIndex);
        pair.odd.followClose = readDouble(followCloseArray, oddIndex);
        pair.offsetInfluenceAngle = readDouble(offsetInfluenceAngleArray, oddIndex) * 0.01745329;

        // A stored value is used only in "Stored" mode; otherwise the element is reset to
        // -1 through its plug and measured.
        MDataHandle maxHandle;
        bool reachable = true;
        if (maxDisplacementArray.jumpToElement(index) && mode == kModeStored) {
            maxHandle = maxDisplacementArray.inputValue();
        } else {
            MPlug plug(thisMObject(), maxDisplacement);
            plug.elementByLogicalIndex(index).setValue(-1.0);
            reachable = maxDisplacementArray.jumpToElement(index);
            if (reachable) {
                maxHandle = maxDisplacementArray.inputValue();
            }
            mode = kModeRequested;
        }
        // An element the plug write did not make reachable stays unmeasured this pass.
        double maxDisplacementValue = reachable ? maxHandle.asDouble() : -1.0;
        if (reachable && maxDisplacementValue < 0.0) {
            maxDisplacementValue = measureMaxDisplacement(iter, targetFn, inverseFrame, maxHandle);
        }

        const double eyeAngle = eyeAngleDegrees(element.child(eyeMatrix).asMatrix());
        resolveLidParameters(odd, pair, eyeAngle, m_knots, lid);

        blendMember(iter, m_points, m_deltas, targetFn, oppositeFn, hasOpposite, frame, inverseFrame, lid,
                    pair.offsetInfluenceAngle, maxDisplacementValue);
    }

    for (unsigned int i = 0; i < pointCount; ++i) {
        MVector& delta = m_deltas[i];
        if (isZero(delta)) {
            continue;
        }
        MPoint& point = m_points[i];
        delta.x *= envelopeValue;
        delta.y *= envelopeValue;
        delta.z *= envelopeValue;
        point.x += delta.x;
        point.y += delta.y;
        point.z += delta.z;
        delta = MVector::zero;
    }

    BulgeAttributes bulgeAttributes;
    bulgeAttributes.inputTarget = inputTarget;
    bulgeAttributes.targetWeights = targetWeights;
    bulgeAttributes.eyeMatrix = eyeMatrix;
    bulgeAttributes.eyeParentMatrix = eyeParentMatrix;
    applyBulge(block, bulgeAttributes, elementCount, bulgeDisplacementArray, bulgeRadiusArray, envelopeValue,
               inverseWorld, iter, m_points, m_deltas, m_falloffTable, m_falloffStep);

    for (unsigned int i = 0; i < pointCount; ++i) {
        const MVector& delta = m_deltas[i];
        if (!isZero(delta)) {
            MPoint& point = m_points[i];
            point.x += delta.x;
            point.y += delta.y;
            point.z += delta.z;
        }
    }

    if (mode == kModeRequested) {
        modeHandle.set(kModeStored);
        MGlobal::displayInfo("[" + name() + "] maxDisplacement values have been stored successfully.");
    }

    iter.setAllPositions(m_points, MSpace::kObject);
    return MStatus::kSuccess;
}
