// Every claim of the check, played: a value it says is never read changes no byte of a run when
// changed, and a value it says is read otherwise than it looks gives a run that differs from one
// with the value as it looks. Over the examples, the gallery and the demo rig with traps planted.
#include "check/SceneCheck.h"
#include "check/WarningCodes.h"
#include "node/ReadingRules.h"
#include "scene/Evaluation.h"
#include "meshio/ObjReader.h"
#include "scene/Module.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using check::SceneWarning;
using scene::Scene;

// Set by the build, so the tests find the examples from whatever folder they run in. Keep it above
// `kDemoFile`, which is built from it: globals in one source file are initialized in the order
// they are written.
const fs::path kSource = LIDMORPH_SOURCE_DIR;

// The tests in this source use this fixture even though none touches `module` itself: what they
// share is one module loaded around them. Scenes and nodes are made anew by the helpers below, so
// no test depends on another having run.
class CheckProof : public testing::Test {
protected:
    // googletest calls this once before the first test of the suite. The message echo is turned
    // off before the module is loaded, so that the load already runs under that setting.
    static void SetUpTestSuite() {
        driver::setMessageEcho(false);
        module = new scene::LoadedModule(LIDMORPH_MODULE_PATH);
    }
    static void TearDownTestSuite() {
        // The pointer is cleared after the delete so that a later set-up of the same suite, as
        // when the tests are repeated in one process, starts from null.
        delete module;
        module = nullptr;
    }
    static scene::LoadedModule* module;
};
scene::LoadedModule* CheckProof::module = nullptr;

// Read as binary, so line ends stay as they are on disk. A file that cannot be opened gives an
// empty string and no exception; the JSON parser then rejects it where the text is parsed.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scene's text read as if it were `file` (whose folder holds its meshes).
Scene sceneOf(const std::string& text, const fs::path& file) {
    // This node exists for the length of the read. The scene returned outlives it, and `play`
    // makes a node of its own to run the scene on.
    scene::ScopedNode check(scene::kNodeType, "lidMorphCheck");
    return scene::readSceneText(text, file.string(), check.get());
}

// Every frame's points and stored maxima, as the run writes them.
struct Played {
    // One entry per geometry per frame, appended in playing order: two frames of a scene with one
    // geometry give two entries, and with two geometries four. The last entry thus belongs to the
    // last frame.
    std::vector<std::vector<std::array<float, 3>>> points;
    // One entry per frame, each a list of element index and value pairs; `withoutStored` removes
    // pairs by that index.
    std::vector<std::vector<std::pair<unsigned int, double>>> maxima;
    // Compares floats exactly, with no tolerance, because the proofs are about runs that stay the
    // same to the last digit. A NaN in a run would make it unequal even to itself.
    bool operator==(const Played& other) const { return points == other.points && maxima == other.maxima; }
};

// Each run gets its own scoped node, so values stored during one run do not reach the next, and
// two results differ through their scenes alone.
Played play(const Scene& scene) {
    scene::ScopedNode node(scene::kNodeType, scene.name);
    Played played;
    scene::PlayOptions options;
    // The callback is handed each frame as an rvalue, so the point arrays are moved out and not
    // copied. It refers to `played` on the stack, which is sound because `playScene` is done with
    // it before this function returns.
    options.onFrame = [&](scene::FrameResult&& frame) {
        for (auto& points : frame.points) played.points.push_back(std::move(points));
        played.maxima.push_back(frame.maxDisplacement);
    };
    scene::playScene(scene, node.get(), options);
    return played;
}

// The run without the stored maximum `plug` names, when it names one.
Played withoutStored(Played played, const std::string& plug) {
    // Expects the long name, as `longPath` gives it. Any other plug returns the run untouched, so
    // the caller can pass each warning's plug without asking what it is.
    const std::string prefix = "maxDisplacement[";
    if (plug.compare(0, prefix.size(), prefix) != 0) return played;
    // For "maxDisplacement[5]" the text after the prefix is "5]"; `stoul` stops at the bracket and
    // gives 5, and pairs with index 5 are then dropped from each frame.
    const unsigned int index = static_cast<unsigned int>(std::stoul(plug.substr(prefix.size())));
    for (auto& frame : played.maxima) {
        frame.erase(std::remove_if(frame.begin(), frame.end(), [&](const auto& m) { return m.first == index; }),
                    frame.end());
    }
    return played;
}

// Turns a short spelling into the full one, as "wl[0].w[3]" into "weightList[0].weights[3]".
// Scenes may use either, while the warnings are compared by the full name, so plugs go through
// here before they are matched.
std::string longPath(const std::string& plug) {
    scene::ScopedNode node(scene::kNodeType, "lidMorphPaths");
    return driver::longPath(node.get(), plug);
}

