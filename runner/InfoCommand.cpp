#include "InfoCommand.h"

#include "Errors.h"
#include "Module.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>

namespace runner {

namespace driver = lidhost::driver;
using Json = nlohmann::ordered_json;

namespace {

bool hasDefault(const driver::AttributeInfo& a) { return a.kind == "numeric" || a.kind == "enum"; }

std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::vector<std::string> flags(const driver::AttributeInfo& a) {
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

Json attributeJson(const driver::AttributeInfo& a) {
    Json j;
    j["name"] = a.name;
    j["shortName"] = a.shortName;
    j["kind"] = a.kind;
    j["type"] = a.dataType;
    j["default"] = hasDefault(a) ? Json(a.defaultValue) : Json();
    j["min"] = a.min ? Json(*a.min) : Json();
    j["max"] = a.max ? Json(*a.max) : Json();
    j["flags"] = flags(a);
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
    j["attributes"] = Json::array();
    for (const auto& a : type.attributes) j["attributes"].push_back(attributeJson(a));
    j["inherited"] = Json::array();
    for (const auto& a : type.inherited) j["inherited"].push_back(attributeJson(a));
    return j;
}

void printTable(std::ostream& out, const std::vector<driver::AttributeInfo>& attributes) {
    char line[512];
    std::snprintf(line, sizeof line, "  %-22s %-5s %-9s %-7s %-8s %-5s %-5s %s\n", "attribute", "short", "kind", "type",
                  "default", "min", "max", "flags; children; affects");
    out << line;
    for (const auto& a : attributes) {
        std::string name = (a.parent.empty() ? "" : "  ") + a.name;
        const std::string defaultText = hasDefault(a) ? number(a.defaultValue) : "-";
        std::string notes = joined(flags(a));
        if (!a.enumFields.empty()) {
            std::vector<std::string> fields;
            for (const auto& field : a.enumFields) fields.push_back(field.first + "=" + std::to_string(field.second));
            notes += (notes.empty() ? "" : "; ") + std::string("fields ") + joined(fields);
        }
        if (!a.children.empty()) notes += (notes.empty() ? "" : "; ") + std::string("children ") + joined(a.children);
        if (!a.affects.empty()) notes += (notes.empty() ? "" : "; ") + std::string("affects ") + joined(a.affects);
        std::snprintf(line, sizeof line, "  %-22s %-5s %-9s %-7s %-8s %-5s %-5s %s\n", name.c_str(),
                      a.shortName.c_str(), a.kind.c_str(), a.dataType.empty() ? "-" : a.dataType.c_str(),
                      defaultText.c_str(), a.min ? number(*a.min).c_str() : "-", a.max ? number(*a.max).c_str() : "-",
                      notes.c_str());
        out << line;
    }
}

} // namespace

int infoCommand(const std::string& plugin, bool json) {
    LoadedModule loaded(plugin);
    const driver::Module& module = loaded.module();
    const std::vector<driver::NodeTypeInfo> types = driver::moduleNodeTypes(module);
    if (json) {
        Json j;
        j["module"] = module.path();
        j["apiVersion"] = module.apiVersion();
        j["threads"] = driver::threadCount();
        j["nodeTypes"] = Json::array();
        for (const auto& type : types) j["nodeTypes"].push_back(typeJson(type));
        std::cout << j.dump(2) << '\n';
        return kExitSuccess;
    }
    std::cout << "module        " << module.path() << "\napi version   " << module.apiVersion() << "\nthreads       "
              << driver::threadCount() << '\n';
    for (const auto& type : types) {
        char id[32];
        std::snprintf(id, sizeof id, "%u (0x%X)", type.id, type.id);
        std::cout << "\nnode type     " << type.name << " (" << type.kind << ")\nid            " << id
                  << "\nversion       " << type.version << "\nvendor        " << type.vendor << "\nrequires api  "
                  << type.requiredApiVersion << "\nclassification "
                  << (type.hasClassification ? type.classification : "(none)")
                  << "\n\nattributes, in the order added:\n";
        printTable(std::cout, type.attributes);
        std::cout << "\ninherited from the deformer base:\n";
        printTable(std::cout, type.inherited);
    }
    return kExitSuccess;
}

} // namespace runner
