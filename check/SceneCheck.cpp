#include "check/SceneCheck.h"

#include "check/EyeMatrixTraps.h"
#include "check/LidSideTraps.h"
#include "check/WarningCodes.h"
#include "node/ReadingRules.h"
#include "scene/Errors.h"
#include "scene/Interruption.h"
#include "scene/ElementIndex.h"
#include "scene/Module.h"
#include "meshio/NumberFormat.h"
#include "shaping/EyeRotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace runner {

namespace driver = lidhost::driver;

namespace {

// Bounds past which a value is far outside what the lids take. A blend turns the lid along its
// arc by that many times its target's sweep; a bulge pushes by its value in scene units.
const double kBlendBound = 10.0;
// A frame origin farther from the lids than this many times their size.
const double kFarFrame = 3.0;

// The node's reading rules, from the node's own table, and the defaults a null value leaves,
// from the module's attribute table.
struct Rules {
    std::vector<std::string> memberNumbers, memberTriples, pairNumbers, bulgeNumbers, targetNumbers;
    std::map<std::string, double> nullDefault;

    explicit Rules(const std::string& nodeType) {
        for (unsigned int r = 0; r < kReadingRuleCount; ++r) {
            const ReadingRule& rule = kReadingRules[r];
            switch (rule.reader) {
            case kReadByMember:
                (rule.triple ? memberTriples : memberNumbers).push_back(rule.attribute);
                break;
            case kReadByPair:
                pairNumbers.push_back(rule.attribute);
                break;
            case kReadByBulge:
                bulgeNumbers.push_back(rule.attribute);
                break;
            case kReadByTarget:
                targetNumbers.push_back(rule.attribute);
                break;
            }
        }
        for (const driver::AttributeInfo& attribute : driver::nodeTypeInfo(nodeType).attributes) {
            if (attribute.kind == "numeric" && attribute.array) nullDefault[attribute.name] = attribute.defaultValue;
        }
    }
};

// The box of a geometry's visited vertices, in its object space.
struct LidBox {
    bool empty = true;
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};

    double size() const {
        double sum = 0.0;
        for (int a = 0; a < 3; ++a) sum += (high[a] - low[a]) * (high[a] - low[a]);
        return std::sqrt(sum);
    }
    double distance(const double point[3]) const {
        double sum = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double d = std::max({low[a] - point[a], 0.0, point[a] - high[a]});
            sum += d * d;
        }
        return std::sqrt(sum);
    }
};

// The eye's turn as the node breaks it down for follow: Z, then Y, then X; degrees.
struct EyeTurn {
    double x = 0.0, y = 0.0, z = 0.0;
};

EyeTurn eyeTurn(const MMatrix& eye) {
    double degrees[3];
    eyeRotationDegrees(eye, degrees);
    return EyeTurn{degrees[0], degrees[1], degrees[2]};
}

// Zero or singular: its axes span (next to) no volume, or it holds what is not a number.
bool singular(const MMatrix& m) {
    double lengths = 1.0;
    for (int row = 0; row < 3; ++row) {
        lengths *= std::sqrt(m[row][0] * m[row][0] + m[row][1] * m[row][1] + m[row][2] * m[row][2]);
    }
    return !(std::abs(m.det3x3()) > 1e-12 * lengths);
}

// Rounded to hundredths, without a negative zero.
std::string degreesText(double degrees) { return doubleText(std::round(degrees * 100.0) / 100.0 + 0.0) + "°"; }
// Four significant digits: sizes and distances as a rigger reads them.
std::string roundedText(double value) {
    const double scale =
        std::pow(10.0, 3 - static_cast<int>(std::floor(std::log10(std::max(std::abs(value), 1e-300)))));
    return doubleText(std::round(value * scale) / scale);
}

std::string element(const std::string& array, unsigned int index) { return array + "[" + std::to_string(index) + "]"; }

