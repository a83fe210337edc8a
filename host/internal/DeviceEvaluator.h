// The stand-in's deformer evaluator, inside the libraries: the host's one OpenCL device, the
// GPU override registrations, and what an evaluation tells an override about its node. The
// driver runs the life cycle on top of this (GpuEvaluation.cpp).
#pragma once

#include "EvaluationRecord.h"
#include "Model.h"

#include <clew/clew_cl.h>

#include <maya/MGPUDeformerRegistry.h>
#include <maya/MPxGPUDeformer.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lidhost {

// The first OpenCL platform's first device (a GPU where one exists, any device otherwise), its
// context and in-order queue, made on first use. LIDHOST_OPENCL=off makes the host have none.
struct LIDHOST_API OpenCLHost {
    bool present = false;
    std::string platform, device, version;
    bool doublePrecision = false;
    std::string problem; // why there is none
    cl_platform_id platformId = nullptr;
    cl_device_id deviceId = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
};
LIDHOST_API const OpenCLHost& openCLHost();

// One override registered for a node type.
struct LIDHOST_API GpuRegistration {
    std::string nodeClass, registrant;
    MGPUDeformerRegistrationInfo* info = nullptr;
    std::vector<const Attribute*> conditional; // in the order added
};
// The registration for a node type, or none.
LIDHOST_API const GpuRegistration* gpuRegistration(const std::string& nodeClass);
// Called before a registration goes, so that the evaluator terminates its overrides first.
LIDHOST_API void setGpuDeregistrationHook(std::function<void(const GpuRegistration&)> hook);

// A stored value's bits, recursively, meshes by identity (each mesh seen held in `held`, so that
// its address is not another's while a fingerprint made with it is kept): what tells a value
// changed since an earlier look.
LIDHOST_API void fingerprint(const Value& value, std::string& out, std::vector<Ref<MeshData>>* held);

// What an override's evaluations remember of the node's values: each attribute it asked about,
// as it was at its last evaluate.
struct LIDHOST_API SeenValues {
    std::map<const Attribute*, std::string> values;
    std::vector<Ref<MeshData>> meshes;
};

// A device evaluation's record: the node, and what its values were at the override's last
// evaluate (none the first time: every attribute counts as changed). Fingerprints taken for
// this evaluation go into `now`, which the host keeps as the next evaluation's `before`.
class LIDHOST_API DeviceEvaluationRecord : public EvaluationRecord {
public:
    DeviceEvaluationRecord(Node* node, const SeenValues* before) : EvaluationRecord(node), node(node), before(before) {}
    bool changed(Attribute* attribute) const override;
    Node* const node;
    const SeenValues* const before;
    mutable SeenValues now;
};

// The buffers an MGPUDeformerData holds.
struct GpuDataImpl {
    std::vector<MGPUDeformerBuffer> buffers;
};

} // namespace lidhost