// A plain prefix test would be too wide: "blinkBias[0]" begins with "blink" but is another
// attribute. The character after the prefix must be a dot or a bracket, so
// "inputTarget[2].eyeMatrix" is below "inputTarget[2]" and "inputTarget[20]" is not below
// "inputTarget[2".
bool below(const std::string& plug, const std::string& top) {
    return plug.compare(0, top.size(), top) == 0 &&
           (plug.size() == top.size() || plug[top.size()] == '.' || plug[top.size()] == '[');
}

// Another value of the same kind, within the plug's limits.
void perturb(scene::PlugValue& value, const driver::PlugInfo& info, int vertices) {
    using Kind = scene::PlugValue::Kind;
    switch (value.kind) {
    case Kind::Element:
        // There is no number to shift in this kind, so the value is replaced by a plain 0.25.
        value = scene::PlugValue::ofNumber(0.25);
        break;
    case Kind::Number: {
        const double up = value.number + 0.25, down = value.number - 0.25;
        // Tries a step up, then a step down, then falls back to the minimum. With limits 0 to 1, a
        // value of 1 cannot become 1.25 and becomes 0.75; with limits 0 to 0.2, a value of 0.1
        // fits neither way and becomes 0. A missing limit counts as no limit.
        value.number = !info.max || up <= *info.max ? up : !info.min || down >= *info.min ? down : *info.min;
        break;
    }
    case Kind::Triple:
        // The step differs on each axis, so the change is neither a uniform shift nor confined to
        // one component.
        value = scene::PlugValue::ofTriple(value.triple() + MVector(0.1, 0.2, 0.3));
        break;
    case Kind::Matrix: {
        MMatrix matrix = value.matrix();
        // Row 3 holds the translation and rows 0 to 2 the axes. Both parts are touched, so a
        // reader of the position alone or of the orientation alone would show the change.
        matrix.matrix[3][0] += 0.5;
        matrix.matrix[1][2] += 0.1;
        value = scene::PlugValue::ofMatrix(matrix);
        break;
    }
    case Kind::Mesh: {
        // Only what the check says is not read: the points beyond the geometry's.
        std::vector<float> points = value.mesh().pointArray();
        // The array is flat, three floats to a point. With 100 vertices in the geometry and 101 in
        // the target, floats 300 to 302 move and the first 300 stay. A mesh with no points to
        // spare comes out unchanged.
        for (std::size_t p = static_cast<std::size_t>(vertices) * 3; p < points.size(); ++p) points[p] += 0.5f;
        value = scene::PlugValue::ofMesh(
            driver::Mesh::fromArrays(points, value.mesh().faceCounts(), value.mesh().faceVertices()));
        break;
    }
    case Kind::Elements: {
        lidhost::driver::ElementValues elements = value.elements();
        // An element without a value counts as 0 here and so becomes 0.25; the others move up by
        // 0.25.
        for (auto& element : elements) element.second = element.second.value_or(0.0) + 0.25;
        value = scene::PlugValue::ofElements(std::move(elements));
        break;
    }
    }
}

// The scene with every value the scene gives to `plug` or below it changed; how many.
int changeValues(Scene& scene, const std::string& plug) {
    scene::ScopedNode node(scene::kNodeType, "lidMorphPaths");
    int vertices = 0;
    // The largest geometry decides where a target's spare points begin: a point past its count is
    // past that of each smaller geometry too.
    for (const auto& geometry : scene.geometry) vertices = std::max(vertices, geometry.mesh.vertexCount());
    int changed = 0;
    // Names are resolved on the node before matching, so an action that uses a short name is found
    // as well. `plug` itself must already be a long name, as it is not resolved here.
    const auto change = [&](std::vector<scene::PlugAction>& actions) {
        for (scene::PlugAction& action : actions) {
            if (!below(driver::longPath(node.get(), action.plug), plug)) continue;
            perturb(action.value, driver::plugInfo(node.get(), action.plug), vertices);
            ++changed;
        }
    };
    // The frames are changed along with the setup, since a frame that sets the plug again would
    // otherwise put the old value back and hide a difference.
    change(scene.setup);
    for (auto& frame : scene.frames) change(frame.sets);
    return changed;
}

