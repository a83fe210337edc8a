// A host generation without the deformer evaluator: every pass is the CPU pass.
#include "DeviceEvaluation.h"

namespace lidhost::driver {

// Answers the device evaluation calls with fixed results and keeps no state, so call order does
// not matter and only a request to switch evaluation on fails.
bool hasDeformerEvaluator() { return false; }

OpenCLDevice openCLDevice() {
    OpenCLDevice none;
    none.problem = "this host generation has no deformer evaluator (the 2022 generation has)";
    return none;
}

void setDeviceEvaluation(bool on) {
    // Passing false is accepted, because off is already the state here.
    if (on) throw Error("this host generation has no deformer evaluator; build with LIDMORPH_HOST_GENERATION=2022");
}

bool deviceEvaluation() { return false; }
void setDeviceNoticeHandler(std::function<void(const std::string&)>) {}
DeviceTimes deviceTimes() { return DeviceTimes(); }
void resetDeviceTimes() {}

namespace detail {
bool deviceEvaluationOn() { return false; }
std::optional<DeformResult> deformOnDevice(Node&, const Mesh&, const MMatrix&, const std::optional<std::vector<int>>&,
                                           unsigned int) {
    // Empty means no device result, as when the OpenCL evaluator leaves a node to the CPU pass.
    return std::nullopt;
}
void forgetDeviceState(lidhost::Node*) {}
} // namespace detail

} // namespace lidhost::driver