std::string counted(long long count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Where the scene last set each plug (long names), with the order of the setting. Elements of
// an array of numbers are kept by array and index, as a scene may give a million of them.
class Origins {
public:
    // `where` is the scene's, which outlives the check.
    void set(const std::string& plug, std::size_t order, const std::string& where) {
        m_plugs[plug] = Origin{order, &where};
    }
    void setElement(const std::string& array, unsigned int index, std::size_t order, const std::string& where) {
        Elements& elements = m_arrays[array];
        bool added = false;
        elements.byIndex.at(index, added) = Origin{order, &where};
        elements.last = Origin{order, &where};
    }

    // The last value the scene gave the plug or anything below it, or the array above it as a
    // whole ("weightList[0].weights": [...] for weightList[0].weights[7]).
    std::string whereOf(const std::string& plug) const {
        const Origin* last = nullptr;
        const auto consider = [&](const Origin& origin) {
            if (!last || origin.order > last->order) last = &origin;
        };
        for (std::size_t open = plug.find('['); open != std::string::npos; open = plug.find('[', open + 1)) {
            const auto whole = m_plugs.find(plug.substr(0, open));
            if (whole != m_plugs.end()) consider(whole->second);
        }
        for (auto origin = m_plugs.lower_bound(plug); origin != m_plugs.end() && startsWith(origin->first, plug);
             ++origin) {
            if (below(origin->first, plug)) consider(origin->second);
        }
        // The element itself, and the arrays at or below the plug, each by its last element set.
        const std::size_t open = plug.rfind('[');
        if (open != std::string::npos && plug.back() == ']') {
            const auto array = m_arrays.find(plug.substr(0, open));
            unsigned int index = 0;
            const char* digits = plug.data() + open + 1;
            const char* end = plug.data() + plug.size() - 1;
            const std::from_chars_result read = std::from_chars(digits, end, index);
            if (array != m_arrays.end() && read.ec == std::errc() && read.ptr == end) {
                if (const Origin* element = array->second.byIndex.find(index)) consider(*element);
            }
        }
        for (auto array = m_arrays.lower_bound(plug); array != m_arrays.end() && startsWith(array->first, plug);
             ++array) {
            if (below(array->first, plug)) consider(array->second.last);
        }
        return last ? *last->where : quoteInput(plug);
    }

private:
    struct Origin {
        std::size_t order = 0;
        const std::string* where = nullptr;
    };
    struct Elements {
        ElementIndex<Origin> byIndex;
        Origin last;
    };

    static bool startsWith(const std::string& path, const std::string& plug) {
        return path.compare(0, plug.size(), plug) == 0;
    }
    // `path`, which starts with the plug, is the plug or lies below it (not blendBias for blend).
    static bool below(const std::string& path, const std::string& plug) {
        return path.size() == plug.size() || path[plug.size()] == '.' || path[plug.size()] == '[';
    }

    std::map<std::string, Origin> m_plugs;
    std::map<std::string, Elements> m_arrays; // by the array's long path
};

// The index of "maxDisplacement[7]"; none for another plug.
std::optional<unsigned int> maxDisplacementIndex(const std::string& plug) {
    static const std::string kPrefix = "maxDisplacement[";
    if (plug.compare(0, kPrefix.size(), kPrefix) != 0 || plug.back() != ']') return std::nullopt;
    return static_cast<unsigned int>(std::stoul(plug.substr(kPrefix.size())));
}

// What the node's passes do to maxDisplacement, which the check node (where no pass runs) does
// not show: "Run", or a processed element without a stored value, has that element and every
// one the pass processes after it measured, and the measurement replaces a value the scene
// stored there.
class StoredDisplacements {
public:
    void set(const driver::Node& node, const std::string& plug) {
        if (plug == "computeDisplacements") m_modeSet = true;
        const std::optional<unsigned int> index = maxDisplacementIndex(plug);
        if (!index) return;
        // A negative value asks for a measurement.
        if (driver::getNumber(node, plug) >= 0.0) {
            m_pending.insert(*index);
        } else {
            m_pending.erase(*index);
        }
    }

    // The pass wrote the element, so that it exists in a run where the check node lacks it.
    bool written(const std::string& plug) const {
        const std::optional<unsigned int> index = maxDisplacementIndex(plug);
        return index && m_written.count(*index);
    }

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
        const std::vector<unsigned int> elements = driver::elementIndices(node, "inputTarget");
        if (driver::getNumber(node, "envelope") == 0.0 || elements.empty()) return; // the pass returns at once
        const bool run = (modeSet || !m_storedByPass) && driver::getNumber(node, "computeDisplacements") != 1.0;
        std::optional<unsigned int> startedBy; // the element without a stored value
        bool measuring = run, measured = false;
        for (unsigned int i : elements) {
            if (!driver::hasMesh(node, element("inputTarget", i) + ".inputMesh")) continue;
            const std::string plug = element("maxDisplacement", i);
            const bool stored = m_written.count(i) || driver::exists(node, plug);
            if (!measuring && !stored) {
                measuring = true;
                startedBy = i;
            }
            if (!measuring) continue;
            measured = true;
            if (m_pending.erase(i)) {
                replaced(plug,
                         "replaced by the node's measurement: " +
                             (startedBy ? element("maxDisplacement", *startedBy) +
                                              " is missing, and an element without a stored value has it and "
                                              "every later one measured"
                                        : std::string("computeDisplacements is Run (\"Stored\" keeps the value)")));
            }
            m_written.insert(i);
        }
        // Once a pass processed an element, the node holds "Stored"; until then, what the scene set.
        if (measured || !run) m_storedByPass = true;
    }

    // What the measuring command stores: the elements it names (-index), or every element with
    // a target mesh, and "Stored". A value the scene set there is replaced as the scene asked.
    void measuredByCommand(const driver::Node& node, const std::vector<std::string>& words) {
        std::vector<unsigned int> indices;
        for (std::size_t w = 1; w + 1 < words.size(); ++w) {
            if (words[w] != "-index" && words[w] != "-i") continue;
            try {
                indices.push_back(static_cast<unsigned int>(std::stoul(words[w + 1])));
            } catch (const std::exception&) {
                // The command refuses it as it runs.
            }
        }
        if (indices.empty()) {
            for (unsigned int i : driver::elementIndices(node, "inputTarget")) {
                if (driver::hasMesh(node, element("inputTarget", i) + ".inputMesh")) indices.push_back(i);
            }
        }
        for (unsigned int i : indices) {
            m_pending.erase(i);
            m_written.insert(i);
        }
        m_storedByPass = true;
        m_modeSet = false;
    }

private:
    std::set<unsigned int> m_written; // by the node's passes and the measuring command
    std::set<unsigned int> m_pending; // set by the scene and not replaced yet
    bool m_storedByPass = false;
    bool m_modeSet = false; // by the scene since the last pass
};

