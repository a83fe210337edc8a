/*
 * Plays a scene on a check node without running a pass and collects warnings for values that would
 * do nothing or something unexpected. The setup and then each frame's removals and settings go
 * into the node in order, and after each change the node's state is read into a StateCheck, which
 * reports what it finds. What a pass itself would alter is followed beside the node by
 * StoredDisplacements, which must be told of every setting and removal and be asked once per
 * frame. Origins ties a warning to the place in the scene that last set the plug. Findings merges
 * equal warnings and notes the frames they hold in.
 */
#include "scene/SceneCheck.h"

#include "scene/Errors.h"
#include "scene/Interruption.h"
#include "scene/Module.h"
#include "meshio/NumberFormat.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace runner {

namespace driver = lidhost::driver;

namespace {

// What a null value leaves in an element of the node's number arrays; the pass reads it as it
// is, while an absent element counts as 0.
const double kElementDefault = -1000.0;

// Read per member, at the member's own index, for both members of a pair.
const std::vector<std::string> kMemberNumbers = {"blend",          "twist",      "follow",
                                                 "followMaxAngle", "followOpen", "followClose"};
// Vectors, so they are read with getTriple into a map of their own; their indices follow the same
// pair rule as the numbers above.
const std::vector<std::string> kMemberTriples = {"offsetIn", "offsetMid", "offsetOut"};
// Read for the pair, at its odd index only.
const std::vector<std::string> kPairNumbers = {"blink", "blinkBias", "offsetInfluenceAngle"};
// Read by the bulge, at odd indices only.
const std::vector<std::string> kBulgeNumbers = {"bulgeDisplacement", "bulgeRadius"};

// element("blink", 3) gives "blink[3]". The result also serves as a search key in Origins, so it
// has to be spelled as the long names there are.
std::string element(const std::string& array, unsigned int index) { return array + "[" + std::to_string(index) + "]"; }

// The words may carry their verb, so that it agrees too: a count of 1 gives "1 vertex matches", 3
// gives "3 vertices match".
std::string counted(long long count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Where the scene last set each plug (long names), with the order of the setting.
using Origins = std::map<std::string, std::pair<std::size_t, std::string>>;

// The last value the scene gave the plug or anything below it.
std::string whereOf(const Origins& origins, const std::string& plug) {
    // The highest order number wins, not the last key: the map runs by name, which says nothing
    // about when a plug was set.
    const std::pair<std::size_t, std::string>* last = nullptr;
    // Keys that start with the plug's name stand together in the sorted map, so the walk begins at
    // the first of them and ends at the first key without that start.
    for (auto origin = origins.lower_bound(plug);
         origin != origins.end() && origin->first.compare(0, plug.size(), plug) == 0; ++origin) {
        const std::string& p = origin->first;
        // A shared start is not enough: "blink" also begins "blinkBias[1]". The plug itself
        // counts, or a key that goes on with a child or an index. Others are skipped, not taken as
        // the end, because "blinkBias[1]" sorts before "blink[1]".
        const bool below = p.size() == plug.size() || p[plug.size()] == '.' || p[plug.size()] == '[';
        if (below && (!last || origin->second.first > last->first)) last = &origin->second;
    }
    // A plug the scene never set has no place to point to, so the message names the plug itself.
    return last ? last->second : quoteInput(plug);
}

// The index of "maxDisplacement[7]"; none for another plug.
std::optional<unsigned int> maxDisplacementIndex(const std::string& plug) {
    static const std::string kPrefix = "maxDisplacement[";
    // An empty or shorter name already fails the comparison, so back() is not reached on an empty
    // string. The closing bracket rules out anything below an element.
    if (plug.compare(0, kPrefix.size(), kPrefix) != 0 || plug.back() != ']') return std::nullopt;
    // stoul stops at the bracket: "7]" gives 7.
    return static_cast<unsigned int>(std::stoul(plug.substr(kPrefix.size())));
}

// What the node's passes do to maxDisplacement, which the check node (where no pass runs) does
// not show: "Run", or a processed element without a stored value, has that element and every
// one the pass processes after it measured, and the measurement replaces a value the scene
// stored there.
class StoredDisplacements {
public:
    // Call it after the value is in the node, since the value is read back from there, and with
    // the long name, since names are compared as text.
    void set(const driver::Node& node, const std::string& plug) {
        // Setting the mode counts even when the value is the one the plug already shows, because a
        // pass may have switched the node to "Stored" in between.
        if (plug == "computeDisplacements") m_modeSet = true;
        const std::optional<unsigned int> index = maxDisplacementIndex(plug);
        if (!index) return;
        // A negative value asks for a measurement.
        if (driver::getNumber(node, plug) >= 0.0) {
            // From here on a measurement of this element would overwrite a number the scene gave,
            // which is what gets reported.
            m_pending.insert(*index);
        } else {
            // Also forgets an earlier non-negative value of the same element, which is gone now
            // and so can't be replaced.
            m_pending.erase(*index);
        }
    }

    // The element counts as missing again, whether its value came from the scene or from a
    // measurement, so the next pass that processes it starts measuring there.
    void removed(const std::string& plug) {
        if (const std::optional<unsigned int> index = maxDisplacementIndex(plug)) {
            m_written.erase(*index);
            m_pending.erase(*index);
        }
    }

    // The frame's pass, as the node makes it; `replaced(plug, why)` for each value it replaces.
    template <class Replaced> void pass(const driver::Node& node, Replaced replaced) {
        const bool modeSet = m_modeSet;
        m_modeSet = false;
        // Which elements exist is asked of the node at each pass, as frames may add or remove
        // them.
        const std::vector<unsigned int> elements = driver::elementIndices(node, "inputTarget");
        if (driver::getNumber(node, "envelope") == 0.0 || elements.empty()) return; // the pass returns at once
        // The check node keeps showing the mode the scene set, while a pass leaves "Stored"
        // behind. So with Run set once in the setup, the first measuring pass has run true and the
        // next one false, although the plug reads the same; only a new setting brings Run back.
        const bool run = (modeSet || !m_storedByPass) && driver::getNumber(node, "computeDisplacements") != 1.0;
        std::optional<unsigned int> startedBy; // the element without a stored value
        bool measuring = run, measured = false;
        // Measuring, once begun, lasts to the end of the loop. With meshes on 0, 1 and 2 and a
        // stored value missing on 1 alone, 0 keeps its value while 1 and 2 are measured, and a
        // number the scene set on 2 is reported with 1 as the cause.
        for (unsigned int i : elements) {
            // An element without a mesh is not processed: it is neither measured nor able to start
            // the measuring by lacking a value.
            if (!driver::hasMesh(node, element("inputTarget", i) + ".inputMesh")) continue;
            const std::string plug = element("maxDisplacement", i);
            // A value measured by an earlier pass is not in the check node, so m_written has to
            // vouch for it.
            const bool stored = m_written.count(i) || driver::exists(node, plug);
            if (!measuring && !stored) {
                measuring = true;
                startedBy = i;
            }
            if (!measuring) continue;
            measured = true;
            // erase returns 1 just when a scene value was waiting, and takes it out, so each
            // setting is reported once and not again in later frames.
            if (m_pending.erase(i)) {
                replaced(plug,
                         "replaced by the node's measurement: " +
                             (startedBy ? element("maxDisplacement", *startedBy) +
                                              " is missing, and an element without a stored value has it and "
                                              "every later one measured"
                                        : std::string("computeDisplacements is Run (\"Stored\" keeps the value)")));
            }
            // Recorded for every measured element, so that later passes don't take it for a
            // missing one.
            m_written.insert(i);
        }
        // Once a pass processed an element, the node holds "Stored"; until then, what the scene set.
        if (measured || !run) m_storedByPass = true;
    }

private:
    std::set<unsigned int> m_written; // by the node's passes
    std::set<unsigned int> m_pending; // set by the scene and not replaced yet
    bool m_storedByPass = false;
    bool m_modeSet = false; // by the scene since the last pass
};

// One inputTarget element as far as the checks need it; an empty count means that mesh is not
// there.
struct TargetState {
    std::optional<int> mesh, opposite; // vertex counts
    bool weighted = false;             // some targetWeights element exists
};

// The traps of one state of the node, as the pass of a frame would see it.
class StateCheck {
public:
    // `visited`: each geometry's members, sorted and unique (none: every vertex).
    StateCheck(const Scene& scene, const std::vector<std::optional<std::vector<int>>>& visited,
               const driver::Node& node, const Origins& origins)
        : m_scene(scene), m_visited(visited), m_origins(origins) {
        // Everything is copied out of the node here, and run() works on the copies alone. Elements
        // that don't exist get no entry, which keeps "unset" apart from "set to 0"; several
        // warnings depend on that difference.
        for (const std::string& array : kMemberNumbers) readNumbers(node, array);
        for (const std::string& array : kPairNumbers) readNumbers(node, array);
        for (const std::string& array : kBulgeNumbers) readNumbers(node, array);
        readNumbers(node, "maxDisplacement");
        for (const std::string& array : kMemberTriples) {
            for (unsigned int i : driver::elementIndices(node, array)) {
                m_triples[array][i] = driver::getTriple(node, element(array, i));
            }
        }
        for (unsigned int n : driver::elementIndices(node, "inputTarget")) {
            const std::string it = element("inputTarget", n);
            TargetState& target = m_targets[n];
            target.mesh = driver::meshVertexCount(node, it + ".inputMesh");
            target.opposite = driver::meshVertexCount(node, it + ".inputOppositeMesh");
            target.weighted = !driver::elementIndices(node, it + ".targetWeights").empty();
        }
    }

    // Call once: the warnings are moved out at the end. Targets come first, then the arrays group
    // by group, which sets the order in which new findings are listed.
    std::vector<SceneWarning> run() {
        for (const auto& [n, target] : m_targets) checkTarget(n, target);
        for (const std::string& array : kMemberNumbers) {
            for (const auto& [i, value] : m_numbers[array]) checkMemberNumber(array, i, value);
        }
        for (const std::string& array : kMemberTriples) {
            for (const auto& [i, value] : m_triples[array]) checkTriple(array, i, value);
        }
        for (const std::string& array : kPairNumbers) {
            for (const auto& [i, value] : m_numbers[array]) checkPairNumber(array, i, value);
        }
        for (const std::string& array : kBulgeNumbers) {
            for (const auto& [i, value] : m_numbers[array]) checkBulgeNumber(array, i, value);
        }
        for (const auto& [i, value] : m_numbers["maxDisplacement"]) {
            (void)value;
            if (!hasMesh(i)) {
                warn(element("maxDisplacement", i),
                     "nothing reads it: " + element("inputTarget", i) + " holds no inputMesh");
            }
        }
        return std::move(m_warnings);
    }

private:
    // The inner map is made even for an array without elements, so later lookups by array name
    // find one.
    void readNumbers(const driver::Node& node, const std::string& array) {
        std::map<unsigned int, double>& values = m_numbers[array];
        for (unsigned int i : driver::elementIndices(node, array))
            values[i] = driver::getNumber(node, element(array, i));
    }

    bool has(const std::string& array, unsigned int i) { return m_numbers[array].count(i) != 0; }
    // Ask has() first: on an absent index this adds an entry of 0, and the element would count as
    // set from then on.
    double value(const std::string& array, unsigned int i) { return m_numbers[array][i]; }

    bool hasMesh(unsigned int n) const {
        const auto found = m_targets.find(n);
        return found != m_targets.end() && found->second.mesh.has_value();
    }
    // A member's values are read while either member of its pair is processed.
    bool pairHasMesh(unsigned int i) const { return hasMesh(i & ~1u) || hasMesh(i | 1u); }
    // Clearing or setting the lowest bit gives both members from either one: 6 and 7 both lead to
    // the pair 6, 7.
    std::string noPairMesh(unsigned int i) const {
        return "nothing reads it: neither " + element("inputTarget", i & ~1u) + " nor " +
               element("inputTarget", i | 1u) + " holds an inputMesh";
    }

    // An inputMesh is not asked for, but the inputTarget element must exist. A number that is
    // absent and one set to 0 both mean no bulge.
    bool bulges(unsigned int n) {
        return n % 2 == 1 && m_targets.count(n) && has("bulgeDisplacement", n) && has("bulgeRadius", n) &&
               value("bulgeDisplacement", n) != 0.0 && value("bulgeRadius", n) != 0.0;
    }

    // For a plug with children, such as inputTarget[3], the place is that of the latest setting
    // anywhere below it.
    void warn(const std::string& plug, const std::string& what) {
        m_warnings.push_back(SceneWarning{whereOf(m_origins, plug), plug, what});
    }

    void checkTarget(unsigned int n, const TargetState& target) {
        const std::string it = element("inputTarget", n);
        if (!target.mesh) {
            if (bulges(n)) return; // an odd element bulges without a mesh
            warn(it, n % 2 == 0 ? "holds no inputMesh: the pass skips the element, and nothing of it acts"
                                : "holds no inputMesh: the pass blends nothing toward it, and it carries no bulge (" +
                                      element("bulgeDisplacement", n) + " and " + element("bulgeRadius", n) +
                                      " are not both set)");
            // The checks below compare against the mesh or assume the element acts, so a missing
            // mesh is reported alone.
            return;
        }
        // The two phrases are the singular and plural ends of the message; the number of affected
        // vertices picks one.
        checkVertexCount(it + ".inputMesh", *target.mesh,
                         {"has no point on it and stays where it is for this target",
                          "have no point on it and stay where they are for this target"});
        if (target.opposite) {
            checkVertexCount(
                it + ".inputOppositeMesh", *target.opposite,
                {"has no point on it and never moves toward it", "have no point on it and never move toward it"});
        }
        // An even element never bulges, so its weights are reported whatever the bulge numbers
        // are; an odd one is told which two it needs.
        if (target.weighted && !bulges(n)) {
            warn(it + ".targetWeights",
                 "nothing reads them: target weights act on the bulge alone, which " +
                     (n % 2 == 0 ? std::string("only odd elements carry")
                                 : "needs " + element("bulgeDisplacement", n) + " and " + element("bulgeRadius", n)));
        }
    }

    // Target points are looked up by vertex id: a vertex without one gets nothing from the mesh.
    void checkVertexCount(const std::string& plug, int count, const std::pair<std::string, std::string>& consequence) {
        // Each geometry is compared on its own, as one mesh can fit one geometry and not another.
        for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
            const SceneGeometry& geometry = m_scene.geometry[g];
            const int vertices = geometry.mesh.vertexCount();
            if (count == vertices) continue;
            const std::string head = "has " + counted(count, "vertex", "vertices") + " and geometry[" +
                                     std::to_string(g) + "] has " + std::to_string(vertices);
            // Too many vertices: a mesh of 120 against a geometry of 100 leaves its last 20
            // unread.
            if (count > vertices) {
                const int extra = count - vertices;
                warn(plug, head + ": its last " + counted(extra, "vertex matches", "vertices match") +
                               " no vertex of the geometry and " + (extra == 1 ? "is" : "are") + " not read");
                continue;
            }
            long long beyond = vertices - count;
            // Too few: with 80 against 100, ids 80 to 99 go without, 20 in all. If the members are
            // 10, 80 and 95, lower_bound lands on 80 and two are counted. This needs the list
            // sorted and without duplicates.
            if (const auto& visited = m_visited[g]) {
                beyond = visited->end() - std::lower_bound(visited->begin(), visited->end(), count);
                if (beyond == 0) continue; // the vertices it misses are not visited
            }
            warn(plug, head + ": " + counted(beyond, "vertex", "vertices") + " it visits (id " + std::to_string(count) +
                           " and up) " + (beyond == 1 ? consequence.first : consequence.second));
        }
    }

    // Warns as well as answers: on true the caller returns, so the same value doesn't draw a
    // second warning. Comparing exactly works because the default is a whole number a double holds
    // exactly.
    bool isDefault(const std::string& array, unsigned int i, double v) {
        if (v != kElementDefault) return false;
        warn(element(array, i), "holds " + doubleText(v) +
                                    ", the default a null value leaves: the pass reads it as it is, where an "
                                    "absent element would count as 0");
        return true;
    }

    void checkMemberNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        // Comes first, since an element nobody reads makes any remark on its value pointless.
        if (!pairHasMesh(i)) return warn(plug, noPairMesh(i));
        if (isDefault(array, i, v)) return;
        // Of these arrays only follow depends on others, and a follow of 0 asks for nothing.
        if (array != "follow" || v == 0.0) return;
        // The pass takes an absent element as 0: no angle gives no follow, no amounts no curve.
        const std::string angle = element("followMaxAngle", i), open = element("followOpen", i),
                          close = element("followClose", i);
        // Tested from the widest cause to the narrowest, with one warning at most: without an
        // angle nothing follows, whatever the amounts are; with neither amount nothing moves; with
        // one of them a single direction is left.
        if (!has("followMaxAngle", i)) {
            warn(plug, "does nothing: " + angle + " is unset, which the pass takes as 0 (no follow)");
        } else if (!has("followOpen", i) && !has("followClose", i)) {
            warn(plug, "does nothing: " + open + " and " + close + " are unset, which the pass takes as 0");
        } else if (!has("followOpen", i) || !has("followClose", i)) {
            // Exactly one of the two is set here, so a single test tells which: with followOpen[2]
            // set, followClose[2] is the one named as unset.
            const std::string& unset = has("followOpen", i) ? close : open;
            const std::string& set = has("followOpen", i) ? open : close;
            warn(plug, "moves the lid one way only: " + unset + " is unset, which the pass takes as 0 (only " + set +
                           " acts)");
        }
    }

