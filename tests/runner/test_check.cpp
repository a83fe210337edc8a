// `lidmorph check` names each value of a rig that the pass never reads, or reads otherwise than
// it looks, with the plug and what follows; `run` says the same before it plays.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <vector>

using namespace runner_tests;

namespace {

const std::string kFourPoints = R"({"points": [[0, 0, 1], [1, 0, 1], [0, 1, 1], [1, 1, 1]]})";
const std::string kThreePoints = R"({"points": [[0, 0.5, 1], [1, 0.5, 1], [0, 1.5, 1]]})";
const std::string kFivePoints = R"({"points": [[0, 0.5, 1], [1, 0.5, 1], [0, 1.5, 1], [1, 1.5, 1], [2, 2, 2]]})";

// A clean pair of targets on a four-vertex lid, with `plugs` (comma first) after its values,
// `geometry` (comma first) in its geometry entry and `frames` as the scene's frames.
std::string rig(const std::string& plugs, const std::string& geometry = "",
                const std::string& frames = R"([{}, {}, {}])") {
    return R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": )" + kFourPoints + geometry +
           R"(}], "setAttr": {"inputTarget[0].inputMesh": )" + kFourPoints + R"(, "inputTarget[1].inputMesh": )" +
           kFourPoints + R"(, "blend[0]": 0.5)" + plugs + R"(}, "frames": )" + frames + "}";
}

struct CheckCase {
    std::string name;
    std::string scene;
    std::vector<std::string> warnings; // each after "lidmorph: warning: scene.json: "
};

// clang-format off
const std::vector<CheckCase> kCases = {
    {"Clean", rig(R"(, "blink[1]": 0.5, "blinkBias[1]": 0.5, "follow[0]": 1, "followMaxAngle[0]": 30,
                     "followOpen[0]": 0.3, "followClose[0]": 0.3, "offsetMid[0]": [0, 0.1, 0],
                     "offsetInfluenceAngle[1]": 120, "bulgeDisplacement[3]": 0.1, "bulgeRadius[3]": 40,
                     "it[3].tw[0]": 0.5, "computeDisplacements": "Stored", "maxDisplacement[0]": 0.2)"), {}},
    {"ShortTarget", rig(R"(, "inputTarget[2].inputMesh": )" + kThreePoints),
     {R"(setAttr "inputTarget[2].inputMesh": has 3 vertices and geometry[0] has 4: 1 vertex it visits (id 3 and up) has no point on it and stays where it is for this target)"}},
    {"ShortTargetBeyondTheMembers", rig(R"(, "inputTarget[2].inputMesh": )" + kThreePoints, R"(, "members": [0, 2])"), {}},
    {"ShortOpposite", rig(R"(, "inputTarget[1].inputOppositeMesh": {"points": [[0, 0, 1], [1, 0, 1]]})"),
     {R"(setAttr "inputTarget[1].inputOppositeMesh": has 2 vertices and geometry[0] has 4: 2 vertices it visits (id 2 and up) have no point on it and never move toward it)"}},
    {"LongTarget", rig(R"(, "inputTarget[2].inputMesh": )" + kFivePoints),
     {R"(setAttr "inputTarget[2].inputMesh": has 5 vertices and geometry[0] has 4: its last 1 vertex matches no vertex of the geometry and is not read)"}},
    {"BlinkAtTheEvenIndex", rig(R"(, "blink[0]": 0.5)"),
     {R"(setAttr "blink[0]": not read: a pair's blink is read at its odd index, and blink[1] is unset (the pass takes 0), so the pair never blinks)"}},
    {"BiasAtTheEvenIndex", rig(R"(, "blink[1]": 1, "bl[0]": 1, "blb[0]": 0.2)"),
     {R"(setAttr "blb[0]": not read: a pair's blinkBias is read at its odd index, and blinkBias[1] is unset (the pass takes 0), so the lids meet at bias 0)"}},
    {"InfluenceAtTheEvenIndexDiffering", rig(R"(, "offsetInfluenceAngle[0]": 90, "offsetInfluenceAngle[1]": 120)"),
     {R"(setAttr "offsetInfluenceAngle[0]": not read: a pair's offsetInfluenceAngle is read at its odd index, offsetInfluenceAngle[1] (which holds 120))"}},
    {"BiasWithoutBlink", rig(R"(, "blinkBias[1]": 0.5)"),
     {R"(setAttr "blinkBias[1]": does nothing: blink[1] is unset, so the pair never blinks)"}},
    {"FollowWithoutItsAngle", rig(R"(, "follow[1]": 1, "followOpen[1]": 0.3, "followClose[1]": 0.3)"),
     {R"(setAttr "follow[1]": does nothing: followMaxAngle[1] is unset, which the pass takes as 0 (no follow))"}},
    {"FollowWithoutItsAmounts", rig(R"(, "follow[1]": 1, "followMaxAngle[1]": 30)"),
     {R"(setAttr "follow[1]": does nothing: followOpen[1] and followClose[1] are unset, which the pass takes as 0)"}},
    {"FollowOneWay", rig(R"(, "follow[1]": 1, "followMaxAngle[1]": 30, "followClose[1]": 0.3)"),
     {R"(setAttr "follow[1]": moves the lid one way only: followOpen[1] is unset, which the pass takes as 0 (only followClose[1] acts))"}},
    {"FollowOff", rig(R"(, "follow[1]": 0)"), {}},
    {"OffsetMidWithoutInfluence", rig(R"(, "offsetMid[1]": [0, 0.1, 0])"),
     {R"(setAttr "offsetMid[1]": does nothing: offsetInfluenceAngle[1] is unset (0), so every vertex reads the offset curves at their ends (offsetIn, offsetOut))"}},
    {"TargetWithoutMesh", rig(R"(, "inputTarget[2].eyeMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])"),
     {R"(setAttr "inputTarget[2].eyeMatrix": holds no inputMesh: the pass skips the element, and nothing of it acts)"}},
    {"ValuesWithoutTarget", rig(R"(, "blend[4]": 1, "maxDisplacement[5]": 0.1)"),
     {R"(setAttr "blend[4]": nothing reads it: neither inputTarget[4] nor inputTarget[5] holds an inputMesh)",
      R"(setAttr "maxDisplacement[5]": nothing reads it: inputTarget[5] holds no inputMesh)"}},
    {"NullLeavesTheDefault", rig(R"(, "twist[0]": null)"),
     {R"(setAttr "twist[0]": holds -1000, the default a null value leaves: the pass reads it as it is, where an absent element would count as 0)"}},
    {"HalfABulge", rig(R"(, "bulgeDisplacement[1]": 0.1)"),
     {R"(setAttr "bulgeDisplacement[1]": does nothing: bulgeRadius[1] is unset, which the pass takes as 0 (no bulge))"}},
    {"BulgeAtAnEvenIndex", rig(R"(, "bulgeDisplacement[0]": 0.1, "bulgeRadius[0]": 40)"),
     {R"(setAttr "bulgeDisplacement[0]": nothing reads it: only odd inputTarget elements bulge)",
      R"(setAttr "bulgeRadius[0]": nothing reads it: only odd inputTarget elements bulge)"}},
    {"BulgeWithoutItsElement", rig(R"(, "bulgeDisplacement[5]": 0.1, "bulgeRadius[5]": 40)"),
     {R"(setAttr "bulgeDisplacement[5]": nothing reads it: the bulge is carried by inputTarget[5], which does not exist)",
      R"(setAttr "bulgeRadius[5]": nothing reads it: the bulge is carried by inputTarget[5], which does not exist)"}},
    {"WeightsWithoutBulge", rig(R"(, "it[0].tw[2]": 0.5, "it[1].tw[2]": 0.5)"),
     {R"(setAttr "it[0].tw[2]": nothing reads them: target weights act on the bulge alone, which only odd elements carry)",
      R"(setAttr "it[1].tw[2]": nothing reads them: target weights act on the bulge alone, which needs bulgeDisplacement[1] and bulgeRadius[1])"}},
    {"StoredValueUnderRun", rig(R"(, "maxDisplacement[1]": 0.2)"),
     {R"(setAttr "maxDisplacement[1]": replaced by the node's measurement: computeDisplacements is Run ("Stored" keeps the value) (frame 1))"}},
    {"StoredValueAfterAMissingOne", rig(R"(, "computeDisplacements": "Stored", "maxDisplacement[1]": 0.2)"),
     {R"(setAttr "maxDisplacement[1]": replaced by the node's measurement: maxDisplacement[0] is missing, and an element without a stored value has it and every later one measured (frame 1))"}},
    {"StoredValueAfterAMissingOneMeasuredByCommand",
     rig(R"(, "computeDisplacements": "Stored", "maxDisplacement[1]": 0.2)", "",
         R"([{"command": ["lidMorphMeasure", "-index", "0", "lidMorph1"]}, {}, {}])"), {}},
    {"StoredValueAfterTheFirstPass", rig("", "", R"([{}, {"setAttr": {"maxDisplacement[1]": 0.2}}, {}])"), {}},
    {"StoredValueWithRunAgain", rig("", "", R"([{}, {"setAttr": {"maxDisplacement[1]": 0.2, "computeDisplacements": "Run"}}])"),
     {R"(frames[1].setAttr "maxDisplacement[1]": replaced by the node's measurement: computeDisplacements is Run ("Stored" keeps the value) (frame 2))"}},
    {"NoMembers", rig("", R"(, "members": [])"),
     {R"(geometry[0].members: empty: the pass visits no vertex of this geometry)"}},
    {"FixedInALaterFrame", rig(R"(, "blink[0]": 0.5)", "", R"([{}, {"setAttr": {"blink[1]": 0.5}}, {}])"),
     {R"(setAttr "blink[0]": not read: a pair's blink is read at its odd index, and blink[1] is unset (the pass takes 0), so the pair never blinks (frame 1))"}},
    {"BrokenByARemoval", rig(R"(, "blink[0]": 0.5, "blink[1]": 0.5)", "", R"([{}, {"remove": ["blink[1]"]}, {}])"),
     {R"(setAttr "blink[0]": not read: a pair's blink is read at its odd index, and blink[1] is unset (the pass takes 0), so the pair never blinks (frames 2 to 3))"}},
    {"SetInAFrame", rig("", "", R"([{}, {"setAttr": {"blink[2]": 0.5}}, {}, {}])"),
     {R"(frames[1].setAttr "blink[2]": nothing reads it: neither inputTarget[2] nor inputTarget[3] holds an inputMesh (frames 2 to 4))"}},
};
// clang-format on

class Check : public testing::TestWithParam<CheckCase> {};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST_P(Check, NamesEachTrapOnceAndRunSaysTheSame) {
    const CheckCase& c = GetParam();
    TempFolder folder;
    folder.write("scene.json", c.scene);
    const ProcessResult checked = lidmorph({"check", "scene.json"}, folder.path());
    std::vector<std::string> expected;
    for (const std::string& warning : c.warnings) expected.push_back("lidmorph: warning: scene.json: " + warning);
    std::vector<std::string> printed = linesOf(checked.out);
    ASSERT_FALSE(printed.empty()) << checked.err;
    const std::string summary = printed.back();
    printed.pop_back();
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(checked.status, c.warnings.empty() ? 0 : 1) << checked.err;
    EXPECT_EQ(summary, c.warnings.empty() ? "lidmorph: scene.json: no traps found"
                                          : "lidmorph: scene.json: " + std::to_string(c.warnings.size()) +
                                                (c.warnings.size() == 1 ? " warning" : " warnings"));

