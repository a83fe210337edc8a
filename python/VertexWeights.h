// A node's per-vertex weight maps as numpy arrays by vertex id: the painted weights of each
// geometry (weightList[g].weights) and a target's weights (inputTarget[i].targetWeights).
#pragma once

#include "python/NodeObject.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace lidmorph_python {

pybind11::array_t<float> weightMap(NodeObject& node, long long geometry, pybind11::handle count);
void setWeightMap(NodeObject& node, pybind11::handle weights, long long geometry);
pybind11::array_t<float> targetWeightMap(NodeObject& node, long long index, pybind11::handle count);
void setTargetWeightMap(NodeObject& node, long long index, pybind11::handle weights);

} // namespace lidmorph_python
