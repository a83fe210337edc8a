#include "python/SceneObject.h"

#include "python/Arrays.h"
#include "python/DriverAccess.h"
#include "python/LoadedModule.h"
#include "python/MeshObject.h"
#include "python/NodeObject.h"
#include "python/PythonErrors.h"
#include "python/SceneGeometry.h"
#include "python/SceneRun.h"
#include "scene/Evaluation.h"

#include <pybind11/stl.h>

#include <memory>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

namespace {

py::object valueObject(const scene::PlugValue& value) {
    switch (value.kind) {
    case scene::PlugValue::Kind::Element:
        return py::none();
    case scene::PlugValue::Kind::Number:
        return py::float_(value.number);
    case scene::PlugValue::Kind::Triple:
        return py::make_tuple(value.triple().x, value.triple().y, value.triple().z);
    case scene::PlugValue::Kind::Matrix:
        return matrixArray(value.matrix());
    case scene::PlugValue::Kind::Mesh:
        return py::cast(new MeshObject(value.mesh()), py::return_value_policy::take_ownership);
    case scene::PlugValue::Kind::Elements: {
        py::dict elements; // by vertex id, as the node reads an array back
        for (const auto& [id, number] : value.elements()) {
            elements[py::int_(id)] = number ? py::object(py::float_(*number)) : py::object(py::none());
        }
        return std::move(elements);
    }
    }
    return py::none();
}

class SceneObject {
public:
    explicit SceneObject(const CheckedScene& checked) : m_scene(checked.scene) {
        const scene::Scene& scene = *m_scene;
        for (const scene::SceneGeometry& g : scene.geometry) {
            GeometryObject geometry;
            geometry.mesh = py::cast(new MeshObject(g.mesh), py::return_value_policy::take_ownership);
            geometry.worldMatrix = matrixArray(g.worldMatrix);
            geometry.members = g.members ? py::cast(*g.members) : py::none();
            geometry.index = static_cast<unsigned int>(py::len(m_geometry));
            m_geometry.append(py::cast(geometry));
        }
        for (const scene::SceneFrame& frame : scene.frames) {
            py::dict values;
            for (const scene::PlugAction& action : frame.sets) values[py::str(action.plug)] = valueObject(action.value);
            m_frames.append(values);
        }
        m_nodeObject = new NodeObject(scene.name);
        m_node = py::cast(m_nodeObject, py::return_value_policy::take_ownership);
        DriverAccess access;
        for (std::size_t g = 0; g < scene.geometry.size(); ++g)
            m_nodeObject->noteGeometry(static_cast<unsigned int>(g), scene.geometry[g].mesh.vertexCount());
        restart();
        m_nodeObject->keepEdits();
        m_changesAtPlay = m_nodeObject->changes();
    }

    const std::string& file() const { return m_scene->file; }
    py::object node() const { return m_node; }
    py::list geometry() const { return m_geometry; }
    py::list frames() const { return m_frames; }

    // Frames in order up to `index` (from 0), on from the last one played; from the setup again
    // on a fresh node, with the plugs set by hand since the scene was loaded set again after it,
    // when `index` was passed already or the node was changed by hand since the last play. So a
    // frame's points depend on the scene and the hand edits alone, never on what was played before.
    py::list play(long long index) {
        const long long total = static_cast<long long>(m_scene->frames.size());
        if (index < 0 || index >= total) {
            throw BadArgument("frame index " + std::to_string(index) +
                              (total == 0 ? " is not a frame: the scene has none"
                                          : " is not a frame of the scene (0 to " + std::to_string(total - 1) + ")"));
        }
        NodeObject& node = *m_nodeObject;
        // Played from several threads, the frames of one would land among another's.
        NodeTurn turn(node.turn());
        const int wanted = static_cast<int>(index) + 1;
        {
            DriverAccess access;
            node.lockedNode();
            if (wanted <= m_player->played() || node.changes() != m_changesAtPlay) {
                node.renew();
                restart();
                setEditsAgain();
                m_changesAtPlay = node.changes();
            }
        }
        scene::FrameResult frame;
        std::vector<std::string>& warnings = m_removals.said;
        warnings.clear();
        while (m_player->played() < wanted) {
            {
                DriverAccess access;
                node.lockedNode(); // not deleted meanwhile
                try {
                    frame = m_player->playNext(false);
                } catch (const driver::Error& e) {
                    raiseDriverError(e, DriverWork::Host, m_scene->file + ": ");
                }
                keepMessages(std::move(frame.messages));
            }
            warnAll(warnings);
            warnings.clear();
            stopOnSignals();
        }
        py::list points;
        for (auto& geometry : frame.points) points.append(pointsArray(std::move(geometry)));
        return points;
    }

private:
    // A player on the node as it is, the setup applied; with the lock held.
    void restart() {
        NodeObject& node = *m_nodeObject;
        m_player = std::make_unique<scene::ScenePlayer>(*m_scene, node.lockedNode(), &m_removals);
        stashMessages();
        m_player->start();
    }

