// The stand-in's deformer evaluator: a deformer runs through the GPU override registered for its
// type, on the host's OpenCL device, with the override's life cycle as the host runs it and the
// checks that show an override the host would refuse.
#include "DeviceEvaluation.h"
#include "DeviceEvaluator.h"
#include "DirtyPropagation.h"
#include "Model.h"

#include <maya/MEvaluationNode.h>
#include <maya/MGPUDeformerRegistry.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MPxGPUDeformer.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace lidhost::driver {

namespace {

// One geometry of one node, as the evaluator keeps it from pass to pass.
struct DeviceState {
    const GpuRegistration* registration = nullptr;
    MPxGPUDeformer* override = nullptr;
    bool graphChecked = false, graphAccepted = false;
    bool valuesChecked = false, valuesAccepted = false;
    std::string conditionalValues; // the conditional attributes' values when last validated
    SeenValues seen;               // what the override asked about, at its last evaluate
    bool evaluated = false;
};

struct Evaluator {
    std::mutex mutex;
    std::atomic<bool> on{false}; // read by every pass, outside the lock
    std::map<std::pair<lidhost::Node*, unsigned int>, DeviceState> states;
    std::map<lidhost::Node*, std::set<std::string>> said; // notices given, per node
    std::function<void(const std::string&)> notice;
    DeviceTimes times;
};

Evaluator& evaluator() {
    static Evaluator* held = new Evaluator; // outlives every module's static destructors
    return *held;
}

void endOverride(DeviceState& state) {
    if (state.override == nullptr) return;
    state.override->terminate();
    delete state.override;
    state.override = nullptr;
}

// Terminates every override of a registration that is going.
void dropRegistration(const GpuRegistration& going) {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    for (auto it = e.states.begin(); it != e.states.end();) {
        if (it->second.registration != nullptr && it->second.registration->nodeClass == going.nodeClass) {
            endOverride(it->second);
            it = e.states.erase(it);
        } else {
            ++it;
        }
    }
}

void installHook() {
    static std::once_flag once;
    std::call_once(once, [] { setGpuDeregistrationHook(dropRegistration); });
}

std::string conditionalValues(lidhost::Node* node, const GpuRegistration& registration) {
    std::string out;
    for (const Attribute* attribute : registration.conditional) {
        fingerprint(*node->topValue(const_cast<Attribute*>(attribute)), out, nullptr);
    }
    return out;
}

// Says a reason once per node.
void tell(lidhost::Node* node, const std::string& text) {
    Evaluator& e = evaluator();
    if (!e.said[node].insert(text).second) return;
    if (e.notice) e.notice(node->name + ": " + text);
}

std::string joined(const MStringArray& messages, const char* otherwise) {
    std::string text;
    for (unsigned int m = 0; m < messages.length(); ++m) {
        if (!text.empty()) text += "; ";
        text += messages[m].asChar();
    }
    return text.empty() ? otherwise : text;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A data block for one call into the override, given back however the call ends.
struct BlockScope {
    explicit BlockScope(lidhost::Node* node) : block(ObjectAccess::newDataBlock(node)) {}
    ~BlockScope() { ObjectAccess::deleteDataBlock(block); }
    MDataBlock* block;
};

} // namespace

bool hasDeformerEvaluator() { return true; }

OpenCLDevice openCLDevice() {
    const OpenCLHost& host = openCLHost();
    OpenCLDevice device;
    device.present = host.present;
    device.platform = host.platform;
    device.device = host.device;
    device.version = host.version;
    device.doublePrecision = host.doublePrecision;
    device.problem = host.problem;
    return device;
}

void setDeviceEvaluation(bool on) {
    installHook();
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    if (e.on && !on) {
        // Leaving the evaluation: every override made goes, as the host does when the
        // evaluation manager leaves the GPU override mode.
        for (auto& state : e.states) endOverride(state.second);
        e.states.clear();
    }
    e.on = on;
}

bool deviceEvaluation() { return evaluator().on; }

void setDeviceNoticeHandler(std::function<void(const std::string&)> handler) {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.notice = std::move(handler);
}

DeviceTimes deviceTimes() {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    return e.times;
}

void resetDeviceTimes() {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.times = DeviceTimes();
}

namespace detail {

bool deviceEvaluationOn() { return evaluator().on; }

void forgetDeviceState(lidhost::Node* node) {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    for (auto it = e.states.begin(); it != e.states.end();) {
        if (it->first.first == node) {
            endOverride(it->second);
            it = e.states.erase(it);
        } else {
            ++it;
        }
    }
    e.said.erase(node);
}

std::optional<DeformResult> deformOnDevice(Node& handle, const Mesh& input, const MMatrix& worldMatrix,
                                           const std::optional<std::vector<int>>& members, unsigned int multiIndex) {
    lidhost::Node* node = handle.get();
    if (node == nullptr || node->type->kind != MPxNode::kDeformerNode) return std::nullopt; // the CPU path says why
    Evaluator& e = evaluator();
    // One device pass at a time: the host's queue is one.
    std::lock_guard<std::mutex> lock(e.mutex);
    const GpuRegistration* registration = gpuRegistration(node->type->name);
    if (registration == nullptr) {
        tell(node, "no GPU override is registered for type " + node->type->name + "; the CPU pass runs");
        return std::nullopt;
    }
    const OpenCLHost& host = openCLHost();
    if (!host.present) {
        tell(node, "no OpenCL device (" + host.problem + "); the CPU pass runs");
        return std::nullopt;
    }
    // The input where the node's own reading finds it, as a connection would have put it.
    setInputGeometry(handle, input, worldMatrix, members, multiIndex);
    {
        // Under the evaluation manager the node hears what changed before any evaluation of it,
        // its override's as well as its CPU pass.
        std::lock_guard<std::mutex> nodeLock(node->evaluationMutex);
        beforeEvaluation(*node);
    }

    DeviceState& state = e.states[{node, multiIndex}];
    state.registration = registration;
    const MObject nodeObject = ObjectAccess::make(node);
    const MPlug outputPlug = MPlug(nodeObject, MPxDeformerNode::outputGeom).elementByLogicalIndex(multiIndex);
    MPlug inputElement = MPlug(nodeObject, MPxDeformerNode::input).elementByLogicalIndex(multiIndex);
    const MPlug inputPlug = inputElement.child(MPxDeformerNode::inputGeom);
    DeviceEvaluationRecord record(node, state.evaluated ? &state.seen : nullptr);
    const MEvaluationNode& evaluationNode = record.evaluationNode();

    // Validation: in the graph once, on the values whenever a conditional attribute changed.
    if (!state.graphChecked) {
        BlockScope scope(node);
        MStringArray messages;
        state.graphAccepted = registration->info->validateNodeInGraph(*scope.block, evaluationNode, outputPlug, &messages);
        state.graphChecked = true;
        if (!state.graphAccepted) tell(node, joined(messages, "the GPU override refused the node") + "; the CPU pass runs");
    }
    if (!state.graphAccepted) return std::nullopt;
    const std::string conditional = conditionalValues(node, *registration);
    if (!state.valuesChecked || conditional != state.conditionalValues) {
        BlockScope scope(node);
        MStringArray messages;
        state.valuesAccepted =
            registration->info->validateNodeValues(*scope.block, evaluationNode, outputPlug, &messages);
        state.valuesChecked = true;
        state.conditionalValues = conditional;
        if (!state.valuesAccepted) {
            tell(node, joined(messages, "the GPU override refused the node's values") + "; the CPU pass runs");
        }
    }
    if (!state.valuesAccepted) return std::nullopt;
    if (state.override == nullptr) {
        state.override = registration->info->createGPUDeformer();
        if (state.override == nullptr) throw Error("the GPU override of " + node->type->name + " made no deformer");
    }

    // The positions on the device.
    const MeshData& mesh = *input.data();
    const unsigned int vertexCount = static_cast<unsigned int>(mesh.vertexCount());
    const size_t bytes = 3 * sizeof(float) * static_cast<size_t>(vertexCount);
    auto started = std::chrono::steady_clock::now();
    cl_int status = CL_SUCCESS;
    MAutoCLMem positions(clCreateBuffer(host.context, CL_MEM_READ_ONLY | (bytes > 0 ? CL_MEM_COPY_HOST_PTR : 0),
                                        bytes > 0 ? bytes : 1, bytes > 0 ? const_cast<float*>(mesh.points.data()) : nullptr,
                                        &status),
                         MAutoCLMem::kNoRef);
    if (status != CL_SUCCESS) throw Error("the OpenCL device would not take " + std::to_string(bytes) + " bytes");
    clFinish(host.queue);
    const double upload = seconds(started);

    GpuDataImpl inputBuffers, outputBuffers;
    MGPUDeformerData inputData(&inputBuffers), outputData(&outputBuffers);
    const MGPUDeformerBuffer inputPositions(inputPlug, MPxGPUDeformer::sPositionsName(), true, 3 * sizeof(float),
                                            vertexCount, static_cast<unsigned int>(bytes), positions, MAutoCLEvent());
    inputData.setBuffer(inputPositions);
    MPlugArray inputPlugs;
    inputPlugs.append(inputPlug);

    // One evaluate, on the main thread already: a second request for it would never end in the host.
    started = std::chrono::steady_clock::now();
    const int writesBefore = inputWritesInPasses();
    MPxGPUDeformer::DeformerStatus result;
    {
        BlockScope scope(node);
        const PassScope pass;
        result = state.override->evaluate(*scope.block, evaluationNode, outputPlug, inputPlugs, inputData, outputData);
    }
    clFinish(host.queue);
    const double evaluate = seconds(started);
    // What it saw now is what the next evaluate's questions compare with.
    state.seen = std::move(record.now);
    state.evaluated = true;
    if (inputWritesInPasses() != writesBefore) {
        throw Error("the GPU override of " + node->name + " wrote the node's own inputs during its evaluate");
    }
    if (result == MPxGPUDeformer::kDeformerRetryMainThread) {
        throw Error("the GPU override of " + node->name + " asked for the main thread, on which it was evaluated");
    }
    if (result == MPxGPUDeformer::kDeformerFailure) {
        tell(node, "the GPU override failed a pass; the CPU pass runs");
        state.valuesChecked = false; // asked again before the next pass
        return std::nullopt;
    }

    DeformResult deformed;
    deformed.status = MStatus::kSuccess;
    deformed.onDevice = true;
    deformed.points.resize(vertexCount);
    double download = 0.0, kernel = 0.0;
    if (result == MPxGPUDeformer::kDeformerPassThrough) {
        for (unsigned int v = 0; v < vertexCount; ++v) {
            deformed.points[v] = {mesh.points[3 * v], mesh.points[3 * v + 1], mesh.points[3 * v + 2]};
        }
    } else {
        const MGPUDeformerBuffer out = outputData.getBuffer(MPxGPUDeformer::sPositionsName(), inputPlug);
        if (!out.isValid()) {
            throw Error("the GPU override of " + node->name + " reported success and set no output positions");
        }
        if (out.isReadOnly() || out.buffer() == positions) {
            throw Error("the GPU override of " + node->name + " gave its read-only input as its output");
        }
        if (out.elementCount() != vertexCount || out.elementSizeInBytes() != 3 * sizeof(float)) {
            throw Error("the GPU override of " + node->name + " gave " + std::to_string(out.elementCount()) +
                        " output positions of " + std::to_string(out.elementSizeInBytes()) + " bytes for " +
                        std::to_string(vertexCount) + " vertices of 12");
        }
        const MAutoCLEvent ready = out.bufferReadyEvent();
        if (!ready.isNull()) {
            cl_ulong begin = 0, end = 0;
            if (clGetEventProfilingInfo(ready.get(), CL_PROFILING_COMMAND_START, sizeof begin, &begin, nullptr) ==
                    CL_SUCCESS &&
                clGetEventProfilingInfo(ready.get(), CL_PROFILING_COMMAND_END, sizeof end, &end, nullptr) == CL_SUCCESS) {
                kernel = static_cast<double>(end - begin) * 1e-9;
            }
        }
        started = std::chrono::steady_clock::now();
        std::vector<float> floats(3 * static_cast<size_t>(vertexCount));
        if (bytes > 0 &&
            clEnqueueReadBuffer(host.queue, out.buffer().get(), CL_TRUE, 0, bytes, floats.data(),
                                ready.isNull() ? 0 : 1, ready.isNull() ? nullptr : ready.getReadOnlyRef(),
                                nullptr) != CL_SUCCESS) {
            throw Error("the output positions of " + node->name + " could not be read from the OpenCL device");
        }
        download = seconds(started);
        for (unsigned int v = 0; v < vertexCount; ++v) {
            deformed.points[v] = {floats[3 * v], floats[3 * v + 1], floats[3 * v + 2]};
        }
    }

    // The output where the application keeps it, as the CPU pass leaves it.
    {
        std::lock_guard<std::mutex> setUp(node->evaluationMutex);
        Attribute* outputGeom = ObjectAccess::as<Attribute>(MPxDeformerNode::outputGeom);
        Value& element = node->topValue(outputGeom)->elements[multiIndex];
        element = makeValue(*outputGeom, true);
        Ref<MeshData> output(new MeshData(mesh));
        output->groups.clear();
        for (unsigned int v = 0; v < vertexCount; ++v) {
            for (int c = 0; c < 3; ++c) output->points[3 * v + c] = deformed.points[v][c];
        }
        element.mesh = output;
    }
    e.times.passes += 1;
    e.times.uploadSeconds += upload;
    e.times.evaluateSeconds += evaluate;
    e.times.kernelSeconds += kernel;
    e.times.downloadSeconds += download;
    return deformed;
}

} // namespace detail

} // namespace lidhost::driver
