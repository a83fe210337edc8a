/*
 * Holds one driver node for Python, runs deform passes on it and binds it as the Python class
 * Node. Calls convert their Python arguments with the GIL held, then take the lock that suits
 * them, and build Python results or errors after letting it go. Beside the node itself the object
 * keeps the edits made through Python, a change counter and the vertex count last seen at each
 * multi index; these stay when the node is deleted or renewed. The node's turn is taken before the
 * driver lock.
 */
#include "python/NodeObject.h"

#include "python/Arrays.h"
#include "python/DriverAccess.h"
#include "python/LoadedModule.h"
#include "python/MeshObject.h"
#include "scene/Module.h"
#include "python/PlugAccess.h"
#include "python/PythonErrors.h"
#include "python/SceneGeometry.h"
#include "python/VertexWeights.h"
#include "scene/Scene.h"

#include <pybind11/stl.h>

#include <climits>
#include <optional>
#include <stdexcept>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

// The name is checked before the lock is taken, since building the message with repr needs the
// GIL. Loading the module comes before the node is made, as the node's type comes from the
// plug-in.
NodeObject::NodeObject(const std::string& name) : m_name(name) {
    if (!scene::isNodeName(name)) {
        throw BadArgument(py::repr(py::str(name)).cast<std::string>() +
                          " is not a node name (letters, digits and _, not starting with a digit; namespaces with :)");
    }
    DriverAccess access;
    loadedPlugin();
    m_node.emplace(scene::kNodeType, name);
}

// The reset is explicit because members are destroyed after the destructor's body, when `lock` has
// already been given back; the node has to go while it is held.
NodeObject::~NodeObject() {
    DriverRelease lock(driverMutex());
    m_node.reset();
}

// The reference holds only while the caller keeps the driver lock: remove() or renew() may destroy
// the node as soon as it is free.
driver::Node& NodeObject::lockedNode() {
    if (!m_node) throw HostError("node '" + m_name + "' was deleted");
    return m_node->get();
}

// Takes the driver lock but not the node's turn, so it need not wait for a whole scene play to
// end. The next lockedNode() then throws. Deleting twice does nothing the second time.
void NodeObject::remove() {
    DriverAccess access;
    m_node.reset();
}

// Edits, change count and vertex counts are left alone, so the caller can give the edits to the
// new node. If making it throws, the object is left without a node and reads as deleted.
void NodeObject::renew() {
    m_node.reset();
    m_node.emplace(scene::kNodeType, m_name);
}

// The change is counted before the early return, so changes() moves whether or not edits are kept.
// Erasing and appending orders edits by their last setting: blend[0] = 0.1, offsetMid[1], blend[0]
// = 0.5 leaves offsetMid[1], then blend[0] = 0.5. Paths are compared as text.
void NodeObject::note(const Edit& edit) {
    ++m_changes;
    if (!m_keepEdits) return;
    // An earlier edit of the very same plug path is wholly overwritten by this one, so a sweep
    // over one plug keeps one edit.
    for (std::vector<Edit>::iterator e = m_edits.begin(); e != m_edits.end();) {
        e = e->plug == edit.plug ? m_edits.erase(e) : e + 1;
    }
    m_edits.push_back(edit);
}

void NodeObject::noteSet(const std::string& plug, const scene::PlugValue& value) {
    Edit edit;
    edit.plug = plug;
    edit.value = value;
    note(edit);
}

void NodeObject::noteRemoval(const std::string& plug) {
    Edit edit;
    edit.plug = plug;
    edit.removal = true;
    note(edit);
}

bool NodeObject::removed() {
    DriverAccess access;
    return !m_node;
}