    void checkTriple(const std::string& array, unsigned int i, const MVector& v) {
        const std::string plug = element(array, i);
        if (!pairHasMesh(i)) return warn(plug, noPairMesh(i));
        // Without an influence angle every vertex reads the offset curves at their ends.
        const unsigned int odd = i | 1u;
        // The angle belongs to the pair and sits at its odd index, so offsetMid[4] looks for
        // offsetInfluenceAngle[5]. offsetIn and offsetOut are let through because they are the
        // curve ends that are still read.
        if (array == "offsetMid" && v != MVector::zero && !has("offsetInfluenceAngle", odd)) {
            warn(plug, "does nothing: " + element("offsetInfluenceAngle", odd) +
                           " is unset (0), so every vertex reads the offset curves at their ends (offsetIn, "
                           "offsetOut)");
        }
    }

    void checkPairNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        if (!pairHasMesh(i)) return warn(plug, noPairMesh(i));
        if (isDefault(array, i, v)) return;
        // An even index is not read, but is reported only if that changes something: blink[2] at
        // 0.5 beside blink[3] at 0.5 passes silently, beside 0.3 it is reported with the value
        // that counts, and without blink[3] the message says what the pair loses.
        if (i % 2 == 0) {
            const std::string odd = element(array, i + 1);
            if (has(array, i + 1)) {
                if (value(array, i + 1) != v) {
                    warn(plug, "not read: a pair's " + array + " is read at its odd index, " + odd + " (which holds " +
                                   doubleText(value(array, i + 1)) + ")");
                }
                return;
            }
            const std::string follows = array == "blink" ? "so the pair never blinks"
                                        : array == "blinkBias"
                                            ? "so the lids meet at bias 0"
                                            : "so every vertex reads the offset curves at their ends";
            warn(plug, "not read: a pair's " + array + " is read at its odd index, and " + odd +
                           " is unset (the pass takes 0), " + follows);
            return;
        }
        // At the odd index, a bias alone has no blink to act on.
        if (array == "blinkBias" && !has("blink", i)) {
            warn(plug, "does nothing: " + element("blink", i) + " is unset, so the pair never blinks");
        }
    }

    void checkBulgeNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        if (i % 2 == 0) return warn(plug, "nothing reads it: only odd inputTarget elements bulge");
        // Existence is enough here, as the bulge needs no mesh on its element.
        if (!m_targets.count(i)) {
            return warn(plug, "nothing reads it: the bulge is carried by " + element("inputTarget", i) +
                                  ", which does not exist");
        }
        if (isDefault(array, i, v)) return;
        const std::string other = array == "bulgeDisplacement" ? "bulgeRadius" : "bulgeDisplacement";
        // A value of 0 asks for no bulge, so a missing partner is no surprise then.
        if (v != 0.0 && !has(other, i)) {
            warn(plug, "does nothing: " + element(other, i) + " is unset, which the pass takes as 0 (no bulge)");
        }
    }

    // The scene, the member lists and the origins are held by reference and must outlive the
    // object.
    const Scene& m_scene;
    const std::vector<std::optional<std::vector<int>>>& m_visited;
    const Origins& m_origins;
    // By array name, then by index; an index without an entry is unset in the node.
    std::map<std::string, std::map<unsigned int, double>> m_numbers;
    std::map<std::string, std::map<unsigned int, MVector>> m_triples;
    std::map<unsigned int, TargetState> m_targets;
    std::vector<SceneWarning> m_warnings;
};

