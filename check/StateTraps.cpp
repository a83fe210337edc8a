// The traps of one state of the node, as a frame's pass would read it: each inputTarget
// element (its meshes, frames and eyes) and each element of the per-target arrays, read where
// the node's reading contract reads it.
#include "check/Traps.h"

#include "check/CheckText.h"
#include "check/EyeMatrixTraps.h"
#include "meshio/NumberFormat.h"
#include "node/ReadingRules.h"
#include "shaping/EyeRotation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace check {

namespace driver = lidhost::driver;

namespace {

// Bounds past which a value is far outside what the lids take. A blend turns the lid along its
// arc by that many times its target's sweep; a bulge pushes by its value in scene units.
const double kBlendBound = 10.0;
// A frame origin farther from the lids than this many times their size.
const double kFarFrame = 3.0;

// The eye's turn as the node breaks it down for follow: Z, then Y, then X; degrees.
struct EyeTurn {
    double x = 0.0, y = 0.0, z = 0.0;
};

// The three angles come back in X, Y, Z order; checkEyes compares the X one of a pair's two
// elements.
EyeTurn eyeTurn(const MMatrix& eye) {
    double degrees[3];
    eyeRotationDegrees(eye, degrees);
    return EyeTurn{degrees[0], degrees[1], degrees[2]};
}

// Zero or singular: its axes span (next to) no volume, or it holds what is not a number.
bool singular(const MMatrix& m) {
    // The product of the axes' lengths is the largest volume they could span, so the test below
    // does not depend on scale: axes scaled to 0.001 give a determinant and a product of 1e-9
    // each, a ratio of 1, and pass.
    double lengths = 1.0;
    for (int row = 0; row < 3; ++row) {
        lengths *= std::sqrt(m[row][0] * m[row][0] + m[row][1] * m[row][1] + m[row][2] * m[row][2]);
    }
    // Written as a negated "greater than" so that a NaN, which fails every comparison, counts as
    // singular, and so does a zero axis (0 > 0 is false). The absolute value lets mirrored frames,
    // whose determinant is negative, pass.
    return !(std::abs(m.det3x3()) > 1e-12 * lengths);
}

// What one inputTarget element holds, copied from the node once so that the checks can look at
// both elements of a pair without going back to it.
struct TargetState {
    // No value means the plug holds no mesh, which the checks treat differently from a mesh with
    // few vertices.
    std::optional<int> mesh, opposite; // vertex counts
    bool weighted = false;             // some targetWeights element exists
    MMatrix frame, eye, eyeParent;     // inputMatrix, eyeMatrix, eyeParentMatrix
};

// The traps of one state of the node, as the pass of a frame would see it.
class StateCheck {
public:
    // Copies the node's values into maps before any check runs, since a check of one value often
    // asks about another array or the pair's other member. Only elements that exist get an entry,
    // so an entry's presence is what "set" means in the checks below.
    explicit StateCheck(const TrapContext& context)
        : m_context(context), m_scene(context.scene), m_rules(context.facts.rules), m_facts(context.facts),
          m_visited(context.facts.visited) {
        const driver::Node& node = context.node;
        for (const std::string& array : m_rules.memberNumbers) readNumbers(node, array);
        for (const std::string& array : m_rules.pairNumbers) readNumbers(node, array);
        for (const std::string& array : m_rules.bulgeNumbers) readNumbers(node, array);
        for (const std::string& array : m_rules.targetNumbers) readNumbers(node, array);
        for (const std::string& array : m_rules.memberTriples) {
            for (unsigned int i : driver::elementIndices(node, array)) {
                m_triples[array][i] = driver::getTriple(node, element(array, i));
            }
        }
        // An element gets its entry even when it holds no mesh: a bulge needs the element to
        // exist, not to have a mesh, so the two cases must stay apart.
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

    // Runs the checks over the copied values; their order here is the order of the warnings, with
    // indices ascending inside each array. Call it once per object, because it moves the warnings
    // out.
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
        // These arrays belong to a single target, so the element's own mesh decides, not that of
        // either pair member as for the arrays above.
        for (const std::string& array : m_rules.targetNumbers) {
            for (const auto& [i, value] : m_numbers[array]) {
                (void)value; // a negative one asks for a measurement, -1000 too
                if (!hasMesh(i)) {
                    warn("no-target-mesh", element(array, i),
                         "nothing reads it: " + element("inputTarget", i) + " holds no inputMesh");
                }
            }
        }
        // Kept apart from checkTarget so that the eye traps come after those of the plain values;
        // elements without a mesh are passed too, since an odd one may still bulge.
        for (const auto& [n, target] : m_targets) checkEyes(n, target);
        return std::move(m_warnings);
    }

private:
    // Asking for the array's map first creates it even when the array has no elements.
    void readNumbers(const driver::Node& node, const std::string& array) {
        std::map<unsigned int, double>& values = m_numbers[array];
        for (unsigned int i : driver::elementIndices(node, array))
            values[i] = driver::getNumber(node, element(array, i));
    }

