/*
 * Reads, sets, removes and tests plugs by path for the Python Node. A value being set is converted
 * to a scene::PlugValue according to the plug's kind, then applied and noted on the node as an
 * edit. A value being read is first copied into a plain Reading under the driver lock and made
 * into Python objects afterwards. This split runs through the code, because no Python object may
 * be touched while the lock is held with the GIL released. What the driver refuses about a plug is
 * rethrown as BadArgument.
 */
#include "python/PlugAccess.h"

#include "python/Arrays.h"
#include "scene/AttributeNames.h"
#include "base/Errors.h"
#include "python/DriverAccess.h"
#include "python/MeshFiles.h"
#include "scene/InlineMesh.h"
#include "python/MeshObject.h"
#include "meshio/NumberFormat.h"
#include "scene/PlugValues.h"
#include "python/PythonErrors.h"

#include <cmath>
#include <functional>
#include <utility>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;
using Json = nlohmann::ordered_json;

namespace {

// Runs `call(node)` on the driver; what it refuses about the plug comes back as the command
// says it, with a "did you mean" for a misspelt name. Call it holding the lock.
template <class Call> auto onPlug(NodeObject& object, const std::string& plug, Call call) {
    // Fetched outside the try, so that only what `call` throws gets the spelling hint. The
    // reference must not leave this function, as it is good only under the caller's lock.
    driver::Node& node = object.lockedNode();
    try {
        return call(node);
    } catch (const driver::Error& e) {
        throw BadArgument(e.what() + scene::didYouMean(driver::nodeTypeInfo(node.typeName()), plug));
    }
}

// A Python value as the scene file would give it.
Json toJson(py::handle value) {
    if (value.is_none()) return Json();
    // Tested before int because Python's bool is a subclass of int; the other way round True would
    // become 1.
    if (py::isinstance<py::bool_>(value)) return Json(value.cast<bool>());
    if (py::isinstance<py::int_>(value)) {
        const long long whole = PyLong_AsLongLong(value.ptr());
        // PyLong_AsLongLong returns -1 for failure and for a real -1 alike, so the error flag
        // decides. 2**70 overflows, has its error cleared and goes on as a double of about
        // 1.18e21; 10**400 does not fit a double either and is refused. An error left set would
        // surface in some later Python call.
        if (!PyErr_Occurred()) return Json(whole);
        PyErr_Clear();
        const double number = PyLong_AsDouble(value.ptr()); // beyond any limit, and refused as such
        if (!PyErr_Occurred()) return Json(number);
        PyErr_Clear();
        throw base::BadValue("the whole number does not fit a double");
    }
    if (py::isinstance<py::float_>(value)) {
        const double number = value.cast<double>();
        if (!std::isfinite(number)) throw base::BadValue(meshio::doubleText(number) + " is not a finite number");
        return Json(number);
    }
    if (py::isinstance<py::str>(value)) return Json(value.cast<std::string>());
    const py::module_ numpy = py::module_::import("numpy");
    // A numpy float64 is a Python float and was taken above; other scalars, such as float32,
    // become plain Python values through item() and go round again. Arrays do the same through
    // tolist().
    if (py::isinstance(value, numpy.attr("generic"))) return toJson(value.attr("item")());
    if (py::isinstance<py::array>(value)) return toJson(value.attr("tolist")());
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        Json list = Json::array();
        for (const py::handle item : value) list.push_back(toJson(item));
        return list;
    }
    if (py::isinstance<py::dict>(value)) {
        Json object = Json::object();
        // JSON keys are strings, so {3: 0.5} becomes {"3": 0.5}. A bool key is kept from passing
        // as a vertex id.
        for (const auto& item : value.cast<py::dict>()) {
            // {vertex id: weight}, as an array indexed by vertex reads back.
            const bool id = py::isinstance<py::int_>(item.first) && !py::isinstance<py::bool_>(item.first);
            if (!id && !py::isinstance<py::str>(item.first)) throw base::BadValue("keys of an inline mesh are strings");
            // Keys of a dict are distinct: appended without the ordered object's linear search.
            static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>())
                .emplace_back(id ? std::string(py::str(item.first)) : item.first.cast<std::string>(),
                              toJson(item.second));
        }
        return object;
    }
    throw base::BadValue("a " + std::string(py::str(py::type::of(value).attr("__name__"))) + " is not a plug value");
}

