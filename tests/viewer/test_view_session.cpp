// The viewer's session in process, on the demo rig: what it shows for a frame and pinned
// values is what the scene it offers plays to, whatever order requests come in and from
// however many threads; refused values are refused with the reader's message and leave
// the session as it was.

#include "base/Errors.h"
#include "check/ElementReading.h"
#include "scene/Evaluation.h"
#include "meshio/ObjReader.h"
#include "meshio/ObjWriter.h"
#include "meshio/TextOutput.h"
#include "tests/runner/TempFolder.h"
#include "tests/viewer/DemoSceneFolder.h"
#include "tests/support/Module.h"
#include "viewer/ViewServer.h"
#include "viewer/ViewSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <map>
#include <thread>

namespace {

using Json = nlohmann::ordered_json;
using Points = std::vector<std::vector<std::array<float, 3>>>;
namespace fs = std::filesystem;

class ViewSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::module();
        m_scene = viewer_tests::writeDemoScene(m_folder);
    }

    // Every frame of a scene file as run plays it.
    std::vector<Points> played(const std::string& file) {
        scene::ScopedNode check(scene::kNodeType, "check");
        const scene::Scene scene = scene::readScene(file, check.get());
        scene::ScopedNode node(scene::kNodeType, scene.name);
        std::vector<Points> frames;
        scene::PlayOptions options;
        options.onFrame = [&](scene::FrameResult&& frame) { frames.push_back(frame.points); };
        scene::playScene(scene, node.get(), options);
        return frames;
    }

    runner_tests::TempFolder m_folder;
    std::string m_scene;
};

TEST_F(ViewSessionTest, EveryFrameIsWhatTheOfferedScenePlays) {
    viewer::ViewSession session(m_scene);
    // blink[1] is also set by the frames themselves: the pinned value must be what each frame leaves.
    const Json pins = {{"blink[1]", 0.75}, {"bl[0]", 0.5}, {"followOpen[1]", 0.9}};
    const auto [ok, text] = session.sceneWithValues(pins);
    ASSERT_TRUE(ok) << text;
    const std::string offered = (m_folder / "offered.json").string();
    runner_tests::writeFile(offered, text);
    const std::vector<Points> expected = played(offered);
    ASSERT_EQ(expected.size(), 48u);
    const std::vector<Points> plain = played(m_scene);
    // Backwards, so that each frame is played again from the first, and then forwards.
    for (int f : {48, 30, 1, 2, 47}) {
        const viewer::ViewResult result = session.evaluate(f, pins);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.points, expected[static_cast<std::size_t>(f - 1)]) << "frame " << f;
        EXPECT_NE(result.points, plain[static_cast<std::size_t>(f - 1)]) << "frame " << f << ": the pins moved nothing";
        EXPECT_EQ(result.state["values"]["blink[1]"]["value"], 0.75);
        EXPECT_EQ(result.state["values"]["blink[0]"]["value"], 0.5);
    }
    // The check's warnings are those of the offered scene, where that scene holds a pinned value in
    // every frame, one line each: the viewer names it once, as pinned.
    scene::ScopedNode check(scene::kNodeType, "check");
    std::set<std::string> pinned;
    for (const auto& pin : pins.items()) pinned.insert(lidhost::driver::longPath(check.get(), pin.key()));
    Json offeredWarnings = Json::array();
    for (const check::SceneWarning& w : check::checkScene(scene::readScene(offered, check.get()))) {
        const std::size_t quote = w.where.find(".setAttr \"");
        std::string line = w.where + ": " + w.what;
        if (w.where.rfind("frames[", 0) == 0 && quote != std::string::npos && pinned.count(w.plug)) {
            line = "pinned " + w.where.substr(quote + 9) + ": " + w.what.substr(0, w.what.rfind(" (frame"));
        }
        if (std::find(offeredWarnings.begin(), offeredWarnings.end(), line) == offeredWarnings.end())
            offeredWarnings.push_back(line);
    }
    ASSERT_FALSE(offeredWarnings.empty()) << "the fixture's pins should set off a trap";
    Json shownWarnings = Json::array();
    const viewer::ViewResult first = session.evaluate(1, pins);
    for (const Json& w : first.state["warnings"]) {
        shownWarnings.push_back(w["where"].get<std::string>() + ": " + w["what"].get<std::string>());
    }
    EXPECT_EQ(shownWarnings, offeredWarnings);

    // What the pass never reads is marked so, with the check's code.
    const Json& values = first.state["values"];
    EXPECT_EQ(values["blink[0]"].value("notRead", ""), "pair-value-at-even-index");
    EXPECT_EQ(values["bulgeRadius[0]"].value("notRead", ""), "bulge-at-even-index");
    for (const char* read : {"blink[1]", "blend[0]", "bulgeRadius[1]", "followOpen[1]", "envelope"})
        EXPECT_FALSE(values[read].contains("notRead")) << read;

    const viewer::ViewResult unpinned = session.evaluate(17, Json::object());
    ASSERT_TRUE(unpinned.ok) << unpinned.error;
    EXPECT_EQ(unpinned.points, plain[16]);
}

