// One evaluation. The node gathers what the pass needs from the data block, the meshes and the
// iterator into plain per-pass and per-element inputs; the pass itself then runs on plain
// memory, split into vertex ranges on the host's thread pool.
#include "node/LidMorph.h"

#include <algorithm>
#include <cstddef>

#include <maya/MArrayDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include "node/GeometryReading.h"
#include "node/PaintedWeights.h"
#include "node/ReadingRules.h"
#include "shaping/Constants.h"
#include "shaping/DisplacementMeasure.h"
#include "shaping/LidPass.h"
#include "shaping/PairResolution.h"

namespace {

// computeDisplacements values; kModeRequested marks a pass that asked for a measurement.
const short kModeStored = 1;
const short kModeRequested = -1;

// The node-level arrays of a pair's inputs, opened once per pass in the order declared.
struct PairArrays {
    explicit PairArrays(MDataBlock& block)
        : blend(block.inputArrayValue(lidMorph::blend)), twist(block.inputArrayValue(lidMorph::twist)),
          offsetIn(block.inputArrayValue(lidMorph::offsetIn)), offsetMid(block.inputArrayValue(lidMorph::offsetMid)),
          offsetOut(block.inputArrayValue(lidMorph::offsetOut)), blink(block.inputArrayValue(lidMorph::blink)),
          blinkBias(block.inputArrayValue(lidMorph::blinkBias)), follow(block.inputArrayValue(lidMorph::follow)),
          followMaxAngle(block.inputArrayValue(lidMorph::followMaxAngle)),
          followOpen(block.inputArrayValue(lidMorph::followOpen)),
          followClose(block.inputArrayValue(lidMorph::followClose)),
          offsetInfluenceAngle(block.inputArrayValue(lidMorph::offsetInfluenceAngle)) {}

    MArrayDataHandle blend, twist, offsetIn, offsetMid, offsetOut, blink, blinkBias, follow, followMaxAngle, followOpen,
        followClose, offsetInfluenceAngle;
};

// An absent element reads as the default: 0, or the zero vector.
double readDouble(MArrayDataHandle& array, unsigned int index) {
    if (array.jumpToElement(index)) {
        return array.inputValue().asDouble();
    }
    return kAbsentElementValue;
}

MVector readVector(MArrayDataHandle& array, unsigned int index) {
    if (array.jumpToElement(index)) {
        return array.inputValue().asVector();
    }
    return MVector::zero;
}

// One member's values at its logical index; the pair reads this for both of its members.
MemberInputs readMember(PairArrays& arrays, unsigned int index) {
    MemberInputs member;
    member.blend = readDouble(arrays.blend, index);
    member.twist = readDouble(arrays.twist, index);
    member.offsetIn = readVector(arrays.offsetIn, index);
    member.offsetMid = readVector(arrays.offsetMid, index);
    member.offsetOut = readVector(arrays.offsetOut, index);
    member.follow = readDouble(arrays.follow, index);
    member.followMaxAngle = readDouble(arrays.followMaxAngle, index);
    member.followOpen = readDouble(arrays.followOpen, index);
    member.followClose = readDouble(arrays.followClose, index);
    return member;
}

// Both members, and what belongs to the pair: read at its odd index only.
void readPair(PairArrays& arrays, unsigned int evenIndex, unsigned int oddIndex, PairInputs& pair) {
    pair.even = readMember(arrays, evenIndex);
    pair.odd = readMember(arrays, oddIndex);
    pair.blink = readDouble(arrays.blink, oddIndex);
    pair.blinkBias = readDouble(arrays.blinkBias, oddIndex);
    pair.offsetInfluenceAngle = readDouble(arrays.offsetInfluenceAngle, oddIndex) * kDegreesToRadians;
}

// A moving vertex-member pair costs about this many units (still tests) more than a still one:
// measured with the dense and still workloads of the deform benchmark.
const double kMovedPairUnits = 50.0;

struct DeformTask {
    const LidPass* pass;
    PassScratch* scratch; // one per range
    unsigned int* moved;  // one per range
};

void deformTask(void* context, unsigned int range, unsigned int begin, unsigned int end) {
    const DeformTask& task = *static_cast<const DeformTask*>(context);
    task.moved[range] = deformRange(*task.pass, task.scratch[range], begin, end);
}

struct MeasureTask {
    const LaneKernels* kernels;
    MeshPoints target;
    MMatrix inverseFrame;
    const MPoint* points;
    const int* ids;
    double* maxima; // one per range
};

void measureTask(void* context, unsigned int range, unsigned int begin, unsigned int end) {
    const MeasureTask& task = *static_cast<const MeasureTask*>(context);
    task.maxima[range] =
        maxSweepChange(*task.kernels, task.target, task.inverseFrame, task.points, task.ids, begin, end);
}

} // namespace

