/*
 * Plays a scene on a node, up to the frame a request asks for, with the request's pinned values
 * laid over every frame, and turns what the node then holds into points and JSON. The constructor
 * reads the file and lists which meshes are set on which plugs, frame by frame. A request's pins
 * go through prepare, which resolves, reads and checks them into one Variant, kept until a request
 * with other pins is accepted. evaluate then plays that variant's node forward and gathers the
 * answer from it. The public calls hold the mutex throughout, and the private helpers count on it
 * being held.
 */
#include "viewer/ViewSession.h"

#include "check/ElementReading.h"
#include "node/ReadingRules.h"
#include "scene/ReadableJson.h"
#include "base/Errors.h"
#include "viewer/WireBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace viewer {

namespace driver = lidhost::driver;
using Json = nlohmann::ordered_json;

namespace {

// The error line exactly as the command prints it for the same scene.
std::string errorLine(const base::InputError& e) {
    // The source is cut to the path limit on its own first, so a long path cannot crowd out the
    // message, which is printed without a limit.
    return "lidmorph: error: " +
           driver::printable(driver::printable(e.source(), driver::kPathLimit) + ": " + e.what(), driver::kNoLimit);
}

std::string errorLine(const std::string& what) {
    return "lidmorph: error: " + driver::printable(what, driver::kNoLimit);
}

// Sixteen numbers row by row, so m(r, c) lands at index r * 4 + c: m(3, 0) is entry 12.
Json matrixJson(const MMatrix& m) {
    Json list = Json::array();
    for (unsigned int r = 0; r < 4; ++r) {
        for (unsigned int c = 0; c < 4; ++c) list.push_back(m(r, c));
    }
    return list;
}

// What a slider can set: the node's keyable and channel-box numbers, the rigger's controls.
bool onPanel(const driver::AttributeInfo& a) {
    // An attribute with children is left out, as it has no single number to show; an array passes
    // and gets a row for each element.
    return (a.keyable || a.channelBox) && (a.kind == "numeric" || a.kind == "enum") && a.children.empty();
}

// A file that does not open gives an empty string here, not an error; the JSON parse in the
// constructor then throws on it.
std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// These words go to the page as the "reader" entry of describe, so changing one changes what the
// page has to match.
const char* readerName(ElementReader reader) {
    switch (reader) {
    case kReadByMember:
        return "member";
    case kReadByPair:
        return "pair";
    case kReadByBulge:
        return "bulge";
    case kReadByTarget:
        return "target";
    }
    return "";
}

// The element of an array plug: "blink[1]" gives "blink".
std::string attributeOf(const std::string& plug) { return plug.substr(0, plug.find('[')); }

} // namespace

// One set of pins with everything made from it. The player is handed the node, so it is declared
// after it and is therefore destroyed before it.
struct ViewSession::Variant {
    std::string key;
    scene::Scene scene;
    std::vector<check::SceneWarning> warnings;
    std::unique_ptr<scene::ScopedNode> node;
    std::unique_ptr<scene::ScenePlayer> player;
    // The result of the frame last asked for; empty after a restart and after a failed play.
    std::optional<scene::FrameResult> last;

    // Begins again before frame 1 on a new node, since what earlier frames set stays on the old
    // one. The player goes before the node it plays on, and the old node goes before the new one
    // is made, so that two nodes of the same name are not alive together.
    void restart() {
        player.reset();
        node.reset();
        last.reset();
        node = std::make_unique<scene::ScopedNode>(scene::kNodeType, scene.name);
        player = std::make_unique<scene::ScenePlayer>(scene, node->get());
    }
};