// The demo rig with `planted` set over its values and `erased` left out.
std::string demoWith(const Json& planted, const std::vector<std::string>& erased = {}, bool keepFrames = true) {
    Json scene = Json::parse(fileText(kSource / "examples" / "demo" / "scene.json"));
    // Erasing comes before planting, so a key given in both ends up planted. Keys are matched as
    // text and must be spelled as in the demo's scene; erasing one that is absent does nothing.
    for (const std::string& key : erased) scene["setAttr"].erase(key);
    for (const auto& item : planted.items()) scene["setAttr"][item.key()] = item.value();
    // Two empty frames replace the demo's own, so nothing set per frame can override what was
    // planted, and the scene still has frames to play.
    if (!keepFrames) scene["frames"] = Json::array({Json::object(), Json::object()});
    return scene.dump();
}

// Serves as the location that mesh names such as "upper_closed.obj" are resolved against. The
// scene text comes from the caller, so this path is not what supplies it.
const fs::path kDemoFile = kSource / "examples" / "demo" / "planted.json";

// rotateX 20 then rotateY 30 as a joint ordered xyz turns, and the same look as a joint ordered
// zyx turns: what follow should read.
const MMatrix kXyzTurn = [] {
    // With row vectors this is the X turn times the Y turn. Row 1 shows it: (0, 0.9397, 0.3420)
    // turned by 30 degrees about Y gives 0.3420 * 0.5 = 0.1710 in x and 0.3420 * 0.8660 = 0.2962
    // in z.
    const double rows[4][4] = {{0.8660254038, 0, -0.5, 0},
                               {0.1710100717, 0.9396926208, 0.2961981327, 0},
                               {0.4698463104, -0.3420201433, 0.8137976813, 0},
                               {0, 0, 0, 1}};
    return MMatrix(rows);
}();
// The same sixteen numbers as `kXyzTurn`, row by row, in the form a scene holds. Keep the digits
// identical in both: a test below compares the matrix read from the scene with `kXyzTurn` exactly.
const Json kTurnedInXyz = {0.8660254038,
                           0,
                           -0.5,
                           0,
                           0.1710100717,
                           0.9396926208,
                           0.2961981327,
                           0,
                           0.4698463104,
                           -0.3420201433,
                           0.8137976813,
                           0,
                           0,
                           0,
                           0,
                           1};
const MMatrix kZyxTurn = [] {
    // The same two turns multiplied the other way round, Y before X. Here the X axis picks up the
    // tilt (0.1710 in y) and the Y axis keeps an x of 0, the reverse of `kXyzTurn`.
    const double rows[4][4] = {{0.8660254038, 0.1710100717, -0.4698463104, 0},
                               {0, 0.9396926208, 0.3420201433, 0},
                               {0.5, -0.2961981327, 0.8137976813, 0},
                               {0, 0, 0, 1}};
    return MMatrix(rows);
}();

