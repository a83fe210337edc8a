#include "python/SceneRun.h"

#include "python/Arrays.h"
#include "python/CallNode.h"
#include "python/DriverAccess.h"
#include "python/LoadedModule.h"
#include "python/PythonErrors.h"
#include "scene/Evaluation.h"
#include "scene/Module.h"
#include "scene/Report.h"
#include "check/SceneCheck.h"

#include <pybind11/stl.h>

#include <sstream>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

namespace {

PyObject* g_sceneWarning = nullptr; // lidmorph.SceneWarning

} // namespace

CheckedScene readCheckedScene(const std::string& file) {
    requireReadableFile(file, "cannot read the scene");
    CheckedScene checked;
    DriverAccess access;
    loadedPlugin();
    stashMessages(); // what came before is still the script's, for messages()
    std::shared_ptr<runner::Scene> scene;
    {
        runner::ScopedNode check(runner::kNodeType, "lidMorphCheck");
        scene = std::make_shared<runner::Scene>(runner::readScene(file, check.get()));
    }
    for (const runner::SceneWarning& warning : runner::checkScene(*scene)) {
        checked.warnings.push_back(runner::warningText(*scene, warning));
    }
    checked.scene = scene;
    return checked;
}

void warnAll(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        if (PyErr_WarnEx(g_sceneWarning, warning.c_str(), 1) < 0) throw py::error_already_set();
    }
}

py::dict runScene(py::handle path) {
    const CheckedScene checked = readCheckedScene(pathFrom(path));
    const runner::Scene& scene = *checked.scene;
    warnAll(checked.warnings);
    std::vector<runner::FrameResult> frames;
    std::vector<std::string> warnings;
    {
        CallNode node(scene.name);
        runner::ScenePlayer player(scene, node.get());
        const auto onWarning = [&](const std::string& where, const std::string& what) {
            warnings.push_back(scene.file + ": " + where + ": " + what);
        };
        {
            DriverAccess access;
            player.start();
        }
        while (player.played() < static_cast<int>(scene.frames.size())) {
            {
                DriverAccess access;
                try {
                    frames.push_back(player.playNext(true, onWarning));
                } catch (const driver::Error& e) {
                    raiseDriverError(e, DriverWork::Host, scene.file + ": ");
                }
            }
            stopOnSignals();
        }
    }
    warnAll(warnings);
    runner::StringOutput text;
    runner::ReportWriter report(text, false);
    for (const runner::FrameResult& frame : frames) report.add(frame);
    report.finish();
    // The report's own text, read back as Python reads JSON, so that the dict is report.json's;
    // maxDisplacement by int index, as a Node gives it.
    py::dict result = py::module_::import("json").attr("loads")(text.text());
    py::list listed = result["frames"];
    for (std::size_t f = 0; f < frames.size(); ++f) {
        py::dict byIndex;
        for (const auto& [index, value] : frames[f].maxDisplacement) {
            byIndex[py::int_(index)] = listed[f]["maxDisplacement"][py::str(std::to_string(index))];
        }
        listed[f]["maxDisplacement"] = byIndex;
        py::list geometry;
        for (auto& points : frames[f].points) {
            py::dict entry;
            entry["points"] = pointsArray(std::move(points));
            geometry.append(entry);
        }
        listed[f]["geometry"] = geometry;
    }
    return result;
}

std::vector<std::string> checkScene(py::handle path) { return readCheckedScene(pathFrom(path)).warnings; }

void bindSceneRun(py::module_& module) {
    g_sceneWarning = PyErr_NewExceptionWithDoc(
        "lidmorph.SceneWarning",
        "A value of a scene that the pass never reads, or reads otherwise than it looks (lidmorph check).",
        PyExc_UserWarning, nullptr);
    module.add_object("SceneWarning", py::handle(g_sceneWarning));
    module.def("run_scene", &runScene, py::arg("path"),
               "Plays a scene file as `lidmorph run --points` does and returns its report as a dict, each "
               "geometry's points an (N, 3) float32 array and maxDisplacement by int index. Writes nothing. "
               "KeyboardInterrupt stops it between frames.");
    module.def("check_scene", &checkScene, py::arg("path"),
               "The warnings `lidmorph check` prints for a scene file, each 'file: where: what'.");
}

} // namespace lidmorph_python
