// Inside the driver: the deformer evaluator's path beside the CPU pass.
#pragma once

#include "Driver.h"

#include <optional>
#include <vector>

namespace lidhost {
class Node;
}

namespace lidhost::driver::detail {

// The node's CPU pass, as deform() runs it without the evaluator.
DeformResult deformOnCpu(Node& node, const Mesh& input, const MMatrix& worldMatrix,
                         const std::optional<std::vector<int>>& members, unsigned int multiIndex);
bool deviceEvaluationOn();
// The pass through the node's GPU override; none where the CPU pass is to run instead.
std::optional<DeformResult> deformOnDevice(Node& node, const Mesh& input, const MMatrix& worldMatrix,
                                           const std::optional<std::vector<int>>& members, unsigned int multiIndex);
// Terminates and forgets the overrides made for a node that goes.
void forgetDeviceState(lidhost::Node* node);

} // namespace lidhost::driver::detail