double lidMorph::measureInRanges(const LaneKernels& kernels, const MeshPoints& target, const MMatrix& inverseFrame) {
    const unsigned int pointCount = m_points.length();
    const unsigned int ranges = m_ranges.plan(pointCount, pointCount);
    m_rangeMaxima.resize(ranges);
    MeasureTask task;
    task.kernels = &kernels;
    task.target = target;
    task.inverseFrame = inverseFrame;
    task.points = pointCount > 0 ? &m_points[0] : NULL;
    task.ids = pointCount > 0 ? &m_ids[0] : NULL;
    task.maxima = &m_rangeMaxima[0];
    m_ranges.run(measureTask, &task);
    // In range order, with the walk's strict comparison: the same value a single walk finds.
    double maximum = kNothingMoves;
    for (unsigned int r = 0; r < ranges; ++r) {
        maximum = largerSweepChange(maximum, m_rangeMaxima[r]);
    }
    return maximum;
}

void lidMorph::gatherBulges(MDataBlock& block, unsigned int elementCount, MArrayDataHandle& strengths,
                            MArrayDataHandle& radii, double envelope, const MMatrix& inverseWorld, int idBound) {
    m_bulges.clear();
    m_bulgeWeights.clear();
    m_bulgeWeightStarts.clear();
    MArrayDataHandle targets = block.inputArrayValue(inputTarget);
    for (unsigned int e = 0; e < elementCount; ++e, targets.next()) {
        // Only odd elements bulge, whether or not they hold a mesh.
        const unsigned int n = targets.elementIndex();
        if (n % 2 == 0) {
            continue;
        }
        double strength = kAbsentElementValue;
        if (strengths.jumpToElement(n)) {
            strength = envelope * strengths.inputValue().asDouble();
        }
        double radius = kAbsentElementValue;
        if (radii.jumpToElement(n)) {
            radius = radii.inputValue().asDouble() * kDegreesToRadians;
        }
        if (strength == 0.0 || radius == 0.0) {
            continue;
        }
        MDataHandle element = targets.inputValue();
        MMatrix K = element.child(eyeMatrix).asMatrix();
        K *= element.child(eyeParentMatrix).asMatrix();
        K *= inverseWorld;
        BulgeInput bulge;
        bulge.frame = bulgeFrame(K, K.inverse(), strength, bulgeCone(radius));
        bulge.weightsById = NULL;
        bulge.weightCount = 0;
        m_bulges.push_back(bulge);

        // The weights by vertex id, up to the largest weighted id that a visited vertex has:
        // absent ones, and ids beyond, read as 1, so an unweighted element stores nothing.
        const std::size_t start = m_bulgeWeights.size();
        m_bulgeWeightStarts.push_back(start);
        MArrayDataHandle weights(element.child(targetWeights));
        const unsigned int weightCount = weights.elementCount();
        for (unsigned int w = 0; w < weightCount; ++w, weights.next()) {
            const unsigned int id = weights.elementIndex();
            if (id < static_cast<unsigned int>(idBound)) {
                if (start + id >= m_bulgeWeights.size()) {
                    m_bulgeWeights.resize(start + id + 1, 1.0f);
                }
                m_bulgeWeights[start + id] = weights.inputValue().asFloat();
            }
        }
    }
    // Placed once every element's weights are in the buffer, which may have moved meanwhile.
    for (std::size_t b = 0; b < m_bulges.size(); ++b) {
        const std::size_t start = m_bulgeWeightStarts[b];
        const std::size_t end = b + 1 < m_bulges.size() ? m_bulgeWeightStarts[b + 1] : m_bulgeWeights.size();
        m_bulges[b].weightCount = static_cast<int>(end - start);
        m_bulges[b].weightsById = end > start ? &m_bulgeWeights[start] : NULL;
    }
}

short lidMorph::gatherMembers(MDataBlock& block, MArrayDataHandle& targets, unsigned int elementCount,
                              const MMatrix& inverseWorld, short mode, const LaneKernels& kernels) {
    PairArrays pairArrays(block);
    MArrayDataHandle maxDisplacementArray = block.inputArrayValue(maxDisplacement);
    m_members.clear();
    PairInputs pair;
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
        MemberBlendInput member;
        MObject targetMesh = targetHandle.asMesh();
        MFnMesh targetFn(targetMesh);
        member.target = readMeshPoints(targetFn);
        MDataHandle oppositeHandle = element.child(inputOppositeMesh);
        member.hasOpposite = oppositeHandle.type() == MFnData::kMesh;
        if (member.hasOpposite) {
            MObject oppositeMesh = oppositeHandle.asMesh();
            MFnMesh oppositeFn(oppositeMesh);
            member.opposite = readMeshPoints(oppositeFn);
        } else {
            member.opposite = member.target;
        }

        MMatrix F = element.child(inputMatrix).asMatrix();
        F *= inverseWorld;
        const MMatrix Finv = F.inverse();

        readPair(pairArrays, evenIndex, oddIndex, pair);

        // A stored value is used only in "Stored" mode; otherwise the element is reset to -1
        // through its plug and measured. Writing the node's own plug during the pass is how the
        // measurement outlives it; the write's status is deliberately not examined.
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
        double maximum = reachable ? maxHandle.asDouble() : kNothingMoves;
        if (reachable && maximum < 0.0) {
            maximum = measureInRanges(kernels, member.target, Finv);
            maxHandle.set(maximum);
        }

        const double eyeAngle = eyeAngleDegrees(element.child(eyeMatrix).asMatrix());
        LidParameters lid;
        resolveLidParameters(odd, pair, eyeAngle, m_knots, lid);
        member.frame = blendFrame(F, Finv, lid, pair.offsetInfluenceAngle, maximum, member.hasOpposite);
        m_members.push_back(member);
    }
    return mode;
}

