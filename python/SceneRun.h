// Scene files from Python: lidmorph.run_scene (a scene played as `lidmorph run --points` plays
// it, the report returned as the dict report.json holds, each geometry's points an (N, 3)
// float32 array; nothing is written) and lidmorph.check_scene (the records of `lidmorph
// check --json`). A scene read is checked whole, and its warnings are given as SceneWarning.
#pragma once

#include "check/SceneCheck.h"
#include "scene/Scene.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lidmorph_python {

struct CheckedScene {
    std::shared_ptr<const scene::Scene> scene;
    std::vector<check::SceneWarning> records; // silenced ones too
    std::vector<std::string> warnings;        // those not silenced, as `lidmorph check` prints them, without its prefix
};

// Reads and checks the scene as the command does; OSError for a file that cannot be read,
// ValueError for a bad scene. Call with the GIL held: the driver is taken inside.
CheckedScene readCheckedScene(const std::string& file);

// Each as a lidmorph.SceneWarning; raises what a warnings filter turned into an error.
void warnAll(const std::vector<std::string>& warnings);

pybind11::dict runScene(pybind11::handle path);
// The check's records, as lidmorph.Finding (code, where, plug, what, silenced).
pybind11::list checkScene(pybind11::handle path);

void bindSceneRun(pybind11::module_& module);

} // namespace lidmorph_python
