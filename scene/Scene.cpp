#include "scene/Scene.h"

#include "scene/AttributeNames.h"
#include "base/Errors.h"
#include "base/Interruption.h"
#include "meshio/ObjReader.h"
#include "meshio/RegularFile.h"
#include "scene/ElementIndex.h"
#include "scene/InlineMesh.h"
#include "base/JsonLimits.h"
#include "scene/StrictJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace scene {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const std::set<std::string> kSceneKeys = {"format", "name", "geometry", "setAttr", "frames", "checks", "view"};
const std::set<std::string> kGeometryKeys = {"mesh", "worldMatrix", "members"};
const std::set<std::string> kFrameKeys = {"setAttr", "remove", "command"};
const std::set<std::string> kChecksKeys = {"ignore"};
const std::set<std::string> kIgnoreKeys = {"code", "plug"};
const std::set<std::string> kViewKeys = {"eye"};
const std::set<std::string> kEyeKeys = {"matrix", "radius"};

using lidhost::driver::printable;

// A scene of hundreds of thousands of inline points is tens of megabytes.
constexpr std::size_t kMostSceneBytes = std::size_t(256) << 20;

// A JSON value as a message shows it.
std::string shown(const Json& value) { return base::jsonExcerpt(value); }

std::string listed(const std::set<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
    return text;
}

// The driver's messages start with the plug they concern, which `where` already names; of an
// element of the plug's array, only the index is left ("[7]: ...").
std::string withoutPlugPrefix(const std::string& message, const std::string& plug) {
    const std::string prefix = "plug '" + printable(plug);
    if (message.compare(0, prefix.size(), prefix) != 0) return message;
    if (message.compare(prefix.size(), 3, "': ") == 0) return message.substr(prefix.size() + 3);
    const std::size_t close = message.find("]': ", prefix.size());
    if (message.compare(prefix.size(), 1, "[") != 0 || close == std::string::npos) return message;
    return message.substr(prefix.size(), close + 1 - prefix.size()) + message.substr(close + 2);
}

// setAttr "blend[0]", as messages name a key: once per key of a scene, which may hold millions.
std::string whereOf(const std::string& object, const std::string& key) {
    const std::string shown = printable(key);
    std::string where;
    where.reserve(object.size() + shown.size() + 3);
    where.append(object).append(" \"").append(shown).append("\"");
    return where;
}

// Where each key and list element starts in the text, by the name messages give it
// (geometry[0].mesh, frames[2].setAttr "blend[1]"), so that an error can name its line.
using Positions = std::map<std::string, std::size_t>;

// Reads the text and records how far the JSON reader got, which is where its last token ends.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, const char** reach) : m_at(at), m_reach(reach) {}
    const char& operator*() const { return *m_at; }
    CountingIterator& operator++() {
        *m_reach = ++m_at;
        return *this;
    }
    bool operator==(const CountingIterator& other) const { return m_at == other.m_at; }
    bool operator!=(const CountingIterator& other) const { return m_at != other.m_at; }

private:
    const char* m_at;
    const char** m_reach;
};

// The start of the token that ends at `end` (a string's closing quote read, or a number or
// word with the one character after it).
std::size_t tokenStart(const std::string& text, std::size_t end, bool string) {
    if (end == 0) return 0;
    std::size_t at = end - 1;
    if (string) {
        while (at > 0) {
            --at;
            std::size_t slashes = 0;
            while (at >= slashes + 1 && text[at - slashes - 1] == '\\') ++slashes;
            if (text[at] == '"' && slashes % 2 == 0) return at;
        }
        return 0;
    }
    const auto word = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+';
    };
    std::size_t start = end;
    while (start > 0 && !word(text[start - 1])) --start;
    while (start > 0 && word(text[start - 1])) --start;
    return start;
}

base::TextPosition positionAt(const std::string& text, std::size_t offset) {
    base::TextPosition position{1, 1};
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    return position;
}

