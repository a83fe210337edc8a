/*
 * Reads and checks scene files for Python, and plays one from start to end to return its report as
 * a dict. runScene and checkScene both start from readCheckedScene; the first then plays every
 * frame on a node of its own and builds the dict once that node is done with, the second only
 * hands out the records. bindSceneRun must have run before either, since it fills the two globals
 * that warnAll and checkScene use.
 */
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

#include <set>
#include <sstream>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

namespace {

// Both are set by bindSceneRun and hold a reference that is not given back. As raw pointers they
// have no destructor that would touch Python after the interpreter has shut down.
PyObject* g_sceneWarning = nullptr; // lidmorph.SceneWarning
PyObject* g_finding = nullptr;      // lidmorph.Finding

} // namespace

CheckedScene readCheckedScene(const std::string& file) {
    // Comes before the driver is taken, so a file that cannot be opened fails without waiting for
    // it.
    requireReadableFile(file, "cannot read the scene");
    CheckedScene checked;
    DriverAccess access;
    loadedPlugin();
    stashMessages(); // what came before is still the script's, for messages()
    std::shared_ptr<runner::Scene> scene;
    {
        // A temporary node for readScene to read the scene against. The block ends its life before
        // the check, while the driver is still held by `access`.
        runner::ScopedNode check(runner::kNodeType, "lidMorphCheck");
        scene = std::make_shared<runner::Scene>(runner::readScene(file, check.get()));
    }
    checked.records = runner::checkScene(*scene);
    // Silenced records stay in `records` and are left out of `warnings` only: three records with
    // one silenced give two warnings.
    for (const runner::SceneWarning& warning : checked.records) {
        if (!warning.silenced) checked.warnings.push_back(runner::warningText(*scene, warning));
    }
    checked.scene = scene;
    return checked;
}

void warnAll(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        // A negative result means a filter made the warning an error, which is already set in
        // Python; the remaining warnings are then not given. Level 1 places the warning at the
        // Python line that called in.
        if (PyErr_WarnEx(g_sceneWarning, warning.c_str(), 1) < 0) throw py::error_already_set();
    }
}

py::dict runScene(py::handle path) {
    const CheckedScene checked = readCheckedScene(pathFrom(path));
    const runner::Scene& scene = *checked.scene;
    warnAll(checked.warnings);
    std::vector<runner::FrameResult> frames;
    std::vector<std::string> warnings;
    // A removal the check warned of (or silenced) is not said again as the frame plays it.
    std::set<std::string> removalsSaid;
    for (const runner::SceneWarning& record : checked.records) {
        // Matched by `where` alone, so the check and the player must word a place identically for
        // the repeat to be dropped.
        if (record.code == "remove-missing") removalsSaid.insert(record.where);
    }
    {
        // The block ends before the warnings and the report: the player goes first, then its node,
        // and the results live on in `frames`.
        CallNode node(scene.name);
        runner::ScenePlayer player(scene, node.get());
        const auto onWarning = [&](const std::string& where, const std::string& what) {
            if (!removalsSaid.count(where)) warnings.push_back(scene.file + ": " + where + ": " + what);
        };
        {
            // Held for the setup alone, then taken anew for each frame, so the signal check
            // between frames runs without it. A driver error from start() is not mapped here and
            // reaches Python as a ValueError; one from a frame becomes a RuntimeError.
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
    // Given only after all frames are played; if a filter turns one into an error, the report is
    // not returned.
    warnAll(warnings);
    runner::StringOutput text;
    runner::ReportWriter report(text, false);
    for (const runner::FrameResult& frame : frames) report.add(frame);
    report.finish();
    // The report's own text, read back as Python reads JSON, so that the dict is report.json's;
    // maxDisplacement by int index, as a Node gives it.
    py::dict result = py::module_::import("json").attr("loads")(text.text());
    // Frames were added to the report in this order, so listed[f] and frames[f] are the same
    // frame.
    py::list listed = result["frames"];
    for (std::size_t f = 0; f < frames.size(); ++f) {
        py::dict byIndex;
        for (const auto& [index, value] : frames[f].maxDisplacement) {
            // JSON keys are strings, so "3" is looked up and stored again under the int 3. The
            // number is taken from the parsed text, not from `value`, to match what the report
            // prints.
            byIndex[py::int_(index)] = listed[f]["maxDisplacement"][py::str(std::to_string(index))];
        }
        listed[f]["maxDisplacement"] = byIndex;
        py::list geometry;
        for (auto& points : frames[f].points) {
            py::dict entry;
            // Moves the points out of `frames`, which is why this follows report.add().
            entry["points"] = pointsArray(std::move(points));
            geometry.append(entry);
        }
        listed[f]["geometry"] = geometry;
    }
    return result;
}

py::list checkScene(py::handle path) {
    py::list records;
    // The loop's reference to `records` keeps the whole temporary CheckedScene alive until the
    // loop ends; a function call returning a reference in its place would not.
    for (const runner::SceneWarning& record : readCheckedScene(pathFrom(path)).records) {
        // Passed by position, so the order must match the field names given to namedtuple in
        // bindSceneRun.
        records.append(py::reinterpret_borrow<py::object>(g_finding)(record.code, record.where, record.plug,
                                                                     record.what, record.silenced));
    }
    return records;
}

void bindSceneRun(py::module_& module) {
    g_sceneWarning = PyErr_NewExceptionWithDoc(
        "lidmorph.SceneWarning",
        "A value of a scene that the pass never reads, or reads otherwise than it looks (lidmorph check).",
        PyExc_UserWarning, nullptr);
    // The module takes a reference of its own, so g_sceneWarning keeps the one it was created
    // with.
    module.add_object("SceneWarning", py::handle(g_sceneWarning));
    module.def("run_scene", &runScene, py::arg("path"),
               "Plays a scene file as `lidmorph run --points` does and returns its report as a dict, each "
               "geometry's points an (N, 3) float32 array and maxDisplacement by int index. Writes nothing. "
               "KeyboardInterrupt stops it between frames.");
    // A named tuple: compared, unpacked and printed as one, and each field by name.
    py::object finding = py::module_::import("collections")
                             .attr("namedtuple")("Finding", py::make_tuple("code", "where", "plug", "what", "silenced"),
                                                 py::arg("module") = "lidmorph");
    finding.attr("__doc__") = "One trap `lidmorph check` found: its code, where the scene gives the value, the plug "
                              "(long names; empty for a geometry's own key), what follows, and whether the scene or "
                              "the caller silenced it.";
    // release() hands the reference to the global; without it, `finding` would drop it at the end
    // of this function.
    g_finding = finding.release().ptr();
    module.add_object("Finding", py::handle(g_finding));
    module.def("check_scene", &checkScene, py::arg("path"),
               "What `lidmorph check --json` finds in a scene file: one Finding (code, where, plug, what, silenced) "
               "per trap, silenced ones included.");
}

} // namespace lidmorph_python
