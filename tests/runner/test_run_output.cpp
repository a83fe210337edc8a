// What `lidmorph run` writes for a scene: one OBJ per geometry and frame that holds the same
// single-precision points as the report, the base mesh's faces, and the node's own record.
#include "LidFixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace runner_tests;

namespace {

// Geometries count from 0 and frames from 1, the frame padded to four digits: geometry 0, frame 2
// gives geo0_frame0002.obj.
std::string frameFile(int geometry, int frame) {
    char name[64];
    std::snprintf(name, sizeof name, "geo%d_frame%04d.obj", geometry, frame);
    return name;
}

} // namespace

TEST_F(SceneRun, ObjFramesHoldTheReportedPointsAndTheBaseFaces) {
    const ProcessResult result = run(lidScene(R"([{"setAttr": {"blend[0]": 1.0}}, {"setAttr": {"blend[0]": 0.5}}])"));
    ASSERT_EQ(result.status, 0) << result.err;
    // Status 0 alone would not show a quiet run: a run that warns about points that are not finite
    // still ends with 0.
    EXPECT_EQ(result.err, "");
    // Nothing else: no staging folder left behind either.
    EXPECT_EQ(entries(out), (std::set<std::string>{frameFile(0, 1), frameFile(0, 2), "report.json"}));

    const nlohmann::json report = readReport(out);
    // The report is const here, and nlohmann::json leaves indexing a const array past its end
    // undefined, so the size is asserted before any frame is read.
    ASSERT_EQ(report["frames"].size(), 2u);
    std::vector<ObjMesh> frames;
    for (int f = 1; f <= 2; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const nlohmann::json& geometry = report["frames"][f - 1]["geometry"];
        ASSERT_EQ(geometry.size(), 1u);
        frames.push_back(readObj(out / frameFile(0, f)));
        // This holds the two outputs against each other; the checks after the loop hold the points
        // against positions worked out by the test, so a mistake shared by both outputs still
        // shows.
        EXPECT_TRUE(samePoints(frames.back().points, reportPoints(geometry[0]["points"])));
        EXPECT_EQ(frames.back().faces, kLidFaces);
    }
    // The blend scales the turn: 1.0 is held against the full kLidAngle and 0.5 against half of
    // it. The second value replaces the first and does not add to it.
    EXPECT_TRUE(nearPoints(frames[0].points, lidTurned(kLidAngle))) << "a full blend lands on the target";
    EXPECT_TRUE(nearPoints(frames[1].points, lidTurned(kLidAngle / 2))) << "the second frame's blend applies";
}

TEST_F(SceneRun, ReportRecordsTheMeasurementOnceAndKeepsIt) {
    // The explicit empty list takes the place of run's default options. Calls that leave it out
    // find each frame's points in the report; this one must not.
    const ProcessResult result = run(lidScene(R"([{"setAttr": {"blend[0]": 1.0}}, {}, {}])"), {});
    ASSERT_EQ(result.status, 0) << result.err;

    const nlohmann::json report = readReport(out);
    EXPECT_EQ(report["format"], "lidmorph-report/1");
    ASSERT_EQ(report["frames"].size(), 3u);
    for (int f = 1; f <= 3; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const nlohmann::json& frame = report["frames"][f - 1];
        EXPECT_EQ(frame["frame"], f);
        // Later frames must hold an empty array, not null: the message belongs to the frame that
        // measured and is not repeated.
        EXPECT_EQ(frame["messages"], f == 1 ? nlohmann::json::array({kStoredMessage}) : nlohmann::json::array());
        EXPECT_EQ(frame["computeDisplacements"], 1);
        ASSERT_EQ(frame["maxDisplacement"].size(), 1u);
        // The displacements form an object, so the index is the string "0". The empty frames 2 and
        // 3 must still show the value measured in frame 1.
        EXPECT_NEAR(frame["maxDisplacement"]["0"].get<double>(), kLidAngle, 1e-6);
        EXPECT_FALSE(frame.contains("geometry")) << "points only with --points";
    }
}