struct TargetState {
    std::optional<int> mesh, opposite; // vertex counts
    bool weighted = false;             // some targetWeights element exists
    MMatrix frame, eye, eyeParent;     // inputMatrix, eyeMatrix, eyeParentMatrix
};

// What the check knows of the scene besides the node's values.
struct SceneFacts {
    const Scene& scene;
    const Rules& rules;
    std::vector<std::optional<std::vector<int>>> visited; // each geometry's members, sorted and unique
    std::vector<LidBox> boxes;
};

// The traps of one state of the node, as the pass of a frame would see it.
class StateCheck {
public:
    StateCheck(const SceneFacts& facts, const driver::Node& node, const Origins& origins)
        : m_scene(facts.scene), m_rules(facts.rules), m_facts(facts), m_visited(facts.visited), m_origins(origins) {
        for (const std::string& array : m_rules.memberNumbers) readNumbers(node, array);
        for (const std::string& array : m_rules.pairNumbers) readNumbers(node, array);
        for (const std::string& array : m_rules.bulgeNumbers) readNumbers(node, array);
        for (const std::string& array : m_rules.targetNumbers) readNumbers(node, array);
        for (const std::string& array : m_rules.memberTriples) {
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
            target.frame = driver::getMatrix(node, it + ".inputMatrix");
            target.eye = driver::getMatrix(node, it + ".eyeMatrix");
            target.eyeParent = driver::getMatrix(node, it + ".eyeParentMatrix");
        }
    }

    std::vector<SceneWarning> run() {
        for (const auto& [n, target] : m_targets) checkTarget(n, target);
        for (const std::string& array : m_rules.memberNumbers) {
            for (const auto& [i, value] : m_numbers[array]) checkMemberNumber(array, i, value);
        }
        for (const std::string& array : m_rules.memberTriples) {
            for (const auto& [i, value] : m_triples[array]) checkTriple(array, i, value);
        }
        for (const std::string& array : m_rules.pairNumbers) {
            for (const auto& [i, value] : m_numbers[array]) checkPairNumber(array, i, value);
        }
        for (const std::string& array : m_rules.bulgeNumbers) {
            for (const auto& [i, value] : m_numbers[array]) checkBulgeNumber(array, i, value);
        }
        for (const std::string& array : m_rules.targetNumbers) {
            for (const auto& [i, value] : m_numbers[array]) {
                (void)value; // a negative one asks for a measurement, -1000 too
                if (!hasMesh(i)) {
                    warn("no-target-mesh", element(array, i),
                         "nothing reads it: " + element("inputTarget", i) + " holds no inputMesh");
                }
            }
        }
        for (const auto& [n, target] : m_targets) checkEyes(n, target);
        return std::move(m_warnings);
    }

private:
    void readNumbers(const driver::Node& node, const std::string& array) {
        std::map<unsigned int, double>& values = m_numbers[array];
        for (unsigned int i : driver::elementIndices(node, array))
            values[i] = driver::getNumber(node, element(array, i));
    }

