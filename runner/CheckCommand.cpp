#include "runner/CheckCommand.h"

#include "runner/RunCommand.h"
#include "scene/Errors.h"
#include "scene/Interruption.h"
#include "scene/Module.h"
#include "check/SceneCheck.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace runner {

namespace driver = lidhost::driver;

namespace {

// As diff's "they differ": the scene is good input, and something in it wants a look.
const int kExitWarnings = 1;

} // namespace

int checkCommand(const CheckOptions& options) {
    noteInterruptions();
    LoadedModule module(options.plugin);
    const Scene scene = loadScene(options.scene);
    const std::vector<SceneWarning> warnings = checkScene(scene);
    if (options.json) {
        nlohmann::ordered_json report;
        report["format"] = "lidmorph-check/1";
        report["scene"] = scene.file;
        report["warnings"] = nlohmann::ordered_json::array();
        for (const SceneWarning& warning : warnings) {
            report["warnings"].push_back({{"where", warning.where}, {"plug", warning.plug}, {"what", warning.what}});
        }
        std::cout << report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    } else {
        for (const SceneWarning& warning : warnings) {
            std::cout << "lidmorph: warning: " << driver::printable(warningText(scene, warning), driver::kNoLimit)
                      << '\n';
        }
        std::cout << "lidmorph: " << driver::printable(scene.file, driver::kPathLimit) << ": "
                  << (warnings.empty()
                          ? std::string("no traps found")
                          : std::to_string(warnings.size()) + (warnings.size() == 1 ? " warning" : " warnings"))
                  << '\n';
    }
    return warnings.empty() ? kExitSuccess : kExitWarnings;
}

} // namespace runner
