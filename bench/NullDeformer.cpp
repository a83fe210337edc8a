// The least a deformer that reads target meshes must ask of the host for one pass: the
// positions, the vertex ids, every point of every target once, and the positions back. Built
// as a module of its own and loaded beside the lid module, it gives the benchmark its API floor
// (eight targets) and its serial floor (none).
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

#include <cmath>
#include <vector>

namespace {

class NullDeformer : public MPxDeformerNode {
public:
    static void* creator() { return new NullDeformer(); }
    static MStatus initialize();
    virtual MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex);

    static MTypeId id;
    static MObject target;

    // What the pass looked at, so that no compiler drops the reading of the targets.
    unsigned int m_changed = 0;

private:
    MPointArray m_points;
    std::vector<int> m_ids;
};

MTypeId NullDeformer::id(0x0013a2f1);
MObject NullDeformer::target;

MStatus NullDeformer::initialize() {
    MFnTypedAttribute typed;
    target = typed.create("target", "tg", MFnData::kMesh, MObject::kNullObj);
    typed.setArray(true);
    addAttribute(target);
    attributeAffects(target, outputGeom);
    return MStatus::kSuccess;
}

MStatus NullDeformer::deform(MDataBlock& block, MItGeometry& iter, const MMatrix&, unsigned int) {
    iter.allPositions(m_points, MSpace::kObject);
    const unsigned int count = m_points.length();
    m_ids.resize(count);
    for (unsigned int i = 0; i < count; ++i, iter.next()) m_ids[i] = iter.index();
    iter.reset();

    // The cheapest look a target blend cannot skip: is the target's point where the vertex is?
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

    iter.setAllPositions(m_points, MSpace::kObject);
    return MStatus::kSuccess;
}

} // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "lidMorph developers", "1.0", "Any");
    return plugin.registerNode("benchNullDeformer", NullDeformer::id, NullDeformer::creator, NullDeformer::initialize,
                               MPxNode::kDeformerNode);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj);
    return plugin.deregisterNode(NullDeformer::id);
}
