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
#include "node/RangedMeasure.h"
#include "node/ReadingRules.h"
#include "shaping/Constants.h"
#include "shaping/DisplacementMeasure.h"
#include "shaping/LidPass.h"
#include "shaping/PairResolution.h"

namespace {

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

// Both members, and what belongs to the pair, each where the reading rules read it.
void readPair(PairArrays& arrays, unsigned int index, PairInputs& pair) {
    pair.even = readMember(arrays, pairEvenIndex(index));
    pair.odd = readMember(arrays, pairOddIndex(index));
    const unsigned int pairIndex = readIndex(kReadByPair, index);
    pair.blink = readDouble(arrays.blink, pairIndex);
    pair.blinkBias = readDouble(arrays.blinkBias, pairIndex);
    pair.offsetInfluenceAngle = readDouble(arrays.offsetInfluenceAngle, pairIndex) * kDegreesToRadians;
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

} // namespace

void lidMorph::gatherBulges(DeformScratch& work, MDataBlock& block, unsigned int elementCount,
                            MArrayDataHandle& strengths, MArrayDataHandle& radii, double envelope,
                            const MMatrix& inverseWorld, int idBound) {
    work.bulges.clear();
    work.bulgeWeights.clear();
    work.bulgeWeightStarts.clear();
    MArrayDataHandle targets = block.inputArrayValue(inputTarget);
    for (unsigned int e = 0; e < elementCount; ++e, targets.next()) {
        const unsigned int n = targets.elementIndex();
        if (!carriesBulge(n)) {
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
        if (!bulgeActive(strength, radius)) {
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
        work.bulges.push_back(bulge);

        // The weights by vertex id, up to the largest weighted id that a visited vertex has:
        // absent ones, and ids beyond, read as 1, so an unweighted element stores nothing.
        const std::size_t start = work.bulgeWeights.size();
        work.bulgeWeightStarts.push_back(start);
        MArrayDataHandle weights(element.child(targetWeights));
        const unsigned int weightCount = weights.elementCount();
        for (unsigned int w = 0; w < weightCount; ++w, weights.next()) {
            const unsigned int id = weights.elementIndex();
            if (id < static_cast<unsigned int>(idBound)) {
                if (start + id >= work.bulgeWeights.size()) {
                    work.bulgeWeights.resize(start + id + 1, 1.0f);
                }
                work.bulgeWeights[start + id] = weights.inputValue().asFloat();
            }
        }
    }
    // Placed once every element's weights are in the buffer, which may have moved meanwhile.
    for (std::size_t b = 0; b < work.bulges.size(); ++b) {
        const std::size_t start = work.bulgeWeightStarts[b];
        const std::size_t end = b + 1 < work.bulges.size() ? work.bulgeWeightStarts[b + 1] : work.bulgeWeights.size();
        work.bulges[b].weightCount = static_cast<int>(end - start);
        work.bulges[b].weightsById = end > start ? &work.bulgeWeights[start] : NULL;
    }
}

short lidMorph::gatherMembers(DeformScratch& work, OffsetKnots& knots, MDataBlock& block, MArrayDataHandle& targets,
                              unsigned int elementCount, const MMatrix& inverseWorld, short mode,
                              const LaneKernels& kernels) {
    PairArrays pairArrays(block);
    MArrayDataHandle maxDisplacementArray = block.inputArrayValue(maxDisplacement);
    work.members.clear();
    PairInputs pair;
    for (unsigned int e = 0; e < elementCount; ++e, targets.next()) {
        const unsigned int index = targets.elementIndex();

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

        readPair(pairArrays, index, pair);

        // A stored value is used as the reading rules say; otherwise the element is reset to -1
        // through its plug and measured. Writing the node's own plug during the pass is how the
        // measurement outlives it; the write's status is deliberately not examined.
        MDataHandle maxHandle;
        bool reachable = true;
        const bool stored = maxDisplacementArray.jumpToElement(index);
        if (readsStoredDisplacement(mode, stored)) {
            maxHandle = maxDisplacementArray.inputValue();
        } else {
            MPlug plug(thisMObject(), maxDisplacement);
            plug.elementByLogicalIndex(index).setValue(-1.0);
            reachable = maxDisplacementArray.jumpToElement(index);
            if (reachable) {
                maxHandle = maxDisplacementArray.inputValue();
            }
        }
        mode = modeAfterElement(mode, stored);
        // An element the plug write did not make reachable stays unmeasured this pass.
        double maximum = reachable ? maxHandle.asDouble() : kNothingMoves;
        if (reachable && measuresDisplacement(maximum)) {
            const unsigned int count = work.points.length();
            maximum = measureInRanges(work.ranges, work.rangeMaxima, kernels, member.target, Finv,
                                      count > 0 ? &work.points[0] : NULL, count > 0 ? &work.ids[0] : NULL, count);
            maxHandle.set(maximum);
        }

        const double eyeAngle = eyeAngleDegrees(element.child(eyeMatrix).asMatrix());
        LidParameters lid;
        resolveLidParameters(isOddMember(index), pair, eyeAngle, knots, lid);
        member.frame = blendFrame(F, Finv, lid, pair.offsetInfluenceAngle, maximum, member.hasOpposite);
        work.members.push_back(member);
    }
    return mode;
}

void lidMorph::runPass(DeformScratch& work, const LidPass& pass, unsigned int multiIndex) {
    if (multiIndex >= work.movedLastPass.size()) {
        work.movedLastPass.resize(multiIndex + 1, 0.0);
    }
    // The work is planned on what moved in this geometry's last pass: results never depend on the plan.
    const double units = static_cast<double>(pass.count) * (pass.memberCount + pass.bulgeCount + 1) +
                         kMovedPairUnits * work.movedLastPass[multiIndex];
    const unsigned int ranges = work.ranges.plan(pass.count, units);
    work.rangeMoved.resize(ranges);
    if (work.lanes.size() < ranges) {
        work.lanes.resize(ranges);
    }
    DeformTask task;
    task.pass = &pass;
    task.scratch = &work.lanes[0];
    task.moved = &work.rangeMoved[0];
    work.ranges.run(deformTask, &task);
    double moved = 0.0;
    for (unsigned int r = 0; r < ranges; ++r) {
        moved += work.rangeMoved[r];
    }
    work.movedLastPass[multiIndex] = moved;
}

MStatus lidMorph::deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex) {
    // The node's working storage and plan, for the pass that takes them; a pass running beside
    // that one works in storage of its own, so that neither sees the other's.
    if (m_workLock.tryLock()) {
        const MStatus status = deformIn(m_work, m_knots, block, iter, mat, multiIndex);
        m_workLock.unlock();
        return status;
    }
    DeformScratch own;
    return deformIn(own, own.knots, block, iter, mat, multiIndex);
}

MStatus lidMorph::deformIn(DeformScratch& work, OffsetKnots& knots, MDataBlock& block, MItGeometry& iter,
                           const MMatrix& mat, unsigned int multiIndex) {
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
    iter.allPositions(work.points, MSpace::kObject);
    const unsigned int pointCount = work.points.length();
    // Sized here, written range by range as the pass reaches it.
    work.deltas.setLength(pointCount);
    bool idsConsecutive = false;
    const int idBound =
        readIterationIds(block, multiIndex, iter, pointCount, work.ids, work.listedIds, &idsConsecutive) + 1;

    const short mode =
        gatherMembers(work, knots, block, targets, elementCount, inverseWorld, modeHandle.asShort(), kernels);
    gatherBulges(work, block, elementCount, bulgeDisplacementArray, bulgeRadiusArray, envelopeValue, inverseWorld,
                 idBound);
    const PaintedWeights::Use painted(m_paintedWeights, block, multiIndex, idBound, pointCount);

    // Plan and run.
    LidPass pass;
    pass.points = pointCount > 0 ? &work.points[0] : NULL;
    pass.deltas = pointCount > 0 ? &work.deltas[0] : NULL;
    pass.ids = pointCount > 0 ? &work.ids[0] : NULL;
    pass.idsConsecutive = idsConsecutive;
    pass.count = pointCount;
    pass.members = work.members.empty() ? NULL : &work.members[0];
    pass.memberCount = static_cast<unsigned int>(work.members.size());
    pass.bulges = work.bulges.empty() ? NULL : &work.bulges[0];
    pass.bulgeCount = static_cast<unsigned int>(work.bulges.size());
    pass.envelope = envelopeValue;
    pass.paintedById = painted.byId();
    pass.paintedCount = painted.count();
    pass.falloffTable = m_falloffTable;
    pass.falloffStep = m_falloffStep;
    pass.kernels = &kernels;
    runPass(work, pass, multiIndex);

    if (mode == kModeRequested) {
        modeHandle.set(modeAfterPass(mode));
        MGlobal::displayInfo("[" + name() + "] maxDisplacement values have been stored successfully.");
    }

    // The write-back's status is not examined: the pass reports success on every path.
    iter.setAllPositions(work.points, MSpace::kObject);
    return MStatus::kSuccess;
}
