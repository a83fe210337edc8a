// Node types and their attributes as the application reports them.
#include "Driver.h"
#include "Model.h"

namespace lidhost::driver {

namespace {

// Turns the platform's node types into plain records for callers outside it. The three public
// functions take types from a module's plug-in or from the registry; two build full records and
// one returns names alone. A full record comes from describe on the type, which calls describe on
// each added and inherited attribute, which in turn asks dataTypeName for a type word. Links to
// parents, children and affected attributes are written as names, so a record holds no reference
// into the live objects.
std::string dataTypeName(const Attribute& a) {
    switch (a.kind) {
    case AttributeKind::Typed:
        switch (a.dataType) {
        case MFnData::kMesh:
            return "mesh";
        case MFnData::kAny:
            return "any";
        case MFnData::kPlugin:
            return "plugin";
        default:
            return "data";
        }
    case AttributeKind::Matrix:
        return a.matrixType == MFnMatrixAttribute::kDouble ? "double" : "float";
    case AttributeKind::Enum:
        // Enum values are stored as shorts, so an enum reports the same word as a numeric kShort.
        return "short";
    case AttributeKind::Compound:
        // A compound has no value type of its own; its children carry theirs.
        return "";
    case AttributeKind::Numeric:
        switch (a.numericType) {
        case MFnNumericData::kBoolean:
            return "bool";
        case MFnNumericData::kByte:
            return "byte";
        case MFnNumericData::kChar:
            return "char";
        case MFnNumericData::kShort:
            return "short";
        case MFnNumericData::kInt:
            return "int";
        case MFnNumericData::kFloat:
            return "float";
        case MFnNumericData::kDouble:
            return "double";
        case MFnNumericData::k2Double:
            return "double2";
        case MFnNumericData::k3Double:
            return "double3";
        case MFnNumericData::k2Float:
            return "float2";
        case MFnNumericData::k3Float:
            return "float3";
        default:
            return "numeric";
        }
    }
    // Each inner switch returns from its default, so control gets here only for a kind without a
    // case above.
    return "";
}

AttributeInfo describe(const Attribute& a, const NodeType& type) {
    AttributeInfo info;
    info.name = a.name;
    info.shortName = a.shortName;
    info.kind = kindName(a.kind);
    info.dataType = dataTypeName(a);
    info.defaultValue = a.defaultValue;
    // Limits are copied only when set; otherwise the record keeps its initial state, so an absent
    // limit is not mistaken for a real one.
    if (a.hasMin) info.min = a.minValue;
    if (a.hasMax) info.max = a.maxValue;
    info.readable = a.readable;
    info.writable = a.writable;
    info.storable = a.storable;
    info.array = a.array;
    info.keyable = a.keyable;
    info.channelBox = a.channelBox;
    info.hidden = a.hidden;
    info.usesArrayDataBuilder = a.usesArrayDataBuilder;
    for (const Ref<Attribute>& c : a.children) info.children.push_back(c->name);
    if (a.parent) info.parent = a.parent->name;
    info.enumFields = a.enumFields;
    // Pairs run from source to affected attribute and are matched by address, not name. With pairs
    // (a, b), (a, c) and (d, b), describing a gives b and c, in that order.
    for (const auto& pair : type.affects) {
        if (pair.first.get() == &a) info.affects.push_back(pair.second->name);
    }
    return info;
}

NodeTypeInfo describe(const NodeType& type) {
    NodeTypeInfo info;
    info.name = type.name;
    info.id = type.id.id();
    info.kind = type.kind == MPxNode::kDeformerNode ? "deformer" : "dependency node";
    info.hasClassification = type.hasClassification;
    info.classification = type.classification;
    info.vendor = type.vendor;
    info.version = type.version;
    info.requiredApiVersion = type.requiredApiVersion;
    for (const Ref<Attribute>& a : type.added) info.attributes.push_back(describe(*a, type));
    // Inherited attributes are described against this type too, so their affects lists come from
    // this type's pairs.
    for (const Ref<Attribute>& a : type.inherited) info.inherited.push_back(describe(*a, type));
    for (const auto& pair : type.affects) info.affects.emplace_back(pair.first->name, pair.second->name);
    return info;
}

} // namespace

std::vector<NodeTypeInfo> moduleNodeTypes(const Module& module) {
    std::vector<NodeTypeInfo> result;
    for (const Ref<NodeType>& type : module.plugin()->types) result.push_back(describe(*type));
    return result;
}

NodeTypeInfo nodeTypeInfo(const std::string& typeName) {
    NodeType* type = Registry::instance().typeByName(typeName);
    // A failed lookup must stop here, as the pointer is dereferenced next.
    if (!type) throw Error("unknown node type '" + typeName + "'");
    return describe(*type);
}

std::vector<std::string> registeredNodeTypes() {
    std::vector<std::string> names;
    for (const Ref<NodeType>& type : Registry::instance().types) names.push_back(type->name);
    return names;
}

} // namespace lidhost::driver