    // The hand edits, on the fresh node after its setup; with the lock held. An element removed by
    // hand that the setup does not make is simply not there.
    void setEditsAgain() {
        driver::Node& node = m_nodeObject->lockedNode();
        for (const NodeObject::Edit& edit : m_nodeObject->edits()) {
            try {
                if (edit.removal) {
                    driver::removeElement(node, edit.plug);
                } else {
                    scene::applyPlugValue(node, edit.plug, edit.value);
                }
            } catch (const driver::Error& e) {
                raiseDriverError(e, DriverWork::Host, m_scene->file + ": plug '" + edit.plug + "' set by hand: ");
            }
        }
    }

    // A removal that removes nothing is the check's to say, which load_scene did for the scene as
    // it is; one on a node changed by hand since, which the check did not see, the play says.
    class RemovalsAfterEdits : public scene::PlayObserver {
    public:
        explicit RemovalsAfterEdits(const SceneObject& scene) : m_scene(scene) {}
        void removed(int, const scene::PlugAction& removal, bool existed) override {
            if (!existed && !m_scene.m_nodeObject->edits().empty())
                said.push_back(m_scene.m_scene->file + ": " + removal.where + ": no such element; nothing removed");
        }
        std::vector<std::string> said;

    private:
        const SceneObject& m_scene;
    };

    std::shared_ptr<const scene::Scene> m_scene;
    RemovalsAfterEdits m_removals{*this};
    py::object m_node;
    NodeObject* m_nodeObject = nullptr; // m_node's, for calls without the GIL
    py::list m_geometry, m_frames;
    std::unique_ptr<scene::ScenePlayer> m_player;
    unsigned long m_changesAtPlay = 0; // the node's changes() when it last was the player's
};

// Warnings come before the SceneObject is made, so one that a filter turns into an error leaves no
// scene node behind. Python takes ownership of the returned pointer.
SceneObject* loadScene(py::handle path) {
    const CheckedScene checked = readCheckedScene(pathFrom(path));
    warnAll(checked.warnings);
    return new SceneObject(checked);
}

} // namespace

void bindScene(py::module_& module) {
    // No constructor is bound, so scripts get these objects from a loaded scene only. The class
    // must be registered before the first scene is loaded, as the SceneObject constructor casts a
    // GeometryObject.
    py::class_<GeometryObject>(module, "SceneGeometry", "One geometry of a scene, as the scene file gives it.")
        .def_readonly("mesh", &GeometryObject::mesh, "The base mesh, a Mesh.")
        .def_readonly("world_matrix", &GeometryObject::worldMatrix, "Its local-to-world matrix, a 4x4 array.")
        .def_readonly("members", &GeometryObject::members, "The vertex ids the pass visits; None: every vertex.");
    py::class_<SceneObject>(module, "Scene",
                            "A scene file loaded into a Node, played frame by frame as `lidmorph run` plays it.")
        .def_property_readonly("path", &SceneObject::file, "The scene file, as given.")
        .def_property_readonly("node", &SceneObject::node, "The Node, with the scene's setAttr applied.")
        .def_property_readonly("geometry", &SceneObject::geometry, "The geometries, in multi-index order.")
        .def_property_readonly("frames", &SceneObject::frames, "Each frame's setAttr, plug: value.")
        .def("play", &SceneObject::play, py::arg("index"),
             "Plays the frames in order up to index (from 0), node state carried as `lidmorph run` carries it, "
             "and returns that frame's points, one (N, 3) float32 array per geometry. Plugs set or removed by "
             "hand on the scene's node are kept, every time: each play is the scene's setAttr, then those edits "
             "in the order made (the last of each plug), then the frames; a pass run by hand is not part of it. "
             "KeyboardInterrupt stops it between frames.")
        .def("__repr__", [](const SceneObject& self) {
            // repr() of the path adds the quotes and escapes, as Python prints a string.
            return "<lidmorph.Scene " + py::repr(py::str(self.file())).cast<std::string>() + ": " +
                   std::to_string(self.geometry().size()) + " geometry, " + std::to_string(self.frames().size()) +
                   " frames>";
        });
    module.def("load_scene", &loadScene, py::arg("path"),
               "Reads a scene file as `lidmorph run` does (mesh files relative to the scene's folder) and loads it "
               "into a new Node; warns of its traps as SceneWarning.");
}

} // namespace lidmorph_python
