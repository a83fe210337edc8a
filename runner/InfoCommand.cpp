/*
 * Prints what a loaded plug-in module registers, as one JSON document or as text. The module is
 * loaded first, and the JSON branch returns early; the text branch goes on to facts about module
 * and host, the module's commands, and two attribute tables per node type, its own and the
 * inherited ones. Both tables go through the same printer, so their columns line up. Nothing is
 * caught here: an exception passes to the caller.
 */
#include "runner/InfoCommand.h"

#include "base/Errors.h"
#include "runner/ExitStatus.h"
#include "scene/Module.h"
#include "scene/ModuleInfo.h"
#include "meshio/NumberFormat.h"

#include <cstdio>
#include <iostream>

namespace runner {

namespace driver = lidhost::driver;

namespace {

// As a stream prints a double by default: six significant digits.
std::string number(double value) { return meshio::significantText(value, 6); }

// An empty list gives an empty string, which is how printTable sees that an attribute has no
// flags.
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

void printTable(std::ostream& out, const std::vector<driver::AttributeInfo>& attributes) {
    char line[512];
    std::snprintf(line, sizeof line, "  %-22s %-5s %-9s %-7s %-8s %-5s %-5s %s\n", "attribute", "short", "kind", "type",
                  "default", "min", "max", "flags; children; affects");
    out << line;
    for (const auto& a : attributes) {
        // The indent of a child counts towards the 22-character name column, so the columns after
        // it stay aligned.
        std::string name = (a.parent.empty() ? "" : "  ") + a.name;
        // A dash keeps "no default" apart from a default of 0.
        const std::string defaultText = scene::hasDefaultValue(a) ? number(a.defaultValue) : "-";
        std::string notes = joined(scene::attributeFlags(a));
        if (!a.enumFields.empty()) {
            std::vector<std::string> fields;
            for (const auto& field : a.enumFields) fields.push_back(field.first + "=" + std::to_string(field.second));
            // The separator goes in only after earlier notes, so a row never opens with "; ".
            notes += (notes.empty() ? "" : "; ") + std::string("fields ") + joined(fields);
        }
        if (!a.children.empty()) notes += (notes.empty() ? "" : "; ") + std::string("children ") + joined(a.children);
        if (!a.affects.empty()) notes += (notes.empty() ? "" : "; ") + std::string("affects ") + joined(a.affects);
        // The strings number() returns live until this whole call ends, so their c_str() pointers
        // are good here; kept in a pointer variable beforehand, they would dangle.
        std::snprintf(line, sizeof line, "  %-22s %-5s %-9s %-7s %-8s %-5s %-5s %s\n", name.c_str(),
                      a.shortName.c_str(), a.kind.c_str(), a.dataType.empty() ? "-" : a.dataType.c_str(),
                      defaultText.c_str(), a.min ? number(*a.min).c_str() : "-", a.max ? number(*a.max).c_str() : "-",
                      notes.c_str());
        out << line;
    }
}

} // namespace

int infoCommand(const std::string& plugin, bool json) {
    // Keep `loaded` alive to the end of the function: `module` is a reference obtained from it.
    scene::LoadedModule loaded(plugin);
    const driver::Module& module = loaded.module();
    const std::vector<driver::NodeTypeInfo> types = driver::moduleNodeTypes(module);
    if (json) {
        std::cout << scene::moduleInfoJson(module).dump(2) << '\n';
        return kExitSuccess;
    }
    std::cout << "module        " << module.path() << "\napi version   " << module.apiVersion() << "\ngeneration    "
              << driver::hostGeneration() << "\nthreads       " << driver::threadCount() << "\nsimd          "
              << scene::moduleVectorPath(module) << "\nopencl        " << scene::openCLDescription() << '\n';
    for (const std::string& command : driver::moduleCommands(module)) std::cout << "command       " << command << '\n';
    for (const auto& type : types) {
        char id[32];
        // The longest 32-bit id, "4294967295 (0xFFFFFFFF)", takes 23 characters and the
        // terminator, so 32 bytes hold it.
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