    bool has(const std::string& array, unsigned int i) { return m_numbers[array].count(i) != 0; }
    double value(const std::string& array, unsigned int i) { return m_numbers[array][i]; }

    bool hasMesh(unsigned int n) const {
        const auto found = m_targets.find(n);
        return found != m_targets.end() && found->second.mesh.has_value();
    }
    // A member's values are read while either member of its pair is processed.
    bool pairHasMesh(unsigned int i) const { return hasMesh(i & ~1u) || hasMesh(i | 1u); }
    std::string noPairMesh(unsigned int i) const {
        return "nothing reads it: neither " + element("inputTarget", i & ~1u) + " nor " +
               element("inputTarget", i | 1u) + " holds an inputMesh";
    }

    bool bulges(unsigned int n) {
        return n % 2 == 1 && m_targets.count(n) && has("bulgeDisplacement", n) && has("bulgeRadius", n) &&
               value("bulgeDisplacement", n) != 0.0 && value("bulgeRadius", n) != 0.0;
    }

    // The member follows the eye: an angle to reach and a weight, both not 0.
    bool follows(unsigned int i) {
        return has("follow", i) && value("follow", i) != 0.0 && has("followMaxAngle", i) &&
               value("followMaxAngle", i) != 0.0;
    }

    void warn(const std::string& code, const std::string& plug, const std::string& what) {
        m_warnings.push_back(SceneWarning{code, m_origins.whereOf(plug), plug, what});
    }

