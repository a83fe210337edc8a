/*
 * Gathers what a loaded module and its host report into one JSON object, with a few short texts
 * for other callers. moduleInfoJson fills the top level and calls typeJson for each node type,
 * which calls attributeJson for the type's own and inherited attributes. ordered_json keeps keys
 * as they were inserted, so the order of the assignments is the order of the output.
 */
#include "scene/ModuleInfo.h"

#include <algorithm>

namespace scene {

namespace driver = lidhost::driver;
using Json = nlohmann::ordered_json;

namespace {

Json attributeJson(const driver::AttributeInfo& a) {
    Json j;
    j["name"] = a.name;
    j["shortName"] = a.shortName;
    j["kind"] = a.kind;
    j["type"] = a.dataType;
    // What an attribute lacks is written as null, so a reader finds the same keys on each one;
    // enumFields is the exception and is left out when empty.
    j["default"] = hasDefaultValue(a) ? Json(a.defaultValue) : Json();
    // The test is for a limit being there, not for its value, so a minimum of 0 is still written
    // as 0.
    j["min"] = a.min ? Json(*a.min) : Json();
    j["max"] = a.max ? Json(*a.max) : Json();
    j["flags"] = attributeFlags(a);
    j["parent"] = a.parent.empty() ? Json() : Json(a.parent);
    j["children"] = a.children;
    if (!a.enumFields.empty()) {
        Json fields = Json::object();
        for (const auto& field : a.enumFields) fields[field.first] = field.second;
        j["enumFields"] = fields;
    }
    j["affects"] = a.affects;
    return j;
}

Json typeJson(const driver::NodeTypeInfo& type) {
    Json j;
    j["name"] = type.name;
    j["id"] = type.id;
    j["kind"] = type.kind;
    j["classification"] = type.hasClassification ? Json(type.classification) : Json();
    j["version"] = type.version;
    j["vendor"] = type.vendor;
    j["requiredApiVersion"] = type.requiredApiVersion;
    // Made an array before the loop, so that a type with no attributes gives [] and not null.
    j["attributes"] = Json::array();
    for (const auto& a : type.attributes) j["attributes"].push_back(attributeJson(a));
    j["inherited"] = Json::array();
    for (const auto& a : type.inherited) j["inherited"].push_back(attributeJson(a));
    return j;
}

} // namespace

bool hasDefaultValue(const driver::AttributeInfo& a) { return a.kind == "numeric" || a.kind == "enum"; }

// The last three flags mark something missing, so a plain attribute that is readable, writable and
// storable gives an empty list.
std::vector<std::string> attributeFlags(const driver::AttributeInfo& a) {
    std::vector<std::string> result;
    if (a.array) result.push_back("array");
    if (a.usesArrayDataBuilder) result.push_back("builder");
    if (a.keyable) result.push_back("keyable");
    if (a.channelBox) result.push_back("channelBox");
    if (a.hidden) result.push_back("hidden");
    if (!a.readable) result.push_back("unreadable");
    if (!a.writable) result.push_back("unwritable");
    if (!a.storable) result.push_back("unstorable");
    return result;
}

std::string openCLDescription() {
    const driver::OpenCLDevice device = driver::openCLDevice();
    if (!device.present) return "none (" + device.problem + ")";
    return device.device + " (" + device.platform + ", " + device.version + ", " +
           (device.doublePrecision ? "double precision" : "single precision only") + ")";
}

std::string moduleVectorPath(const driver::Module& module) {
    // Asked of the module, which chose when it loaded: the environment may have changed since,
    // and a module built without a wide path never runs it.
    const char* const command = "lidMorphMeasure";
    // The module's commands are looked through first, so that a module without this one is
    // answered for without running anything.
    const std::vector<std::string> commands = driver::moduleCommands(module);
    if (std::find(commands.begin(), commands.end(), command) == commands.end()) return "unknown";
    try {
        const std::vector<std::string> answer = driver::executeCommand(command, {"-vectorPath"});
        // Just one string counts as an answer; none or several give "unknown" as well.
        return answer.size() == 1 ? answer.front() : "unknown";
    } catch (const driver::Error&) {
        return "unknown"; // an older build of the module, without the flag
    }
}

Json moduleInfoJson(const driver::Module& module) {
    Json j;
    j["module"] = module.path();
    j["apiVersion"] = module.apiVersion();
    j["hostGeneration"] = driver::hostGeneration();
    j["threads"] = driver::threadCount();
    j["simd"] = moduleVectorPath(module);
    // Asked for once, so that the fields below all describe the same answer.
    const driver::OpenCLDevice device = driver::openCLDevice();
    // The library reads a list made up of pairs that start with a string as an object, so this
    // becomes keys and values and not nested arrays.
    j["opencl"] = {{"deformerEvaluator", driver::hasDeformerEvaluator()},
                   {"present", device.present},
                   {"device", device.device},
                   {"platform", device.platform},
                   {"version", device.version},
                   {"doublePrecision", device.doublePrecision},
                   {"problem", device.problem}};
    j["nodeTypes"] = Json::array();
    for (const auto& type : driver::moduleNodeTypes(module)) j["nodeTypes"].push_back(typeJson(type));
    j["commands"] = driver::moduleCommands(module);
    return j;
}

} // namespace scene
