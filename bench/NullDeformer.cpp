// The least a deformer that reads target meshes must ask of the host for one pass: the
// positions, the vertex ids, every point of every target once, and the positions back. Built
// as a module of its own and loaded beside the lid module, it gives the benchmark its API floor
// (eight targets) and its serial floor (none). Its probe attribute makes a pass do one step of
// that alone, or an empty parallel region, so that the benchmark can price each apart.
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MIntArray.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MThreadPool.h>
#include <maya/MThreadUtils.h>
#include <maya/MTypeId.h>

#include <cmath>
#include <vector>

namespace {

// What a pass does: the floor, or one of its steps alone.
enum Probe {
    kFloor = 0,         // positions in, ids walked, every target point looked at, positions out
    kFloorIdsInOneCall, // the same with the ids in one call from the deformer's set
    kPositionsIn,       // allPositions
    kIdsWalked,         // index() and next() per vertex
    kIdsInOneCall,      // the set's component from the geometry's group, its elements in one array
    kPositionsOut,      // setAllPositions (of the points a first pass read)
    kEmptyRegion        // a parallel region of four empty tasks per thread, as a pass plans them
};

class NullDeformer : public MPxDeformerNode {
public:
    static void* creator() { return new NullDeformer(); }
    static MStatus initialize();
    virtual MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex);

    static MTypeId id;
    static MObject target;
    static MObject probe;

    // What the pass looked at, so that no compiler drops the reading of the targets.
    unsigned int m_changed = 0;

private:
    void walkIds(MItGeometry& iter, unsigned int count);
    bool idsInOneCall(MDataBlock& block, unsigned int multiIndex, unsigned int count);
    void lookAtTargets(MDataBlock& block, unsigned int count);

    MPointArray m_points;
    std::vector<int> m_ids;
    MIntArray m_listed;
};

MTypeId NullDeformer::id(0x0013a2f1);
MObject NullDeformer::target;
MObject NullDeformer::probe;

MStatus NullDeformer::initialize() {
    MFnTypedAttribute typed;
    target = typed.create("target", "tg", MFnData::kMesh, MObject::kNullObj);
    typed.setArray(true);
    addAttribute(target);
    MFnNumericAttribute numeric;
    probe = numeric.create("probe", "pr", MFnNumericData::kInt, 0);
    addAttribute(probe);
    attributeAffects(target, outputGeom);
    attributeAffects(probe, outputGeom);
    return MStatus::kSuccess;
}

void NullDeformer::walkIds(MItGeometry& iter, unsigned int count) {
    m_ids.resize(count);
    for (unsigned int i = 0; i < count; ++i, iter.next()) m_ids[i] = iter.index();
    iter.reset();
}

// As the lid node takes them: the group's component, every vertex when it is complete.
bool NullDeformer::idsInOneCall(MDataBlock& block, unsigned int multiIndex, unsigned int count) {
    MArrayDataHandle inputs = block.outputArrayValue(input);
    if (!inputs.jumpToElement(multiIndex)) return false;
    MDataHandle inputElement = inputs.outputValue();
    const int group = inputElement.child(groupId).asInt();
    MDataHandle inputGeometry = inputElement.child(inputGeom);
    MObject geometry = inputGeometry.data();
    MFnGeometryData geometryFn(geometry);
    if (group < 0 || !geometryFn.hasObjectGroup(static_cast<unsigned int>(group))) return false;
    MObject component = geometryFn.objectGroupComponent(static_cast<unsigned int>(group));
    MFnSingleIndexedComponent componentFn(component);
    m_ids.resize(count);
    if (componentFn.isComplete()) {
        for (unsigned int i = 0; i < count; ++i) m_ids[i] = static_cast<int>(i);
        return true;
    }
    componentFn.getElements(m_listed);
    if (m_listed.length() != count) return false;
    for (unsigned int i = 0; i < count; ++i) m_ids[i] = m_listed[i];
    return true;
}

// The cheapest look a target blend cannot skip: is the target's point where the vertex is?
void NullDeformer::lookAtTargets(MDataBlock& block, unsigned int count) {
    unsigned int changed = 0;
    MArrayDataHandle targets = block.inputArrayValue(target);
    const unsigned int targetCount = targets.elementCount();
    for (unsigned int e = 0; e < targetCount; ++e, targets.next()) {
        MDataHandle element = targets.inputValue();
        if (element.type() != MFnData::kMesh) continue;
        MObject mesh = element.asMesh();
        MFnMesh fn(mesh);
        MStatus status;
        const float* xyz = fn.getRawPoints(&status);
        const int points = fn.numVertices();
        if (!status || !xyz) continue;
        for (unsigned int i = 0; i < count; ++i) {
            const int id = m_ids[i];
            if (id >= points) continue;
            const float* t = xyz + 3 * id;
            const MPoint& p = m_points[i];
            changed +=
                (std::fabs(t[0] - p.x) > 0.0001) | (std::fabs(t[1] - p.y) > 0.0001) | (std::fabs(t[2] - p.z) > 0.0001);
        }
    }
    m_changed = changed;
}

bool g_holdsPool = false;

MThreadRetVal emptyTask(void*) { return MThreadRetVal(); }

void emptyTasks(void*, MThreadRootTask* root) {
    const int tasks = 4 * MThreadUtils::getNumThreads();
    for (int t = 0; t < tasks; ++t) MThreadPool::createTask(emptyTask, NULL, root);
    MThreadPool::executeAndJoin(root);
}

MStatus NullDeformer::deform(MDataBlock& block, MItGeometry& iter, const MMatrix&, unsigned int multiIndex) {
    const int step = block.inputValue(probe).asInt();
    switch (step) {
    case kPositionsIn:
        iter.allPositions(m_points, MSpace::kObject);
        return MStatus::kSuccess;
    case kIdsWalked:
        walkIds(iter, static_cast<unsigned int>(iter.exactCount()));
        return MStatus::kSuccess;
    case kIdsInOneCall:
        idsInOneCall(block, multiIndex, static_cast<unsigned int>(iter.exactCount()));
        return MStatus::kSuccess;
    case kPositionsOut:
        if (m_points.length() == 0) iter.allPositions(m_points, MSpace::kObject);
        iter.setAllPositions(m_points, MSpace::kObject);
        return MStatus::kSuccess;
    case kEmptyRegion:
        MThreadPool::newParallelRegion(emptyTasks, NULL);
        return MStatus::kSuccess;
    default:
        break;
    }
    iter.allPositions(m_points, MSpace::kObject);
    const unsigned int count = m_points.length();
    if (step != kFloorIdsInOneCall || !idsInOneCall(block, multiIndex, count)) walkIds(iter, count);
    lookAtTargets(block, count);
    iter.setAllPositions(m_points, MSpace::kObject);
    return MStatus::kSuccess;
}

} // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "lidMorph developers", "1.0", "Any");
    // For the empty region, held from load to unload as the lid module holds it.
    g_holdsPool = MThreadPool::init() == MStatus::kSuccess;
    return plugin.registerNode("benchNullDeformer", NullDeformer::id, NullDeformer::creator, NullDeformer::initialize,
                               MPxNode::kDeformerNode);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj);
    if (g_holdsPool) MThreadPool::release();
    g_holdsPool = false;
    return plugin.deregisterNode(NullDeformer::id);
}