// The panel's mark agrees with the check's code for each kind of element the pass never reads.
TEST(UnreadElementCode, IsTheChecksCodeForEachWayAnElementGoesUnread) {
    struct Case {
        const char* array;
        unsigned int index;
        bool pairHasMesh, targetHasMesh, targetExists;
        const char* code; // "" when the pass reads it
    };
    const Case cases[] = {
        {"maxDisplacement", 5, true, false, true, "no-target-mesh"}, // its pair's even target alone has one
        {"maxDisplacement", 4, true, true, true, ""},
        {"blink", 0, false, false, false, "no-target-mesh"}, // read by nothing before its even index is
        {"blink", 0, true, true, true, "pair-value-at-even-index"},
        {"blink", 1, true, false, true, ""},
        {"blend", 0, false, false, true, "no-target-mesh"},
        {"blend", 0, true, false, true, ""},
        {"bulgeRadius", 0, true, true, true, "bulge-at-even-index"},
        {"bulgeRadius", 1, true, true, false, "bulge-without-element"},
        {"bulgeRadius", 1, true, true, true, ""},
        {"envelope", 0, false, false, false, ""},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> code =
            check::unreadElementCode(c.array, c.index, c.pairHasMesh, c.targetHasMesh, c.targetExists);
        EXPECT_EQ(code.value_or(""), c.code) << c.array << "[" << c.index << "]";
    }
}

TEST_F(ViewSessionTest, RefusedValuesLeaveTheSessionAsItWas) {
    viewer::ViewSession session(m_scene);
    const Json good = {{"blink[1]", 1.0}};
    const viewer::ViewResult before = session.evaluate(12, good);
    ASSERT_TRUE(before.ok) << before.error;
    const std::string file = lidhost::driver::printable(m_scene, lidhost::driver::kPathLimit);
    struct Case {
        const char* name;
        int frame;
        Json pins;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"out of range",
         12,
         {{"blink[1]", 5}},
         "lidmorph: error: " + file + ": pinned \"blink[1]\": value 5 is beyond the attribute's hard limits"},
        {"not a number", 12, {{"blink[1]", Json::array({1, 2})}}, "\"blink[1]\" must be a number"},
        {"a mesh plug, which would read a file",
         12,
         {{"inputTarget[0].inputMesh", "lids.obj"}},
         "is not a keyable or channel-box number of the node"},
        {"no such plug", 12, {{"blinky[1]", 1}}, "lidmorph: error: " + file + ": the viewer's values: \"blinky[1]\""},
        {"not an object", 12, Json::array({1}), "must be an object of plug: value"},
        {"frame 0", 0, good, "frame 0 is not within the scene's frames 1:48"},
        {"past the last frame", 49, good, "frame 49 is not within the scene's frames 1:48"},
    };
    for (const Case& c : cases) {
        const viewer::ViewResult refused = session.evaluate(c.frame, c.pins);
        EXPECT_FALSE(refused.ok) << c.name;
        EXPECT_NE(refused.error.find(c.error), std::string::npos) << c.name << ": " << refused.error;
        const viewer::ViewResult after = session.evaluate(12, good);
        ASSERT_TRUE(after.ok) << c.name << ": " << after.error;
        EXPECT_EQ(after.points, before.points) << c.name;
    }
}

// Requests from the server's threads take turns on the one node: each gets what it would alone.
TEST_F(ViewSessionTest, ThreadsTakeTurnsOnTheNode) {
    const std::vector<std::pair<int, Json>> asks = {
        {5, Json::object()}, {40, {{"blink[1]", 1.0}}}, {3, {{"blink[1]", 1.0}}}, {48, {{"followClose[1]", 0.1}}}};
    std::vector<Points> alone;
    for (const auto& [frame, pins] : asks) {
        viewer::ViewSession fresh(m_scene);
        alone.push_back(fresh.evaluate(frame, pins).points);
    }
    viewer::ViewSession session(m_scene);
    std::vector<std::thread> threads;
    std::vector<std::vector<Points>> got(8);
    for (std::size_t t = 0; t < got.size(); ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < 6; ++i) {
                const auto& [frame, pins] = asks[(t + i) % asks.size()];
                got[t].push_back(session.evaluate(frame, pins).points);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < got.size(); ++t) {
        for (std::size_t i = 0; i < got[t].size(); ++i) {
            EXPECT_EQ(got[t][i], alone[(t + i) % asks.size()]) << "thread " << t << ", request " << i;
        }
    }
}

} // namespace

// Ctrl-C may come before the server's loop has begun: stopping must not wait for a loop that
// would then never end.
TEST_F(ViewSessionTest, ServerStopsRightAfterItStarts) {
    viewer::ViewSession session(m_scene);
    for (int i = 0; i < 20; ++i) {
        viewer::ViewServer server(session, 0);
        server.start();
        server.stop();
        EXPECT_FALSE(server.running());
    }
}

// The panel learns from the node's reading contract where the pass reads each array's elements.
TEST_F(ViewSessionTest, ThePanelsArraysSayWhereThePassReadsThem) {
    viewer::ViewSession session(m_scene);
    const Json described = session.describe();
    std::map<std::string, std::string> readers;
    for (const Json& a : described["attributes"]) {
        readers[a["name"].get<std::string>()] = a.contains("reader") ? a["reader"].get<std::string>() : "";
    }
    EXPECT_EQ(readers["blend"], "member");
    EXPECT_EQ(readers["blink"], "pair");
    EXPECT_EQ(readers["blinkBias"], "pair");
    EXPECT_EQ(readers["bulgeRadius"], "bulge");
    EXPECT_EQ(readers["envelope"], "") << "not an array the pass reads by target";
}
