// What a loaded module registers, as `lidmorph info --json` prints it: its path, API version,
// the host's generation and thread count, the vector path the module runs on and its node
// types with their attribute tables.
#pragma once

#include "Driver.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace scene {

// Numeric and enum attributes have a default worth showing; the others hold data.
bool hasDefaultValue(const lidhost::driver::AttributeInfo& attribute);
// array, builder, keyable ... unstorable: what sets the attribute apart from the usual.
std::vector<std::string> attributeFlags(const lidhost::driver::AttributeInfo& attribute);

// The host's OpenCL device as `info` names it: the device, its platform and version, or why
// there is none.
std::string openCLDescription();

// The vector path the module's passes run on, as the module answers (lidMorphMeasure
// -vectorPath): "unknown" for a module that does not say.
std::string moduleVectorPath(const lidhost::driver::Module& module);

nlohmann::ordered_json moduleInfoJson(const lidhost::driver::Module& module);

} // namespace scene