void lidMorph::runPass(const LidPass& pass, unsigned int multiIndex) {
    if (multiIndex >= m_movedLastPass.size()) {
        m_movedLastPass.resize(multiIndex + 1, 0.0);
    }
    // The work is planned on what moved in this geometry's last pass: results never depend on the plan.
    const double units = static_cast<double>(pass.count) * (pass.memberCount + pass.bulgeCount + 1) +
                         kMovedPairUnits * m_movedLastPass[multiIndex];
    const unsigned int ranges = m_ranges.plan(pass.count, units);
    m_rangeMoved.resize(ranges);
    if (m_scratch.size() < ranges) {
        m_scratch.resize(ranges);
    }
    DeformTask task;
    task.pass = &pass;
    task.scratch = &m_scratch[0];
    task.moved = &m_rangeMoved[0];
    m_ranges.run(deformTask, &task);
    double moved = 0.0;
    for (unsigned int r = 0; r < ranges; ++r) {
        moved += m_rangeMoved[r];
    }
    m_movedLastPass[multiIndex] = moved;
}

MStatus lidMorph::deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex) {
    const double envelopeValue = static_cast<double>(block.inputValue(envelope).asFloat());
    MArrayDataHandle targets = block.inputArrayValue(inputTarget);
    const unsigned int elementCount = targets.elementCount();
    if (envelopeValue == 0.0 || elementCount == 0) {
        return MStatus::kSuccess;
    }

    // Gather: the geometry, then every member and bulge, into plain inputs.
    MArrayDataHandle bulgeDisplacementArray = block.inputArrayValue(bulgeDisplacement);
    MArrayDataHandle bulgeRadiusArray = block.inputArrayValue(bulgeRadius);
    MDataHandle modeHandle = block.inputValue(computeDisplacements);
    const LaneKernels& kernels = activeLaneKernels();
    const MMatrix inverseWorld = mat.inverse();

    // Statuses of the reads below are not examined: a geometry without points gives an empty
    // pass, which writes back what it read.
    iter.allPositions(m_points, MSpace::kObject);
    const unsigned int pointCount = m_points.length();
    // Sized here, written range by range as the pass reaches it.
    m_deltas.setLength(pointCount);
    bool idsConsecutive = false;
    const int idBound = readIterationIds(iter, pointCount, m_ids, &idsConsecutive) + 1;

    const short mode = gatherMembers(block, targets, elementCount, inverseWorld, modeHandle.asShort(), kernels);
    gatherBulges(block, elementCount, bulgeDisplacementArray, bulgeRadiusArray, envelopeValue, inverseWorld, idBound);
    const bool painted = readPaintedWeights(block, multiIndex, idBound, m_paintedWeights);

    // Plan and run.
    LidPass pass;
    pass.points = pointCount > 0 ? &m_points[0] : NULL;
    pass.deltas = pointCount > 0 ? &m_deltas[0] : NULL;
    pass.ids = pointCount > 0 ? &m_ids[0] : NULL;
    pass.idsConsecutive = idsConsecutive;
    pass.count = pointCount;
    pass.members = m_members.empty() ? NULL : &m_members[0];
    pass.memberCount = static_cast<unsigned int>(m_members.size());
    pass.bulges = m_bulges.empty() ? NULL : &m_bulges[0];
    pass.bulgeCount = static_cast<unsigned int>(m_bulges.size());
    pass.envelope = envelopeValue;
    pass.paintedById = painted ? &m_paintedWeights[0] : NULL;
    pass.paintedCount = painted ? static_cast<int>(m_paintedWeights.size()) : 0;
    pass.falloffTable = m_falloffTable;
    pass.falloffStep = m_falloffStep;
    pass.kernels = &kernels;
    runPass(pass, multiIndex);

    if (mode == kModeRequested) {
        modeHandle.set(kModeStored);
        MGlobal::displayInfo("[" + name() + "] maxDisplacement values have been stored successfully.");
    }

    // The write-back's status is not examined: the pass reports success on every path.
    iter.setAllPositions(m_points, MSpace::kObject);
    return MStatus::kSuccess;
}