// Where the key of a given place among all the text's keys starts, thrown by findPositions.
struct KeyFound {
    std::size_t offset = 0;
};

// Reads the text again, for an error's place only: where each key and list element starts, up
// to the end or, given `stopAtKey`, to that key, which it throws as KeyFound.
void findPositions(const std::string& text, Positions& positions, std::optional<std::size_t> stopAtKey = std::nullopt) {
    struct Open {
        std::string where;
        bool list = false;
        std::size_t next = 0; // a list's next element
        std::string key;      // an object's last key
    };
    std::size_t keysRead = 0;
    std::vector<Open> open;
    const char* reach = text.data();
    const auto offset = [&] { return static_cast<std::size_t>(reach - text.data()); };
    // The name of the element about to start in the innermost object or list.
    const auto child = [&]() -> std::string {
        if (open.empty()) return "";
        Open& parent = open.back();
        if (parent.list) return parent.where + "[" + std::to_string(parent.next++) + "]";
        const bool plugs =
            parent.where == "setAttr" ||
            (parent.where.size() > 8 && parent.where.compare(parent.where.size() - 8, 8, ".setAttr") == 0);
        if (plugs) return parent.where + " " + base::quoteInput(parent.key);
        return parent.where.empty() ? parent.key : parent.where + "." + parent.key;
    };
    // Every member is discarded as its key is read (the ordered object would look each key up
    // among all before it), so a discarded value's end goes unannounced: the depth each event
    // comes at closes what lies deeper.
    auto record = [&](int depth, Json::parse_event_t event, Json& parsed) {
        while (open.size() > static_cast<std::size_t>(depth)) open.pop_back();
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start: {
            const bool inList = !open.empty() && open.back().list;
            const std::string where = child();
            if (inList) positions.emplace(where, offset() - 1);
            open.push_back(Open{where, event == Json::parse_event_t::array_start, 0, ""});
            break;
        }
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            break;
        case Json::parse_event_t::key: {
            const std::string key = parsed.get<std::string>();
            Open& object = open.back();
            object.key = key;
            const std::size_t start = tokenStart(text, offset(), true);
            if (stopAtKey && keysRead++ == *stopAtKey) throw KeyFound{start};
            positions.emplace(child(), start);
            return false;
        }
        case Json::parse_event_t::value:
            if (!open.empty() && open.back().list) {
                const std::size_t start = tokenStart(text, offset(), parsed.is_string());
                positions.emplace(child(), start);
                // A remove names its plug in messages.
                if (parsed.is_string())
                    positions.emplace(open.back().where + " " + base::quoteInput(parsed.get<std::string>()), start);
            }
            break;
        }
        return true;
    };
    const CountingIterator first(text.data(), &reach), last(text.data() + text.size(), &reach);
    // Not kept: the text was read once already.
    [[maybe_unused]] const Json again = Json::parse(first, last, record);
}

// Where the named key or element starts in the text, or the nearest enclosing one that is known.
std::optional<base::TextPosition> nearestPosition(const std::string& text, const Positions& positions,
                                                  std::string where) {
    while (!where.empty()) {
        const auto found = positions.find(where);
        if (found != positions.end()) return positionAt(text, found->second);
        const std::size_t cut = where.find_last_of(".[ ");
        if (cut == std::string::npos) break;
        where.resize(cut);
    }
    return std::nullopt;
}

// The key of a setAttr object that named each plug first, by the plug's long path. Elements of
// an array of numbers (a key per vertex) are kept by array and index, without a string each.
class KeysByPlug {
public:
    // The earlier key's number when `key` names a plug named before; otherwise notes it as key
    // number `number`.
    std::optional<std::size_t> add(const driver::Node& node, const std::string& key, std::size_t number) {
        bool added = false;
        std::size_t* first = nullptr;
        if (const std::optional<driver::NumberElement> element = driver::numberElement(node, key)) {
            first = &m_arrays[*element->array].at(element->index, added);
        } else {
            const auto at = m_plugs.try_emplace(driver::longPath(node, key));
            first = &at.first->second;
            added = at.second;
        }
        if (!added) return *first;
        *first = number;
        return std::nullopt;
    }

private:
    std::map<std::string, ElementIndex<std::size_t>> m_arrays; // by the array's long path
    std::map<std::string, std::size_t> m_plugs;
};

