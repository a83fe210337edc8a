/*
 * Ties the deformer to Maya: the node's type id and attribute handles, the tracking of changed
 * weights, the choice of vector path and thin wrappers over the shaping functions. Maya reports
 * changed plugs through setDependentsDirty or, under the Evaluation Manager, through
 * preEvaluation, and both feed m_paintedWeights. The constructor prepares m_knots, which
 * fitOffsetCurve then works in.
 */
#include "node/LidMorph.h"

#include <cstdlib>

#include <maya/MGlobal.h>
#include <maya/MString.h>
#if MAYA_API_VERSION >= 201600
#include <maya/MEvaluationNodeIterator.h>
#endif

#include "node/GeometryReading.h"
#include "shaping/DisplacementMeasure.h"
#include "shaping/FalloffTable.h"
#include "shaping/FollowEasing.h"

// Binary scenes identify the node type by this number, so changing it would leave nodes in saved
// files unknown.
MTypeId lidMorph::id(362500);

// The attribute handles are static, shared by the node's instances, and null until an attribute is
// assigned to them.
MObject lidMorph::inputTarget;
MObject lidMorph::inputMesh;
MObject lidMorph::inputOppositeMesh;
MObject lidMorph::inputMatrix;
MObject lidMorph::eyeMatrix;
MObject lidMorph::eyeParentMatrix;
MObject lidMorph::targetWeights;

MObject lidMorph::blend;
MObject lidMorph::twist;
MObject lidMorph::offsetIn;
MObject lidMorph::offsetMid;
MObject lidMorph::offsetOut;
MObject lidMorph::blink;
MObject lidMorph::blinkBias;
MObject lidMorph::follow;
MObject lidMorph::followMaxAngle;
MObject lidMorph::followOpen;
MObject lidMorph::followClose;
MObject lidMorph::offsetInfluenceAngle;
MObject lidMorph::maxDisplacement;
MObject lidMorph::bulgeDisplacement;
MObject lidMorph::bulgeRadius;

MObject lidMorph::computeDisplacements;

MObject lidMorph::offsetInX;
MObject lidMorph::offsetInY;
MObject lidMorph::offsetInZ;
MObject lidMorph::offsetMidX;
MObject lidMorph::offsetMidY;
MObject lidMorph::offsetMidZ;
MObject lidMorph::offsetOutX;
MObject lidMorph::offsetOutY;
MObject lidMorph::offsetOutZ;

lidMorph::lidMorph()
    : m_falloffStep(kFalloffStep), m_falloffTable(kBulgeFalloffTable), m_work(), m_workLock(), m_paintedWeights() {
    initOffsetKnots(m_knots);
}

lidMorph::~lidMorph() {}

// Runs while Maya spreads dirtiness, so nothing here may evaluate a plug. Plugs are handed on
// unfiltered, weights or not.
MStatus lidMorph::setDependentsDirty(const MPlug& plug, MPlugArray& plugArray) {
    m_paintedWeights.plugDirtied(plug);
    return MPxDeformerNode::setDependentsDirty(plug, plugArray);
}

#if MAYA_API_VERSION >= 201600
// The Evaluation Manager does not spread dirtiness through setDependentsDirty during evaluation,
// so changed weights are picked up here. The dirty plugs are walked only when a weight is among
// them.
MStatus lidMorph::preEvaluation(const MDGContext& context, const MEvaluationNode& evaluationNode) {
    // In any context: a map read in one is no map of another whose weights differ.
    if (evaluationNode.dirtyPlugExists(weightList) || evaluationNode.dirtyPlugExists(weights)) {
        for (MEvaluationNodeIterator dirty = evaluationNode.iterator(); !dirty.isDone(); dirty.next()) {
            m_paintedWeights.plugDirtied(dirty.plug());
        }
    }
    return MPxDeformerNode::preEvaluation(context, evaluationNode);
}
#endif

void* lidMorph::creator() { return new lidMorph(); }

void lidMorph::selectVectorPath() {
    const VectorPathChoice choice = vectorPathFromEnvironment();
    // Applied before any warning: a refused request still leaves a usable path chosen.
    useVectorPath(choice.path);
    if (choice.requestRefused) {
        const char* requested = std::getenv("LIDMORPH_SIMD");
        MString text = MString("lidMorph: LIDMORPH_SIMD=\"") + (requested != NULL ? requested : "") + "\" ";
        text += choice.requestUnknown ? "names no vector path (auto, avx512, avx, sse2 or scalar)"
                                      : "is not a path this CPU runs";
        text += MString("; running the widest it runs, ") + vectorPathName(choice.path) + ".";
        MGlobal::displayWarning(text);
    }
}

double lidMorph::followEasing(double ratio, double open, double close, bool side, double weight) const {
    // The leading :: matters: without it the member would call itself without end.
    return ::followEasing(ratio, open, close, side, weight);
}

// Works in the node's own m_knots, which a fit rewrites, so calls on one instance must not
// overlap. DeformScratch carries separate knots for a pass.
void lidMorph::fitOffsetCurve(double in, double mid, double out, OffsetCurve& curve) {
    ::fitOffsetCurve(m_knots, in, mid, out, curve);
}

double lidMorph::measureMaxDisplacement(MItGeometry& iter, const MFnMesh& target, const MMatrix& inverseFrame,
                                        MDataHandle& handle) const {
    MPointArray positions;
    iter.allPositions(positions, MSpace::kObject);
    const unsigned int count = positions.length();
    std::vector<int> ids;
    // Pairs positions[i] with vertex ids[i]: a set of vertices 4, 7 and 9 gives count 3 and ids 4,
    // 7, 9. The walk starts where iter stands, so it must come in at its first item; it is left
    // reset.
    walkIterationIds(iter, count, ids);
    // With no points there is no element 0 to take the address of, so kNothingMoves is the result
    // instead.
    const double maximum = count > 0 ? maxSweepChange(activeLaneKernels(), readMeshPoints(target), inverseFrame,
                                                      &positions[0], &ids[0], 0, count)
                                     : kNothingMoves;
    handle.set(maximum);
    return maximum;
}