// The check node serves to read scenes and to turn plug names into long paths; frames are played
// on the node of a Variant instead.
ViewSession::ViewSession(const std::string& file) : m_file(file), m_checkNode(scene::kNodeType, "lidMorphViewCheck") {
    m_base = scene::readScene(file, m_checkNode.get(), &m_meshFiles);
    // Read again only once the reader took it: what it refused it has said.
    m_json = Json::parse(readFile(file));

    // Keyed by the address of the mesh's data, so a mesh set in several frames under the same data
    // is sent to the page once and shares one index.
    std::map<const void*, int> seen;
    auto ghostMesh = [&](const driver::Mesh& mesh) {
        const auto found = seen.find(mesh.data());
        if (found != seen.end()) return found->second;
        m_ghostMeshes.push_back(mesh);
        return seen[mesh.data()] = static_cast<int>(m_ghostMeshes.size()) - 1;
    };
    // Records the mesh values among the actions, each under its long path, so that ghostsAt
    // compares plugs in one spelling however the scene wrote them.
    auto note = [&](int frame, const std::vector<scene::PlugAction>& actions) {
        for (const scene::PlugAction& action : actions) {
            if (action.value.kind != scene::PlugValue::Kind::Mesh) continue;
            m_ghostSets.push_back(
                {frame, driver::longPath(m_checkNode.get(), action.plug), ghostMesh(action.value.mesh())});
        }
    };
    // The list must grow in frame order, setup first as frame 0, because ghostsAt stops at the
    // first entry past the frame it wants.
    note(0, m_base.setup);
    for (std::size_t f = 0; f < m_base.frames.size(); ++f) {
        // Removals are noted before the frame's sets, so an element removed and set again in one
        // frame ends up held.
        for (const scene::PlugAction& removal : m_base.frames[f].removes) {
            m_ghostSets.push_back({static_cast<int>(f + 1), driver::longPath(m_checkNode.get(), removal.plug), -1});
        }
        note(static_cast<int>(f + 1), m_base.frames[f].sets);
    }

    std::set<std::string> indices; // as written: the panel's elements are those the scene makes
    const auto noteIndex = [&](const std::vector<scene::PlugAction>& actions) {
        for (const scene::PlugAction& action : actions) {
            const std::size_t open = action.plug.find('[');
            // Keeps the first index with its opening bracket: "blink[1]" gives "[1". The set
            // counts an index once, however many plugs use it.
            if (open != std::string::npos) indices.insert(action.plug.substr(open, action.plug.find(']', open) - open));
        }
    };
    noteIndex(m_base.setup);
    for (const scene::SceneFrame& frame : m_base.frames) {
        noteIndex(frame.removes);
        noteIndex(frame.sets);
    }
    const driver::NodeTypeInfo type = driver::nodeTypeInfo(scene::kNodeType);
    for (const auto* list : {&type.attributes, &type.inherited}) {
        for (const driver::AttributeInfo& a : *list) {
            // With 10 plain attributes, 4 arrays and 3 indices in the scene, the limit is 10 + 4 *
            // 3 = 22. A scene that names no index leaves arrays with no share in it.
            if (onPanel(a)) m_mostPins += a.array ? indices.size() : 1;
        }
    }
}

// Defined here because destroying the unique_ptr needs Variant complete, and the header only
// declares it.
ViewSession::~ViewSession() = default;

Json ViewSession::describe() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Json j;
    j["file"] = driver::printable(m_file, driver::kPathLimit);
    j["name"] = m_base.name;
    j["frames"] = m_base.frames.size();
    j["geometry"] = Json::array();
    for (const scene::SceneGeometry& g : m_base.geometry) {
        j["geometry"].push_back({{"vertices", g.mesh.vertexCount()}, {"worldMatrix", matrixJson(g.worldMatrix)}});
    }
    // A scene without an eye sends null, so the key is there either way.
    j["eye"] = m_base.eye ? Json{{"matrix", matrixJson(m_base.eye->matrix)}, {"radius", m_base.eye->radius}} : Json();
    j["attributes"] = Json::array();
    const driver::NodeTypeInfo type = driver::nodeTypeInfo(scene::kNodeType);
    std::vector<driver::AttributeInfo> all = type.attributes;
    all.insert(all.end(), type.inherited.begin(), type.inherited.end());
    for (const driver::AttributeInfo& a : all) {
        if (!onPanel(a)) continue;
        // A limit the attribute does not have goes out as null, which keeps it apart from a limit
        // of 0.
        Json entry{{"name", a.name},
                   {"shortName", a.shortName},
                   {"kind", a.kind},
                   {"type", a.dataType},
                   {"default", a.defaultValue},
                   {"min", a.min ? Json(*a.min) : Json()},
                   {"max", a.max ? Json(*a.max) : Json()},
                   {"array", a.array},
                   {"keyable", a.keyable},
                   {"channelBox", a.channelBox}};
        // Where the pass reads the array's elements, for a panel that offers only what it reads:
        // "member" (every element of a pair with a mesh), "pair" and "bulge" (odd elements only),
        // "target" (an element whose inputTarget holds a mesh).
        if (const ReadingRule* rule = findReadingRule(a.name.c_str())) entry["reader"] = readerName(rule->reader);
        if (!a.enumFields.empty()) {
            Json fields = Json::array();
            for (const auto& field : a.enumFields) fields.push_back({{"name", field.first}, {"value", field.second}});
            entry["enumFields"] = fields;
        }
        j["attributes"].push_back(entry);
    }
    return j;
}

