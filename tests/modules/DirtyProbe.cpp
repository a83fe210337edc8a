// A deformer that says, as script output, every dirty notice and pre-evaluation the host gives
// it: which plug, what the affects relations dirty with it, and what the evaluation node lists.
#include <maya/MDataBlock.h>
#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#include <maya/MEvaluationNodeIterator.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

namespace {

// Turns the host's callbacks into lines of script output that a test can read back in order.
// Registering the node runs initialize, which fills the static attributes; from then on
// setDependentsDirty writes one line per notice, and preEvaluation one line per call plus one for
// each asked attribute that is dirty. The deform leaves the points as they came, so the text is
// the only result.
class DirtyProbe : public MPxDeformerNode {
public:
    static void* creator() { return new DirtyProbe(); }
    // The function set works on the attribute it created last, so setMax reaches value alone, and
    // each setArray must follow its own create. Only value is tied to the output geometry; list
    // and its child items get no affects relation.
    static MStatus initialize() {
        MFnNumericAttribute numeric;
        MFnCompoundAttribute compound;
        value = numeric.create("value", "value", MFnNumericData::kDouble, 0.0);
        numeric.setMax(10.0);
        items = numeric.create("items", "items", MFnNumericData::kDouble, 0.0);
        numeric.setArray(true);
        list = compound.create("list", "list");
        compound.addChild(items);
        compound.setArray(true);
        addAttribute(value);
        addAttribute(list);
        attributeAffects(value, outputGeom);
        return MStatus::kSuccess;
    }

    MStatus deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned int) override { return MStatus::kSuccess; }

    MStatus setDependentsDirty(const MPlug& plug, MPlugArray& affected) override {
        MString line = "dirty " + plug.name();
        // Reads the array as it stands on entry and adds nothing, so the probe itself never widens
        // what gets dirtied.
        for (unsigned int a = 0; a < affected.length(); ++a) line += " " + affected[a].name();
        MGlobal::displayInfo(line);
        return MStatus::kSuccess;
    }

#if MAYA_API_VERSION >= 201600
    MStatus preEvaluation(const MDGContext& context, const MEvaluationNode& evaluationNode) override {
        MString line = MString("pre") + (context.isNormal() ? "" : " (not normal)");
        // With nothing dirty the line is just "pre", so the call still shows.
        for (MEvaluationNodeIterator dirty = evaluationNode.iterator(); !dirty.isDone(); dirty.next()) {
            line += " " + dirty.plug().name();
        }
        MGlobal::displayInfo(line);
        const MObject asked[] = {value, list, items};
        for (const MObject& attribute : asked) {
            MStatus status;
            const MPlug top = evaluationNode.dirtyPlug(attribute, &status);
            // The existence test decides whether a line appears; the order is that of the array:
            // value, list, items.
            if (evaluationNode.dirtyPlugExists(attribute)) MGlobal::displayInfo("  top " + top.name());
        }
        return MStatus::kSuccess;
    }
#endif

    static MObject value, list, items;
};

MObject DirtyProbe::value, DirtyProbe::list, DirtyProbe::items;

const MTypeId kProbeId(0x7F001);

} // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "tests", "1.0", "Any");
    return plugin.registerNode("dirtyProbe", kProbeId, DirtyProbe::creator, DirtyProbe::initialize,
                               MPxNode::kDeformerNode);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj);
    return plugin.deregisterNode(kProbeId);
}
