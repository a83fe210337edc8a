// Frames play in order on one node: what a frame sets or removes stays for the frames after
// it, --frames only chooses what is written, and removing what is not there only warns.
#include "LidFixture.h"

using namespace runner_tests;

namespace {

std::vector<Point> framePoints(const nlohmann::json& report, std::size_t frame) {
    return reportPoints(report["frames"][frame]["geometry"][0]["points"]);
}

} // namespace

TEST_F(SceneRun, NodeStateCarriesFromFrameToFrame) {
    const ProcessResult result = run(lidScene(R"([
        {"setAttr": {"blend[0]": 1.0}},
        {"remove": ["blend[0]"]},
        {},
        {"remove": ["maxDisplacement[0]"], "setAttr": {"blend[0]": 0.5}}
    ])"));
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json report = readReport(out);
    ASSERT_EQ(report["frames"].size(), 4u);

    EXPECT_TRUE(nearPoints(framePoints(report, 0), lidTurned(kLidAngle)));
    EXPECT_TRUE(nearPoints(framePoints(report, 1), kLidBase)) << "no blend element: no turn";
    EXPECT_TRUE(samePoints(framePoints(report, 2), framePoints(report, 1))) << "an empty frame changes nothing";
    EXPECT_TRUE(nearPoints(framePoints(report, 3), lidTurned(kLidAngle / 2)));

    // The measurement is stored once and kept, until its element is removed.
    const nlohmann::json stored = nlohmann::json::array({kStoredMessage}), none = nlohmann::json::array();
    const std::vector<nlohmann::json> messages = {stored, none, none, stored};
    for (std::size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        const nlohmann::json& frame = report["frames"][f];
        EXPECT_EQ(frame["messages"], messages[f]);
        EXPECT_EQ(frame["computeDisplacements"], 1);
        ASSERT_TRUE(frame["maxDisplacement"].contains("0"));
        EXPECT_NEAR(frame["maxDisplacement"]["0"].get<double>(), kLidAngle, 1e-6);
    }
}

TEST_F(SceneRun, FrameRangeWritesOnlyThoseFramesButPlaysTheEarlierOnes) {
    const std::string scene = lidScene(R"([{"setAttr": {"blend[0]": 1.0}}, {}, {"setAttr": {"blend[0]": 0.5}}, {}])");
    const fs::path all = folder / "all";
    ASSERT_EQ(run(scene, {"--points"}, all).status, 0);
    const ProcessResult result = run(scene, {"--points", "--frames", "2:3"});
    ASSERT_EQ(result.status, 0) << result.err;

    EXPECT_EQ(entries(out), (std::set<std::string>{"geo0_frame0002.obj", "geo0_frame0003.obj", "report.json"}));
    const nlohmann::json report = readReport(out);
    const nlohmann::json whole = readReport(all);
    ASSERT_EQ(report["frames"].size(), 2u);
    for (std::size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 2));
        EXPECT_EQ(report["frames"][f], whole["frames"][f + 1]);
        const std::string name = "geo0_frame000" + std::to_string(f + 2) + ".obj";
        EXPECT_EQ(readFile(out / name), readFile(all / name));
    }
    // Frame 2 sets nothing: it stands on the target only because frame 1 played.
    EXPECT_TRUE(nearPoints(framePoints(report, 0), lidTurned(kLidAngle)));
    EXPECT_EQ(report["frames"][0]["messages"], nlohmann::json::array()) << "frame 1's message is not reported";
}

TEST_F(SceneRun, RemovingAMissingElementOnlyWarns) {
    const ProcessResult result = run(lidScene(R"([{"remove": ["blend[4]"]}])"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "lidmorph: warning: " + scenePath.string() +
                              ": frames[0].remove \"blend[4]\": no such element; nothing removed [remove-missing]\n");
    EXPECT_EQ(readReport(out)["frames"].size(), 1u);
}

// A frame's command runs after its setAttr and before its passes: measuring by command there
// leaves exactly the frames "Run" leaves, message included; a command that fails stops the run
// naming the frame, and one that is not registered stops the scene as it is read.
TEST_F(SceneRun, AFramesCommandMeasuresBeforeThePassesAsRunWould) {
    const fs::path byPass = folder / "by-pass";
    ASSERT_EQ(run(lidScene(R"([{"setAttr": {"blend[0]": 0.5}}, {}])"), {"--points"}, byPass).status, 0);
    const ProcessResult result = run(lidScene(R"([
        {"setAttr": {"blend[0]": 0.5, "computeDisplacements": "Stored"}, "command": ["lidMorphMeasure", "upperLid"]},
        {}
    ])"),
                                     {"--points"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readReport(out)["frames"], readReport(byPass)["frames"]);

    const ProcessResult missing =
        run(lidScene(R"([{}, {"command": ["lidMorphMeasure", "-index", "0", "lowerLid"]}])"), {}, folder / "missing");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("frame 2, frames[1].command"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("No object matches name: lowerLid"), std::string::npos) << missing.err;

    const ProcessResult unknown =
        run(lidScene(R"([{"command": ["lidMorphMeasur", "upperLid"]}])"), {}, folder / "unknown");
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.err.find("frames[0].command[0]: \"lidMorphMeasur\" is not a command (known: lidMorphMeasure)"),
              std::string::npos)
        << unknown.err;
}
