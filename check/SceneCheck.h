// A rig's silent traps: values a scene gives that the node's pass never reads, or reads
// otherwise than they look (a target mesh shorter than the geometry, a pair's blink at its
// even index, follow without its angle ...). Found on the node's values as each frame plays
// them, so that a value set, removed or changed in a later frame counts from there.
#pragma once

#include "Driver.h"
#include "scene/Scene.h"

#include <string>
#include <vector>

namespace runner {

struct SceneWarning {
    std::string code;      // the kind of trap (check/WarningCodes.h)
    std::string where;     // as the scene names the value: setAttr "blink[0]", geometry[0].members
    std::string plug;      // the plug it concerns, with long names; empty for a geometry's own key
    std::string what;      // what follows from it, with the frames it holds in when not all of them
    bool silenced = false; // by the scene's "checks" or by the caller's codes
};

// `node` is a fresh node of the scene's type; the check sets every frame's values on it (no
// pass runs) and leaves it changed. Each trap is reported once, in the order first met.
// `ignored` silences every warning of these codes; the scene's own list silences too. Throws
// InputError for a code that is none.
std::vector<SceneWarning> checkScene(const Scene& scene, lidhost::driver::Node& node,
                                     const std::vector<std::string>& ignored = {});
// The same on a node made for the check; the module must be loaded.
std::vector<SceneWarning> checkScene(const Scene& scene, const std::vector<std::string>& ignored = {});

// Throws InputError (from `source`) for a name that is no warning code.
void requireWarningCodes(const std::vector<std::string>& codes, const std::string& source);

// The warning as the command and the Python module say it: "scene.json: where: what [code]".
std::string warningText(const Scene& scene, const SceneWarning& warning);

} // namespace runner