class SceneReader {
public:
    SceneReader(const std::string& file, driver::Node& checkNode, MeshFiles* meshFiles)
        : m_file(file), m_directory(fs::path(file).parent_path()), m_node(checkNode),
          m_type(driver::nodeTypeInfo(checkNode.typeName())), m_meshes(meshFiles ? *meshFiles : m_ownMeshes) {}

    Scene read(const std::string& text) {
        Scene scene;
        scene.file = m_file;
        m_text = &text;
        const Json root = parse(text);
        if (!root.is_object())
            fail("the scene", "must be a JSON object with \"format\": " + base::quoteInput(kSceneFormat));
        if (!root.contains("format")) fail("format", "missing; this version reads " + base::quoteInput(kSceneFormat));
        if (root["format"] != kSceneFormat) {
            fail("format", shown(root["format"]) + " is not " + base::quoteInput(kSceneFormat) +
                               ", the format this version reads");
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
        if (root.contains("checks")) scene.silenced = readChecks(root["checks"]);
        if (root.contains("view")) readView(root["view"], scene);
        if (root.contains("setAttr")) scene.setup = readSetAttr(root["setAttr"], "setAttr");
        if (root.contains("frames")) {
            const Json& frames = root["frames"];
            if (!frames.is_array()) fail("frames", "must be a list of frames");
            for (std::size_t f = 0; f < frames.size(); ++f) scene.frames.push_back(readFrame(frames[f], f));
        } else {
            scene.frames.emplace_back();
        }
        for (const std::string& named : m_named) scene.meshFiles.push_back(named);
        return scene;
    }

private:
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw base::InputError(m_file, where + ": " + what, positionOf(where));
    }

    // Where the named key or element starts; the nearest enclosing one that is known.
    std::optional<base::TextPosition> positionOf(std::string where) const {
        if (!m_positionsFound) {
            // Only a scene that fails pays for it.
            m_positionsFound = true;
            try {
                findPositions(*m_text, m_positions);
            } catch (const std::exception&) {
                // What was found up to the text's own error.
            }
        }
        return nearestPosition(*m_text, m_positions, where);
    }

    Json parse(const std::string& text) {
        try {
            return parseStrictJson(text);
        } catch (const TooDeepJson& e) {
            // Its place is in the message; a second reading would go as deep.
            throw base::InputError(m_file, std::string("not valid scene JSON: ") + e.what());
        } catch (const DuplicateKey& e) {
            // The duplicate's place, from a second reading that stops there.
            std::optional<base::TextPosition> at;
            try {
                Positions ignored;
                findPositions(text, ignored, e.keyIndex());
            } catch (const KeyFound& found) {
                at = positionAt(text, found.offset);
            } catch (const std::exception&) {
            }
            throw base::InputError(m_file, std::string("not valid scene JSON: ") + e.what(), at);
        } catch (const nlohmann::json::parse_error& e) {
            throw base::InputError(m_file, "not valid JSON: " + base::jsonReaderMessage(e),
                                   positionAt(text, e.byte > 0 ? e.byte - 1 : 0));
        } catch (const nlohmann::json::exception& e) {
            throw base::InputError(m_file, "not valid JSON: " + base::jsonReaderMessage(e));
        }
    }