    // Sees just the arrays the constructor read: a name that stands in none of the number lists of
    // the rules would look unset here.
    bool has(const std::string& array, unsigned int i) { return m_numbers[array].count(i) != 0; }
    // Call it after has() said yes. For an absent index, operator[] would insert a 0, and from
    // then on has() would take the element for a set one.
    double value(const std::string& array, unsigned int i) { return m_numbers[array][i]; }

    // False both for an element that does not exist and for one that holds no mesh.
    bool hasMesh(unsigned int n) const {
        const auto found = m_targets.find(n);
        return found != m_targets.end() && found->second.mesh.has_value();
    }
    // A member's values are read while either member of its pair is processed.
    bool pairHasMesh(unsigned int i) const { return hasMesh(pairEvenIndex(i)) || hasMesh(pairOddIndex(i)); }
    // Fits only once pairHasMesh(i) is false, as it states that both members lack a mesh.
    std::string noPairMesh(unsigned int i) const {
        return "nothing reads it: neither " + element("inputTarget", pairEvenIndex(i)) + " nor " +
               element("inputTarget", pairOddIndex(i)) + " holds an inputMesh";
    }

    // Whether the element's bulge acts: it is one that carries bulges, it exists, and both values
    // are set and active together. A mesh is not asked for. The has() calls come before value() so
    // that nothing is inserted.
    bool bulges(unsigned int n) {
        return carriesBulge(n) && m_targets.count(n) && has("bulgeDisplacement", n) && has("bulgeRadius", n) &&
               bulgeActive(value("bulgeDisplacement", n), value("bulgeRadius", n));
    }

    // The member follows the eye: an angle to reach and a weight, both not 0.
    bool follows(unsigned int i) {
        // Looks at the member alone. The caller adds the mesh condition and joins both members;
        // followOpen and followClose are left to checkMemberNumber.
        return has("follow", i) && value("follow", i) != 0.0 && has("followMaxAngle", i) &&
               value("followMaxAngle", i) != 0.0;
    }

    // Every warning of this class goes through here. A check that repeats for each geometry must
    // pass a scope, or its warnings would share code and plug and could not be told apart.
    void warn(const std::string& code, const std::string& plug, const std::string& what,
              const std::string& scope = "") {
        m_warnings.push_back(m_context.warning(code, plug, what, scope));
    }
    static std::string geometryScope(std::size_t g) { return "geometry[" + std::to_string(g) + "]"; }

    // The frame the pass turns the lids in, and the eye follow reads its angle from.
    void checkFrames(unsigned int n, const TargetState& target) {
        const std::string plug = element("inputTarget", n) + ".inputMatrix";
        // Ends the check here: the distance below is measured from this frame's origin and would
        // say nothing useful about a frame that has no inverse.
        if (singular(target.frame)) {
            warn("singular-frame", plug,
                 "is zero or singular (its axes span no volume): the pass turns the lids in this frame and in its "
                 "inverse, which it does not have, so what this target does and the maxDisplacement measured for it "
                 "mean nothing");
            return;
        }
        // The boxes run parallel to the scene's geometry, so one index serves both.
        for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
            const LidBox& box = m_facts.boxes[g];
            // An empty box gives no lids to measure a distance from or a size to compare it with.
            if (box.empty) continue;
            // The pass places the frame in the geometry's object space.
            const MMatrix frame = target.frame * m_scene.geometry[g].worldMatrix.inverse();
            // Matrices act on row vectors here, so the product applies the frame first and then
            // goes into object space, and its row 3 is the frame's origin. The distance and size
            // in the message are therefore in object units.
            const double origin[3] = {frame[3][0], frame[3][1], frame[3][2]};
            const double distance = box.distance(origin), size = box.size();
            // With lids 4 units across, an origin 12 units away still passes and one at 12.5 is
            // reported.
            if (distance > kFarFrame * size) {
                warn("far-frame", plug,
                     "puts the frame's origin " + roundedText(distance) + " from the lids of geometry[" +
                         std::to_string(g) + "], which measure " + roundedText(size) +
                         " across: the lids turn about the frame's X axis through that origin (an inputMatrix left "
                         "unset is the identity, at the origin of the world)",
                     geometryScope(g));
            }
        }
    }

