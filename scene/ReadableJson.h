// A scene or any JSON value written for reading: one key per line, lists of numbers on one line.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace scene {

std::string readableJson(const nlohmann::ordered_json& value, int indent = 0);

} // namespace scene
