// A scene's inline meshes, {"points": [[x, y, z], ...], "faces": [[0, 1, 2], ...]}, turned
// into the driver's single-precision meshes.
#pragma once

#include "Driver.h"

#include <nlohmann/json.hpp>

namespace scene {

// Faces are optional; throws BadValue.
lidhost::driver::Mesh inlineMesh(const nlohmann::ordered_json& value);

} // namespace scene
