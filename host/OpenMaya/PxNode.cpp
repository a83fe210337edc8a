// Base of user nodes: what a node can ask about itself, and attribute registration.
#include "Model.h"

#include <maya/MPxNode.h>

using lidhost::Attribute;
using lidhost::NodeType;
using lidhost::ObjectAccess;
using lidhost::Registry;

MPxNode::MPxNode() : m_node(nullptr) {}
MPxNode::~MPxNode() {}
void MPxNode::postConstructor() {}

// Not handled here: the platform's built-in parent class takes the plug (a deformer's deform).
MStatus MPxNode::compute(const MPlug&, MDataBlock&) { return MStatus::kUnknownParameter; }

MPxNode::Type MPxNode::type() const { return kDependNode; }

MString MPxNode::name() const {
    lidhost::Node* node = ObjectAccess::node(*this);
    return node ? MString(node->name.c_str()) : MString();
}

MObject MPxNode::thisMObject() const { return ObjectAccess::make(ObjectAccess::node(*this)); }

MTypeId MPxNode::typeId() const {
    lidhost::Node* node = ObjectAccess::node(*this);
    return node ? node->type->id : MTypeId();
}

MString MPxNode::typeName() const {
    lidhost::Node* node = ObjectAccess::node(*this);
    return node ? MString(node->type->name.c_str()) : MString();
}

void MPxNode::setMPSafe(bool) {}

MStatus MPxNode::setDependentsDirty(const MPlug&, MPlugArray&) { return MStatus::kSuccess; }

#if MAYA_API_VERSION >= 201600
MStatus MPxNode::preEvaluation(const MDGContext&, const MEvaluationNode&) { return MStatus::kSuccess; }
#endif

namespace {
void take(NodeType& type, Attribute* attribute) {
    attribute->owner = &type;
    type.added.push_back(lidhost::Ref<Attribute>(attribute));
}
} // namespace

MStatus MPxNode::addAttribute(const MObject& attr) {
    NodeType* type = Registry::instance().registering;
    if (!type) return MStatus::kFailure; // only while a node type is being registered
    Attribute* attribute = ObjectAccess::as<Attribute>(attr);
    if (!attribute || type->has(attribute) || attribute->owner) return MStatus::kInvalidParameter;
    // A child of a compound comes in with its parent, never before it.
    if (attribute->parent && !type->has(attribute->parent)) return MStatus::kInvalidParameter;
    take(*type, attribute);
    for (const lidhost::Ref<Attribute>& child : attribute->children) {
        if (!type->has(child.get())) take(*type, child.get());
    }
    return MStatus::kSuccess;
}

MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected) {
    NodeType* type = Registry::instance().registering;
    if (!type) return MStatus::kFailure;
    Attribute* from = ObjectAccess::as<Attribute>(whenChanges);
    Attribute* to = ObjectAccess::as<Attribute>(isAffected);
    if (!from || !to || !type->has(from) || !type->has(to)) return MStatus::kInvalidParameter;
    type->affects.emplace_back(lidhost::Ref<Attribute>(from), lidhost::Ref<Attribute>(to));
    return MStatus::kSuccess;
}