std::string ViewSession::meshes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The order here is the mesh numbering the page uses: geometry first, then the ghost meshes.
    // ghostsAt adds the geometry count to its indices to match, so both must change together.
    std::vector<const driver::Mesh*> list;
    for (const scene::SceneGeometry& g : m_base.geometry) list.push_back(&g.mesh);
    for (const driver::Mesh& mesh : m_ghostMeshes) list.push_back(&mesh);
    std::string out;
    putU32(out, static_cast<std::uint32_t>(list.size()));
    for (const driver::Mesh* mesh : list) {
        std::vector<std::uint32_t> triangles;
        const std::vector<int>& counts = mesh->faceCounts();
        const std::vector<int>& corners = mesh->faceVertices();
        std::size_t at = 0;
        for (int count : counts) {
            // Each face becomes a fan around its first corner: corners 4, 5, 6, 7 give 4 5 6 and 4
            // 6 7. A face of fewer than three corners gives no triangle, but its corners are still
            // stepped over below.
            for (int c = 1; c + 1 < count; ++c) {
                triangles.push_back(static_cast<std::uint32_t>(corners[at]));
                triangles.push_back(static_cast<std::uint32_t>(corners[at + static_cast<std::size_t>(c)]));
                triangles.push_back(static_cast<std::uint32_t>(corners[at + static_cast<std::size_t>(c) + 1]));
            }
            at += static_cast<std::size_t>(count);
        }
        const std::vector<float>& points = mesh->pointArray();
        putU32(out, static_cast<std::uint32_t>(mesh->vertexCount()));
        // This is the number of indices, three for each triangle, not the number of triangles. The
        // points come next and then the indices, with no padding, so a reader finds the next mesh
        // from these two counts alone.
        putU32(out, static_cast<std::uint32_t>(triangles.size()));
        out.append(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(float));
        out.append(reinterpret_cast<const char*>(triangles.data()), triangles.size() * sizeof(std::uint32_t));
    }
    return out;
}

