// The host application's own API for driving the stand-in platform: load plug-in modules,
// create nodes, set and read plugs by path, and run deform passes. Used by the command-line
// runner and the tests; never by a plug-in.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MPxNode.h>
#include <maya/MVector.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lidhost {
class Node;
class MeshData;
class Plugin;
} // namespace lidhost

namespace lidhost::driver {

// Everything the driver refuses comes as an Error whose text names the thing.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Modules

// The generation of the platform's kits this host is built as (2016 or 2022, see
// <maya/MApiNamespace.h>): it loads modules built for that generation only.
int hostGeneration();

class Module {
public:
    ~Module();
    const std::string& path() const;
    const std::string& apiVersion() const; // the exported version string
    lidhost::Plugin* plugin() const { return m_plugin; }

private:
    friend Module* loadModule(const std::string& path);
    friend void unloadModule(Module* module);
    Module() = default;
    lidhost::Plugin* m_plugin = nullptr;
};

// Loads by path as the application does: dlopen, MApiVersion, initializePlugin(MObject).
Module* loadModule(const std::string& path);
// Calls uninitializePlugin and closes the module; refused while nodes of its types exist.
void unloadModule(Module* module);

// ---- Schema, as the application would report it

struct AttributeInfo {
    std::string name, shortName;
    std::string kind;     // typed, matrix, numeric, enum, compound
    std::string dataType; // typed: mesh, any ...; numeric: double, float, double3 ...; matrix: double
    double defaultValue = 0.0;
    std::optional<double> min, max;
    bool readable = true, writable = true, storable = true, array = false, keyable = false;
    bool channelBox = false, hidden = false, usesArrayDataBuilder = false;
    std::vector<std::string> children;
    std::string parent;
    std::vector<std::pair<std::string, short>> enumFields;
    std::vector<std::string> affects; // what it affects
};

struct NodeTypeInfo {
    std::string name;
    unsigned int id = 0;
    std::string kind; // deformer or dependency node
    bool hasClassification = false;
    std::string classification;
    std::string vendor, version, requiredApiVersion;
    std::vector<AttributeInfo> attributes;                    // the type's own, in the order they were added
    std::vector<AttributeInfo> inherited;                     // from the platform's base class
    std::vector<std::pair<std::string, std::string>> affects; // in declaration order
};

std::vector<NodeTypeInfo> moduleNodeTypes(const Module& module);
NodeTypeInfo nodeTypeInfo(const std::string& typeName);
std::vector<std::string> registeredNodeTypes();

// ---- Meshes

class Mesh {
public:
    Mesh();
    // Points are stored in single precision; every face index must name a point.
    static Mesh fromPoints(const std::vector<std::array<double, 3>>& points,
                           const std::vector<std::vector<int>>& faces = {});
    // The same from flat arrays, taken over without a copy: x y z per point, each face's
    // corner count, and the faces' point indices one face after the other.
    static Mesh fromArrays(std::vector<float> points, std::vector<int> faceCounts, std::vector<int> faceVertices);
    int vertexCount() const;
    std::vector<std::array<float, 3>> points() const;
    std::vector<std::vector<int>> faces() const;
    // The stored arrays, as fromArrays takes them.
    const std::vector<float>& pointArray() const;
    const std::vector<int>& faceCounts() const;
    const std::vector<int>& faceVertices() const;
    lidhost::MeshData* data() const;

private:
    struct Holder;
    std::shared_ptr<Holder> m_holder;
};

// ---- Nodes and plugs

class Node {
public:
    Node() = default;
    explicit operator bool() const { return m_node != nullptr; }
    lidhost::Node* get() const { return m_node; }
    MPxNode* userNode() const;
    std::string name() const;
    std::string typeName() const;

private:
    friend Node createNode(const std::string& typeName, const std::string& nodeName);
    friend void deleteNode(Node& node);
    lidhost::Node* m_node = nullptr;
};

Node createNode(const std::string& typeName, const std::string& nodeName);
void deleteNode(Node& node);

enum class PlugKind { Number, Triple, Matrix, Mesh, Compound, Array };

struct PlugInfo {
    PlugKind kind = PlugKind::Number;
    std::string attribute;   // long name of the last attribute on the path
    std::string numericType; // double, float, short (enum) ...
    std::optional<double> min, max;
    std::vector<std::pair<std::string, short>> enumFields;
    bool isElement = false; // the path ends in [index]
};

// Paths: attribute names long or short, logical indices in brackets, children after dots:
// blend[0], b[0], inputTarget[1].inputMesh, it[1].tw[3], offsetIn[0].offsetInY, envelope.
PlugInfo plugInfo(const Node& node, const std::string& path);
// The same plug with long names and plain indices: it[2].tw[07] gives inputTarget[2].targetWeights[7].
std::string longPath(const Node& node, const std::string& path);

// Setting creates missing elements; numbers beyond an attribute's hard limits are refused.
void setNumber(Node& node, const std::string& path, double value);
void setTriple(Node& node, const std::string& path, const MVector& value);
void setMatrix(Node& node, const std::string& path, const MMatrix& value);
void setMesh(Node& node, const std::string& path, const Mesh& mesh);
// Makes the element exist holding the attribute's default (resets it when it exists).
void createElement(Node& node, const std::string& path);
// Removes an array element; false when there was none.
bool removeElement(Node& node, const std::string& path);
// Elements of an array of numbers by logical index: a value, or none for the element at its
// default (as createElement makes it).
using ElementValues = std::vector<std::pair<unsigned int, std::optional<double>>>;
// Sets many elements of an array of numbers at once (weightList[0].weights), creating missing
// ones, as setAttr on a range of elements does. Every value is checked before any is written:
// a refused one, named as its element's plug, leaves the array as it was. The node is told of
// the array plug once, not of each element.
void setElements(Node& node, const std::string& arrayPath, const ElementValues& elements);

// A run of keys naming elements of one array, as a scene's key per vertex gives them
// (weightList[0].weights[0], [1], ...), costs one parse of the array's path: the parse
// remembers the last array it read, per thread.

// Refuses what setNumber refuses, in its words, for a node that only checks values: an
// element of a writable array of numbers is left as it is, any other plug is set.
void checkNumber(Node& node, const std::string& path, double value);
// An element of a writable array of numbers, as its long path would name it: the array's long
// path (valid until the thread's next call on plugs) and the element's logical index.
struct NumberElement {
    const std::string* array;
    unsigned int index;
};
// None for a path of any other form, a bad one included.
std::optional<NumberElement> numberElement(const Node& node, const std::string& path);

bool exists(const Node& node, const std::string& path);
// Reading an absent plug gives the attribute's default.
double getNumber(const Node& node, const std::string& path);
MVector getTriple(const Node& node, const std::string& path);
MMatrix getMatrix(const Node& node, const std::string& path);
bool hasMesh(const Node& node, const std::string& path);
// The vertex count of the mesh a mesh plug holds; none when it holds none.
std::optional<int> meshVertexCount(const Node& node, const std::string& path);
std::vector<unsigned int> elementIndices(const Node& node, const std::string& arrayPath);
// Every element of an array of numbers, ascending by logical index, as getNumber reads each.
std::vector<std::pair<unsigned int, double>> getElements(const Node& node, const std::string& arrayPath);

// ---- Evaluation

struct DeformResult {
    MStatus status;
    std::vector<std::array<float, 3>> points; // every vertex of the output, in id order
    bool onDevice = false;                    // run by the node's GPU override
};

// Puts the geometry on the deformer's input[multiIndex], with its world matrix and the
// members as the deformer's set, as a connection into the deformer would (a pass does the same).
void setInputGeometry(Node& node, const Mesh& input, const MMatrix& worldMatrix,
                      const std::optional<std::vector<int>>& members, unsigned int multiIndex);

// One deform pass on a copy of the input mesh, visiting the members (all when empty
// optional), ascending, duplicates ignored; members outside the mesh are an Error.
DeformResult deform(Node& node, const Mesh& input, const MMatrix& worldMatrix,
                    const std::optional<std::vector<int>>& members, unsigned int multiIndex);

// ---- Evaluation modes

// How the host tells a node that its plugs changed. In the dependency graph's own evaluation
// (the default) every plug set, element removed or input given dirties the plug and calls the
// node's setDependentsDirty at once. Under the evaluation manager dirty propagation is off: no
// setDependentsDirty; the next pass of the node first calls its preEvaluation with every plug
// dirtied since the node's last pass. Leaving the manager hands each node what it still holds
// through setDependentsDirty. Not to be changed while a pass runs.
// The evaluation manager exists from API 201600: a generation before it has the dependency
// graph alone, and asking for the manager there is an Error.
enum class EvaluationMode { DependencyGraph, EvaluationManager };
bool hasEvaluationManager();
void setEvaluationMode(EvaluationMode mode);
EvaluationMode evaluationMode();
// Painted weights arrays (weightList[g].weights) passes opened through a data handle, since the
// start: what shows whether a pass read its geometry's weights.
long paintedWeightReads();

// ---- The deformer evaluator: nodes through their GPU override, on the host's OpenCL device

struct OpenCLDevice {
    bool present = false;
    std::string platform, device, version;
    bool doublePrecision = false;
    std::string problem; // why there is none
};
// Whether this host generation has the deformer evaluator (the current one does).
bool hasDeformerEvaluator();
// The host's OpenCL device, as the evaluator would use it.
OpenCLDevice openCLDevice();
// While on, deform() runs a deformer through the GPU override registered for its type, as the
// host's deformer evaluator does: validated in its graph once and on its values whenever a
// conditional attribute changes, made once per geometry, evaluated each pass, terminated when
// the node, the registration or the evaluation goes. Where there is no override, no device, or
// the override declines or fails, the node's CPU pass runs instead. An override that would fail
// in the host (writes its node's inputs, gives no output positions or the wrong number of them,
// asks again for the main thread it runs on) is an Error. Refused where there is no evaluator.
void setDeviceEvaluation(bool on);
bool deviceEvaluation();
// Told each reason a node goes back to its CPU pass, the first time it goes for that reason.
void setDeviceNoticeHandler(std::function<void(const std::string&)> handler);
// What device passes cost, since the start or the last reset: the positions' upload, the
// override's evaluate up to the device's completion, the kernel alone (the device's own
// clock, on the output's event) and the download of the output positions.
struct DeviceTimes {
    long passes = 0;
    double uploadSeconds = 0.0, evaluateSeconds = 0.0, kernelSeconds = 0.0, downloadSeconds = 0.0;
};
DeviceTimes deviceTimes();
void resetDeviceTimes();

// ---- Commands and undo

// Runs a command a module registered, as the script line `name arg ...` would, on the
// application's main thread (never beside a pass), and returns what it set as its result. A
// command that fails throws an Error naming it and the errors it showed. An undoable command
// goes on the one undo queue, and what was undone before can no longer be redone.
std::vector<std::string> executeCommand(const std::string& name, const std::vector<std::string>& args);
// Takes back the last command done, or does again the last one undone; false when there is none.
bool undo();
bool redo();
// What undoing a change leaves of an array element the change made (MDGModifier's plug values):
// the platform does not promise that the element goes. Removed by default; KeptAtDefault leaves
// it reading the attribute's default, as the platform may. A command must be right under both.
void setUndoKeepsMadeElements(bool keeps);
// Forgets every queued command, as unloading a module or deleting a node does.
void flushUndoQueue();
std::vector<std::string> registeredCommands();
// The commands a module registered, in the order it registered them.
std::vector<std::string> moduleCommands(const Module& module);
// The active selection, which a command may act on when it is given no object.
void select(const std::vector<Node>& nodes);

// ---- Threads

// The host's thread count, which the platform's thread pool honours: 0 means every hardware
// thread (the default). A new count applies at the next parallel region that runs alone.
void setThreadCount(unsigned int count);
// The count in effect (at least 1), as MThreadUtils::getNumThreads reports it.
unsigned int threadCount();
// While refused, MThreadPool::init fails, as it may on the platform.
void setThreadPoolRefused(bool refused);
// How often the pool was started (at the first region after none ran, and at each new thread
// count taken up; the host keeps it when the modules' last reference goes), the parallel
// regions it ran, and the modules' references held now: what a module's use of the pool costs.
long threadPoolStarts();
long threadPoolRegions();
int threadPoolReferences();

// ---- Geometry

// Steps every geometry iterator took so far (MItGeometry::next): what walking a deformer's
// members costs a module.
long iteratorSteps();
// While withheld, a pass's input carries no group id of the deformer's set (-1), as from a host
// whose geometry gives no groups; the iterator still visits the set's members.
void setGroupIdsWithheld(bool withheld);

// ---- Script output

std::vector<std::string> takeMessages();
void setMessageEcho(bool echo);
// Data-handle accessors that did not match their attribute's type, since the start.
int accessorMismatches();
// Values passes wrote to their node's own inputs (MPlug::setValue, or a data handle on an
// input attribute), since the start: the platform's guides keep a compute to its outputs.
int inputWritesInPasses();

} // namespace lidhost::driver
