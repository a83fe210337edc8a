// The stand-in's object model: attributes, node types, nodes and their stored values,
// mesh data and loaded plug-ins. Everything the public classes hand out points in here.
#pragma once

#include "ElementPool.h"
#include "Object.h"

#include <maya/MFnData.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MMatrix.h>
#include <maya/MPxNode.h>
#include <maya/MSyntax.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace lidhost {

enum class AttributeKind { Typed, Matrix, Numeric, Enum, Compound };
enum class WriteResult; // ValueWriter.h

LIDHOST_API const char* kindName(AttributeKind kind);

class NodeType;

class LIDHOST_API Attribute : public Object {
public:
    MFn::Type apiType() const override;
    const char* apiTypeStr() const override { return "kAttribute"; }

    std::string name;
    std::string shortName;
    AttributeKind kind = AttributeKind::Numeric;
    MFnData::Type dataType = MFnData::kInvalid;                  // typed
    MFnNumericData::Type numericType = MFnNumericData::kInvalid; // numeric (k3Double for a triple)
    MFnMatrixAttribute::Type matrixType = MFnMatrixAttribute::kDouble;
    double defaultValue = 0.0; // numeric and enum
    MMatrix defaultMatrix;     // matrix
    bool hasMin = false, hasMax = false, hasSoftMin = false, hasSoftMax = false;
    double minValue = 0.0, maxValue = 0.0, softMin = 0.0, softMax = 0.0;

    bool readable = true, writable = true, connectable = true, storable = true, cached = true;
    bool array = false, indexMatters = true, keyable = false, channelBox = false, hidden = false;
    bool usesArrayDataBuilder = false, usedAsColor = false, internal = false;

    std::vector<Ref<Attribute>> children;
    Attribute* parent = nullptr;
    std::vector<std::pair<std::string, short>> enumFields;

    // Set when a node type takes it; one attribute object serves one type (and its
    // inherited attributes every type of the kind).
    NodeType* owner = nullptr;

    bool isNumericCompound() const { return kind == AttributeKind::Numeric && !children.empty(); }
    int childIndex(const Attribute* child) const;
};

// A set of mesh vertices: the ids it lists, in the order given, or, complete, every vertex
// from 0 to completeCount - 1, which it does not list.
class LIDHOST_API VertexComponent : public Object {
public:
    MFn::Type apiType() const override { return MFn::kMeshVertComponent; }
    const char* apiTypeStr() const override { return "kMeshVertComponent"; }
    std::vector<int> ids;
    bool complete = false;
    int completeCount = 0;
};

// One component group of a geometry (a deformer's set on it): its component, made with the
// group and handed out as it is by objectGroupComponent, so that reading a set's members in a
// pass copies and allocates nothing beyond the caller's own array. A copy of the geometry
// shares it.
struct LIDHOST_API ComponentGroup {
    ComponentGroup() : component(new VertexComponent()) {}
    ComponentGroup(std::vector<int> ids) : component(new VertexComponent()) { component->ids = std::move(ids); }
    ComponentGroup(std::initializer_list<int> ids) : ComponentGroup(std::vector<int>(ids)) {}
    // A set that holds the whole mesh, as the host gives it: complete, listing no id.
    static ComponentGroup whole(int vertexCount) {
        ComponentGroup group;
        group.component->complete = true;
        group.component->completeCount = vertexCount;
        return group;
    }
    bool operator==(const ComponentGroup& other) const {
        return component->complete == other.component->complete &&
               component->completeCount == other.component->completeCount && component->ids == other.component->ids;
    }
    Ref<VertexComponent> component;
};

class LIDHOST_API MeshData : public Object {
public:
    MFn::Type apiType() const override { return MFn::kMeshData; }
    const char* apiTypeStr() const override { return "kMeshData"; }

    std::vector<float> points; // x y z per vertex: meshes store single precision
    std::vector<int> polygonCounts;
    std::vector<int> polygonConnects;
    // Component groups by group id.
    std::map<unsigned int, ComponentGroup> groups;
    // The geometry's matrix, as geometry data carries it from node to node: for a deformer's
    // input, the local-to-world matrix its pass is given.
    MMatrix matrix;