std::vector<std::pair<std::string, Scene>> scenesToProve() {
    std::vector<std::pair<std::string, Scene>> scenes;
    // Walks the subfolders too, so a .json file added anywhere under the examples joins both
    // proofs and has to be readable as a scene.
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "examples")) {
        if (entry.path().extension() == ".json")
            scenes.emplace_back(entry.path().string(), sceneOf(fileText(entry.path()), entry.path()));
    }
    // The upper lid's target with one vertex more than the lids.
    const driver::Mesh upper =
        meshio::readObjMesh(kSource / "examples" / "demo" / "upper_closed.obj", "upper_closed.obj");
    // Given as bare points, without faces, so that its length can be changed freely: the copied
    // points first, then one extra at the end.
    Json longerTarget = {{"points", Json::array()}};
    for (const auto& point : upper.points()) longerTarget["points"].push_back({point[0], point[1], point[2]});
    longerTarget["points"].push_back({0.5, 0.5, 0.5});
    Json shorterTarget = longerTarget;
    // The first cut takes off the extra point just added and the other 40 go into the target
    // itself, which leaves it 40 vertices short of the lids.
    for (int cut = 0; cut < 41; ++cut) shorterTarget["points"].erase(shorterTarget["points"].size() - 1);
    // A turn of 30 degrees about Y, with no tilt.
    const Json turned = {0.8660254038, 0, -0.5, 0, 0, 1, 0, 0, 0.5, 0, 0.8660254038, 0, 0, 0, 0, 1};
    const Json turnedInXyz = kTurnedInXyz;
    // 20 degrees down with the X axis scaled to 0.
    const Json flattened = {0, 0, 0, 0, 0, 0.9396926208, 0.3420201433, 0, 0, -0.3420201433, 0.9396926208,
                            0, 0, 0, 0, 1};
    // Between them and the examples, these scenes must raise the codes the two proofs ask for;
    // taking one out can leave a code unplayed and fail a test. The name is what a failure prints.
    // "bias without blink" also drops the demo's frames, which could set the erased blink again.
    const std::vector<std::pair<std::string, std::string>> planted = {
        {"values nothing reads", demoWith({{"blink[0]", 0.5},
                                           {"blinkBias[0]", 0.3},
                                           {"offsetInfluenceAngle[0]", 90},
                                           {"blend[4]", 1},
                                           {"twist[5]", 0.2},
                                           {"maxDisplacement[5]", 0.1},
                                           {"bulgeDisplacement[4]", 0.1},
                                           {"bulgeRadius[4]", 30},
                                           {"bulgeDisplacement[7]", 0.1},
                                           {"bulgeRadius[7]", 20},
                                           {"inputTarget[2].eyeMatrix", turned},
                                           {"it[0].tw[3]", 0.5},
                                           {"weightList[1].weights[0]", 0.5},
                                           {"weightList[0].weights[900]", 0.5}})},
        {"stored values measured anew", demoWith({{"maxDisplacement[1]", 0.2}})},
        {"follow without its angle or amounts", demoWith({}, {"followMaxAngle[0]", "followOpen[1]", "followClose[1]"})},
        {"a target longer than the lids", demoWith({{"inputTarget[1].inputMesh", longerTarget}})},
        {"half a bulge, no influence", demoWith({}, {"bulgeRadius[1]", "offsetInfluenceAngle[1]"})},
        {"bias without blink", demoWith({}, {"blink[1]"}, false)},
        {"values read otherwise",
         demoWith({{"blend[0]", 25},
                   {"twist[0]", nullptr},
                   {"inputTarget[0].inputMatrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3.2, 151.5, 40, 1}},
                   {"inputTarget[0].eyeMatrix", turnedInXyz},
                   {"inputTarget[1].eyeMatrix", turnedInXyz}})},
        {"an eye that lost an axis",
         demoWith({{"inputTarget[0].eyeMatrix", flattened}, {"inputTarget[1].eyeMatrix", flattened}})},
        {"a pair on one lid", demoWith({{"inputTarget[0].inputMesh", "upper_closed.obj"}})},
        {"a pair swapped", demoWith({{"inputTarget[0].inputMesh", "upper_closed.obj"},
                                     {"inputTarget[1].inputMesh", "lower_closed.obj"}})},
        {"a short target, a bulge too strong",
         demoWith({{"inputTarget[1].inputMesh", shorterTarget}, {"bulgeDisplacement[1]", 4}})},
        {"the lids given different eyes",
         demoWith({{"inputTarget[0].eyeMatrix",
                    {1, 0, 0, 0, 0, 0.9848077530, 0.1736481777, 0, 0, -0.1736481777, 0.9848077530, 0, 0, 0, 0, 1}}})},
        {"a singular frame",
         demoWith({{"inputTarget[1].inputMatrix", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3.2, 151.5, 0.8, 1}}})},
    };
    for (const auto& [name, text] : planted) scenes.emplace_back(name, sceneOf(text, kDemoFile));
    return scenes;
}

TEST_F(CheckProof, AValueNeverReadChangesNoByteWhenChanged) {
    // Collects the codes that were played, for the completeness check after the loop.
    std::set<std::string> proven;
    for (const auto& [name, scene] : scenesToProve()) {
        SCOPED_TRACE(name);
        // Played once per scene and compared with the changed run of each warning, which keeps the
        // number of runs down.
        const Played base = play(scene);
        for (const SceneWarning& warning : check::checkScene(scene)) {
            const check::WarningCode* code = check::findWarningCode(warning.code);
            ASSERT_NE(code, nullptr) << warning.code;
            // Goes on only with codes that claim a value is unread, and only when the warning
            // names the plug to change.
            if (!code->unread || warning.plug.empty()) continue;
            SCOPED_TRACE(warning.code + ": " + warning.where + ": " + warning.what);
            // A fresh copy for each warning, so that one change is tested at a time and cannot
            // mask another.
            Scene changed = scene;
            // Without a match the scene would be played unchanged and the comparison would pass
            // while proving nothing.
            ASSERT_GT(changeValues(changed, warning.plug), 0);
            // A stored maximum nothing reads is still reported as it is: the run's other bytes stay.
            EXPECT_TRUE(withoutStored(play(changed), warning.plug) == withoutStored(base, warning.plug));
            proven.insert(warning.code);
        }
    }
    // Each code that names a plug's value, proven at least once.
    for (const check::WarningCode& code : check::warningCodes()) {
        const std::string c = code.code;
        // These two codes are left out of the completeness check. Any other code marked unread
        // needs a scene that raises it, so adding one to the table without a scene fails here.
        if (code.unread && c != "empty-members" && c != "remove-missing") {
            EXPECT_TRUE(proven.count(c)) << c << " was never played";
        }
    }
}

