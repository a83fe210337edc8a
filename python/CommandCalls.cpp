#include "python/CommandCalls.h"

#include "python/DriverAccess.h"
#include "python/LoadedModule.h"
#include "python/NodeObject.h"
#include "python/PythonErrors.h"

#include "Driver.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

namespace {

// One argument as the command line takes it: text, a number or a bool.
std::string argumentText(py::handle arg) {
    if (py::isinstance<py::bool_>(arg)) return arg.cast<bool>() ? "true" : "false";
    if (py::isinstance<py::int_>(arg)) return py::str(arg).cast<std::string>();
    if (py::isinstance<py::float_>(arg)) {
        const double value = arg.cast<double>();
        if (!std::isfinite(value))
            throw BadArgument("command argument " + py::repr(arg).cast<std::string>() + " is not finite");
        return py::repr(arg).cast<std::string>();
    }
    if (py::isinstance<py::str>(arg)) return arg.cast<std::string>();
    throw py::type_error("a command argument is a str, int, float, bool or Node, not " +
                         py::str(py::type::of(arg).attr("__name__")).cast<std::string>());
}

// A result as Python values: a whole number as int, a number as float, other text as str.
py::object resultValue(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long whole = std::strtoll(text.c_str(), &end, 10);
    // The parse must use up the whole text: "3.5" stops at the point and goes on to strtod, "12
    // cm" stays a str. Too many digits for a long long set errno, and the value becomes a float.
    // Empty text needs its own test, as its start is also its end.
    if (!text.empty() && errno == 0 && end == text.c_str() + text.size()) return py::int_(whole);
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    if (!text.empty() && errno == 0 && end == text.c_str() + text.size()) return py::float_(number);
    return py::str(text);
}

// Nodes go to the command by identity, as the objects it acts on when it is named none: the
// host's selection, held for the call alone. A name would find another node of the same name
// (two scenes loaded, each with its lidMorph1).
py::list command(const std::string& name, py::args args) {
    std::vector<std::string> words;
    std::vector<NodeObject*> objects;
    for (py::handle arg : args) {
        if (py::isinstance<NodeObject>(arg)) {
            objects.push_back(&arg.cast<NodeObject&>());
        } else {
            words.push_back(argumentText(arg));
        }
    }
    std::vector<std::string> result;
    {
        DriverAccess access;
        loadedPlugin();
        std::vector<driver::Node> selected;
        for (NodeObject* object : objects) selected.push_back(object->lockedNode());
        struct Selection {
            explicit Selection(const std::vector<driver::Node>& nodes) { driver::select(nodes); }
            ~Selection() { driver::select({}); }
        } selection(selected);
        result = driver::executeCommand(name, words);
    }
    py::list values;
    for (const std::string& text : result) values.append(resultValue(text));
    return values;
}

bool undo() {
    DriverAccess access;
    return driver::undo();
}

bool redo() {
    DriverAccess access;
    return driver::redo();
}

} // namespace

void bindCommands(py::module_& module) {
    module.def("command", &command, py::arg("name"),
               "Runs a command the module registered, as the host's script line `name arg ...` would "
               "(arguments: str, int, float, bool, or a Node), and returns its result as a list. A Node is "
               "given by identity, not by its name, as the object the command acts on (the host's selection "
               "for the call, which a command takes when it is named no object): two nodes of one name are "
               "told apart. An undoable command goes on the undo queue. ValueError when the command refuses "
               "its arguments or fails, with the errors it showed.");
    module.def("undo", &undo, "Takes back the last command done; False when there is none.");
    module.def("redo", &redo, "Does again the last command undone; False when there is none.");
}

} // namespace lidmorph_python