    void checkEyes(unsigned int n, const TargetState& target) {
        const unsigned int even = pairEvenIndex(n), odd = pairOddIndex(n);
        // One following member is enough for both elements, because each resolves the whole pair's
        // follow with its own eye matrix. An element without a mesh does not count as following.
        const bool follow = target.mesh && (follows(even) || follows(odd));
        // The traps are built anew through warn(), which takes over their code, plug and text and
        // leaves the scope empty.
        for (const SceneWarning& trap : eyeMatrixTraps(n, target.eye, target.eyeParent, follow, bulges(n)))
            warn(trap.code, trap.plug, trap.what);
        if (!follow) return;
        const std::string plug = element("inputTarget", n) + ".eyeMatrix";
        // Needed only from here on: without follow, a difference between the pair's eyes is not
        // looked at.
        const EyeTurn turn = eyeTurn(target.eye);
        // Each member reads the pair's follow with its own element's eye matrix.
        if (n == odd && hasMesh(even)) {
            // hasMesh(even) has shown that this entry exists, so operator[] inserts nothing into
            // the map that run() is walking through.
            const EyeTurn other = eyeTurn(m_targets[even].eye);
            // Compared exactly, so equal matrices on both elements give equal angles and no
            // warning. Eyes that differ about Y or Z but agree about X are not reported. The test
            // runs at the odd element alone, which gives one warning per pair.
            if (other.x != turn.x) {
                warn("pair-eye-mismatch", plug,
                     "gives the eye " + degreesText(turn.x) + " about X, and " + element("inputTarget", even) +
                         ".eyeMatrix gives " + degreesText(other.x) +
                         " while the pair follows: each lid resolves the pair's follow and blink with its own "
                         "element's eye, so the lids follow different eyes and at blink 1 their margins do not meet");
            }
        }
    }

    // Without a mesh the remaining checks have nothing to look at, so the element gets at most one
    // warning here; with one, its frame, vertex counts and weights are checked independently of
    // each other.
    void checkTarget(unsigned int n, const TargetState& target) {
        const std::string it = element("inputTarget", n);
        if (!target.mesh) {
            if (bulges(n)) return; // an odd element bulges without a mesh
            warn("target-without-mesh", it,
                 !carriesBulge(n) ? "holds no inputMesh: the pass skips the element, and nothing of it acts"
                                  : "holds no inputMesh: the pass blends nothing toward it, and it carries no bulge (" +
                                        element("bulgeDisplacement", n) + " and " + element("bulgeRadius", n) +
                                        " are not both set)");
            return;
        }
        checkFrames(n, target);
        // The two texts are the consequence for one vertex and for several; checkVertexCount picks
        // one by how many it finds.
        checkVertexCount(it + ".inputMesh", *target.mesh,
                         {"has no point on it and stays where it is for this target",
                          "have no point on it and stay where they are for this target"});
        // The opposite mesh is optional, so its absence is no trap; a set one is compared like
        // inputMesh, with its own consequence.
        if (target.opposite) {
            checkVertexCount(
                it + ".inputOppositeMesh", *target.opposite,
                {"has no point on it and never moves toward it", "have no point on it and never move toward it"});
        }
        // Reached only with a mesh, so weights on an element that has neither mesh nor bulge are
        // covered by the warning above.
        if (target.weighted && !bulges(n)) {
            warn("weights-without-bulge", it + ".targetWeights",
                 "nothing reads them: target weights act on the bulge alone, which " +
                     (!carriesBulge(n)
                          ? std::string("only odd elements carry")
                          : "needs " + element("bulgeDisplacement", n) + " and " + element("bulgeRadius", n)));
        }
    }