TEST_F(CheckProof, AValueReadOtherwiseGivesAnotherRunThanItLooks) {
    std::set<std::string> shown;
    for (const auto& [name, scene] : scenesToProve()) {
        const std::vector<SceneWarning> warnings = check::checkScene(scene);
        if (warnings.empty()) continue;
        SCOPED_TRACE(name);
        const Played base = play(scene);
        for (const SceneWarning& warning : warnings) {
            SCOPED_TRACE(warning.code + ": " + warning.where + ": " + warning.what);
            // The scene as a reader would take it: each branch below swaps the value in question
            // for the one it seems to be, and the run must then differ from `base`.
            Scene looks = scene;
            // Changes setup actions alone, and those whose long name is exactly the warning's
            // plug. If none matches, `looks` stays equal to the scene and the comparison at the
            // end of the loop fails, so a miss does not go unnoticed.
            const auto replace = [&](const std::function<void(scene::PlugValue&)>& as) {
                for (scene::PlugAction& action : looks.setup) {
                    if (longPath(action.plug) == warning.plug) as(action.value);
                }
            };
            if (warning.code == "element-at-default") {
                // As it looks: no element, which counts as 0.
                looks.setup.erase(
                    std::remove_if(looks.setup.begin(), looks.setup.end(),
                                   [&](const scene::PlugAction& a) { return longPath(a.plug) == warning.plug; }),
                    looks.setup.end());
            } else if (warning.code == "blend-out-of-range") {
                // A blend above the range, such as the planted 25, looks like a lid fully closed,
                // which is 1.
                replace([](scene::PlugValue& v) { v.number = 1.0; });
            } else if (warning.code == "singular-frame" || warning.code == "far-frame") {
                // As it looks: a frame of the eye's, at the lids.
                replace([](scene::PlugValue& v) {
                    // A default MMatrix is the identity, so setting row 3 gives an unturned frame
                    // at that position. The planted singular frame has the same origin with its
                    // axes at 0; the far one sits at z 40 instead of 0.8.
                    MMatrix frame;
                    frame.matrix[3][0] = 3.2;
                    frame.matrix[3][1] = 151.5;
                    frame.matrix[3][2] = 0.8;
                    v = scene::PlugValue::ofMatrix(frame);
                });
            } else if (warning.code == "short-target") {
                // As it looks: the whole target.
                const driver::Mesh upper =
                    meshio::readObjMesh(kSource / "examples" / "demo" / "upper_closed.obj", "upper_closed.obj");
                // The upper lid's mesh suits whatever plug is named here because the planted short
                // target is cut from that same mesh.
                replace([&](scene::PlugValue& v) { v = scene::PlugValue::ofMesh(upper); });
            } else if (warning.code == "bulge-out-of-range") {
                // Thrown off the eye: some vertex moves farther than the lids measure across.
                const auto& lids = scene.geometry[0].mesh.points();
                // The box starts inside out, with low above high, so the first point sets both
                // ends on each axis.
                float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f}, farthest = 0.0f;
                for (const auto& p : lids) {
                    for (int a = 0; a < 3; ++a) {
                        low[a] = std::min(low[a], p[a]);
                        high[a] = std::max(high[a], p[a]);
                    }
                }
                // Each entry is matched by vertex index with the first geometry, so this measure
                // fits scenes that deform that one geometry.
                for (const auto& frame : base.points) {
                    for (std::size_t v = 0; v < frame.size(); ++v) {
                        const float dx = frame[v][0] - lids[v][0], dy = frame[v][1] - lids[v][1],
                                    dz = frame[v][2] - lids[v][2];
                        farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy + dz * dz));
                    }
                }
                // The diagonal of the lids' bounding box: a box of 3 by 4 by 0 measures 5 across,
                // and some vertex then has to travel more than 5.
                const float size =
                    std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                              (high[2] - low[2]) * (high[2] - low[2]));
                EXPECT_GT(farthest, size);
                // This branch proves its claim by distance and has no second run to compare, so it
                // records the code itself and skips the shared comparison below.
                shown.insert(warning.code);
                continue;
            } else if (warning.code == "pair-eye-mismatch") {
                // As it looks: both lids follow the one eye (the even element's, which carries no bulge).
                MMatrix eye;
                // If the setup gives the plug more than once, the last value is the one kept, as
                // it would be after setting them in order. With none, the eye stays the identity.
                for (const scene::PlugAction& action : scene.setup) {
                    if (longPath(action.plug) == "inputTarget[0].eyeMatrix") eye = action.value.matrix();
                }
                replace([&](scene::PlugValue& v) { v = scene::PlugValue::ofMatrix(eye); });
            } else if (warning.code == "eye-turns-sideways") {
                // As it looks: the same rotateX and rotateY on a joint ordered zyx.
                replace([](scene::PlugValue& v) {
                    // `kZyxTurn` is the counterpart of this one turn only. A scene with a
                    // different sideways eye would need its own replacement, and this line makes
                    // it fail here instead of being compared with the wrong matrix.
                    EXPECT_TRUE(v.matrix() == kXyzTurn);
                    v = scene::PlugValue::ofMatrix(kZyxTurn);
                });
            } else if (warning.code == "singular-eye") {
                // As it looks: the axis scaled to 0 given its length again.
                replace([](scene::PlugValue& v) {
                    MMatrix m = v.matrix();
                    const MVector y(m[1][0], m[1][1], m[1][2]);
                    const MVector z(m[2][0], m[2][1], m[2][2]);
                    // The cross product of the two remaining axes restores the lost one. For the
                    // planted eye, (0, 0.9397, 0.3420) and (0, -0.3420, 0.9397) give (1, 0, 0), of
                    // length 1 because the two are perpendicular unit vectors. This covers a lost
                    // X axis, not a lost Y or Z.
                    const MVector x = y ^ z;
                    m.matrix[0][0] = x.x;
                    m.matrix[0][1] = x.y;
                    m.matrix[0][2] = x.z;
                    v = scene::PlugValue::ofMatrix(m);
                });
            } else if (warning.code == "pair-same-side" || warning.code == "pair-swapped") {
                // As it looks: each lid's target in its slot.
                const driver::Mesh lower =
                    meshio::readObjMesh(kSource / "examples" / "demo" / "lower_closed.obj", "lower_closed.obj");
                const driver::Mesh upper =
                    meshio::readObjMesh(kSource / "examples" / "demo" / "upper_closed.obj", "upper_closed.obj");
                // Both slots are set whichever plug the warning names, since undoing a swap takes
                // both meshes.
                for (scene::PlugAction& action : looks.setup) {
                    const std::string plug = longPath(action.plug);
                    if (plug == "inputTarget[0].inputMesh") action.value = scene::PlugValue::ofMesh(lower);
                    if (plug == "inputTarget[1].inputMesh") action.value = scene::PlugValue::ofMesh(upper);
                }
            } else {
                // Codes that are not about a value read otherwise have no look to play and are
                // left out of `shown`.
                continue;
            }
            EXPECT_FALSE(play(looks) == base);
            shown.insert(warning.code);
        }
    }
    // The sets must be equal, so this fails when a listed code was never raised and also when a
    // branch is added above without listing its code here.
    EXPECT_EQ(shown, (std::set<std::string>{"element-at-default", "blend-out-of-range", "singular-frame", "far-frame",
                                            "eye-turns-sideways", "pair-eye-mismatch", "short-target",
                                            "bulge-out-of-range", "singular-eye", "pair-same-side", "pair-swapped"}));
}

