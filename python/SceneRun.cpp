/*
 * Reads a scene file, checks it, and gives Python either the played result or the check's
 * findings. runScene and checkScene both start at readCheckedScene, which takes the driver while
 * it reads and checks and returns C++ data, so their Python objects are built after that access
 * has ended. runScene then plays the frames on a node of its own and turns the report's JSON text
 * into the dict it returns. The two class pointers are filled by bindSceneRun, which has to run
 * before a warning is given or a finding is made.
 */
#include "python/SceneRun.h"

#include "python/Arrays.h"
#include "python/CallNode.h"
#include "python/DriverAccess.h"
#include "python/LoadedModule.h"
#include "python/PythonErrors.h"
#include "scene/Evaluation.h"
#include "scene/Module.h"
#include "report/ReportWriter.h"
#include "check/SceneCheck.h"

#include <pybind11/eval.h>
#include <pybind11/stl.h>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

namespace {

PyObject* g_sceneWarning = nullptr; // lidmorph.SceneWarning
PyObject* g_finding = nullptr;      // lidmorph.Finding

} // namespace

CheckedScene readCheckedScene(const std::string& file) {
    requireReadableFile(file, "cannot read the scene");
    CheckedScene checked;
    DriverAccess access;
    loadedPlugin();
    stashMessages(); // what came before is still the script's, for messages()
    std::shared_ptr<scene::Scene> scene;
    {
        // The node serves the read alone: the block ends before checkScene, which works from the
        // scene by itself.
        scene::ScopedNode check(scene::kNodeType, "lidMorphCheck");
        scene = std::make_shared<scene::Scene>(scene::readScene(file, check.get()));
    }
    checked.records = check::checkScene(*scene);
    // A silenced record stays in records but gets no text: three records with one silenced give
    // two warnings.
    for (const check::SceneWarning& warning : checked.records) {
        if (!warning.silenced) checked.warnings.push_back(check::warningText(*scene, warning));
    }
    checked.scene = scene;
    return checked;
}

void warnAll(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        // A negative result means a filter turned the warning into an exception that is already
        // set. Throwing here passes it on, and the warnings after it are not given.
        if (PyErr_WarnEx(g_sceneWarning, warning.c_str(), 1) < 0) throw py::error_already_set();
    }
}

py::dict runScene(py::handle path) {
    const CheckedScene checked = readCheckedScene(pathFrom(path));
    const scene::Scene& scene = *checked.scene;
    // Given before a node is made, so a filter that raises stops the run before the first frame.
    warnAll(checked.warnings);
    std::vector<scene::FrameResult> frames;
    {
        // A removal that removes nothing is the check's to say, which it has.
        CallNode node(scene.name);
        scene::ScenePlayer player(scene, node.get());
        {
            // Driver access is taken for the start and again for each frame, not once for the
            // whole run. The gap between frames is where stopOnSignals runs, since it needs the
            // GIL.
            DriverAccess access;
            player.start();
        }
        while (player.played() < static_cast<int>(scene.frames.size())) {
            {
                DriverAccess access;
                try {
                    frames.push_back(player.playNext(true));
                } catch (const driver::Error& e) {
                    // Without this mapping the registered translator would turn a driver::Error
                    // into a ValueError; a frame that fails has to be a RuntimeError, with the
                    // scene file's name in front.
                    raiseDriverError(e, DriverWork::Host, scene.file + ": ");
                }
            }
            stopOnSignals();
        }
    }
    meshio::StringOutput text;
    report::ReportWriter report(text, false);
    // The report has to be written before the loop below, which moves the points out of these same
    // frames.
    for (const scene::FrameResult& frame : frames) report.add(frame);
    report.finish();
    // The report's own text, read back as Python reads JSON, so that the dict is report.json's;
    // maxDisplacement by int index, as a Node gives it.
    py::dict result = py::module_::import("json").attr("loads")(text.text());
    // Refers to the list inside result, not to a copy, so what is set on its entries shows up in
    // the returned dict.
    py::list listed = result["frames"];
    for (std::size_t f = 0; f < frames.size(); ++f) {
        py::dict byIndex;
        for (const auto& [index, value] : frames[f].maxDisplacement) {
            // JSON object keys are strings, so the value under "0" is looked up by text and stored
            // under the int 0.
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

py::list checkScene(py::handle path) {
    py::list records;
    // Binding the loop to a member of the temporary keeps the whole CheckedScene alive until the
    // loop ends. The warnings are not raised here, because the same traps are returned as records.
    for (const check::SceneWarning& record : readCheckedScene(pathFrom(path)).records) {
        py::list frames; // as the JSON gives them: [first, last] per range
        for (const auto& [first, last] : record.frames) {
            py::list range;
            range.append(first);
            range.append(last);
            frames.append(range);
        }
        // Borrowed, so that the call leaves the reference held by g_finding in place.
        records.append(py::reinterpret_borrow<py::object>(g_finding)(record.code, record.where, record.plug,
                                                                     record.what, record.silenced, frames));
    }
    return records;
}

void bindSceneRun(py::module_& module) {
    // The base must be a Warning class, or PyErr_WarnEx refuses it as a category. The new
    // reference stays with g_sceneWarning, and add_object takes another for the module.
    g_sceneWarning = PyErr_NewExceptionWithDoc(
        "lidmorph.SceneWarning",
        "A value of a scene that the pass never reads, or reads otherwise than it looks (lidmorph check).",
        PyExc_UserWarning, nullptr);
    module.add_object("SceneWarning", py::handle(g_sceneWarning));
    module.def("run_scene", &runScene, py::arg("path"),
               "Plays a scene file as `lidmorph run --points` does and returns its report as a dict, each "
               "geometry's points an (N, 3) float32 array and maxDisplacement by int index. Writes nothing. "
               "KeyboardInterrupt stops it between frames.");
    // A named tuple: compared, unpacked and printed as one, and each field by name; the frames
    // ride along as an attribute, so that a Finding still unpacks into its five fields.
    py::dict scope;
    scope["namedtuple"] = py::module_::import("collections").attr("namedtuple");
    // The frames go into the instance's __dict__, since a tuple's fields are fixed when it is
    // made; they therefore take no part in comparing or unpacking. The getter's default covers
    // instances built past __new__, as namedtuple's _make does.
    py::exec(R"(
class Finding(namedtuple("Finding", ("code", "where", "plug", "what", "silenced"), module="lidmorph")):
    __doc__ = None

    def __new__(cls, code, where, plug, what, silenced, frames=()):
        self = super().__new__(cls, code, where, plug, what, silenced)
        self.__dict__["_frames"] = [list(range_) for range_ in frames]
        return self

    @property
    def frames(self):
        """The frames it holds in, as [first, last] ranges (from 1; none for a scene without frames)."""
        return self.__dict__.get("_frames", [])
)",
             scope);
    py::object finding = scope["Finding"];
    // The class was defined in a bare dict that has no __name__, so its module has to be set by
    // hand; pickle, for one, finds a class by it.
    finding.attr("__module__") = "lidmorph";
    finding.attr("__doc__") = "One trap `lidmorph check` found: its code, where the scene gives the value, the plug "
                              "(long names; empty for a geometry's own key), what follows, and whether the scene or "
                              "the caller silenced it; .frames, the frames it holds in as [first, last] ranges.";
    g_finding = finding.release().ptr();
    module.add_object("Finding", py::handle(g_finding));
    module.def(
        "check_scene", &checkScene, py::arg("path"),
        "What `lidmorph check --json` finds in a scene file: one Finding (code, where, plug, what, silenced, frames) "
        "per trap, silenced ones included.");
}

} // namespace lidmorph_python