    // run warns the same, once, on stderr, and plays as before.
    const ProcessResult run = lidmorph({"run", "scene.json", "--out", "out"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(linesOf(run.err), expected);
}

INSTANTIATE_TEST_SUITE_P(Traps, Check, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST(CheckCommand, TheExamplesAreClean) {
    // Every scene a user can start from, the gallery's included.
    std::vector<std::filesystem::path> scenes;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(LIDMORPH_SOURCE_DIR) + "/examples")) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") scenes.push_back(entry.path());
    }
    ASSERT_GE(scenes.size(), 3u);
    for (const auto& scene : scenes) {
        const ProcessResult checked = lidmorph({"check", scene.string()});
        EXPECT_EQ(checked.status, 0) << scene << ": " << checked.out << checked.err;
    }
}

TEST(CheckCommand, PrintsJsonAndRefusesBadInputAsRunDoes) {
    TempFolder folder;
    folder.write("scene.json", rig(R"(, "blink[0]": 0.5, "blend[4]": 1)"));
    const ProcessResult checked = lidmorph({"check", "scene.json", "--json"}, folder.path());
    EXPECT_EQ(checked.status, 1);
    const nlohmann::json report = nlohmann::json::parse(checked.out);
    EXPECT_EQ(report["format"], "lidmorph-check/1");
    EXPECT_EQ(report["scene"], "scene.json");
    ASSERT_EQ(report["warnings"].size(), 2u);
    EXPECT_EQ(report["warnings"][0]["where"], "setAttr \"blend[4]\"");
    EXPECT_EQ(report["warnings"][0]["plug"], "blend[4]");
    EXPECT_EQ(report["warnings"][1]["plug"], "blink[0]");
    EXPECT_EQ(report["warnings"][1]["what"],
              "not read: a pair's blink is read at its odd index, and blink[1] is unset (the pass takes 0), so the "
              "pair never blinks");

    folder.write("bad.json", rig(R"(, "blnk[1]": 0.5)"));
    const ProcessResult bad = lidmorph({"check", "bad.json"}, folder.path());
    const ProcessResult badRun = lidmorph({"run", "bad.json", "--out", "out"}, folder.path());
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, badRun.err);
}

} // namespace