// Rig mistakes a rigger makes, planted on the demo rig one at a time: each is caught, by its code,
// and nothing else is said of it.
TEST_F(CheckProof, PlantedRigMistakesAreCaughtEachByItsCode) {
    const Json flattened = {0, 0, 0, 0, 0, 0.9396926208, 0.3420201433, 0, 0, -0.3420201433, 0.9396926208,
                            0, 0, 0, 0, 1};
    // The Y axis is 0 while the position stays at the eye, so the parent is singular though the
    // eye's own matrix is left alone.
    const Json parentFlat = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3.2, 151.5, 0.8, 1};
    // A tilt of 10 degrees about X, given to one lid's eye so that the pair disagrees.
    const Json tilted = {1, 0, 0, 0, 0, 0.9848077530, 0.1736481777, 0, 0, -0.1736481777, 0.9848077530, 0, 0, 0, 0, 1};
    const Json identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // `planted` and `erased` go to `demoWith`; `codes` is the complete set the check should give,
    // not a minimum. An empty `planted` changes nothing.
    struct Mistake {
        const char* name;
        Json planted;
        std::vector<std::string> erased;
        std::set<std::string> codes;
    };
    // Two mistakes expect two codes each: moving a value from the odd element to the even one is
    // wrong where it lands and also leaves something behind, a bias without its blink or weights
    // without their bulge.
    const std::vector<Mistake> mistakes = {
        {"both targets on the upper lid", {{"inputTarget[0].inputMesh", "upper_closed.obj"}}, {}, {"pair-same-side"}},
        {"both targets on the lower lid", {{"inputTarget[1].inputMesh", "lower_closed.obj"}}, {}, {"pair-same-side"}},
        {"the lids swapped",
         {{"inputTarget[0].inputMesh", "upper_closed.obj"}, {"inputTarget[1].inputMesh", "lower_closed.obj"}},
         {},
         {"pair-swapped"}},
        {"the eye's X axis scaled to 0",
         {{"inputTarget[0].eyeMatrix", flattened}, {"inputTarget[1].eyeMatrix", flattened}},
         {},
         {"singular-eye"}},
        {"the eye's parent flattened", {{"inputTarget[1].eyeParentMatrix", parentFlat}}, {}, {"singular-eye"}},
        {"the eye joint ordered xyz",
         {{"inputTarget[0].eyeMatrix", kTurnedInXyz}, {"inputTarget[1].eyeMatrix", kTurnedInXyz}},
         {},
         {"eye-turns-sideways"}},
        {"blink keyed on the lower lid",
         {{"blink[0]", 0.5}},
         {"blink[1]"},
         {"pair-value-at-even-index", "bias-without-blink"}},
        {"follow without its angle", {}, {"followMaxAngle[1]"}, {"follow-without-angle"}},
        {"the lids given different eyes", {{"inputTarget[0].eyeMatrix", tilted}}, {}, {"pair-eye-mismatch"}},
        {"the frame left unconnected", {{"inputTarget[1].inputMatrix", identity}}, {}, {"far-frame"}},
        {"a blend left at -1000", {{"blend[1]", nullptr}}, {}, {"element-at-default"}},
        {"the bulge on the lower lid",
         {{"bulgeDisplacement[0]", 0.12}, {"bulgeRadius[0]", 50}},
         {"bulgeDisplacement[1]", "bulgeRadius[1]"},
         {"bulge-at-even-index", "weights-without-bulge"}}, // the demo's targetWeights, on the upper lid
    };
    for (const Mistake& mistake : mistakes) {
        SCOPED_TRACE(mistake.name);
        // The frames keep what the rig does otherwise; the planted values hold from the start.
        const Scene scene = sceneOf(demoWith(mistake.planted, mistake.erased, false), kDemoFile);
        // A set, so a code raised for both lids counts once.
        std::set<std::string> codes;
        for (const SceneWarning& warning : check::checkScene(scene)) codes.insert(warning.code);
        // Equality also catches extra codes, which means the demo rig must raise none of its own
        // when played without its frames.
        EXPECT_EQ(codes, mistake.codes);
    }
}

