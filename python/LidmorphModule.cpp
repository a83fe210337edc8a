// import lidmorph: the lidMorph node from Python through the host driver, loading the same
// plug-in module the command loads.
#include "python/Arrays.h"
#include "python/CommandCalls.h"
#include "python/DriverAccess.h"
#include "python/LoadedModule.h"
#include "python/MeshFiles.h"
#include "python/MeshObject.h"
#include "scene/ModuleInfo.h"
#include "python/NodeObject.h"
#include "python/PythonErrors.h"
#include "python/SceneObject.h"
#include "python/SceneRun.h"

#include <pybind11/stl.h>

#include <optional>
#include <string>

namespace py = pybind11;
namespace driver = lidhost::driver;
using namespace lidmorph_python;

namespace {

// The path is turned into a string while the GIL is still held, because once `access` exists
// nothing may touch Python. The returned string is built before `access` goes, so it is copied out
// of the module under the lock.
std::string load(py::handle path) {
    std::optional<std::string> given;
    if (!path.is_none()) given = pathFrom(path);
    DriverAccess access;
    return loadPlugin(given).path();
}

py::object info() {
    // Only the dump to plain text needs the driver. The inner block ends first, giving back the
    // lock and then the GIL, so that json.loads can make Python objects.
    std::string text;
    {
        DriverAccess access;
        text = scene::moduleInfoJson(loadedPlugin()).dump();
    }
    return py::module_::import("json").attr("loads")(text);
}

// Returns C++ strings only; pybind11 makes the Python list after `access` has gone and the GIL is
// held again.
std::vector<std::string> messages() {
    DriverAccess access;
    return takeMessages();
}

// pybind11 takes ownership of a returned raw pointer by default, so the Python Mesh deletes this
// object.
MeshObject* readObjFile(py::handle path) { return new MeshObject(readObj(pathFrom(path))); }

void writeObjFile(py::handle path, py::handle mesh, py::handle faces, const std::string& comment) {
    const bool given = py::isinstance<MeshObject>(mesh);
    // A Mesh already carries its faces, so a second set is refused rather than one of the two
    // being silently ignored.
    if (given && !faces.is_none()) throw BadArgument("faces come with the Mesh; give faces with points only");
    // Deformed points are written as they are, a coordinate that is not finite as nan or inf.
    const driver::Mesh written = given ? mesh.cast<const MeshObject&>().mesh()
                                       : driver::Mesh::fromPoints(pointsFrom(mesh, false), facesFrom(faces));
    writeObj(pathFrom(path), comment, written.points(), written.faceCounts(), written.faceVertices());
}

// The count is signed and wide so that a wrong value reaches this check: cast first, -1 would
// become 4294967295 threads. 0 and 1024 are both accepted.
void setThreads(long long count) {
    if (count < 0 || count > 1024) {
        throw BadArgument("threads " + std::to_string(count) +
                          " is not a thread count (0 for every hardware thread, up to 1024)");
    }
    DriverAccess access;
    driver::setThreadCount(static_cast<unsigned int>(count));
}

unsigned int threads() {
    DriverAccess access;
    return driver::threadCount();
}

} // namespace

// pybind11 writes a function's signature text when the function is defined, so classes are bound
// before the functions that take or return them.
PYBIND11_MODULE(lidmorph, module) {
    module.doc() = "The lidMorph deformer outside the host application: nodes, plugs by path, deform passes on "
                   "numpy arrays, scenes, OBJ files.";
    module.attr("__version__") = LIDMORPH_VERSION;
    registerErrors();
    bindMesh(module);
    bindNode(module);

    // No call guard releases the GIL here or below: the functions convert their Python arguments
    // first and let it go themselves through DriverAccess.
    module.def(
        "load", &load, py::arg("path") = py::none(),
        "Loads the plug-in module by path (a str or os.PathLike; None: the one built beside this module) "
        "and returns its absolute path. Another module replaces the loaded one only when no node exists. RuntimeError "
        "when it will not load.");
    module.def("default_plugin", &defaultPluginPath, "The path load() takes when given none.");
    module.def("info", &info,
               "The loaded module's path, API version, host generation (`hostGeneration`), thread count, the "
               "vector path the module chose (`simd`), the host's OpenCL device (`opencl`), node types and "
               "attribute tables, as `lidmorph info --json`.");
    module.def("messages", &messages, "Returns and clears the lines the nodes showed (MGlobal::displayInfo ...).");
    module.def("read_obj", &readObjFile, py::arg("path"), "Reads a Wavefront OBJ file as a Mesh.");
    module.def("write_obj", &writeObjFile, py::arg("path"), py::arg("mesh"), py::arg("faces") = py::none(),
               py::arg("comment") = "lidmorph",
               "Writes a Mesh, or points (and faces), as a Wavefront OBJ file, whole or not at all. Replaces a "
               "file or a link at the path (never writing through the link); refuses a folder, device, FIFO or "
               "socket there with OSError.");
    bindSceneRun(module);
    bindScene(module);
    bindCommands(module);
    module.def("set_threads", &setThreads, py::arg("count"),
               "The threads of the host's pool a pass may use; 0 (the default): every hardware thread.");
    module.def("threads", &threads, "The thread count in effect (at least 1).");
}