    // The frame the pass turns the lids in, and the eye follow reads its angle from.
    void checkFrames(unsigned int n, const TargetState& target) {
        const std::string plug = element("inputTarget", n) + ".inputMatrix";
        if (singular(target.frame)) {
            warn("singular-frame", plug,
                 "is zero or singular (its axes span no volume): the pass turns the lids in this frame and in its "
                 "inverse, which it does not have, so what this target does and the maxDisplacement measured for it "
                 "mean nothing");
            return;
        }
        for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
            const LidBox& box = m_facts.boxes[g];
            if (box.empty) continue;
            // The pass places the frame in the geometry's object space.
            const MMatrix frame = target.frame * m_scene.geometry[g].worldMatrix.inverse();
            const double origin[3] = {frame[3][0], frame[3][1], frame[3][2]};
            const double distance = box.distance(origin), size = box.size();
            if (distance > kFarFrame * size) {
                warn("far-frame", plug,
                     "puts the frame's origin " + roundedText(distance) + " from the lids of geometry[" +
                         std::to_string(g) + "], which measure " + roundedText(size) +
                         " across: the lids turn about the frame's X axis through that origin (an inputMatrix left "
                         "unset is the identity, at the origin of the world)");
            }
        }
    }

    void checkEyes(unsigned int n, const TargetState& target) {
        const unsigned int even = n & ~1u, odd = n | 1u;
        const bool follow = target.mesh && (follows(even) || follows(odd));
        for (const SceneWarning& trap : eyeMatrixTraps(n, target.eye, target.eyeParent, follow, bulges(n)))
            warn(trap.code, trap.plug, trap.what);
        if (!follow) return;
        const std::string plug = element("inputTarget", n) + ".eyeMatrix";
        const EyeTurn turn = eyeTurn(target.eye);
        // Each member reads the pair's follow with its own element's eye matrix.
        if (n == odd && hasMesh(even)) {
            const EyeTurn other = eyeTurn(m_targets[even].eye);
            if (other.x != turn.x) {
                warn("pair-eye-mismatch", plug,
                     "gives the eye " + degreesText(turn.x) + " about X, and " + element("inputTarget", even) +
                         ".eyeMatrix gives " + degreesText(other.x) +
                         " while the pair follows: each lid resolves the pair's follow and blink with its own "
                         "element's eye, so the lids follow different eyes and at blink 1 their margins do not meet");
            }
        }
    }

    void checkTarget(unsigned int n, const TargetState& target) {
        const std::string it = element("inputTarget", n);
        if (!target.mesh) {
            if (bulges(n)) return; // an odd element bulges without a mesh
            warn("target-without-mesh", it,
                 n % 2 == 0 ? "holds no inputMesh: the pass skips the element, and nothing of it acts"
                            : "holds no inputMesh: the pass blends nothing toward it, and it carries no bulge (" +
                                  element("bulgeDisplacement", n) + " and " + element("bulgeRadius", n) +
                                  " are not both set)");
            return;
        }
        checkFrames(n, target);
        checkVertexCount(it + ".inputMesh", *target.mesh,
                         {"has no point on it and stays where it is for this target",
                          "have no point on it and stay where they are for this target"});
        if (target.opposite) {
            checkVertexCount(
                it + ".inputOppositeMesh", *target.opposite,
                {"has no point on it and never moves toward it", "have no point on it and never move toward it"});
        }
        if (target.weighted && !bulges(n)) {
            warn("weights-without-bulge", it + ".targetWeights",
                 "nothing reads them: target weights act on the bulge alone, which " +
                     (n % 2 == 0 ? std::string("only odd elements carry")
                                 : "needs " + element("bulgeDisplacement", n) + " and " + element("bulgeRadius", n)));
        }
    }

    // Target points are looked up by vertex id: a vertex without one gets nothing from the mesh.
    void checkVertexCount(const std::string& plug, int count, const std::pair<std::string, std::string>& consequence) {
        for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
            const SceneGeometry& geometry = m_scene.geometry[g];
            const int vertices = geometry.mesh.vertexCount();
            if (count == vertices) continue;
            const std::string head = "has " + counted(count, "vertex", "vertices") + " and geometry[" +
                                     std::to_string(g) + "] has " + std::to_string(vertices);
            if (count > vertices) {
                const int extra = count - vertices;
                warn("long-target", plug,
                     head + ": its last " + counted(extra, "vertex matches", "vertices match") +
                         " no vertex of the geometry and " + (extra == 1 ? "is" : "are") + " not read");
                continue;
            }
            long long beyond = vertices - count;
            if (const auto& visited = m_visited[g]) {
                beyond = visited->end() - std::lower_bound(visited->begin(), visited->end(), count);
                if (beyond == 0) continue; // the vertices it misses are not visited
            }
            warn("short-target", plug,
                 head + ": " + counted(beyond, "vertex", "vertices") + " it visits (id " + std::to_string(count) +
                     " and up) " + (beyond == 1 ? consequence.first : consequence.second));
        }
    }

    bool isDefault(const std::string& array, unsigned int i, double v) {
        const auto found = m_rules.nullDefault.find(array);
        if (found == m_rules.nullDefault.end() || v != found->second) return false;
        warn("element-at-default", element(array, i),
             "holds " + doubleText(v) +
                 ", the default a null value leaves: the pass reads it as it is, where an "
                 "absent element would count as 0");
        return true;
    }

    void checkMemberNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        if (!pairHasMesh(i)) return warn("no-target-mesh", plug, noPairMesh(i));
        if (isDefault(array, i, v)) return;
        if (array == "blend" && std::abs(v) > kBlendBound) {
            warn("blend-out-of-range", plug,
                 "holds " + doubleText(v) + ", far outside what the lids take (the check's bound is " +
                     doubleText(kBlendBound) +
                     " either way): the lid turns along its arc by blend times its target's sweep, and that far it "
                     "wraps around the eye");
        }
        if (array != "follow" || v == 0.0) return;
        // The pass takes an absent element as 0: no angle gives no follow, no amounts no curve.
        const std::string angle = element("followMaxAngle", i), open = element("followOpen", i),
                          close = element("followClose", i);
        if (!has("followMaxAngle", i)) {
            warn("follow-without-angle", plug,
                 "does nothing: " + angle + " is unset, which the pass takes as 0 (no follow)");
        } else if (!has("followOpen", i) && !has("followClose", i)) {
            warn("follow-without-amounts", plug,
                 "does nothing: " + open + " and " + close + " are unset, which the pass takes as 0");
        } else if (!has("followOpen", i) || !has("followClose", i)) {
            const std::string& unset = has("followOpen", i) ? close : open;
            const std::string& set = has("followOpen", i) ? open : close;
            warn("follow-one-way", plug,
                 "moves the lid one way only: " + unset + " is unset, which the pass takes as 0 (only " + set +
                     " acts)");
        }
    }

    void checkTriple(const std::string& array, unsigned int i, const MVector& v) {
        const std::string plug = element(array, i);
        if (!pairHasMesh(i)) return warn("no-target-mesh", plug, noPairMesh(i));
        // Without an influence angle every vertex reads the offset curves at their ends.
        const unsigned int odd = i | 1u;
        if (array == "offsetMid" && v != MVector::zero && !has("offsetInfluenceAngle", odd)) {
            warn("offset-mid-without-influence", plug,
                 "does nothing: " + element("offsetInfluenceAngle", odd) +
                     " is unset (0), so every vertex reads the offset curves at their ends (offsetIn, "
                     "offsetOut)");
        }
    }

    void checkPairNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        if (!pairHasMesh(i)) return warn("no-target-mesh", plug, noPairMesh(i));
        if (isDefault(array, i, v)) return;
        if (i % 2 == 0) {
            const std::string odd = element(array, i + 1);
            if (has(array, i + 1)) {
                if (value(array, i + 1) != v) {
                    warn("pair-value-at-even-index", plug,
                         "not read: a pair's " + array + " is read at its odd index, " + odd + " (which holds " +
                             doubleText(value(array, i + 1)) + ")");
                }
                return;
            }
            const std::string follows = array == "blink" ? "so the pair never blinks"
                                        : array == "blinkBias"
                                            ? "so the lids meet at bias 0"
                                            : "so every vertex reads the offset curves at their ends";
            warn("pair-value-at-even-index", plug,
                 "not read: a pair's " + array + " is read at its odd index, and " + odd +
                     " is unset (the pass takes 0), " + follows);
            return;
        }
        if (array == "blinkBias" && !has("blink", i)) {
            warn("bias-without-blink", plug,
                 "does nothing: " + element("blink", i) + " is unset, so the pair never blinks");
        }
    }

    void checkBulgeNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        if (i % 2 == 0)
            return warn("bulge-at-even-index", plug, "nothing reads it: only odd inputTarget elements bulge");
        if (!m_targets.count(i)) {
            return warn("bulge-without-element", plug,
                        "nothing reads it: the bulge is carried by " + element("inputTarget", i) +
                            ", which does not exist");
        }
        if (isDefault(array, i, v)) return;
        const std::string other = array == "bulgeDisplacement" ? "bulgeRadius" : "bulgeDisplacement";
        if (v != 0.0 && !has(other, i)) {
            warn("half-bulge", plug,
                 "does nothing: " + element(other, i) + " is unset, which the pass takes as 0 (no bulge)");
        }
        if (array == "bulgeDisplacement" && bulges(i)) {
            for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
                const LidBox& box = m_facts.boxes[g];
                if (box.empty || !(v > box.size())) continue;
                warn("bulge-out-of-range", plug,
                     "pushes " + doubleText(v) + " on the cone's axis, more than the lids of geometry[" +
                         std::to_string(g) + "] measure across (" + roundedText(box.size()) +
                         "): the lids are thrown off the eye");
            }
        }
    }

    const Scene& m_scene;
    const Rules& m_rules;
    const SceneFacts& m_facts;
    const std::vector<std::optional<std::vector<int>>>& m_visited;
    const Origins& m_origins;
    std::map<std::string, std::map<unsigned int, double>> m_numbers;
    std::map<std::string, std::map<unsigned int, MVector>> m_triples;
    std::map<unsigned int, TargetState> m_targets;
    std::vector<SceneWarning> m_warnings;
};

