// Scene values for plugs: read from JSON by the kind of plug the node reports, and set on a
// node through the driver, as the host's setAttr would.
#pragma once

#include "Driver.h"

#include <maya/MMatrix.h>
#include <maya/MVector.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace runner {

struct PlugValue {
    enum class Kind { Element, Number, Triple, Matrix, Mesh };
    Kind kind = Kind::Element; // Element: null, the element with its default
    double number = 0.0;
    MVector triple;
    MMatrix matrix;
    lidhost::driver::Mesh mesh;
};

// Turns a scene's mesh value (a file name or an inline mesh) into a mesh.
using MeshResolver = std::function<lidhost::driver::Mesh(const nlohmann::ordered_json&)>;

// Throws BadValue when the value does not fit the plug.
PlugValue readPlugValue(const lidhost::driver::PlugInfo& info, const nlohmann::ordered_json& value,
                        const MeshResolver& meshes);

// Throws lidhost::driver::Error for what the node refuses (limits, enum values).
void applyPlugValue(lidhost::driver::Node& node, const std::string& plug, const PlugValue& value);

// 16 numbers, row by row (translation in the 13th to 15th); throws BadValue.
MMatrix readMatrix(const nlohmann::ordered_json& value);

} // namespace runner
