// A rig's silent traps: values a scene gives that the node's pass never reads, or reads
// otherwise than they look (a target mesh shorter than the geometry, a pair's blink at its
// even index, follow without its angle ...). Found on the node's values as each frame plays
// them, so that a value set, removed or changed in a later frame counts from there.
#pragma once

#include "Driver.h"
#include "scene/Scene.h"

#include <string>
#include <utility>
#include <vector>

namespace check {

struct SceneWarning {
    std::string code;      // the kind of trap (check/WarningCodes.h)
    std::string where;     // as the scene names the value: setAttr "blink[0]", geometry[0].members
    std::string plug;      // the plug it concerns, with long names; empty for a geometry's own key
    std::string what;      // what follows from it, with the frames it holds in when not all of them
    bool silenced = false; // by the scene's "checks" or by the caller's codes
    // What tells two traps of one code and value apart besides the plug (the geometry a target
    // is short for); not shown.
    std::string scope = {};
    // The frames it holds in, as ranges from 1 (first, last); none for a scene without frames.
    std::vector<std::pair<int, int>> frames = {};
};

// `node` is a fresh node of the scene's type; the check plays every frame's values on it (no
// pass runs) and leaves it changed. Each trap of each value is reported once, in the order
// first met, with the frames it holds in, whatever values the other plugs take meanwhile.
// `ignored` silences every warning of these codes; the scene's own list silences too. Throws
// InputError for a code that is none.
std::vector<SceneWarning> checkScene(const scene::Scene& scene, lidhost::driver::Node& node,
                                     const std::vector<std::string>& ignored = {});
// The same on a node made for the check; the module must be loaded.
std::vector<SceneWarning> checkScene(const scene::Scene& scene, const std::vector<std::string>& ignored = {});

// Throws InputError (from `source`) for a name that is no warning code.
void requireWarningCodes(const std::vector<std::string>& codes, const std::string& source);

// The warning as the command and the Python module say it: "scene.json: where: what [code]".
std::string warningText(const scene::Scene& scene, const SceneWarning& warning);

} // namespace check