// A mesh value: an OBJ file name, an inline mesh as a scene writes it, or points.
driver::Mesh meshFrom(const driver::PlugInfo& info, py::handle value) {
    // A plain str is tested first, which spares the import of os. Any object with __fspath__
    // counts as a PathLike.
    if (py::isinstance<py::str>(value) || py::isinstance(value, py::module_::import("os").attr("PathLike"))) {
        return readObj(pathFrom(value));
    }
    if (py::isinstance<py::dict>(value)) return scene::inlineMesh(toJson(value));
    if (py::isinstance<py::array>(value) || py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        return driver::Mesh::fromPoints(pointsFrom(value, true));
    }
    throw base::BadValue("'" + info.attribute +
                         "' takes a Mesh, (N, 3) points, an inline mesh or an OBJ file name, not " +
                         std::string(py::str(py::type::of(value).attr("__name__"))));
}

// A Mesh object is looked for before the plug's kind, so giving one to a number plug gets its own
// message. None skips both the mesh and the matrix branch and goes to readPlugValue as null.
scene::PlugValue plugValueFrom(const driver::PlugInfo& info, py::handle value) {
    const bool mesh = py::isinstance<MeshObject>(value);
    if (mesh || (info.kind == driver::PlugKind::Mesh && !value.is_none())) {
        if (info.kind != driver::PlugKind::Mesh) throw base::BadValue("'" + info.attribute + "' does not hold a mesh");
        return scene::PlugValue::ofMesh(mesh ? value.cast<const MeshObject&>().mesh() : meshFrom(info, value));
    }
    if (info.kind == driver::PlugKind::Matrix && !value.is_none()) return scene::PlugValue::ofMatrix(matrixFrom(value));
    // A mesh plug given a value has returned above, so this callback has nothing to resolve and
    // only refuses.
    return scene::readPlugValue(info, toJson(value), [](const Json&) -> driver::Mesh {
        throw base::BadValue("a mesh plug takes a Mesh, points, an inline mesh or an OBJ file name");
    });
}

// What a plug holds, read under the lock and turned into Python objects after.
struct Reading {
    driver::PlugKind kind = driver::PlugKind::Number;
    bool whole = false; // an enum or integer: a Python int
    double number = 0.0;
    MVector triple;
    MMatrix matrix;
    std::vector<unsigned int> indices; // an array's elements, by logical index
    // Runs parallel to `indices`: elements[e] is the value at logical index indices[e]. A vector
    // of the type being defined is allowed since C++17.
    std::vector<Reading> elements;
};

// Calls itself for each element of an array, so the caller's one lock covers the whole reading and
// it shows a single state of the node. An array of compounds is refused at its first element,
// while an empty one reads as empty.
Reading read(const driver::Node& node, const std::string& plug) {
    const driver::PlugInfo info = driver::plugInfo(node, plug);
    Reading reading;
    reading.kind = info.kind;
    switch (info.kind) {
    case driver::PlugKind::Number:
        reading.number = driver::getNumber(node, plug);
        reading.whole = !info.enumFields.empty() || info.numericType == "integer";
        break;
    case driver::PlugKind::Triple:
        reading.triple = driver::getTriple(node, plug);
        break;
    case driver::PlugKind::Matrix:
        reading.matrix = driver::getMatrix(node, plug);
        break;
    case driver::PlugKind::Mesh:
        throw BadArgument("plug '" + plug + "': meshes are set, not read back");
    case driver::PlugKind::Compound:
        throw BadArgument("plug '" + plug + "': '" + info.attribute + "' is a compound: read one of its children");
    case driver::PlugKind::Array:
        reading.indices = driver::elementIndices(node, plug);
        // Logical indices may have gaps: with elements 0 and 3, the paths read are plug[0] and
        // plug[3], not plug[1].
        for (unsigned int index : reading.indices) {
            reading.elements.push_back(read(node, plug + "[" + std::to_string(index) + "]"));
        }
        break;
    }
    return reading;
}

