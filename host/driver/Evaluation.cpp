// Deform passes and the script output they leave.
#include "DeviceEvaluation.h"
#include "DirtyPropagation.h"
#include "Driver.h"
#include "Model.h"

#include <maya/MItGeometry.h>
#include <maya/MPxDeformerNode.h>

#include <algorithm>
#include <shared_mutex>

namespace lidhost::driver {

namespace {
// The group id the application gives a deformer's set on a geometry.
constexpr unsigned int kMemberGroupId = 1;

// A caller's mesh that nobody else holds takes on the set and the matrix of its first pass
// itself, instead of being copied for the deformer's input; the same mesh may be given to two
// passes at once, so its set and matrix are read under this lock and taken on under it alone.
std::shared_mutex& givenMeshes() {
    static std::shared_mutex lock;
    return lock;
}
} // namespace

namespace {

lidhost::Node* deformerOf(Node& handle) {
    lidhost::Node* node = handle.get();
    if (!node) throw Error("no node");
    if (node->type->kind != MPxNode::kDeformerNode) throw Error("node '" + node->name + "' is not a deformer");
    return node;
}

// The members ascending without duplicates; an id outside the mesh is an Error.
std::vector<int> memberIds(const Mesh& input, const std::optional<std::vector<int>>& members) {
    std::vector<int> ids;
    if (!members) return ids;
    ids = *members;
    for (int id : ids) {
        if (id < 0 || id >= input.vertexCount()) {
            throw Error("member " + std::to_string(id) + " is not a vertex of the mesh (" +
                        std::to_string(input.vertexCount()) + " vertices)");
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The deformer's set on the geometry: its members, or, for a set that holds the whole mesh,
// a complete group, as the application gives it.
ComponentGroup memberGroup(const Mesh& input, bool hasMembers, const std::vector<int>& ids) {
    return hasMembers ? ComponentGroup(ids) : ComponentGroup::whole(input.vertexCount());
}

bool holdsMembers(const ComponentGroup& group, const Mesh& input, bool hasMembers, const std::vector<int>& ids) {
    const VertexComponent& held = *group.component;
    return hasMembers ? !held.complete && held.ids == ids : held.complete && held.completeCount == input.vertexCount();
}

// The input lives on the node's input element, as geometry data with its matrix and the
// deformer's set as a group, where a command can read it outside the pass. Made afresh only
// when the geometry, its matrix or its set changed, so that replaying a mesh copies nothing.
// The caller holds the node's evaluation lock. Returns the set's group as the input holds it.
ComponentGroup storeInput(lidhost::Node* node, const Mesh& input, const MMatrix& worldMatrix, bool hasMembers,
                          const std::vector<int>& ids, unsigned int multiIndex) {
    Attribute* inputAttribute = ObjectAccess::as<Attribute>(MPxDeformerNode::input);
    Value& inputElement = node->topValue(inputAttribute)->elements[multiIndex];
    if (inputElement.children.size() != 2) inputElement = makeValue(*inputAttribute, true);
    Value& inputGeometry = inputElement.children[0];
    const MeshData* stored = inputGeometry.mesh.get();
    const bool sameInput = stored && inputGeometry.source.get() == input.data() && stored->matrix == worldMatrix &&
                           stored->groups.size() == 1 &&
                           holdsMembers(stored->groups.begin()->second, input, hasMembers, ids);
    if (!sameInput) {
        // A mesh that already carries the matrix and the set is held as it is, as a mesh plug
        // holds what it is given; only one that needs another is copied.
        MeshData& given = *input.data();
        const auto fits = [&] {
            return given.matrix == worldMatrix && given.groups.size() == 1 &&
                   given.groups.begin()->first == kMemberGroupId &&
                   holdsMembers(given.groups.begin()->second, input, hasMembers, ids);
        };
        Ref<MeshData> data;
        {
            std::unique_lock<std::shared_mutex> adopting(givenMeshes());
            if (fits()) {
                data = Ref<MeshData>(&given);
            } else if (given.heldOnce()) {
                given.groups.clear();
                given.groups.emplace(kMemberGroupId, memberGroup(input, hasMembers, ids));
                given.matrix = worldMatrix;
                data = Ref<MeshData>(&given);
            }
        }
        if (!data) {
            std::shared_lock<std::shared_mutex> reading(givenMeshes());
            data = Ref<MeshData>(new MeshData(given));
            data->groups.clear();
            data->groups.emplace(kMemberGroupId, memberGroup(input, hasMembers, ids));
            data->matrix = worldMatrix;
        }
        inputGeometry.mesh = data;
        inputGeometry.source = Ref<MeshData>(input.data());
    }
    // Written only when it changes: a pass of the node running beside this one reads it.
    const int groupId = Registry::instance().groupIdsWithheld.load() ? -1 : static_cast<int>(kMemberGroupId);
    const bool sameGroup = inputElement.children[1].i == groupId;
    if (!sameGroup) inputElement.children[1].i = groupId;
    // A connection into the deformer would dirty what changed.
    if (!sameInput || !sameGroup) {
        PlugPath element;
        element.node = Ref<lidhost::Node>(node);
        element.steps = {PlugStep{inputAttribute, static_cast<long>(multiIndex)}};
        plugDirtied(element);
    }
    return inputGeometry.mesh->groups.begin()->second;
}

} // namespace

void setInputGeometry(Node& handle, const Mesh& input, const MMatrix& worldMatrix,
                      const std::optional<std::vector<int>>& members, unsigned int multiIndex) {
    lidhost::Node* node = deformerOf(handle);
    const std::vector<int> ids = memberIds(input, members);
    std::lock_guard<std::mutex> lock(node->evaluationMutex);
    (void)storeInput(node, input, worldMatrix, members.has_value(), ids, multiIndex);
}

DeformResult deform(Node& handle, const Mesh& input, const MMatrix& worldMatrix,
                    const std::optional<std::vector<int>>& members, unsigned int multiIndex) {
    if (detail::deviceEvaluationOn()) {
        std::optional<DeformResult> onDevice = detail::deformOnDevice(handle, input, worldMatrix, members, multiIndex);
        if (onDevice) return std::move(*onDevice);
    }
    return detail::deformOnCpu(handle, input, worldMatrix, members, multiIndex);
}

DeformResult detail::deformOnCpu(Node& handle, const Mesh& input, const MMatrix& worldMatrix,
                                 const std::optional<std::vector<int>>& members, unsigned int multiIndex) {
    lidhost::Node* node = deformerOf(handle);
    std::vector<int> ids = memberIds(input, members);
    std::unique_lock<std::mutex> setUp(node->evaluationMutex);
    const ComponentGroup group = storeInput(node, input, worldMatrix, members.has_value(), ids, multiIndex);
    // Every top-level value the pass may read is made here, under the lock, as the platform's data
    // block holds one per attribute: a pass never makes one, so two passes at once never make
    // the same one while the other looks it up.
    for (const auto* attributes : {&node->type->inherited, &node->type->added}) {
        for (const Ref<Attribute>& attribute : *attributes) {
            if (!attribute->parent) node->topValue(attribute.get());
        }
    }

    // The output lives on the node's outputGeom element, as the application keeps it; the
    // previous pass's output goes first, so that a pass never holds two copies of the mesh.
    Attribute* outputGeom = ObjectAccess::as<Attribute>(MPxDeformerNode::outputGeom);
    Value* outputArray = node->topValue(outputGeom);
    Value& element = outputArray->elements[multiIndex];
    Ref<MeshData> output = element.mesh;
    element = makeValue(*outputGeom, true);

    // The output is a copy of the input; the iterator walks the copy. The previous output's
    // storage takes it when nothing else holds that, so that a pass each frame makes no new mesh.
    {
        std::shared_lock<std::shared_mutex> reading(givenMeshes());
        if (output && output->heldOnce()) {
            *output = *input.data();
        } else {
            output = Ref<MeshData>(new MeshData(*input.data()));
        }
    }
    // The output carries the input's groups, as the base class copies the input geometry.
    output->groups.clear();
    output->groups.emplace(kMemberGroupId, group);
    element.mesh = output;

    MDataHandle geometry = ObjectAccess::dataHandle(&element, outputGeom);
    MStatus iteratorStatus;
    MItGeometry iterator(geometry, kMemberGroupId, false, &iteratorStatus);
    (void)iteratorStatus;
    beforeEvaluation(*node);
    setUp.unlock();

    MDataBlock* block = ObjectAccess::newDataBlock(node);
    auto* deformer = static_cast<MPxDeformerNode*>(node->user);
    DeformResult result;
    {
        const PassScope pass;
        result.status = deformer->deform(*block, iterator, worldMatrix, multiIndex);
    }
    ObjectAccess::deleteDataBlock(block);

    result.points.resize(static_cast<std::size_t>(output->vertexCount()));
    for (std::size_t v = 0; v < result.points.size(); ++v) {
        result.points[v] = {output->points[v * 3], output->points[v * 3 + 1], output->points[v * 3 + 2]};
    }
    return result;
}

std::vector<std::string> takeMessages() {
    std::vector<std::string> messages;
    std::lock_guard<std::mutex> lock(Registry::instance().messagesMutex);
    messages.swap(Registry::instance().messages);
    return messages;
}

void setMessageEcho(bool echo) { Registry::instance().echoMessages = echo; }
int accessorMismatches() { return Registry::instance().accessorMismatches; }
int inputWritesInPasses() { return Registry::instance().inputWritesInPasses; }
long paintedWeightReads() { return Registry::instance().paintedWeightReads; }

bool hasEvaluationManager() { return MAYA_API_VERSION >= 201600; }

void setEvaluationMode(EvaluationMode mode) {
    const bool manager = mode == EvaluationMode::EvaluationManager;
    // Below 201600 nodes have no preEvaluation: held dirty plugs would never reach them.
    if (manager && !hasEvaluationManager()) {
        throw Error("this host generation (API " + std::to_string(MAYA_API_VERSION) + ") has no evaluation manager");
    }
    setEvaluationManager(manager);
}

EvaluationMode evaluationMode() {
    return Registry::instance().evaluationManager ? EvaluationMode::EvaluationManager : EvaluationMode::DependencyGraph;
}
long iteratorSteps() { return Registry::instance().iteratorSteps.load(); }
void setGroupIdsWithheld(bool withheld) { Registry::instance().groupIdsWithheld.store(withheld); }

} // namespace lidhost::driver
