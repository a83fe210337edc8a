// Deformer base class and the attributes every deformer type inherits.
#include "Model.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxDeformerNode.h>

// Statics in one source file are constructed in the order of their definitions, so these must stay
// above deformerAttributes, whose constructor assigns them.
MObject MPxDeformerNode::input;
MObject MPxDeformerNode::inputGeom;
MObject MPxDeformerNode::groupId;
MObject MPxDeformerNode::outputGeom;
MObject MPxDeformerNode::envelope;
MObject MPxDeformerNode::weightList;
MObject MPxDeformerNode::weights;

namespace {

// The platform has these before any plug-in loads; build them when this library loads.
struct DeformerAttributes {
    // Each function set works on the attribute it created last, so the setters after a create
    // apply to that one alone; moving a setter past the next create would change another
    // attribute.
    DeformerAttributes() {
        MFnTypedAttribute typed;
        MFnNumericAttribute numeric;
        MFnCompoundAttribute compound;

        MPxDeformerNode::inputGeom = typed.create("inputGeometry", "ig", MFnData::kAny, MObject::kNullObj);
        MPxDeformerNode::groupId = numeric.create("groupId", "gi", MFnNumericData::kInt, 0);
        MPxDeformerNode::input = compound.create("input", "ip");
        // The order of the children matters: storeInput in Evaluation.cpp reaches the geometry as
        // children[0] and the group id as children[1].
        compound.addChild(MPxDeformerNode::inputGeom);
        compound.addChild(MPxDeformerNode::groupId);
        compound.setArray(true);

        MPxDeformerNode::outputGeom = typed.create("outputGeometry", "og", MFnData::kAny, MObject::kNullObj);
        typed.setArray(true);
        typed.setWritable(false);
        typed.setStorable(false);

        MPxDeformerNode::envelope = numeric.create("envelope", "en", MFnNumericData::kFloat, 1.0);
        numeric.setKeyable(true);

        MPxDeformerNode::weights = numeric.create("weights", "w", MFnNumericData::kFloat, 1.0);
        numeric.setArray(true);
        MPxDeformerNode::weightList = compound.create("weightList", "wl");
        // Both levels are arrays: weightList is indexed by geometry and weights by vertex, as in
        // weightList[0].weights[7].
        compound.addChild(MPxDeformerNode::weights);
        compound.setArray(true);

        std::vector<lidhost::Ref<lidhost::Attribute>>& list = lidhost::Registry::instance().deformerAttributes;
        // Children are listed beside their compounds, so the registry holds a reference to each of
        // the seven attributes.
        const MObject* tops[] = {&MPxDeformerNode::input,    &MPxDeformerNode::inputGeom,
                                 &MPxDeformerNode::groupId,  &MPxDeformerNode::outputGeom,
                                 &MPxDeformerNode::envelope, &MPxDeformerNode::weightList,
                                 &MPxDeformerNode::weights};
        for (const MObject* attribute : tops) {
            list.push_back(lidhost::Ref<lidhost::Attribute>(lidhost::ObjectAccess::as<lidhost::Attribute>(*attribute)));
        }
    }
};

const DeformerAttributes deformerAttributes;

} // namespace

MPxDeformerNode::MPxDeformerNode() {}
MPxDeformerNode::~MPxDeformerNode() {}
MPxNode::Type MPxDeformerNode::type() const { return kDeformerNode; }

// The default leaves the geometry as it came in.
MStatus MPxDeformerNode::deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned int) { return MStatus::kSuccess; }

// Unpainted is full strength: a geometry without a weightList element, or a vertex without a
// weight, reads 1, as a fresh deformer does everywhere.
float MPxDeformerNode::weightValue(MDataBlock& mblock, unsigned int multiIndex, unsigned int wtIndex) {
    // Both jumps go by logical index, so sparse arrays work: with only weights[3] stored, wtIndex
    // 3 reads the stored number and 4 gives 1. The envelope is not multiplied in; a deform that
    // wants it has to read it separately.
    MArrayDataHandle lists = mblock.inputArrayValue(weightList);
    if (!lists.jumpToElement(multiIndex)) return 1.0f;
    MArrayDataHandle values(lists.inputValue().child(weights));
    if (!values.jumpToElement(wtIndex)) return 1.0f;
    return values.inputValue().asFloat();
}