    int vertexCount() const { return static_cast<int>(points.size() / 3); }
};

// A matrix plug's value read outside a compute.
class LIDHOST_API MatrixData : public Object {
public:
    MFn::Type apiType() const override { return MFn::kMatrixData; }
    const char* apiTypeStr() const override { return "kMatrixData"; }
    MMatrix matrix;
};

struct Value;

// An array's elements in index order, as a list a walk steps along in memory order (the tree
// that stores them costs a cache miss per step on a large array). Made on demand by the data
// handles from the tree, which stays the store: it holds as long as no element went (the host
// forgets it then) and the tree holds as many elements as it lists (none came since). A copy
// of a value lists nothing: its tree is another.
struct LIDHOST_API ElementTable {
    ElementTable() = default;
    ElementTable(const ElementTable&) {}
    ElementTable& operator=(const ElementTable&) {
        forget();
        return *this;
    }
    void forget() { generation = 0; }

    std::vector<std::pair<unsigned int, Value*>> slots;
    // Which making of the list it is (0: none, or forgotten): a handle walking it by position
    // holds the one it took its place at.
    unsigned long generation = 0;
};

// One stored value of an attribute: a scalar, a triple, a matrix, a mesh, a compound
// (children by child index) or a sparse array of elements.
struct LIDHOST_API Value {
    // The numbers first: in an element they share the cache line of the tree node's links, so
    // that a walk reading them touches one line per element.
    double d = 0.0;
    float f = 0.0f;
    short s = 0;
    int i = 0;
    bool b = false;
    char c = 0;
    bool isArray = false;
    std::map<unsigned int, Value, std::less<unsigned int>, ElementAllocator<std::pair<const unsigned int, Value>>>
        elements;
    ElementTable table; // of elements

    MVector vec;
    MMatrix matrix;
    Ref<MeshData> mesh;
    // For geometry the host made from another mesh (a deformer's input): that mesh.
    Ref<MeshData> source;
    std::vector<Value> children;
};

// A value as the attribute's default: arrays empty, elements and single values at the default.
LIDHOST_API Value makeValue(const Attribute& attribute, bool asElement);
// Stores a number as the attribute's kind holds it, unchecked: defaults and what the checked
// writer (ValueWriter.h) lets through.
LIDHOST_API void storeNumber(Value& value, const Attribute& attribute, double number);
LIDHOST_API double loadNumber(const Value& value, const Attribute& attribute);

class Plugin;

class LIDHOST_API NodeType : public Object {
public:
    MFn::Type apiType() const override { return MFn::kBase; }
    const char* apiTypeStr() const override { return "kBase"; }

    std::string name;
    MTypeId id;
    MCreatorFunction creator = nullptr;
    MPxNode::Type kind = MPxNode::kDependNode;
    std::string classification;
    bool hasClassification = false;
    Plugin* plugin = nullptr;
    std::string vendor, version, requiredApiVersion;

    std::vector<Ref<Attribute>> inherited; // from the platform's base class
    std::vector<Ref<Attribute>> added;     // in the order addAttribute took them
    std::vector<std::pair<Ref<Attribute>, Ref<Attribute>>> affects;
    int liveNodes = 0;

    bool has(const Attribute* attribute) const;
    // By long or short name, top level or child.
    Attribute* find(const std::string& name) const;
};

// One step of a path from a node to a plug (PlugPath below).
struct PlugStep {
    Attribute* attribute;
    long index; // -1: the attribute itself (array plug or single value)
};

class LIDHOST_API Node : public Object {
public:
    ~Node() override;
    MFn::Type apiType() const override;
    const char* apiTypeStr() const override { return "kPluginDeformerNode"; }

