#include "scene/Scene.h"

#include "scene/AttributeNames.h"
#include "scene/Errors.h"
#include "scene/Interruption.h"
#include "scene/MeshIO.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace runner {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const std::set<std::string> kSceneKeys = {"format", "name", "geometry", "setAttr", "frames", "view"};
const std::set<std::string> kGeometryKeys = {"mesh", "worldMatrix", "members"};
const std::set<std::string> kFrameKeys = {"setAttr", "remove"};
const std::set<std::string> kViewKeys = {"eye"};
const std::set<std::string> kEyeKeys = {"matrix", "radius"};

using lidhost::driver::printable;

// A JSON value as a message shows it.
std::string shown(const Json& value) { return printable(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }

std::string listed(const std::set<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
    return text;
}

// The driver's messages start with the plug they concern, which `where` already names.
std::string withoutPlugPrefix(const std::string& message, const std::string& plug) {
    const std::string prefix = "plug '" + printable(plug) + "': ";
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

// Parses strictly, refusing duplicate keys: the file order of setAttr is meaningful and a
// second value for a plug would silently replace the first.
Json parseJson(const std::string& text) {
    std::vector<std::set<std::string>> open;
    auto check = [&open](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            open.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            open.pop_back();
        } else if (event == Json::parse_event_t::key && !open.empty()) {
            const std::string key = parsed.get<std::string>();
            if (!open.back().insert(key).second) throw BadValue("duplicate key " + quoteInput(key));
        }
        return true;
    };
    return Json::parse(text, check);
}

class SceneReader {
public:
    SceneReader(const std::string& file, driver::Node& checkNode)
        : m_file(file), m_directory(fs::path(file).parent_path()), m_node(checkNode),
          m_type(driver::nodeTypeInfo(checkNode.typeName())) {}

    Scene read(const std::string& text) {
        Scene scene;
        scene.file = m_file;
        const Json root = parse(text);
        if (!root.is_object()) fail("the scene", "must be a JSON object with \"format\": " + quoteInput(kSceneFormat));
        if (!root.contains("format")) fail("format", "missing; this version reads " + quoteInput(kSceneFormat));
        if (root["format"] != kSceneFormat) {
            fail("format",
                 shown(root["format"]) + " is not " + quoteInput(kSceneFormat) + ", the format this version reads");
        }
        checkKeys(root, kSceneKeys, "the scene");
        if (root.contains("name")) {
            const Json& name = root["name"];
            if (!name.is_string() || !isNodeName(name.get<std::string>())) {
                fail("name",
                     shown(name) +
                         " is not a node name (letters, digits and _, not starting with a digit; namespaces with :)");
            }
            scene.name = name.get<std::string>();
        }
        readGeometry(root, scene);
        if (root.contains("view")) readView(root["view"], scene);
        if (root.contains("setAttr")) scene.setup = readSetAttr(root["setAttr"], "setAttr");
        if (root.contains("frames")) {
            const Json& frames = root["frames"];
            if (!frames.is_array()) fail("frames", "must be a list of frames");
            for (std::size_t f = 0; f < frames.size(); ++f) scene.frames.push_back(readFrame(frames[f], f));
        } else {
            scene.frames.emplace_back();
        }
        return scene;
    }

private:
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw InputError(m_file, where + ": " + what);
    }

    Json parse(const std::string& text) const {
        try {
            return parseJson(text);
        } catch (const BadValue& e) {
            throw InputError(m_file, std::string("not valid scene JSON: ") + e.what());
        } catch (const nlohmann::json::exception& e) {
            throw InputError(m_file, "not valid JSON: " + jsonReaderMessage(e));
        }
    }

    void checkKeys(const Json& object, const std::set<std::string>& keys, const std::string& where) const {
        for (const auto& item : object.items()) {
            if (!keys.count(item.key())) {
                fail(where, "unknown key " + quoteInput(item.key()) + " (known: " + listed(keys) + ")");
            }
        }
    }

    void readGeometry(const Json& root, Scene& scene) {
        if (!root.contains("geometry")) fail("geometry", "missing; a scene deforms at least one mesh");
        const Json& list = root["geometry"];
        if (!list.is_array() || list.empty()) fail("geometry", "must be a list of one or more geometries");
        for (std::size_t g = 0; g < list.size(); ++g) {
            const std::string where = "geometry[" + std::to_string(g) + "]";
            const Json& entry = list[g];
            if (!entry.is_object()) fail(where, "must be an object with a \"mesh\"");
            checkKeys(entry, kGeometryKeys, where);
            if (!entry.contains("mesh")) fail(where, "missing \"mesh\"");
            SceneGeometry geometry;
            geometry.mesh = mesh(entry["mesh"], where + ".mesh");
            if (entry.contains("worldMatrix")) {
                try {
                    geometry.worldMatrix = readMatrix(entry["worldMatrix"]);
                } catch (const BadValue& e) {
                    fail(where + ".worldMatrix", e.what());
                }
            }
            if (entry.contains("members"))
                geometry.members = members(entry["members"], geometry.mesh, where + ".members");
            scene.geometry.push_back(geometry);
        }
    }

    // Checked like the rest, so that a viewer never meets a scene that run took but it cannot show.
    void readView(const Json& view, Scene& scene) const {
        if (!view.is_object()) fail("view", "must be an object (with \"eye\", optional)");
        checkKeys(view, kViewKeys, "view");
        if (!view.contains("eye")) return;
        const Json& eye = view["eye"];
        if (!eye.is_object()) fail("view.eye", "must be an object with \"matrix\" and \"radius\"");
        checkKeys(eye, kEyeKeys, "view.eye");
        if (!eye.contains("matrix")) fail("view.eye", "missing \"matrix\"");
        if (!eye.contains("radius")) fail("view.eye", "missing \"radius\"");
        SceneEye result;
        try {
            result.matrix = readMatrix(eye["matrix"]);
        } catch (const BadValue& e) {
            fail("view.eye.matrix", e.what());
        }
        const Json& radius = eye["radius"];
        if (!radius.is_number() || !(radius.get<double>() > 0.0) || !std::isfinite(radius.get<double>()))
            fail("view.eye.radius", shown(radius) + " is not a finite number above 0");
        result.radius = radius.get<double>();
        scene.eye = result;
    }

    std::vector<int> members(const Json& list, const driver::Mesh& mesh, const std::string& where) const {
        if (!list.is_array()) fail(where, "must be a list of vertex ids");
        std::vector<int> ids;
        for (std::size_t m = 0; m < list.size(); ++m) {
            const Json& id = list[m];
            const std::string at = where + "[" + std::to_string(m) + "]";
            if (!id.is_number_integer()) fail(at, shown(id) + " is not a vertex id");
            if (id.get<long long>() < 0 || id.get<long long>() >= mesh.vertexCount()) {
                fail(at,
                     shown(id) + " is not a vertex of the mesh (" + std::to_string(mesh.vertexCount()) + " vertices)");
            }
            ids.push_back(id.get<int>());
        }
        return ids;
    }

    // A mesh value: an OBJ file relative to the scene (read once however often it is named)
    // or an inline mesh.
    driver::Mesh mesh(const Json& value, const std::string& where) {
        stopIfInterrupted(); // a scene may name many large files
        if (!value.is_string()) {
            try {
                return inlineMesh(value);
            } catch (const BadValue& e) {
                fail(where, e.what());
            }
        }
        const std::string name = value.get<std::string>();
        if (name.empty()) fail(where, "the mesh file name is empty");
        // The system would read the name only up to the NUL, and so open another file.
        if (name.find('\0') != std::string::npos)
            fail(where, "mesh file name " + quoteInput(name) + " holds a NUL byte");
        const fs::path path = (m_directory / name).lexically_normal();
        const auto cached = m_meshes.find(path.string());
        if (cached != m_meshes.end()) return cached->second;
        std::error_code ignored;
        if (fs::exists(path, ignored) && !fs::is_regular_file(path, ignored)) {
            fail(where, "mesh file " + quoteInput(name) + " is not a file");
        }
        try {
            driver::Mesh result = readObjMesh(path, path.string());
            m_meshes.emplace(path.string(), result);
            return result;
        } catch (const MeshFileUnreadable& e) {
            fail(where, "cannot read mesh file " + quoteInput(name) + ": " + e.what());
        }
    }

    std::vector<PlugAction> readSetAttr(const Json& object, const std::string& where) {
        if (!object.is_object()) fail(where, "must be an object of plug: value");
        std::vector<PlugAction> actions;
        for (const auto& item : object.items()) {
            PlugAction action;
            action.plug = item.key();
            action.where = where + " " + quoteInput(action.plug);
            try {
                const driver::PlugInfo info = driver::plugInfo(m_node, action.plug);
                action.value =
                    readPlugValue(info, item.value(), [&](const Json& mesh) { return this->mesh(mesh, action.where); });
                applyPlugValue(m_node, action.plug, action.value);
            } catch (const BadValue& e) {
                fail(action.where, e.what());
            } catch (const driver::Error& e) {
                fail(action.where, withoutPlugPrefix(e.what(), action.plug) + didYouMean(m_type, action.plug));
            }
            actions.push_back(std::move(action));
        }
        return actions;
    }

    SceneFrame readFrame(const Json& entry, std::size_t index) {
        const std::string where = "frames[" + std::to_string(index) + "]";
        if (!entry.is_object()) fail(where, "must be an object (with setAttr and remove, both optional)");
        checkKeys(entry, kFrameKeys, where);
        SceneFrame frame;
        if (entry.contains("remove")) {
            const Json& list = entry["remove"];
            if (!list.is_array()) fail(where + ".remove", "must be a list of array-element plugs");
            for (std::size_t r = 0; r < list.size(); ++r) {
                if (!list[r].is_string()) fail(where + ".remove[" + std::to_string(r) + "]", "must be a plug name");
                PlugAction action;
                action.plug = list[r].get<std::string>();
                action.where = where + ".remove " + quoteInput(action.plug);
                try {
                    driver::removeElement(m_node, action.plug);
                } catch (const driver::Error& e) {
                    fail(action.where, withoutPlugPrefix(e.what(), action.plug) + didYouMean(m_type, action.plug));
                }
                frame.removes.push_back(std::move(action));
            }
        }
        if (entry.contains("setAttr")) frame.sets = readSetAttr(entry["setAttr"], where + ".setAttr");
        return frame;
    }

    std::string m_file;
    fs::path m_directory;
    driver::Node& m_node;
    driver::NodeTypeInfo m_type;
    std::map<std::string, driver::Mesh> m_meshes;
};

} // namespace

bool isNodeName(const std::string& name) {
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = name.find(':', start);
        const std::string part = name.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (part.empty() || std::isdigit(static_cast<unsigned char>(part[0]))) return false;
        for (unsigned char c : part) {
            if (!std::isalnum(c) && c != '_') return false;
        }
        if (colon == std::string::npos) return true;
        start = colon + 1;
    }
}

Scene readScene(const std::string& file, driver::Node& checkNode) {
    std::ifstream in(file, std::ios::binary);
    if (!in || fs::is_directory(file)) {
        throw InputError(file, std::string("cannot read the scene: ") +
                                   (fs::is_directory(file) ? "it is a folder" : std::strerror(errno)));
    }
    std::ostringstream text;
    text << in.rdbuf();
    return readSceneText(text.str(), file, checkNode);
}

Scene readSceneText(const std::string& text, const std::string& file, driver::Node& checkNode) {
    return SceneReader(file, checkNode).read(text);
}

} // namespace runner