// Everything is converted to C++ values first, the pass runs without the GIL, and the array is
// made once it is back. A scene's geometry only fills in the arguments left as None.
py::array_t<float> NodeObject::deform(py::handle geometry, py::handle worldMatrix, py::handle members,
                                      py::handle multiIndexGiven) {
    // A scene's geometry brings what the scene deforms it with; what the caller gives wins.
    long long multiIndex = 0;
    if (py::isinstance<GeometryObject>(geometry)) {
        const GeometryObject& scene = geometry.cast<const GeometryObject&>();
        if (worldMatrix.is_none()) worldMatrix = scene.worldMatrix;
        if (members.is_none()) members = scene.members;
        multiIndex = scene.index;
        geometry = scene.mesh;
    }
    // An explicit multi_index also overrides the scene's own, and whichever is used goes through
    // the range check below.
    if (!multiIndexGiven.is_none()) {
        try {
            multiIndex = multiIndexGiven.cast<long long>();
        } catch (const py::cast_error&) {
            throw py::type_error("multi_index is an int or None, not " +
                                 py::str(py::type::of(multiIndexGiven).attr("__name__")).cast<std::string>());
        }
    }
    // Checked while still a long long: cast to unsigned int first, 4294967296 would pass as index
    // 0.
    requireGeometryIndex(multiIndex, "multi_index");
    const driver::Mesh input = py::isinstance<MeshObject>(geometry)
                                   ? geometry.cast<const MeshObject&>().mesh()
                                   : driver::Mesh::fromPoints(pointsFrom(geometry, true));
    const MMatrix world = worldMatrix.is_none() ? MMatrix() : matrixFrom(worldMatrix);
    std::optional<std::vector<long long>> given;
    // None leaves `given` empty, which the pass takes as every vertex. Ids stay wide here and are
    // matched to the vertex count below.
    if (!members.is_none()) given = membersFrom(members);

    driver::DeformResult result;
    {
        // The driver lock is only shared here, so passes on other nodes run beside this one.
        // Writing the vertex count is still sound: the node's turn keeps out other passes on this
        // node, and the shared lock keeps out calls that run alone.
        PassAccess access(m_turn);
        driver::Node& node = lockedNode();
        std::optional<std::vector<int>> ids;
        if (given) ids = memberIds(*given, input.vertexCount());
        result = driver::deform(node, input, world, ids, static_cast<unsigned int>(multiIndex));
        ++m_changes; // the pass may store measurements on the node
        // Both notes are made before the status is looked at, so a pass that reports failure is
        // counted too; one that throws is not.
        noteGeometry(static_cast<unsigned int>(multiIndex), input.vertexCount());
    }
    // Checked outside the block, with the lock given back and the GIL held again.
    if (!result.status) {
        throw HostError("the deform pass failed (" + std::string(result.status.errorString().asChar()) + ")");
    }
    return pointsArray(std::move(result.points));
}

// Uses find because operator[] would insert a count of 0 for an index no pass has seen, and that
// would look like a known geometry.
std::optional<int> NodeObject::vertexCount(unsigned int multiIndex) const {
    const auto found = m_vertexCounts.find(multiIndex);
    if (found == m_vertexCounts.end()) return std::nullopt;
    return found->second;
}

// With 400 vertices at index 0 and 900 at index 2 this gives 900; with no geometry noted yet it
// gives nothing, not 0.
std::optional<int> NodeObject::largestVertexCount() const {
    std::optional<int> largest;
    for (const auto& [index, count] : m_vertexCounts) {
        (void)index;
        if (!largest || count > *largest) largest = count;
    }
    return largest;
}

// Takes a long long so that values outside the range arrive intact and are named in the message:
// 65535 passes, 65536 and -1 do not.
void requireGeometryIndex(long long index, const std::string& what) {
    if (index < 0) throw BadArgument(what + " " + std::to_string(index) + " is not a geometry index (0 or more)");
    if (index > kMostGeometryIndex) {
        throw BadArgument(what + " " + std::to_string(index) + " is beyond the largest geometry index, " +
                          std::to_string(kMostGeometryIndex));
    }
}

