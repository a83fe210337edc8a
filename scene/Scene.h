// A scene: one lidMorph node, the geometry it deforms and the frames to play. It is read
// from its JSON file and checked whole (every plug of every frame, every mesh) against a
// node made just for checking, so that a bad value stops the run before the first pass.
#pragma once

#include "Driver.h"
#include "base/Errors.h"
#include "scene/PlugValues.h"

#include <maya/MMatrix.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scene {

inline constexpr const char* kSceneFormat = "lidmorph-scene/1";

struct SceneGeometry {
    lidhost::driver::Mesh mesh;
    MMatrix worldMatrix;
    std::optional<std::vector<int>> members; // none: every vertex
};

// One setAttr or remove; `where` names it in the file for messages, as in
// frames[2].setAttr "blend[0]".
struct PlugAction {
    std::string plug;
    PlugValue value;
    std::string where;
};

// A command run as the application's script line would: its name, then its arguments.
struct SceneCommand {
    std::vector<std::string> words;
    std::string where; // frames[2].command
};

struct SceneFrame {
    std::vector<PlugAction> removes; // before the frame's setAttr
    std::vector<PlugAction> sets;
    std::optional<SceneCommand> command; // after the setAttr, before the passes
};

// A warning of the rig's check that the scene silences on purpose ("checks": {"ignore": ...}).
struct SilencedWarning {
    std::string code;
    std::string plug;  // with long names; empty: every warning of the code
    std::string where; // checks.ignore[0], for messages
};

// How a viewer shows the scene; the pass never reads it.
struct SceneEye {
    MMatrix matrix; // the eye's centre and axes in world space
    double radius = 1.0;
};

struct Scene {
    std::string file; // as the user named it
    std::string name = "lidMorph1";
    std::vector<SceneGeometry> geometry;
    std::vector<PlugAction> setup;
    std::vector<SceneFrame> frames;
    std::vector<SilencedWarning> silenced;
    std::vector<std::string> meshFiles; // every mesh file read, as found from the scene's folder
    std::optional<SceneEye> eye;        // "view": {"eye": ...}
};

// A node name as the host allows it, namespaces included ("rig:lidMorph1"): each part is
// letters, digits and _, not starting with a digit.
bool isNodeName(const std::string& name);

// Mesh files read, by their path as found from the scene's folder.
using MeshFiles = std::map<std::string, lidhost::driver::Mesh>;

// Throws InputError for anything wrong with the scene or a mesh it names. `checkNode` is a
// fresh node of the type the scene drives; checking leaves it changed (though not by every
// value: a number for an element of an array is only checked). With `meshFiles`, a file held
// there is not read again, and every file read is added.
Scene readScene(const std::string& file, lidhost::driver::Node& checkNode, MeshFiles* meshFiles = nullptr);
// The same for a scene's text, as if read from `file` (which names it in messages, and
// whose folder mesh files are found in).
Scene readSceneText(const std::string& text, const std::string& file, lidhost::driver::Node& checkNode,
                    MeshFiles* meshFiles = nullptr);

// Where `where` (as messages name it: checks.ignore[0].code, setAttr "blend[1]") starts in the
// scene file, or the nearest enclosing place; none when the file cannot be read again. For an
// error found after reading, by what the reader does not know (the check's codes).
std::optional<base::TextPosition> scenePosition(const std::string& file, const std::string& where);

} // namespace scene
