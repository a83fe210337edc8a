// Plug values from Python and back, by the kind of plug the node reports, with plug paths
// exactly as in scene files: numbers (enum fields by name too), triples, 4x4 matrices,
// meshes (a Mesh, points, an inline {"points", "faces"} or an OBJ file name), None for an
// array element at its default. Reading an array of numbers gives {index: value}.
#pragma once

#include "python/NodeObject.h"

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace lidmorph_python {

void setPlug(NodeObject& node, const std::string& plug, pybind11::handle value);
pybind11::object getPlug(NodeObject& node, const std::string& plug);
// getPlug, or `otherwise` for an array element (or a plug below one) that does not exist.
pybind11::object getPlugOr(NodeObject& node, const std::string& plug, pybind11::object otherwise);
// Throws MissingElement when there is no such element.
void removePlug(NodeObject& node, const std::string& plug);
bool plugExists(NodeObject& node, const std::string& plug);
std::vector<unsigned int> plugIndices(NodeObject& node, const std::string& plug);

} // namespace lidmorph_python