// "": every frame; otherwise " (frame 3)", " (frames 2 to 5)", " (4 of 10 frames, from frame 2)".
std::string framesText(const std::vector<int>& frames, int total) {
    if (total == 0 || static_cast<int>(frames.size()) == total) return "";
    const int first = frames.front(), last = frames.back();
    if (first == last) return " (frame " + std::to_string(first) + ")";
    if (last - first + 1 == static_cast<int>(frames.size())) {
        return " (frames " + std::to_string(first) + " to " + std::to_string(last) + ")";
    }
    return " (" + std::to_string(frames.size()) + " of " + std::to_string(total) + " frames, from frame " +
           std::to_string(first) + ")";
}

// Each trap once, with the frames it holds in.
class Findings {
public:
    void add(const SceneWarning& warning, int frame) {
        const std::string key = warning.code + '\n' + warning.where + '\n' + warning.what;
        auto found = m_index.find(key);
        if (found == m_index.end()) {
            found = m_index.emplace(key, m_found.size()).first;
            m_found.push_back({warning, {}});
        }
        std::vector<int>& frames = m_found[found->second].second;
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
    std::vector<std::pair<SceneWarning, std::vector<int>>> m_found;
};

// The deformer's painted weights, read per geometry: weightList[g].weights[v], 1 where absent.
std::vector<SceneWarning> weightTraps(const SceneFacts& facts, const driver::Node& node, const Origins& origins) {
    std::vector<SceneWarning> found;
    const auto warn = [&](const std::string& code, const std::string& plug, const std::string& what) {
        found.push_back(SceneWarning{code, origins.whereOf(plug), plug, what});
    };
    const std::size_t geometries = facts.scene.geometry.size();
    for (unsigned int g : driver::elementIndices(node, "weightList")) {
        const std::string list = element("weightList", g), plug = list + ".weights";
        if (g >= geometries) {
            warn("weights-without-geometry", list,
                 "nothing reads it: the scene deforms " +
                     (geometries == 1 ? std::string("geometry[0] only")
                                      : "geometry[0] to geometry[" + std::to_string(geometries - 1) + "]"));
            continue;
        }
        const int vertices = facts.scene.geometry[g].mesh.vertexCount();
        std::vector<std::pair<unsigned int, double>> weights; // ascending by vertex id, within the geometry
        long long beyond = 0, nan = 0;
        std::optional<unsigned int> firstBeyond, firstNan;
        for (const auto& [v, w] : driver::getElements(node, plug)) {
            if (v >= static_cast<unsigned int>(vertices)) {
                if (!firstBeyond) firstBeyond = v;
                ++beyond;
                continue;
            }
            weights.emplace_back(v, w);
            if (std::isnan(w)) {
                if (!firstNan) firstNan = v;
                ++nan;
            }
        }
        if (beyond > 0) {
            warn("weight-beyond-geometry", element(plug, *firstBeyond),
                 counted(beyond, "painted weight lies", "painted weights lie") + " beyond the " +
                     counted(vertices, "vertex", "vertices") + " of geometry[" + std::to_string(g) +
                     "] (the first at id " + std::to_string(*firstBeyond) + "): no vertex has " +
                     (beyond == 1 ? "it" : "them") + ", and nothing reads " + (beyond == 1 ? "it" : "them"));
        }
        if (nan > 0) {
            warn("weight-nan", element(plug, *firstNan),
                 counted(nan, "painted weight is", "painted weights are") + " NaN (the first at vertex " +
                     std::to_string(*firstNan) + "): the pass scales a vertex's movement by its weight");
        }
        // 0 at every vertex the pass visits: nothing moves.
        bool allZero = true, anyVisited = false;
        std::size_t next = 0; // the vertices come ascending
        const auto zeroAt = [&](int v) {
            anyVisited = true;
            const unsigned int id = static_cast<unsigned int>(v);
            while (next < weights.size() && weights[next].first < id) ++next;
            if (next == weights.size() || weights[next].first != id || weights[next].second != 0.0) allZero = false;
        };
        if (const auto& members = facts.visited[g]) {
            for (int v : *members) zeroAt(v);
        } else {
            for (int v = 0; v < vertices && allZero; ++v) zeroAt(v);
        }
        if (anyVisited && allZero) {
            warn("weights-all-zero", plug,
                 "is 0 at every vertex the pass visits: the node leaves geometry[" + std::to_string(g) + "] as it is");
        }
    }
    return found;
}

bool touchesWeights(const driver::Node& node, const std::string& plug) {
    return driver::longPath(node, plug).rfind("weightList", 0) == 0;
}

} // namespace