// "": every frame; otherwise " (frame 3)", " (frames 2 to 5)", " (4 of 10 frames, from frame 2)".
std::string framesText(const std::vector<int>& frames, int total) {
    // Expects at least one frame, in rising order and without repeats. A scene without frames has
    // its findings under frame 0, a number that must not show up in the text.
    if (total == 0 || static_cast<int>(frames.size()) == total) return "";
    const int first = frames.front(), last = frames.back();
    if (first == last) return " (frame " + std::to_string(first) + ")";
    // No gaps if the span equals the count: 2, 3, 4, 5 gives 5 - 2 + 1 = 4, a range. 2, 4, 7, 9
    // spans 8 for 4 entries, so the count and the first frame are given instead.
    if (last - first + 1 == static_cast<int>(frames.size())) {
        return " (frames " + std::to_string(first) + " to " + std::to_string(last) + ")";
    }
    return " (" + std::to_string(frames.size()) + " of " + std::to_string(total) + " frames, from frame " +
           std::to_string(first) + ")";
}

// Each trap once, with the frames it holds in.
class Findings {
public:
    // Frames must be passed in rising order for a given warning; framesText builds on that.
    void add(const SceneWarning& warning, int frame) {
        // Place and text together make the trap. The line break between them keeps two different
        // splits of the same characters apart.
        const std::string key = warning.where + '\n' + warning.what;
        auto found = m_index.find(key);
        if (found == m_index.end()) {
            found = m_index.emplace(key, m_found.size()).first;
            m_found.push_back({warning, {}});
        }
        std::vector<int>& frames = m_found[found->second].second;
        // Two equal warnings in one frame count once, or the frame count in the text would be too
        // high.
        if (frames.empty() || frames.back() != frame) frames.push_back(frame);
    }