// Turns the request's object into long paths and values, and throws InputError at the first entry
// it refuses. It checks names and JSON types only; whether a value suits its plug is left to the
// scene reader in withPins.
PinnedValues ViewSession::pinnedValues(const Json& pins) {
    if (!pins.is_object()) throw base::InputError(m_file, "the viewer's values: must be an object of plug: value");
    // Each pin is set in every frame and checked with the scene: work for the panel's rows, not more.
    if (pins.size() > m_mostPins) {
        throw base::InputError(m_file, "the viewer's values: " + std::to_string(pins.size()) +
                                           " values pinned; the panel shows " + std::to_string(m_mostPins) +
                                           " at most");
    }
    const driver::NodeTypeInfo type = driver::nodeTypeInfo(scene::kNodeType);
    std::set<std::string> panel;
    for (const driver::AttributeInfo& a : type.attributes) {
        if (onPanel(a)) panel.insert(a.name);
    }
    for (const driver::AttributeInfo& a : type.inherited) {
        if (onPanel(a)) panel.insert(a.name);
    }
    PinnedValues result;
    for (const auto& item : pins.items()) {
        std::string plug;
        try {
            // Resolved first, so that the panel check below and the matching in sceneJson work on
            // one spelling. A name the driver refuses becomes an InputError that quotes the key as
            // it was sent.
            plug = driver::longPath(m_checkNode.get(), item.key());
        } catch (const driver::Error& e) {
            throw base::InputError(m_file, "the viewer's values: " + base::quoteInput(item.key()) + ": " + e.what());
        }
        // Only numbers the panel shows: a mesh plug would take a file name from the request.
        if (!panel.count(attributeOf(plug))) {
            throw base::InputError(m_file, "the viewer's values: " + base::quoteInput(item.key()) +
                                               " is not a keyable or channel-box number of the node");
        }
        // A string is let through as well as a number, and the scene reader then judges it.
        if (!item.value().is_number() && !item.value().is_string()) {
            throw base::InputError(m_file,
                                   "the viewer's values: " + base::quoteInput(item.key()) + " must be a number");
        }
        // Two keys with the same long path both get in here; sceneJson writes them in turn under
        // one key, so the later value stands.
        result.emplace_back(plug, item.value());
    }
    return result;
}

// Works on a copy, so m_json stays as the file has it. Without pins that copy is returned
// unchanged.
Json ViewSession::sceneJson(const PinnedValues& pins) {
    Json scene = m_json;
    if (pins.empty()) return scene;
    // A scene that names no frames gets one empty frame, so the pins have a place to go. A list
    // that is there but empty stays empty.
    if (!scene.contains("frames")) scene["frames"] = Json::array({Json::object()});
    std::set<std::string> pinned;
    for (const auto& pin : pins) pinned.insert(pin.first);
    for (Json& frame : scene["frames"]) {
        // The object is built anew instead of overwritten in place: ordered JSON keeps a replaced
        // key at its old position, and the file may spell the plug otherwise than its long path.
        // With "blink[1]" pinned to 5, {"blink[1]": 1, "blink[3]": 2} becomes {"blink[3]": 2,
        // "blink[1]": 5}.
        Json set = Json::object();
        if (frame.contains("setAttr")) {
            for (const auto& item : frame["setAttr"].items()) {
                std::string plug = item.key();
                try {
                    plug = driver::longPath(m_checkNode.get(), item.key());
                } catch (const driver::Error&) {
                    // The reader took the scene, so every plug it names has a long path.
                }
                if (!pinned.count(plug)) set[item.key()] = item.value();
            }
        }
        // After the frame's own values, so that the pinned one is what the frame leaves.
        for (const auto& pin : pins) set[pin.first] = pin.second;
        frame["setAttr"] = set;
    }
    return scene;
}

scene::Scene ViewSession::withPins(const PinnedValues& pins) {
    if (pins.empty()) return m_base;
    // The scene the page offers, read as run reads it, so that what plays is that scene; its
    // mesh files are those read at the start. Each pinned value is named as pinned, in a refusal
    // and in the check's warnings alike: it is in no frame of the file, and the same in every
    // frame. What the reader refuses is a pin, in frames[0] first: the file's own values it took.
    const std::string inFrame = "frames[0].setAttr ";
    scene::Scene scene;
    try {
        // The replace handler puts a substitute character for bytes that are not valid UTF-8; the
        // default handler would throw on them.
        scene = scene::readSceneText(sceneJson(pins).dump(-1, ' ', false, Json::error_handler_t::replace), m_file,
                                     m_checkNode.get(), &m_meshFiles);
    } catch (const base::InputError& e) {
        // Its place is in the scene made here, not in the file.
        const std::string what = e.what();
        // "frames[0].setAttr X: reason" becomes "pinned X: reason"; a message that starts
        // otherwise passes unchanged.
        throw base::InputError(e.source(),
                               what.rfind(inFrame, 0) == 0 ? "pinned " + what.substr(inFrame.size()) : what);
    }
    std::set<std::string> pinned;
    for (const auto& pin : pins) pinned.insert(pin.first);
    // The match holds because sceneJson wrote the pins under their long paths, the form the pinned
    // set has.
    for (scene::SceneFrame& frame : scene.frames) {
        for (scene::PlugAction& action : frame.sets) {
            if (pinned.count(action.plug)) action.where = "pinned " + base::quoteInput(action.plug);
        }
    }
    return scene;
}