    // Target points are looked up by vertex id: a vertex without one gets nothing from the mesh.
    void checkVertexCount(const std::string& plug, int count, const std::pair<std::string, std::string>& consequence) {
        // Each geometry is compared on its own, since one mesh can be long for one and short for
        // another.
        for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
            const scene::SceneGeometry& geometry = m_scene.geometry[g];
            const int vertices = geometry.mesh.vertexCount();
            if (count == vertices) continue;
            const std::string head = "has " + counted(count, "vertex", "vertices") + " and geometry[" +
                                     std::to_string(g) + "] has " + std::to_string(vertices);
            // Ids run from 0, so the surplus is at the end: a target of 12 vertices for a geometry
            // of 10 has its ids 10 and 11 unread.
            if (count > vertices) {
                const int extra = count - vertices;
                warn("long-target", plug,
                     head + ": its last " + counted(extra, "vertex matches", "vertices match") +
                         " no vertex of the geometry and " + (extra == 1 ? "is" : "are") + " not read",
                     geometryScope(g));
                continue;
            }
            // Without a list of visited vertices, every vertex past the target's end counts as
            // missed.
            long long beyond = vertices - count;
            if (const auto& visited = m_visited[g]) {
                // Counts the visited ids from `count` up, which needs the list sorted ascending.
                // For a geometry of 10 vertices, a target of 6 and visited ids 1, 4, 7, 9,
                // lower_bound stops at 7 and gives 2, not the 4 that the vertex counts alone would
                // give.
                beyond = visited->end() - std::lower_bound(visited->begin(), visited->end(), count);
                if (beyond == 0) continue; // the vertices it misses are not visited
            }
            warn("short-target", plug,
                 head + ": " + counted(beyond, "vertex", "vertices") + " it visits (id " + std::to_string(count) +
                     " and up) " + (beyond == 1 ? consequence.first : consequence.second),
                 geometryScope(g));
        }
    }

    // Also warns when it answers true, and the callers then stop, so a value left at its default
    // is not reported a second time for what that number would do. Arrays without an entry in
    // nullDefault give false.
    bool isDefault(const std::string& array, unsigned int i, double v) {
        const auto found = m_rules.nullDefault.find(array);
        if (found == m_rules.nullDefault.end() || v != found->second) return false;
        warn("element-at-default", element(array, i),
             "holds " + meshio::doubleText(v) +
                 ", the default a null value leaves: the pass reads it as it is, where an "
                 "absent element would count as 0");
        return true;
    }

    // The mesh comes first: when nothing reads the value, what it holds does not matter, and one
    // warning names the cause.
    void checkMemberNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        if (!pairHasMesh(i)) return warn("no-target-mesh", plug, noPairMesh(i));
        if (isDefault(array, i, v)) return;
        // Both signs count and the bound itself passes: 10 and -10 are accepted, 10.5 and -10.5
        // are reported.
        if (array == "blend" && std::abs(v) > kBlendBound) {
            warn("blend-out-of-range", plug,
                 "holds " + meshio::doubleText(v) + ", far outside what the lids take (the check's bound is " +
                     meshio::doubleText(kBlendBound) +
                     " either way): the lid turns along its arc by blend times its target's sweep, and that far it "
                     "wraps around the eye");
        }
        // A follow of 0 asks for no movement, so unset companions take nothing away from it.
        if (array != "follow" || v == 0.0) return;
        // The pass takes an absent element as 0: no angle gives no follow, no amounts no curve.
        const std::string angle = element("followMaxAngle", i), open = element("followOpen", i),
                          close = element("followClose", i);
        // The branches go from the value that stops everything to the one that stops half, so a
        // follow gets one of these warnings at most. They test for absence: an angle or amount set
        // to 0 is taken as meant.
        if (!has("followMaxAngle", i)) {
            warn("follow-without-angle", plug,
                 "does nothing: " + angle + " is unset, which the pass takes as 0 (no follow)");
        } else if (!has("followOpen", i) && !has("followClose", i)) {
            warn("follow-without-amounts", plug,
                 "does nothing: " + open + " and " + close + " are unset, which the pass takes as 0");
        } else if (!has("followOpen", i) || !has("followClose", i)) {
            // Exactly one of the two is set here, so asking about followOpen settles both names.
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
        const unsigned int odd = readIndex(kReadByPair, i);
        // A zero offset loses nothing, so it stays silent. The influence angle is looked up at the
        // pair's odd index, where it is read, even when the offset itself sits on the even member.
        if (array == "offsetMid" && v != MVector::zero && !has("offsetInfluenceAngle", odd)) {
            warn("offset-mid-without-influence", plug,
                 "does nothing: " + element("offsetInfluenceAngle", odd) +
                     " is unset (0), so every vertex reads the offset curves at their ends (offsetIn, "
                     "offsetOut)");
        }
    }

    // Handles an even index completely before the odd one: the even value is not read, so all that
    // matters is what its odd partner holds.
    void checkPairNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        if (!pairHasMesh(i)) return warn("no-target-mesh", plug, noPairMesh(i));
        if (isDefault(array, i, v)) return;
        const unsigned int read = readIndex(kReadByPair, i);
        if (read != i) {
            const std::string odd = element(array, read);
            if (has(array, read)) {
                // Equal values on both indices are harmless and stay silent: 0.5 and 0.5 pass,
                // while 0.5 beside an odd 1 is reported with the 1 that is read instead.
                if (value(array, read) != v) {
                    warn("pair-value-at-even-index", plug,
                         "not read: a pair's " + array + " is read at its odd index, " + odd + " (which holds " +
                             meshio::doubleText(value(array, read)) + ")");
                }
                return;
            }
            // Any array other than blink and blinkBias gets the last text, which is worded for the
            // influence angle; a further array in pairNumbers would need its own consequence here.
            const std::string follows = array == "blink" ? "so the pair never blinks"
                                        : array == "blinkBias"
                                            ? "so the lids meet at bias 0"
                                            : "so every vertex reads the offset curves at their ends";
            warn("pair-value-at-even-index", plug,
                 "not read: a pair's " + array + " is read at its odd index, and " + odd +
                     " is unset (the pass takes 0), " + follows);
            return;
        }
        // Reached for an odd index only, so the blink looked up is the one the pass reads. A blink
        // set on the even member alone does not count.
        if (array == "blinkBias" && !has("blink", i)) {
            warn("bias-without-blink", plug,
                 "does nothing: " + element("blink", i) + " is unset, so the pair never blinks");
        }
    }

    // The tests go from the element to the value: the wrong index, then no element, then what the
    // number does. The first two return, since nothing reads such a value.
    void checkBulgeNumber(const std::string& array, unsigned int i, double v) {
        const std::string plug = element(array, i);
        if (!carriesBulge(i))
            return warn("bulge-at-even-index", plug, "nothing reads it: only odd inputTarget elements bulge");
        // Asks for the element and not for a mesh, because an odd element bulges without one.
        if (!m_targets.count(i)) {
            return warn("bulge-without-element", plug,
                        "nothing reads it: the bulge is carried by " + element("inputTarget", i) +
                            ", which does not exist");
        }
        if (isDefault(array, i, v)) return;
        const std::string other = array == "bulgeDisplacement" ? "bulgeRadius" : "bulgeDisplacement";
        // A value of 0 already says no bulge, so the other half is not missed.
        if (v != 0.0 && !has(other, i)) {
            warn("half-bulge", plug,
                 "does nothing: " + element(other, i) + " is unset, which the pass takes as 0 (no bulge)");
        }
        // The radius is left out, as only the displacement is a push along the axis. With the
        // other half unset bulges() is false, so this never joins the half-bulge warning.
        if (array == "bulgeDisplacement" && bulges(i)) {
            for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
                const LidBox& box = m_facts.boxes[g];
                // For lids 4 units across, a push of 4 passes and 5 is reported. Negative values
                // never exceed the size, and the negated test skips a NaN as well.
                if (box.empty || !(v > box.size())) continue;
                warn("bulge-out-of-range", plug,
                     "pushes " + meshio::doubleText(v) + " on the cone's axis, more than the lids of geometry[" +
                         std::to_string(g) + "] measure across (" + roundedText(box.size()) +
                         "): the lids are thrown off the eye",
                     geometryScope(g));
            }
        }
    }

    // The context and the references below are borrowed from the caller and must outlive the
    // object.
    const TrapContext& m_context;
    const scene::Scene& m_scene;
    const Rules& m_rules;
    const CheckFacts& m_facts;
    // One entry per geometry: sorted vertex ids, or no value when there is no list to narrow the
    // count by.
    const std::vector<std::optional<std::vector<int>>>& m_visited;
    // Array name, then element index, then value. The ordered maps make the warnings come in
    // ascending index.
    std::map<std::string, std::map<unsigned int, double>> m_numbers;
    std::map<std::string, std::map<unsigned int, MVector>> m_triples;
    std::map<unsigned int, TargetState> m_targets;
    std::vector<SceneWarning> m_warnings;
};

} // namespace

// Each call takes a new snapshot, so nothing of an earlier state reaches this one's warnings.
std::vector<SceneWarning> stateTraps(const TrapContext& context) { return StateCheck(context).run(); }

} // namespace check
