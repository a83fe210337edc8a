// The stand-in's deformer evaluator, inside the libraries: the host's one OpenCL device, the
// GPU override registrations, and what an evaluation tells an override about its node. The
// driver runs the life cycle on top of this (GpuEvaluation.cpp).
#pragma once

#include "Model.h"

#include <clew/clew_cl.h>

#include <maya/MGPUDeformerRegistry.h>
#include <maya/MPxGPUDeformer.h>

#include <functional>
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

// What MEvaluationNode reads: the node, and the attributes set since the override's last evaluate.
class LIDHOST_API EvaluationRecord {
public:
    Node* node = nullptr;
    std::set<const Attribute*> modified; // top-level attributes
    bool everything = true;              // the first evaluation: every attribute counts as changed
};

// The buffers an MGPUDeformerData holds.
struct GpuDataImpl {
    std::vector<MGPUDeformerBuffer> buffers;
};

} // namespace lidhost