// Makes m_variant fit these pins, and returns nothing on success or the error line on refusal. The
// caller must hold m_mutex.
std::optional<std::string> ViewSession::prepare(const Json& pins) {
    const std::string key = pins.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The key is the pins' JSON text, so the same values in another order count as a new set and
    // are read again. A match keeps the node and the frames it has already played.
    if (m_variant && m_variant->key == key) return std::nullopt;
    auto variant = std::make_unique<Variant>();
    variant->key = key;
    try {
        variant->scene = withPins(pinnedValues(pins));
        variant->warnings = check::checkScene(variant->scene);
    } catch (const base::InputError& e) {
        return errorLine(e);
    } catch (const std::exception& e) {
        return errorLine(e.what());
    }
    // Replaced only once reading and checking have both succeeded, so refused pins leave the
    // former variant and its played frames in place. The new one has no node or player until
    // evaluate restarts it.
    m_variant = std::move(variant);
    return std::nullopt;
}

// Reads the variant's node as it stands, so it must come after evaluate has played the frame;
// before that there may be no node at all.
Json ViewSession::panelValues() {
    driver::Node& node = m_variant->node->get();
    const std::vector<unsigned int> targets = driver::elementIndices(node, "inputTarget");
    Json values = Json::object();
    const driver::NodeTypeInfo type = driver::nodeTypeInfo(scene::kNodeType);
    std::vector<driver::AttributeInfo> all = type.attributes;
    all.insert(all.end(), type.inherited.begin(), type.inherited.end());
    for (const driver::AttributeInfo& a : all) {
        if (!onPanel(a)) continue;
        std::vector<std::string> plugs;
        if (a.array) {
            // An array gets a row for each element it has and also for each target's index:
            // targets 0 and 2 with own elements 2 and 5 give rows 0, 2 and 5. The "exists" entry
            // tells the page which of them the node really has.
            std::set<unsigned int> indices(targets.begin(), targets.end());
            for (unsigned int i : driver::elementIndices(node, a.name)) indices.insert(i);
            for (unsigned int i : indices) plugs.push_back(a.name + "[" + std::to_string(i) + "]");
        } else {
            plugs.push_back(a.name);
        }
        for (const std::string& plug : plugs) {
            values[plug] = {{"value", driver::getNumber(node, plug)}, {"exists", driver::exists(node, plug)}};
            if (!a.array) continue;
            // What the pass never reads is marked so, with the check's code.
            const unsigned int i = static_cast<unsigned int>(std::stoul(plug.substr(a.name.size() + 1)));
            const auto target = [&](unsigned int n) { return "inputTarget[" + std::to_string(n) + "]"; };
            const auto mesh = [&](unsigned int n) { return driver::hasMesh(node, target(n) + ".inputMesh"); };
            // The check is told whether either element of the pair holds a mesh, whether this one
            // does, and whether the target element exists; a result means the element goes unread,
            // and its code goes to the page.
            const std::optional<std::string> unread =
                check::unreadElementCode(a.name, i, mesh(pairEvenIndex(i)) || mesh(pairOddIndex(i)), mesh(i),
                                         driver::exists(node, target(i)));
            if (unread) values[plug]["notRead"] = *unread;
        }
    }
    return values;
}

