#include "python/SceneRun.h"

#include "python/Arrays.h"
#include "python/DriverAccess.h"
#include "scene/Evaluation.h"
#include "python/LoadedModule.h"
#include "scene/Module.h"
#include "python/PythonErrors.h"
#include "scene/Report.h"
#include "scene/Scene.h"

#include <sstream>
#include <stdexcept>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

namespace {

// A node for the length of a run; call with the lock held, as its destructor runs.
class RunNode {
public:
    explicit RunNode(const std::string& name) : m_node(driver::createNode(runner::kNodeType, name)) {}
    ~RunNode() { driver::deleteNode(m_node); }
    RunNode(const RunNode&) = delete;
    RunNode& operator=(const RunNode&) = delete;
    driver::Node& get() { return m_node; }

private:
    driver::Node m_node;
};

struct Played {
    std::string file;
    std::vector<runner::FrameResult> frames;
    std::vector<std::string> warnings;
};

// Read whole and checked against a node made for checking, as the command reads it.
runner::Scene readChecked(const std::string& file) {
    RunNode check("lidMorphCheck");
    return runner::readScene(file, check.get());
}

// As the command plays the scene; the lock is held and the GIL is not.
Played play(const std::string& file) {
    loadedPlugin();
    stashMessages(); // what came before the run is still the script's, for messages()
    const runner::Scene scene = readChecked(file);
    Played played;
    played.file = file;
    RunNode node(scene.name);
    runner::PlayOptions options;
    options.onFrame = [&](const runner::FrameResult& frame) { played.frames.push_back(frame); };
    options.onWarning = [&](const std::string& where, const std::string& what) {
        played.warnings.push_back(file + ": " + where + ": " + what);
    };
    try {
        runner::playScene(scene, node.get(), options);
    } catch (const driver::Error& e) {
        throw std::runtime_error(file + ": " + e.what());
    }
    return played;
}

} // namespace

py::dict runScene(const std::string& file) {
    requireReadableFile(file, "cannot read the scene");
    Played played;
    runner::StringOutput text;
    {
        DriverAccess access;
        played = play(file);
        runner::ReportWriter report(text, false);
        for (const runner::FrameResult& frame : played.frames) report.add(frame);
        report.finish();
    }
    for (const std::string& warning : played.warnings) {
        if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1) < 0) throw py::error_already_set();
    }
    // The report's own text, read back as Python reads JSON, so that the dict is report.json's.
    py::dict report = py::module_::import("json").attr("loads")(text.text());
    py::list frames = report["frames"];
    for (std::size_t f = 0; f < played.frames.size(); ++f) {
        py::list geometry;
        for (auto& points : played.frames[f].points) {
            py::dict entry;
            entry["points"] = pointsArray(std::move(points));
            geometry.append(entry);
        }
        frames[f]["geometry"] = geometry;
    }
    return report;
}

} // namespace lidmorph_python
