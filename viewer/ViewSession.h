// What the viewer's page looks at: a scene, values the user pinned on top of it, and the
// node that plays them. Pinned values go into every frame of the scene, after the frame's own,
// checked by the scene reader itself, so that a refused value is refused with the run's own
// message before the node sees it, and the scene the page offers plays to the points the
// page shows.
#pragma once

#include "Driver.h"
#include "scene/Evaluation.h"
#include "scene/Module.h"
#include "scene/Scene.h"
#include "check/SceneCheck.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace viewer {

// Plug (long path) and value, in the order the user first set them.
using PinnedValues = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

struct ViewResult {
    bool ok = false;
    std::string error; // as the command prints it: "lidmorph: error: scene.json: ..."
    int frame = 0;
    std::vector<std::vector<std::array<float, 3>>> points; // per geometry
    nlohmann::ordered_json state;                          // the panel's values, warnings, ghosts, messages
};

class ViewSession {
public:
    // Reads the scene as run does (throws InputError); the module must be loaded.
    explicit ViewSession(const std::string& file);
    ~ViewSession();
    ViewSession(const ViewSession&) = delete;
    ViewSession& operator=(const ViewSession&) = delete;

    // What does not change: geometry, frames, the eye, the panel's attributes (with where the pass
    // reads each array's elements, as the node's reading contract says).
    nlohmann::ordered_json describe();
    // Rest points and triangles of every mesh the page draws, as the page's binary mesh list.
    std::string meshes();
    // Plays frame `frame` (from 1) of the scene with `pins`; one call at a time.
    ViewResult evaluate(long long frame, const nlohmann::ordered_json& pins);
    // The scene's JSON with `pins` set in every frame, or the error that refuses them.
    std::pair<bool, std::string> sceneWithValues(const nlohmann::ordered_json& pins);

private:
    struct Variant; // the scene with one set of pins, read and checked
    // Reads the scene with these pins, or keeps the one already read; the error line on failure.
    std::optional<std::string> prepare(const nlohmann::ordered_json& pins);
    nlohmann::ordered_json sceneJson(const PinnedValues& pins);
    // sceneJson(pins) read as a scene; throws InputError for a value the reader refuses.
    scene::Scene withPins(const PinnedValues& pins);
    PinnedValues pinnedValues(const nlohmann::ordered_json& pins);
    nlohmann::ordered_json panelValues();
    nlohmann::ordered_json ghostsAt(int frame) const;

    std::mutex m_mutex; // one evaluation at a time: the node's passes must not overlap
    std::string m_file;
    nlohmann::ordered_json m_json;
    scene::ScopedNode m_checkNode;
    scene::Scene m_base;
    scene::MeshFiles m_meshFiles; // read once, for the base and every scene with pins
    std::unique_ptr<Variant> m_variant;
    std::vector<lidhost::driver::Mesh> m_ghostMeshes;
    struct GhostSet {
        int frame; // from 0: the setup
        std::string plug;
        int mesh; // into m_ghostMeshes; -1: removed
    };
    std::vector<GhostSet> m_ghostSets;
    // The rows the panel can show, and so the most values a request pins: each attribute it
    // shows, an array once for every element index the scene names.
    std::size_t m_mostPins = 0;
};

} // namespace viewer