    Ref<NodeType> type;
    std::string name;
    MPxNode* user = nullptr;
    std::map<const Attribute*, Value> values; // top-level attributes only
    // Held by the host while it sets up a pass's input and output, so that two passes of the
    // node may run at once (on different geometries or the same one).
    std::mutex evaluationMutex;
    // Under the evaluation manager: the plugs dirtied since the node's last evaluation, as
    // steps from the node (a path would hold the node itself).
    std::mutex dirtyMutex;
    std::vector<std::vector<PlugStep>> dirtyPlugs;

    // The stored value of a top-level attribute, created at its default on first use.
    Value* topValue(Attribute* attribute);
};

class LIDHOST_API Plugin : public Object {
public:
    MFn::Type apiType() const override { return MFn::kPlugin; }
    const char* apiTypeStr() const override { return "kPlugin"; }

    std::string path;
    std::string name;
    std::string apiVersion; // what the module exports
    std::string vendor = "Unknown", version = "Unknown", requiredApiVersion = "Any";
    void* library = nullptr;
    std::vector<Ref<NodeType>> types;
    std::vector<std::string> commands;
};

// A command a plug-in registered: what makes an instance, and its syntax.
class LIDHOST_API CommandType : public Object {
public:
    MFn::Type apiType() const override { return MFn::kBase; }
    const char* apiTypeStr() const override { return "kBase"; }
    std::string name;
    MCreatorFunction creator = nullptr;
    MCreateSyntaxFunction syntax = nullptr;
    Plugin* plugin = nullptr;
};

// A path from a node to one plug: top-level attribute, then (index | child) steps.
struct LIDHOST_API PlugPath {
    Ref<Node> node;
    std::vector<PlugStep> steps;
};

// Resolve a path to its stored value, creating missing elements when asked.
LIDHOST_API Value* resolve(PlugPath& path, bool create);

// Counts the changes that can take an element from under an array data handle (an element
// removed, a value with arrays inside replaced whole): a handle trusts its cursor only while
// the count is the one it took it at.
LIDHOST_API unsigned long arrayEpoch();
LIDHOST_API void arraysReshaped();
// Marks the calling thread as running a node's compute for the scope's life.
class LIDHOST_API PassScope {
public:
    PassScope();
    ~PassScope();
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;
    static bool active();
};

class LIDHOST_API Registry {
public:
    static Registry& instance();

    std::vector<Ref<NodeType>> types;
    std::vector<Ref<CommandType>> commands;
    NodeType* registering = nullptr;
    // Every node that exists, in the order made, and the active selection; the application's
    // main thread alone changes them.
    std::vector<Node*> nodes;
    std::vector<Ref<Node>> selection;
    // What the last command set as its result.
    std::vector<std::string> commandResult;
    std::vector<Ref<Attribute>> deformerAttributes; // inherited by every deformer type
    // Passes of different nodes may show messages at once.
    std::mutex messagesMutex;
    std::vector<std::string> messages;
    bool echoMessages = true;
    // Data-handle uses the stand-in could not honour: an accessor that does not match the
    // attribute's type, or a value the attribute cannot hold. Nodes may count from two threads.
    std::atomic<int> accessorMismatches{0};
    // Values a pass wrote to its node's inputs (MPlug::setValue, a data handle on an input).
    std::atomic<int> inputWritesInPasses{0};
    // The evaluation manager's mode: dirty propagation off, preEvaluation before each pass.
    std::atomic<bool> evaluationManager{false};
    // Painted weights arrays (weightList[g].weights) opened through a data handle.
    std::atomic<long> paintedWeightReads{0};
    // Steps taken by geometry iterators (next), summed as each iterator goes.
    std::atomic<long> iteratorSteps{0};
    // While set, passes are given no group id for the deformer's set (a host whose geometry
    // carries no groups), so that a node must walk its iterator for the members' ids.
    std::atomic<bool> groupIdsWithheld{false};

    NodeType* typeByName(const std::string& name) const;
    NodeType* typeById(unsigned int id) const;
    CommandType* commandByName(const std::string& name) const;
    void accessorMismatch(const Attribute* attribute, const char* accessor);
    void refusedWrite(const Attribute* attribute, const char* accessor, WriteResult why);
};

} // namespace lidhost