// Plug and weight methods are free functions taking the NodeObject, bound here as if they were
// members. After delete() the Python object lives on: name, deleted and repr still work, since
// none of them calls lockedNode(), while a plug read or a pass raises.
void bindNode(py::module_& module) {
    py::class_<NodeObject>(module, "Node",
                           "A lidMorph node. Plugs are read, set and removed by path, exactly as in scene files: "
                           "node['blend[0]'] = 0.5, node['offsetMid[1]'] = (0.0, 0.1, 0.0), del node['blend[3]'].")
        .def(py::init<const std::string&>(), py::arg("name") = "lidMorph1",
             "Creates the node (loading the default plug-in module if none is loaded).")
        .def_property_readonly("name", &NodeObject::name)
        .def_property_readonly("deleted", &NodeObject::removed)
        .def("__getitem__", &getPlug, py::arg("plug"),
             "The plug's value: a float (an int for enums and whole numbers), a (x, y, z) tuple, a 4x4 "
             "array, or {index: value} for an array plug. An absent plug reads as its default.")
        .def("__setitem__", &setPlug, py::arg("plug"), py::arg("value"),
             "Sets the plug as the host's setAttr would, creating missing elements; None creates an element "
             "holding its default.")
        .def("__delitem__", &removePlug, py::arg("plug"), "Removes an array element (KeyError when there is none).")
        .def("__contains__", &plugExists, py::arg("plug"), "Whether the plug holds a value (an element exists).")
        .def("get", &getPlugOr, py::arg("plug"), py::arg("default") = py::none(),
             "The plug's value as node[plug] reads it, or default when the plug is an array element (or below "
             "one) that does not exist: the pass reads such an element as 0, while node[plug] gives the "
             "attribute's default (-1000 for most).")
        .def("indices", &plugIndices, py::arg("plug"), "The logical indices of an array plug's elements.")
        .def("deform", &NodeObject::deform, py::arg("geometry"), py::arg("world_matrix") = py::none(),
             py::arg("members") = py::none(), py::arg("multi_index") = py::none(),
             "One deform pass on a copy of geometry, visiting the members with the geometry's local-to-world "
             "matrix, as the geometry at multi_index (0 to 65535). A scene's SceneGeometry (scene.geometry[g]) is "
             "deformed as "
             "the scene deforms it: its mesh, its world_matrix, its members and multi index g, unless given here. "
             "A Mesh or an (N, 3) array of points is bare: every vertex when members is None, the identity when "
             "world_matrix is None, multi index 0 when multi_index is None. Returns every point of the output as a "
             "new (N, 3) float32 array. The GIL is released during the pass.")
        .def("weights", &weightMap, py::arg("geometry") = 0, py::arg("count") = py::none(),
             "The painted weights of the geometry at that multi index (weightList[geometry].weights) as a new "
             "float32 array by vertex id, 1.0 where unpainted. Its length is count, or else the vertex count of the "
             "geometry the node last deformed there (a loaded scene's geometry), or else the highest painted vertex "
             "id + 1.")
        .def("set_weights", &setWeightMap, py::arg("array"), py::arg("geometry") = 0,
             "Sets the painted weights of the geometry at that multi index: element k for vertex k (any array or "
             "list of numbers), elements beyond it removed. ValueError when its length is not the vertex count of "
             "the geometry the node deforms there, once that is known, or a weight is not a finite number.")
        .def("target_weights", &targetWeightMap, py::arg("index"), py::arg("count") = py::none(),
             "The weights of inputTarget[index] (targetWeights) as a new float32 array by vertex id, 1.0 where "
             "unset (as the pass reads a missing one). Its length is count, or else the vertex count of the largest "
             "geometry the node deformed (a loaded scene's), or else the highest vertex id set + 1.")
        .def("set_target_weights", &setTargetWeightMap, py::arg("index"), py::arg("array"),
             "Sets the weights of inputTarget[index] as set_weights does, of the length target_weights gives; each "
             "from 0 to 1.")
        .def("delete", &NodeObject::remove, "Deletes the node now; arrays it gave stay valid.")
        .def("__repr__", [](const NodeObject& self) { return "<lidmorph.Node '" + self.name() + "'>"; });
}

} // namespace lidmorph_python