// A pair wired to the wrong lids blinks wrong, as the check says: with both targets on the upper
// lid a blink at bias 0.5 leaves the lower lid where it is; swapped, bias 0 keeps the upper lid
// still and brings the lower one all the way up, where the pair wired right does the opposite.
TEST_F(CheckProof, APairOnTheWrongLidsBlinksWrong) {
    const fs::path demo = kSource / "examples" / "demo";
    const auto pointsOf = [&](const char* file) { return meshio::readObjMesh(demo / file, file).points(); };
    const auto rest = pointsOf("lids.obj");
    // The vertices each target moves: a lid.
    const auto lidOf = [&](const char* file) {
        // Vertices are compared by index, so the target needs at least as many as the rest mesh,
        // in the same order. A move above 0.0001 on one axis is enough, and the break keeps a
        // vertex from being listed twice.
        const auto closed = pointsOf(file);
        std::vector<std::size_t> ids;
        for (std::size_t v = 0; v < rest.size(); ++v) {
            for (int a = 0; a < 3; ++a) {
                if (std::abs(closed[v][a] - rest[v][a]) > 1e-4f) {
                    ids.push_back(v);
                    break;
                }
            }
        }
        return ids;
    };
    const std::vector<std::size_t> lower = lidOf("lower_closed.obj"), upper = lidOf("upper_closed.obj");
    // An empty lid would measure a distance of 0, and the checks that a lid stays still would pass
    // without looking at anything.
    ASSERT_FALSE(lower.empty());
    ASSERT_FALSE(upper.empty());
    // The greatest distance from rest among the given lid's vertices; the other lid's movement
    // does not enter into it.
    const auto farthest = [&](const std::vector<std::array<float, 3>>& points, const std::vector<std::size_t>& lid) {
        float most = 0.0f;
        for (std::size_t v : lid) {
            const float dx = points[v][0] - rest[v][0], dy = points[v][1] - rest[v][1], dz = points[v][2] - rest[v][2];
            most = std::max(most, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        return most;
    };
    struct Wiring {
        std::string name, even, odd;
        double bias;
        std::string code; // the check's, empty for none
        bool lowerMoves, upperMoves;
    };
    // At bias 0 the odd element's target does the whole blink, so the lid moved is the one whose
    // mesh sits in that slot: the upper when wired right, the lower when swapped. At 0.5 both
    // targets move, but with the upper mesh in both slots nothing reaches the lower lid.
    const std::vector<Wiring> wirings = {
        {"right, bias 0.5", "lower_closed.obj", "upper_closed.obj", 0.5, "", true, true},
        {"right, bias 0", "lower_closed.obj", "upper_closed.obj", 0.0, "", false, true},
        {"on the upper lid, bias 0.5", "upper_closed.obj", "upper_closed.obj", 0.5, "pair-same-side", false, true},
        {"swapped, bias 0", "upper_closed.obj", "lower_closed.obj", 0.0, "pair-swapped", true, false},
    };
    for (const Wiring& wiring : wirings) {
        SCOPED_TRACE(wiring.name);
        // No bulge and no offsets, which move a lid whatever its blend.
        const Scene scene =
            sceneOf(demoWith({{"inputTarget[0].inputMesh", wiring.even},
                              {"inputTarget[1].inputMesh", wiring.odd},
                              {"blink[1]", 1.0},
                              {"blinkBias[1]", wiring.bias}},
                             {"bulgeDisplacement[1]", "bulgeRadius[1]", "offsetMid[0]", "offsetMid[1]"}, false),
                    kDemoFile);
        std::vector<std::string> codes;
        for (const SceneWarning& warning : check::checkScene(scene)) {
            // Other codes are passed over, because the values left out of this rig can raise some
            // of their own, such as weights without a bulge.
            if (warning.code.rfind("pair-", 0) == 0) codes.push_back(warning.code);
        }
        // A list and not a set, so the same pair warning given twice fails too.
        EXPECT_EQ(codes, wiring.code.empty() ? std::vector<std::string>{} : std::vector<std::string>{wiring.code});
        const Played played = play(scene);
        ASSERT_FALSE(played.points.empty());
        // Tested for equality with the expectation, so a lid that moves when it should rest fails
        // just like one that rests when it should move. The last entry is the final frame.
        EXPECT_EQ(farthest(played.points.back(), lower) > 0.01f, wiring.lowerMoves);
        EXPECT_EQ(farthest(played.points.back(), upper) > 0.01f, wiring.upperMoves);
    }
}

} // namespace

namespace {

// JSON holds no NaN, but a scene made in code (or a weight set from Python) may.
TEST_F(CheckProof, SaysNaNWeights) {
    Scene scene = sceneOf(fileText(kSource / "examples" / "demo" / "scene.json"), kDemoFile);
    // The higher vertex comes first and the spellings are mixed, so the warning cannot get vertex
    // 3 from the order of setting or from one form of the name. The third weight is an ordinary
    // 0.5 and must not be counted.
    for (const char* plug : {"weightList[0].weights[7]", "wl[0].w[3]", "wl[0].w[5]"}) {
        scene::PlugAction action;
        action.plug = plug;
        action.value = scene::PlugValue::ofNumber(std::string(plug) == "wl[0].w[5]" ? 0.5 : std::nan(""));
        action.where = "setAttr \"" + action.plug + "\"";
        // Added after the scene's own setup, so these weights come last for their vertices.
        scene.setup.push_back(action);
    }
    const std::vector<SceneWarning> warnings = check::checkScene(scene);
    // Both NaN weights share one warning, and the demo scene must raise nothing else.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].code, "weight-nan");
    // The plug is given by its long name, while `where` keeps the short spelling the action was
    // written with.
    EXPECT_EQ(warnings[0].plug, "weightList[0].weights[3]");
    EXPECT_EQ(warnings[0].where, "setAttr \"wl[0].w[3]\"");
    EXPECT_EQ(warnings[0].what, "2 painted weights are NaN (the first at vertex 3): the pass scales a vertex's "
                                "movement by its weight");
}

} // namespace

namespace {

// The reading table the check takes its rules from names every per-target array the node has,
// so that a new one cannot go unchecked.
TEST_F(CheckProof, TheReadingTableCoversTheNodesArrays) {
    std::set<std::string> arrays, ruled;
    for (const driver::AttributeInfo& a : driver::nodeTypeInfo(scene::kNodeType).attributes) {
        // Keeps top-level numeric arrays. Arrays nested under a parent, and those of another kind,
        // are outside the table's scope.
        if (a.array && a.parent.empty() && a.kind == "numeric") arrays.insert(a.name);
    }
    for (unsigned int r = 0; r < kReadingRuleCount; ++r) ruled.insert(kReadingRules[r].attribute);
    // Works both ways: an array without a rule fails, and so does a rule for an attribute the node
    // does not have.
    EXPECT_EQ(ruled, arrays);
}

} // namespace
