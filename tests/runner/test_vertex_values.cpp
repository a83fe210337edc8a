// Arrays indexed by vertex id (painted weights, a target's weights) given whole, as a list or
// an object of vertex id: number, play exactly as one key per vertex; and a scene of many keys
// costs time in proportion to its size.
#include "LidFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>

using namespace runner_tests;

namespace {

// The lid bulging toward its odd target, with `plugs` (comma first) after its values and a
// second frame that sets `later`.
std::string bulgingLid(const std::string& plugs, const std::string& later) {
    return R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "lid.obj"}],
  "setAttr": {"inputTarget[1].inputMesh": {"points": [[-0.5, 0.6, 0.8], [0, 0.6, 0.8], [0.5, 0.6, 0.8],
                                                      [-0.5, 0, 1], [0, 0, 1], [0.5, 0, 1]]},
              "blend[1]": 0.5, "bulgeDisplacement[1]": 0.2, "bulgeRadius[1]": 60)" +
           plugs + R"(},
  "frames": [{}, {"setAttr": {)" +
           later + "}}]}";
}

TEST_F(SceneRun, ListsAndObjectsPlayExactlyAsOneKeyPerVertex) {
    // The same values three ways; null leaves an element at its default, as on a key. A later
    // list sets its own elements and keeps the others.
    const std::string keys = bulgingLid(R"(, "it[1].tw[0]": 0.25, "it[1].tw[1]": 0, "it[1].tw[2]": null,
        "it[1].tw[4]": 0.5, "weightList[0].weights[1]": 0.5, "weightList[0].weights[5]": 0)",
                                        R"("it[1].tw[0]": 1)");
    const std::string whole = bulgingLid(R"(, "it[1].tw": [0.25, 0, null], "inputTarget[1].targetWeights[4]": 0.5,
        "wl[0].w": [1, 0.5, 1, 1, 1, 0])",
                                         R"("it[1].tw": [1])");
    const std::string sparse = bulgingLid(R"(, "it[1].tw": {"4": 0.5, "2": null, "01": 0, "0": 0.25},
        "weightList[0].weights": {"5": 0, "1": 0.5})",
                                          R"("it[1].tw": {"0": 1})");
    const std::string unweighted = bulgingLid("", R"("it[1].tw[0]": 1)");

    ASSERT_EQ(run(unweighted).status, 0);
    const std::string plain = readFile(out / "report.json");
    ASSERT_EQ(run(keys).status, 0);
    const std::string expected = readFile(out / "report.json");
    const std::string expectedFrame = readFile(out / "geo0_frame0002.obj");
    EXPECT_NE(expected, plain) << "the target weights act";
    for (const std::string& scene : {whole, sparse}) {
        const ProcessResult result = run(scene);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(readFile(out / "report.json"), expected) << scene;
        EXPECT_EQ(readFile(out / "geo0_frame0002.obj"), expectedFrame) << scene;
    }

    // The report holds the frame's results and never lists the weights.
    const nlohmann::json report = nlohmann::json::parse(expected);
    for (const nlohmann::json& frame : report["frames"]) {
        std::vector<std::string> keysOfFrame, keysOfGeometry;
        for (const auto& item : frame.items()) keysOfFrame.push_back(item.key());
        for (const auto& item : frame["geometry"][0].items()) keysOfGeometry.push_back(item.key());
        std::sort(keysOfFrame.begin(), keysOfFrame.end());
        EXPECT_EQ(keysOfFrame, (std::vector<std::string>{"computeDisplacements", "frame", "geometry", "maxDisplacement",
                                                         "messages"}));
        EXPECT_EQ(keysOfGeometry, std::vector<std::string>{"points"});
    }
}

// A scene of `keys` painted weights, one key each, on a mesh with as many vertices; `last`
// (comma first) after them.
std::string manyKeys(TempFolder& folder, int keys, const std::string& last = "") {
    std::string obj, plugs;
    for (int v = 0; v < keys; ++v) {
        obj += "v " + std::to_string(v) + " 0 1\n";
        plugs += (v ? ", " : "") + ("\"weightList[0].weights[" + std::to_string(v) + "]\": 0.5");
    }
    const std::string mesh = "lid" + std::to_string(keys) + ".obj";
    folder.write(mesh, obj);
    const std::string scene = "scene" + std::to_string(keys) + (last.empty() ? "" : "bad") + ".json";
    folder.write(scene, R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": ")" + mesh + R"("}], "setAttr": {)" +
                            plugs + last + "}}");
    return scene;
}

// The processor time of the children waited for so far: what another process's load changes
// least, unlike the time on the clock.
double childSeconds() {
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double checkSeconds(const TempFolder& folder, const std::string& scene, int status = 0) {
    const double before = childSeconds();
    const ProcessResult checked = lidmorph({"check", scene}, folder.path());
    EXPECT_EQ(checked.status, status) << checked.out << checked.err;
    return childSeconds() - before;
}

// A growth, not a speed: keys found one by one among those read before cost n² (4 × the keys
// took 16 × the time). The least of a few times, taken in turns, and the bound leave room for
// a loaded machine.
TEST(LargeScenes, FourTimesTheKeysTakeAtMostSixTimesTheTime) {
    TempFolder folder;
    const std::string small = manyKeys(folder, 50000), large = manyKeys(folder, 200000);
    double smallTime = 1e9, largeTime = 1e9;
    for (int round = 0; round < 3; ++round) {
        smallTime = std::min(smallTime, checkSeconds(folder, small));
        largeTime = std::min(largeTime, checkSeconds(folder, large));
    }
    EXPECT_LE(largeTime, 6.0 * smallTime) << "50000 keys: " << smallTime << " s, 200000 keys: " << largeTime << " s";
}

// The same for a scene refused at its last key, whose place in the file is looked for by
// reading the text again.
TEST(LargeScenes, AnErrorAfterFourTimesTheKeysTakesAtMostSixTimesTheTime) {
    TempFolder folder;
    const std::string beyond = R"(, "it[1].tw[0]": 2)";
    const std::string small = manyKeys(folder, 50000, beyond), large = manyKeys(folder, 200000, beyond);
    double smallTime = 1e9, largeTime = 1e9;
    for (int round = 0; round < 3; ++round) {
        smallTime = std::min(smallTime, checkSeconds(folder, small, 2));
        largeTime = std::min(largeTime, checkSeconds(folder, large, 2));
    }
    EXPECT_LE(largeTime, 6.0 * smallTime) << "50000 keys: " << smallTime << " s, 200000 keys: " << largeTime << " s";
}

} // namespace