// Rebuilds which meshes are held at a frame by going through the noted sets and removals from the
// setup up to that frame; a later set of the same plug replaces the earlier one.
Json ViewSession::ghostsAt(int frame) const {
    std::map<std::string, int> held;
    for (const GhostSet& set : m_ghostSets) {
        if (set.frame > frame) break;
        if (set.mesh < 0) {
            for (auto it = held.begin(); it != held.end();) {
                // The dot keeps the match to that very element: removing "inputTarget[1]" drops
                // "inputTarget[1].inputMesh" and leaves "inputTarget[10].inputMesh".
                it = it->first.rfind(set.plug + ".", 0) == 0 ? held.erase(it) : std::next(it);
            }
        } else {
            held[set.plug] = set.mesh;
        }
    }
    Json list = Json::array();
    const int geometryCount = static_cast<int>(m_base.geometry.size());
    for (const auto& [plug, mesh] : held) {
        const bool opposite = plug.find(".inputOppositeMesh") != std::string::npos;
        // With 2 geometries, ghost mesh 0 is number 2 in the list that meshes writes.
        list.push_back({{"plug", plug}, {"kind", opposite ? "opposite" : "target"}, {"mesh", geometryCount + mesh}});
    }
    return list;
}

ViewResult ViewSession::evaluate(long long asked, const Json& pins) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ViewResult result;
    const int count = static_cast<int>(m_base.frames.size());
    if (count == 0) {
        result.error = errorLine(m_file + ": frames: [] plays no frame; the page shows the geometry as it is");
        return result;
    }
    // Tested while still a long long, so a huge number is refused here and cannot wrap into range
    // in the cast to int below.
    if (asked < 1 || asked > count) {
        result.error = errorLine("frame " + std::to_string(asked) +
                                 " is not within the scene's frames 1:" + std::to_string(count));
        return result;
    }
    const int frame = static_cast<int>(asked);
    result.frame = frame;
    if (const std::optional<std::string> error = prepare(pins)) {
        result.error = *error;
        return result;
    }
    Variant& v = *m_variant;
    try {
        // The same frame with the same pins is answered from the kept result. After frame 5,
        // asking for 8 plays 6, 7 and 8, while asking for 3 restarts and plays 1, 2 and 3.
        if (!v.last || v.last->frame != frame) {
            // State carries from frame to frame: an earlier frame is played again from the start.
            if (!v.player || v.player->played() >= frame) v.restart();
            while (v.player->played() < frame) {
                const int next = v.player->played() + 1;
                // A removal that removes nothing is the check's to say, which it has.
                scene::FrameResult played = v.player->playNext(next == frame);
                // Only the asked frame's result is kept; the frames before it are played for the
                // state they leave on the node.
                if (next == frame) v.last = std::move(played);
            }
        }
    } catch (const std::exception& e) {
        // Without a player, the next request restarts on a new node, even for the same frame and
        // pins.
        v.player.reset(); // the node is in no known state
        v.last.reset();
        result.error = errorLine(m_file + ": " + e.what());
        return result;
    }
    result.ok = true;
    result.points = v.last->points;
    Json warnings = Json::array();
    for (const check::SceneWarning& w : v.warnings) {
        // Silenced warnings stay with the variant but are not sent to the page.
        if (w.silenced) continue;
        warnings.push_back({{"code", w.code},
                            {"where", w.where},
                            {"plug", w.plug},
                            {"what", w.what},
                            {"text", check::warningText(v.scene, w)}});
    }
    result.state["frame"] = frame;
    result.state["values"] = panelValues();
    result.state["warnings"] = warnings;
    result.state["messages"] = v.last->messages;
    result.state["ghosts"] = ghostsAt(frame);
    // The eye turns as the first target's eyeMatrix says, so that the page's eyeball looks where the pass's does.
    driver::Node& node = v.node->get();
    const std::vector<unsigned int> targets = driver::elementIndices(node, "inputTarget");
    // Read from the node after the frame has played, so it belongs to the same frame as the
    // points; null when the node has no target.
    result.state["eyeMatrix"] =
        targets.empty()
            ? Json()
            : matrixJson(driver::getMatrix(node, "inputTarget[" + std::to_string(targets[0]) + "].eyeMatrix"));
    return result;
}

// Goes through prepare first, so the text is given out only for pins the reader has accepted. This
// also makes them the current variant, and an evaluate with the same pins then need not read the
// scene again.
std::pair<bool, std::string> ViewSession::sceneWithValues(const Json& pins) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const std::optional<std::string> error = prepare(pins)) return {false, *error};
    return {true, scene::readableJson(sceneJson(pinnedValues(pins))) + "\n"};
}

} // namespace viewer