// Needs the GIL and no driver lock, since it works on the copy alone.
py::object toPython(const Reading& reading) {
    switch (reading.kind) {
    case driver::PlugKind::Number:
        if (reading.whole) return py::int_(static_cast<long long>(reading.number));
        return py::float_(reading.number);
    case driver::PlugKind::Triple:
        return py::make_tuple(reading.triple.x, reading.triple.y, reading.triple.z);
    case driver::PlugKind::Matrix:
        return matrixArray(reading.matrix);
    case driver::PlugKind::Array: {
        py::dict elements;
        for (std::size_t e = 0; e < reading.indices.size(); ++e) {
            elements[py::int_(reading.indices[e])] = toPython(reading.elements[e]);
        }
        // The move hands the dict's reference over as a plain object without counting it up and
        // down.
        return std::move(elements);
    }
    // read() throws for these two kinds, so no Reading of them arrives; the cases complete the
    // switch.
    case driver::PlugKind::Mesh:
    case driver::PlugKind::Compound:
        break;
    }
    return py::none();
}

} // namespace

// Works in three steps: the plug's kind is read under the lock, the value is converted with the
// GIL held and no lock, and the result is applied under the lock again. Conversion may read a file
// or run Python code, so it cannot sit inside either lock. The node may be deleted meanwhile,
// which is why onPlug looks it up afresh.
void setPlug(NodeObject& node, const std::string& plug, py::handle value) {
    driver::PlugInfo info;
    {
        DriverAccess access;
        info = onPlug(node, plug, [&](driver::Node& n) { return driver::plugInfo(n, plug); });
    }
    scene::PlugValue converted;
    try {
        converted = plugValueFrom(info, value);
    } catch (const base::BadValue& e) {
        throw BadArgument("plug '" + plug + "': " + e.what());
    } catch (const BadArgument& e) {
        throw BadArgument("plug '" + plug + "': " + e.what());
    }
    // Waits for the node's turn, so a value is not changed in the middle of a pass or a play on
    // this node.
    NodeAccess access(node.turn());
    onPlug(node, plug, [&](driver::Node& n) { scene::applyPlugValue(n, plug, converted); });
    // Reached only when applying did not throw, so a refused value is never kept as an edit.
    node.noteSet(plug, converted);
}

// Takes the driver lock without the node's turn, so a read can come between the frames of a play.
py::object getPlug(NodeObject& node, const std::string& plug) {
    Reading reading;
    {
        DriverAccess access;
        reading = onPlug(node, plug, [&](driver::Node& n) { return read(n, plug); });
    }
    return toPython(reading);
}

// The existence test and the read each take the lock for themselves. They cannot share one taken
// here, as the mutex is not recursive and both would wait for it forever.
py::object getPlugOr(NodeObject& node, const std::string& plug, py::object otherwise) {
    // A plug without an index always has a value (its default when unset), as the pass reads it.
    if (plug.find('[') != std::string::npos && !plugExists(node, plug)) return otherwise;
    return getPlug(node, plug);
}

void removePlug(NodeObject& node, const std::string& plug) {
    bool removed = false;
    {
        NodeAccess access(node.turn());
        removed = onPlug(node, plug, [&](driver::Node& n) { return driver::removeElement(n, plug); });
        // Noted under the same lock as the removal, and only when an element went, so that edits
        // follow the order of the changes.
        if (removed) node.noteRemoval(plug);
    }
    // Thrown after the block, once the lock is free and the GIL is back.
    if (!removed) throw MissingElement(plug + ": no such element; nothing removed");
}

bool plugExists(NodeObject& node, const std::string& plug) {
    DriverAccess access;
    return onPlug(node, plug, [&](driver::Node& n) { return driver::exists(n, plug); });
}

// Gives plain integers; they become a Python list after the lock is released.
std::vector<unsigned int> plugIndices(NodeObject& node, const std::string& plug) {
    DriverAccess access;
    return onPlug(node, plug, [&](driver::Node& n) { return driver::elementIndices(n, plug); });
}

} // namespace lidmorph_python