TEST_F(SceneRun, EachGeometryMovesOnlyItsMembers) {
    // The second geometry's members are out of order and name vertex 4 twice. It must still move
    // once, to the same place as in the full turn, and the order must not matter.
    const ProcessResult result = run(lidScene(R"([{"setAttr": {"blend[0]": 1.0}}])",
                                              R"([{"mesh": "lid.obj"}, {"mesh": "lid.obj", "members": [4, 0, 4]}])"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(entries(out), (std::set<std::string>{frameFile(0, 1), frameFile(1, 1), "report.json"}));
    const nlohmann::json report = readReport(out);
    ASSERT_EQ(report["frames"][0]["geometry"].size(), 2u);

    const ObjMesh whole = readObj(out / frameFile(0, 1));
    EXPECT_TRUE(nearPoints(whole.points, lidTurned(kLidAngle)));
    const ObjMesh some = readObj(out / frameFile(1, 1));
    EXPECT_TRUE(samePoints(some.points, reportPoints(report["frames"][0]["geometry"][1]["points"])));
    EXPECT_EQ(some.faces, kLidFaces);
    const std::vector<Point> turned = lidTurned(kLidAngle);
    // Starts from the resting lid and takes over only the two members, so a move of any other
    // vertex shows as a difference.
    std::vector<Point> expected = kLidBase;
    expected[0] = turned[0];
    expected[4] = turned[4];
    EXPECT_TRUE(nearPoints(some.points, expected));
    // Vertices outside the member list are held to their base values with samePoints, the check
    // used for exact equality, because nearPoints alone could let a slight drift pass.
    for (std::size_t v : {1, 2, 3, 5}) EXPECT_TRUE(samePoints({some.points[v]}, {kLidBase[v]})) << "vertex " << v;
}

TEST_F(SceneRun, NineDigitCoordinatesReadBackExactly) {
    // Floats whose shortest exact text has nine significant digits; eight would read back as
    // a neighbour.
    const char* const texts[3] = {"0.100000024", "14.7683935", "-0.0100000035"};
    // Guards the test's own premise. Floats near 0.1 lie about 7.5e-9 apart, and 0.10000002 is
    // closer to 0.1000000164 than to 0.1000000238, so eight digits give the neighbour. Were the
    // two equal, a writer that drops the ninth digit could pass unnoticed.
    ASSERT_NE(std::strtof("0.10000002", nullptr), std::strtof(texts[0], nullptr));
    const std::vector<Point> exact = {
        {std::strtof(texts[0], nullptr), std::strtof(texts[1], nullptr), std::strtof(texts[2], nullptr)}};
    const std::string point = std::string("[") + texts[0] + ", " + texts[1] + ", " + texts[2] + "]";
    // The same texts go in by two routes, an OBJ file for geometry 0 and inline JSON points for
    // geometry 1, so both readers must arrive at the same floats.
    folder.write("point.obj", std::string("v ") + texts[0] + " " + texts[1] + " " + texts[2] + "\n");

    // No target: the pass leaves every point as stored.
    const ProcessResult result = run(R"({"format": "lidmorph-scene/1",
        "geometry": [{"mesh": "point.obj"}, {"mesh": {"points": [)" +
                                     point + "]}}]}");
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json report = readReport(out);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE("geometry " + std::to_string(g));
        EXPECT_TRUE(samePoints(readObj(out / frameFile(g, 1)).points, exact));
        EXPECT_TRUE(samePoints(reportPoints(report["frames"][0]["geometry"][g]["points"]), exact));
    }
}

// What the writers make of a point that is not finite is tested on hand-made points
// (test_writers.cpp); this is the run around them: the node's answer is kept, and said.
TEST_F(SceneRun, PointsThatAreNotFiniteAreKeptAndToldOncePerFrameAndGeometry) {
    // Offsets and twists this large overflow the node's arithmetic: the first gives NaN at
    // the lid's inner corner, the second infinities. The third frame is finite again.
    const ProcessResult result = run(lidScene(R"([
        {"setAttr": {"blend[0]": 1.0, "offsetIn[0]": [1e308, 0, 0]}},
        {"remove": ["offsetIn[0]"], "setAttr": {"twist[0]": 1e308}},
        {"setAttr": {"twist[0]": 0}}
    ])",
                                              R"([{"mesh": "lid.obj"}, {"mesh": "lid.obj", "members": [1, 2]}])"));
    EXPECT_EQ(result.status, 0) << "the node's answer, not an input error: " << result.err;
    nlohmann::json report;
    ASSERT_NO_THROW(report = readReport(out)) << "NaN and infinity are not JSON";

    // Built from the OBJ files in the order the warnings must come, by frame and then by geometry,
    // and compared with the whole error output at the end. A missing, repeated or misplaced
    // warning therefore fails.
    std::string expected;
    int framesWithSome = 0;
    for (int f = 1; f <= 3; ++f) {
        for (int g = 0; g < 2; ++g) {
            SCOPED_TRACE("frame " + std::to_string(f) + ", geometry " + std::to_string(g));
            const ObjMesh obj = readObj(out / frameFile(g, f));
            const nlohmann::json& points = report["frames"][f - 1]["geometry"][g]["points"];
            ASSERT_EQ(points.size(), obj.points.size());
            for (std::size_t v = 0; v < obj.points.size(); ++v) {
                for (std::size_t c = 0; c < 3; ++c) {
                    const float coordinate = obj.points[v][c];
                    // JSON has no NaN or infinity, so such a coordinate must be null in the report
                    // while the OBJ keeps it. For finite ones is_number is asked first, since
                    // get<double> throws on null.
                    EXPECT_TRUE(std::isfinite(coordinate)
                                    ? points[v][c].is_number() && sameFloat(points[v][c].get<double>(), coordinate)
                                    : points[v][c].is_null())
                        << "point " << v << ": " << points[v][c] << " in the report, " << coordinate << " in the OBJ";
                }
            }
            // Counts points, not coordinates: a vertex with three NaNs adds one. If vertices 2 and
            // 5 are affected, count ends at 2 and first stays 2, because only the step from zero
            // sets it.
            std::size_t count = 0, first = 0;
            for (std::size_t v = 0; v < obj.points.size(); ++v) {
                const Point& p = obj.points[v];
                if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) continue;
                if (count++ == 0) first = v;
            }
            // A finite geometry adds no text, so a warning printed for it would break the
            // comparison below.
            if (count == 0) continue;
            ++framesWithSome;
            expected += "lidmorph: warning: " + scenePath.string() + ": frame " + std::to_string(f) + ", geometry " +
                        std::to_string(g) + ": the pass wrote " + std::to_string(count) +
                        (count == 1 ? " point that is" : " points that are") + " not finite (the first is vertex " +
                        std::to_string(first) + "); the files hold what it wrote\n";
        }
    }
    EXPECT_EQ(result.err, expected);
    ASSERT_GE(framesWithSome, 2) << "the fixture must overflow in the first two frames; make it overflow again";
    for (int g = 0; g < 2; ++g) {
        const ObjMesh last = readObj(out / frameFile(g, 3));
        // One test covers three coordinates: a NaN or an infinity in the sum leaves it not finite,
        // and opposite infinities add up to NaN.
        for (const Point& p : last.points) EXPECT_TRUE(std::isfinite(p[0] + p[1] + p[2])) << "frame 3 is finite";
    }
}

// The name shows in the stored message, so the scene has a target and a blend to measure. The part
// before the colon must be kept.
TEST(NodeName, NamespacedNameIsTheNodesName) {
    TempFolder folder;
    folder.write("scene.json", R"({"format": "lidmorph-scene/1", "name": "rig:leftLids",
        "geometry": [{"mesh": {"points": [[0, 0.6, 0.8]]}}],
        "setAttr": {"inputTarget[0].inputMesh": {"points": [[0, 0, 1]]}, "blend[0]": 1}})");
    const ProcessResult result = lidmorph({"run", "scene.json", "--out", "out"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readReport(folder / "out")["frames"][0]["messages"],
              nlohmann::json::array({"[rig:leftLids] maxDisplacement values have been stored successfully."}));
}