    // The check's warnings the scene silences: {"ignore": [{"code": ..., "plug": ...}]}. The
    // codes are the check's to know; it refuses one it does not.
    std::vector<SilencedWarning> readChecks(const Json& checks) {
        if (!checks.is_object()) fail("checks", "must be an object with \"ignore\"");
        checkKeys(checks, kChecksKeys, "checks");
        std::vector<SilencedWarning> silenced;
        if (!checks.contains("ignore")) return silenced;
        const Json& list = checks["ignore"];
        if (!list.is_array()) fail("checks.ignore", "must be a list of {\"code\": ..., \"plug\": ...}");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "checks.ignore[" + std::to_string(i) + "]";
            const Json& entry = list[i];
            if (!entry.is_object()) fail(where, "must be an object with a \"code\" and, optionally, a \"plug\"");
            checkKeys(entry, kIgnoreKeys, where);
            if (!entry.contains("code") || !entry["code"].is_string()) fail(where, "needs a \"code\", a warning code");
            SilencedWarning warning;
            warning.code = entry["code"].get<std::string>();
            warning.where = where;
            if (entry.contains("plug")) {
                if (!entry["plug"].is_string()) fail(where + ".plug", "must be a plug name");
                const std::string plug = entry["plug"].get<std::string>();
                try {
                    warning.plug = driver::longPath(m_node, plug);
                } catch (const driver::Error& e) {
                    fail(where + ".plug", withoutPlugPrefix(e.what(), plug) + didYouMean(m_type, plug));
                }
            }
            silenced.push_back(std::move(warning));
        }
        return silenced;
    }

    void checkKeys(const Json& object, const std::set<std::string>& keys, const std::string& where) const {
        for (const auto& item : object.items()) {
            if (!keys.count(item.key())) {
                fail(where, "unknown key " + base::quoteInput(item.key()) + " (known: " + listed(keys) + ")");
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
                } catch (const base::BadValue& e) {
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
        } catch (const base::BadValue& e) {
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
        base::stopIfInterrupted(); // a scene may name many large files
        if (!value.is_string()) {
            try {
                return inlineMesh(value);
            } catch (const base::BadValue& e) {
                fail(where, e.what());
            }
        }
        const std::string name = value.get<std::string>();
        if (name.empty()) fail(where, "the mesh file name is empty");
        // The system would read the name only up to the NUL, and so open another file.
        if (name.find('\0') != std::string::npos)
            fail(where, "mesh file name " + base::quoteInput(name) + " holds a NUL byte");
        const fs::path path = (m_directory / name).lexically_normal();
        m_named.insert(path.string());
        const auto cached = m_meshes.find(path.string());
        if (cached != m_meshes.end()) return cached->second;
        std::error_code ignored;
        if (fs::exists(path, ignored) && !fs::is_regular_file(path, ignored)) {
            fail(where, "mesh file " + base::quoteInput(name) + " is not a file");
        }
        try {
            driver::Mesh result = meshio::readObjMesh(path, path.string());
            m_meshes.emplace(path.string(), result);
            return result;
        } catch (const meshio::MeshFileUnreadable& e) {
            fail(where, "cannot read mesh file " + base::quoteInput(name) + ": " + e.what());
        }
    }

    std::vector<PlugAction> readSetAttr(const Json& object, const std::string& where) {
        if (!object.is_object()) fail(where, "must be an object of plug: value");
        std::vector<PlugAction> actions;
        actions.reserve(object.size());
        KeysByPlug keys;
        for (const auto& item : object.items()) {
            PlugAction action;
            action.plug = item.key();
            action.where = whereOf(where, action.plug);
            try {
                const driver::PlugInfo info = driver::plugInfo(m_node, action.plug);
                // Long and short names are one plug: a second value would silently replace the first.
                if (const std::optional<std::size_t> first = keys.add(m_node, action.plug, actions.size())) {
                    fail(action.where, "the same plug as " + base::quoteInput(actions[*first].plug) + " (" +
                                           printable(driver::longPath(m_node, action.plug)) +
                                           "): a plug takes one value per setAttr");
                }
                action.value =
                    readPlugValue(info, item.value(), [&](const Json& mesh) { return this->mesh(mesh, action.where); });
                // An element of an array of numbers is checked, not stored: nothing reads the check
                // node's values, and a scene may give a million of them.
                checkPlugValue(m_node, action.plug, action.value);
            } catch (const base::BadValue& e) {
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
                action.where = where + ".remove " + base::quoteInput(action.plug);
                try {
                    driver::removeElement(m_node, action.plug);
                } catch (const driver::Error& e) {
                    fail(action.where, withoutPlugPrefix(e.what(), action.plug) + didYouMean(m_type, action.plug));
                }
                frame.removes.push_back(std::move(action));
            }
        }
        if (entry.contains("setAttr")) frame.sets = readSetAttr(entry["setAttr"], where + ".setAttr");
        if (entry.contains("command")) frame.command = readCommand(entry["command"], where + ".command");
        return frame;
    }

    // A registered command and its arguments, each a string or a number; the command's own
    // checks (its node, its flags) come when it runs.
    SceneCommand readCommand(const Json& list, const std::string& where) const {
        const std::string shape = "must be a list: a command's name, then its arguments";
        if (!list.is_array() || list.empty()) fail(where, shape);
        if (!list[0].is_string()) fail(where + "[0]", shown(list[0]) + " is not a command name");
        SceneCommand command;
        command.where = where;
        const std::string name = list[0].get<std::string>();
        const std::vector<std::string> known = driver::registeredCommands();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            std::string names;
            for (const std::string& k : known) names += (names.empty() ? "" : ", ") + k;
            fail(where + "[0]", base::quoteInput(name) + " is not a command (known: " + names + ")");
        }
        command.words.push_back(name);
        for (std::size_t a = 1; a < list.size(); ++a) {
            const Json& arg = list[a];
            if (arg.is_string()) {
                if (arg.get<std::string>().find('\0') != std::string::npos) {
                    fail(where + "[" + std::to_string(a) + "]", shown(arg) + " holds a NUL byte");
                }
                command.words.push_back(arg.get<std::string>());
            } else if (arg.is_number_integer()) {
                command.words.push_back(arg.dump());
            } else if (arg.is_number_float() && std::isfinite(arg.get<double>())) {
                command.words.push_back(arg.dump());
            } else {
                fail(where + "[" + std::to_string(a) + "]", shown(arg) + " is not a string or a number");
            }
        }
        return command;
    }

    std::string m_file;
    const std::string* m_text = nullptr;
    mutable Positions m_positions;
    mutable bool m_positionsFound = false;
    fs::path m_directory;
    driver::Node& m_node;
    driver::NodeTypeInfo m_type;
    MeshFiles m_ownMeshes;
    MeshFiles& m_meshes;
    std::set<std::string> m_named; // the files this scene names, read now or before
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

Scene readScene(const std::string& file, driver::Node& checkNode, MeshFiles* meshFiles) {
    std::string text;
    try {
        text = meshio::readWholeFile(file, kMostSceneBytes);
    } catch (const meshio::FileUnreadable& e) {
        throw base::InputError(file, std::string("cannot read the scene: ") + e.what());
    }
    base::stopIfInterrupted();
    return readSceneText(text, file, checkNode, meshFiles);
}

Scene readSceneText(const std::string& text, const std::string& file, driver::Node& checkNode, MeshFiles* meshFiles) {
    return SceneReader(file, checkNode, meshFiles).read(text);
}

std::optional<base::TextPosition> scenePosition(const std::string& file, const std::string& where) {
    std::string text;
    try {
        text = meshio::readWholeFile(file, kMostSceneBytes);
    } catch (const std::exception&) {
        return std::nullopt; // a scene given as text, or gone since
    }
    Positions positions;
    try {
        findPositions(text, positions);
    } catch (const std::exception&) {
        // What was found up to the text's own error.
    }
    return nearestPosition(text, positions, where);
}

} // namespace scene
