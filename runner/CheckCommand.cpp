/*
 * Checks a scene for known traps and prints what it finds, either as lines of text or as one JSON
 * report, then turns the result into an exit status. The module is loaded first, then the ignore
 * codes are checked, the scene is read and the check is run. Bad input in the last three steps is
 * rethrown in text mode, but in JSON mode it is reported here, on both output streams.
 */
#include "runner/CheckCommand.h"

#include "check/SceneCheck.h"
#include "runner/RunCommand.h"
#include "base/Errors.h"
#include "base/Interruption.h"
#include "runner/ExitStatus.h"
#include "scene/Module.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace runner {

namespace driver = lidhost::driver;
using Json = nlohmann::ordered_json;

namespace {

// As diff's "they differ": the scene is good input, and something in it wants a look.
const int kExitWarnings = 1;

// Text that is not UTF-8, as a file path can be, is printed with replacement characters instead of
// throwing.
void printJson(const Json& report) { std::cout << report.dump(2, ' ', false, Json::error_handler_t::replace) << '\n'; }

// `count` leaves out the silenced ones: 1 and 2 give "1 warning (2 silenced)", 0 and 3 give "no
// traps found (3 silenced)".
std::string countText(std::size_t count, std::size_t silenced) {
    std::string text =
        count == 0 ? std::string("no traps found") : std::to_string(count) + (count == 1 ? " warning" : " warnings");
    if (silenced > 0) text += " (" + std::to_string(silenced) + " silenced)";
    return text;
}

} // namespace

int checkCommand(const CheckOptions& options) {
    base::noteInterruptions();
    // Outside the try, so a failure to load goes to the caller even with JSON asked for. Declared
    // before the scene, it is also destroyed after it.
    scene::LoadedModule module(options.plugin);
    scene::Scene scene;
    std::vector<check::SceneWarning> warnings;
    try {
        // Comes before loading, so a wrong code is reported without reading the scene.
        check::requireWarningCodes(options.ignore, "--ignore");
        scene = loadScene(options.scene);
        warnings = check::checkScene(scene, options.ignore);
    } catch (const base::InputError& e) {
        if (!options.json) throw;
        // A script reading the report learns of bad input from it too; the line says it as ever.
        std::cerr << "lidmorph: error: "
                  << driver::printable(driver::printable(e.source(), driver::kPathLimit) + ": " + e.what(),
                                       driver::kNoLimit)
                  << '\n';
        Json report;
        report["format"] = "lidmorph-check/1";
        // The path as given, since there may be no loaded scene to take it from.
        report["scene"] = options.scene;
        Json error;
        error["file"] = e.source();
        // An error without a position gives null, so a script finds both keys either way.
        error["line"] = e.position() ? Json(e.position()->line) : Json();
        error["column"] = e.position() ? Json(e.position()->column) : Json();
        error["message"] = e.what();
        report["error"] = error;
        printJson(report);
        return kExitBadInput;
    }
    std::size_t silenced = 0;
    for (const check::SceneWarning& warning : warnings) silenced += warning.silenced ? 1 : 0;
    const std::size_t said = warnings.size() - silenced;
    if (options.json) {
        Json report;
        report["format"] = "lidmorph-check/1";
        report["scene"] = scene.file;
        report["warnings"] = Json::array();
        for (const check::SceneWarning& warning : warnings) {
            Json frames = Json::array(); // as ranges, first and last
            // Each range becomes a pair: frames 1 to 24 give [1, 24].
            for (const auto& [first, last] : warning.frames) frames.push_back({first, last});
            // Silenced warnings are listed here with their flag, whereas the text output below
            // leaves them out.
            report["warnings"].push_back({{"code", warning.code},
                                          {"where", warning.where},
                                          {"plug", warning.plug},
                                          {"what", warning.what},
                                          {"silenced", warning.silenced},
                                          {"frames", frames}});
        }
        report["summary"] = {{"warnings", said}, {"silenced", silenced}};
        printJson(report);
    } else {
        for (const check::SceneWarning& warning : warnings) {
            if (warning.silenced) continue;
            std::cout << "lidmorph: warning: "
                      << driver::printable(check::warningText(scene, warning), driver::kNoLimit) << '\n';
        }
        std::cout << "lidmorph: " << driver::printable(scene.file, driver::kPathLimit) << ": "
                  << countText(said, silenced) << '\n';
    }
    // Silenced warnings do not affect the status: two warnings, both silenced, still count as
    // success.
    return said == 0 ? kExitSuccess : kExitWarnings;
}

} // namespace runner