void requireWarningCodes(const std::vector<std::string>& codes, const std::string& source) {
    for (const std::string& code : codes) {
        if (!findWarningCode(code)) {
            throw InputError(source, quoteInput(code) + " is not a warning code (did you mean " +
                                         quoteInput(nearestWarningCode(code)) + "?)");
        }
    }
}

std::vector<SceneWarning> checkScene(const Scene& scene, driver::Node& node, const std::vector<std::string>& ignored) {
    requireWarningCodes(ignored, "--ignore");
    for (const SilencedWarning& silenced : scene.silenced) {
        if (!findWarningCode(silenced.code)) {
            throw InputError(scene.file,
                             silenced.where + ".code: " + quoteInput(silenced.code) +
                                 " is not a warning code (did "
                                 "you mean " +
                                 quoteInput(nearestWarningCode(silenced.code)) + "?)",
                             scenePosition(scene.file, silenced.where + ".code"));
        }
    }
    const int total = static_cast<int>(scene.frames.size());
    std::vector<int> everyFrame;
    for (int f = 1; f <= total; ++f) everyFrame.push_back(f);

    const Rules rules(node.typeName());
    SceneFacts facts{scene, rules, {}, {}};
    for (const SceneGeometry& geometry : scene.geometry) {
        facts.visited.emplace_back();
        const std::vector<std::array<float, 3>> points = geometry.mesh.points();
        LidBox box;
        const auto include = [&](int v) {
            for (int a = 0; a < 3; ++a) {
                const double c = points[static_cast<std::size_t>(v)][static_cast<std::size_t>(a)];
                box.low[a] = box.empty ? c : std::min(box.low[a], c);
                box.high[a] = box.empty ? c : std::max(box.high[a], c);
            }
            box.empty = false;
        };
        if (geometry.members) {
            std::vector<int> ids = *geometry.members;
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            for (int v : ids) include(v);
            facts.visited.back() = std::move(ids);
        } else {
            for (int v = 0; v < geometry.mesh.vertexCount(); ++v) include(v);
        }
        facts.boxes.push_back(box);
    }

    Findings findings;
    for (std::size_t g = 0; g < scene.geometry.size(); ++g) {
        if (scene.geometry[g].members && scene.geometry[g].members->empty()) {
            const SceneWarning empty{"empty-members", "geometry[" + std::to_string(g) + "].members", "",
                                     "empty: the pass visits no vertex of this geometry"};
            for (int f : everyFrame) findings.add(empty, f);
            if (total == 0) findings.add(empty, 0);
        }
    }

    Origins origins;
    std::size_t order = 0;
    StoredDisplacements stored;
    LidSideCheck lidSides;
    bool weightsChanged = true;
    driver::PlugPaths paths(node);
    const auto apply = [&](const std::vector<PlugAction>& actions) {
        for (const PlugAction& action : actions) {
            applyPlugValue(paths, action.plug, action.value);
            // A key per vertex sets elements of one array: no long path is made for each.
            if (const std::optional<driver::PlugPaths::Element> at = paths.element(action.plug)) {
                origins.setElement(*at->array, at->index, order++, action.where);
                if (*at->array == "maxDisplacement") stored.set(node, element(*at->array, at->index));
                if (at->array->rfind("weightList", 0) == 0) weightsChanged = true;
                continue;
            }
            const std::string plug = paths.longPath(action.plug);
            origins.set(plug, order++, action.where);
            if (action.value.mesh) lidSides.meshSet(plug, *action.value.mesh);
            stored.set(node, plug);
            if (plug.rfind("weightList", 0) == 0) weightsChanged = true;
        }
    };
    std::vector<SceneWarning> weights;
    const auto stateOf = [&]() {
        std::vector<SceneWarning> state = StateCheck(facts, node, origins).run();
        for (SceneWarning& side : lidSides.warnings(scene, facts.visited, node))
            state.push_back(SceneWarning{side.code, origins.whereOf(side.plug), side.plug, side.what});
        if (weightsChanged) weights = weightTraps(facts, node, origins);
        weightsChanged = false;
        state.insert(state.end(), weights.begin(), weights.end());
        return state;
    };
    apply(scene.setup);
    if (total == 0) {
        for (const SceneWarning& warning : stateOf()) findings.add(warning, 0);
    }
    std::vector<SceneWarning> state;
    for (int f = 1; f <= total; ++f) {
        stopIfInterrupted(); // a long scene with large meshes takes a while
        const SceneFrame& frame = scene.frames[static_cast<std::size_t>(f - 1)];
        for (const PlugAction& removal : frame.removes) {
            const std::string plug = driver::longPath(node, removal.plug);
            // An element the node's pass wrote exists in a run, though not on this node.
            if (!driver::removeElement(node, removal.plug) && !stored.written(plug)) {
                findings.add(SceneWarning{"remove-missing", removal.where, plug, "no such element; nothing removed"},
                             f);
            }
            stored.removed(plug);
            if (touchesWeights(node, removal.plug)) weightsChanged = true;
        }
        apply(frame.sets);
        if (frame.command && frame.command->words.front() == "lidMorphMeasure") {
            stored.measuredByCommand(node, frame.command->words);
        }
        // A frame that changes nothing leaves the traps of the frame before.
        if (f == 1 || !frame.removes.empty() || !frame.sets.empty()) state = stateOf();
        for (const SceneWarning& warning : state) findings.add(warning, f);
        stored.pass(node, [&](const std::string& plug, const std::string& what) {
            findings.add(SceneWarning{"stored-displacement-replaced", origins.whereOf(plug), plug, what}, f);
        });
    }

    std::vector<SceneWarning> warnings = findings.warnings(total);
    for (SceneWarning& warning : warnings) {
        warning.silenced = std::find(ignored.begin(), ignored.end(), warning.code) != ignored.end();
        for (const SilencedWarning& silenced : scene.silenced) {
            if (silenced.code == warning.code && (silenced.plug.empty() || silenced.plug == warning.plug))
                warning.silenced = true;
        }
    }
    return warnings;
}

std::vector<SceneWarning> checkScene(const Scene& scene, const std::vector<std::string>& ignored) {
    ScopedNode node(kNodeType, "lidMorphCheck");
    return checkScene(scene, node.get(), ignored);
}

std::string warningText(const Scene& scene, const SceneWarning& warning) {
    return scene.file + ": " + warning.where + ": " + warning.what + " [" + warning.code + "]";
}

} // namespace runner