    std::vector<SceneWarning> warnings(int total) const {
        std::vector<SceneWarning> result;
        for (const auto& [warning, frames] : m_found) {
            result.push_back(warning);
            result.back().what += framesText(frames, total);
        }
        return result;
    }

private:
    std::map<std::string, std::size_t> m_index;
    // Kept in the order first found, which is the order of the result; m_index holds positions in
    // it, so entries must not be moved or removed.
    std::vector<std::pair<SceneWarning, std::vector<int>>> m_found;
};

} // namespace

// Leaves the node changed by the whole scene. Settings build on what the node already holds, so it
// should be a fresh one.
std::vector<SceneWarning> checkScene(const Scene& scene, driver::Node& node) {
    const int total = static_cast<int>(scene.frames.size());
    std::vector<int> everyFrame;
    for (int f = 1; f <= total; ++f) everyFrame.push_back(f);

    // One entry per geometry at the same index, added before the members are looked at, so that a
    // geometry without a member list keeps its place as an empty optional.
    std::vector<std::optional<std::vector<int>>> visited;
    for (const SceneGeometry& geometry : scene.geometry) {
        visited.emplace_back();
        if (!geometry.members) continue;
        std::vector<int> ids = *geometry.members;
        std::sort(ids.begin(), ids.end());
        // Members 5, 5, 7 become 5, 7; a repeated id would otherwise be counted as two vertices.
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        visited.back() = std::move(ids);
    }

    Findings findings;
    for (std::size_t g = 0; g < scene.geometry.size(); ++g) {
        if (scene.geometry[g].members && scene.geometry[g].members->empty()) {
            const SceneWarning empty{"geometry[" + std::to_string(g) + "].members", "",
                                     "empty: the pass visits no vertex of this geometry"};
            // Members don't change over the frames, so the finding is entered for all of them and
            // its text gets no frame note.
            for (int f : everyFrame) findings.add(empty, f);
            if (total == 0) findings.add(empty, 0);
        }
    }

    Origins origins;
    std::size_t order = 0;
    StoredDisplacements stored;
    // The order inside matters: the value goes into the node before stored.set reads it back. The
    // counter runs on through setup and frames, so a later setting outranks an earlier one, and
    // the long name makes both spellings of a plug share one entry.
    const auto apply = [&](const std::vector<PlugAction>& actions) {
        for (const PlugAction& action : actions) {
            applyPlugValue(node, action.plug, action.value);
            const std::string plug = driver::longPath(node, action.plug);
            origins[plug] = {order++, action.where};
            stored.set(node, plug);
        }
    };
    apply(scene.setup);
    // Without frames the state after the setup is still checked, once.
    if (total == 0) {
        for (const SceneWarning& warning : StateCheck(scene, visited, node, origins).run()) findings.add(warning, 0);
    }
    // Kept across frames so that an unchanged frame can add its number to the same warnings
    // without reading the node again.
    std::vector<SceneWarning> state;
    for (int f = 1; f <= total; ++f) {
        stopIfInterrupted(); // a long scene with large meshes takes a while
        const SceneFrame& frame = scene.frames[static_cast<std::size_t>(f - 1)];
        // Before the settings, so that a frame can remove an element and set it anew.
        for (const PlugAction& removal : frame.removes) {
            driver::removeElement(node, removal.plug);
            stored.removed(driver::longPath(node, removal.plug));
        }
        apply(frame.sets);
        // A frame that changes nothing leaves the traps of the frame before.
        if (f == 1 || !frame.removes.empty() || !frame.sets.empty())
            state = StateCheck(scene, visited, node, origins).run();
        for (const SceneWarning& warning : state) findings.add(warning, f);
        // Runs for unchanged frames too, since each pass can alter what counts as stored. It comes
        // after the frame's settings, which are what the pass would see.
        stored.pass(node, [&](const std::string& plug, const std::string& what) {
            findings.add(SceneWarning{whereOf(origins, plug), plug, what}, f);
        });
    }
    return findings.warnings(total);
}

// Makes a node for this check alone, as the check leaves its node changed.
std::vector<SceneWarning> checkScene(const Scene& scene) {
    ScopedNode node(kNodeType, "lidMorphCheck");
    return checkScene(scene, node.get());
}

// The plug is left out of the text; the place and the message have to identify it.
std::string warningText(const Scene& scene, const SceneWarning& warning) {
    return scene.file + ": " + warning.where + ": " + warning.what;
}

} // namespace runner
