// `lidmorph diff A B` compares two runs, folders or reports, with or without --points: equal
// runs exit 0, runs that differ exit 1 and say where and by how much, bad input exits 2.
#include "LidFixture.h"

#include <cmath>
#include <fstream>

using namespace runner_tests;

namespace {

// Three frames on the lid: onto the target, held, halfway back.
const std::string kFrames = R"([{"setAttr": {"blend[0]": 1.0}}, {}, {"setAttr": {"blend[0]": 0.5}}])";

// The target must not hold the same files yet: without an overwrite option, fs::copy throws on a
// file that exists.
void copyRun(const fs::path& from, const fs::path& to) { fs::copy(from, to, fs::copy_options::recursive); }

// Replaces vertex `vertex` of an OBJ frame by the coordinates given as text.
void setObjVertex(const fs::path& obj, std::size_t vertex, const std::string& coordinates) {
    std::istringstream in(readFile(obj));
    std::string text;
    std::size_t seen = 0;
    for (std::string line; std::getline(in, line);) {
        // The && advances the count on vertex lines alone, so `vertex` counts from 0 whatever
        // other records stand between them. With no such vertex, the lines go back as they were.
        if (line.rfind("v ", 0) == 0 && seen++ == vertex) line = "v " + coordinates;
        text += line + "\n";
    }
    writeFile(obj, text);
}

// at() throws when the frame has no such vertex, which ends the test instead of reading past the
// list.
Point objVertex(const fs::path& obj, std::size_t vertex) { return readObj(obj).points.at(vertex); }

// The text has to read back as the same floats, or a change of one ulp would be lost on its way
// into the OBJ file.
std::string objText(const Point& p) { return shortest(p[0]) + " " + shortest(p[1]) + " " + shortest(p[2]); }

// Reads the report, lets `edit` change it through the reference, and writes it back over the old
// one. The OBJ frames stay untouched, so a test can change records and points independently.
void editReport(const fs::path& folder, const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json report = readReport(folder);
    edit(report);
    writeFile(folder / "report.json", report.dump(2));
}

// Gives each test two finished runs of one scene, `plain` with its points in OBJ frames and
// `points` with them in the report too. Tests damage copies of `plain` or `points`, then compare
// through diff for the status and text, or diffJson for the details.
class Diff : public SceneRun {
protected:
    // Two runs of the same scene, one listing its points in the report.
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test compares runs that
        // were never made.
        ASSERT_EQ(run(lidScene(kFrames), {}, plain).status, 0);
        ASSERT_EQ(run(lidScene(kFrames), {"--points"}, points).status, 0);
    }

    // Leaves the status unchecked, since callers expect 0, 1 or 2 depending on the case.
    ProcessResult diff(const fs::path& a, const fs::path& b, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"diff", a.string(), b.string()};
        args.insert(args.end(), options.begin(), options.end());
        return lidmorph(args);
    }

    // Status 2 leaves stdout empty, so it is reported here with the error text before the parse
    // throws. `options` is a copy, and adding --json does not reach the caller's list.
    nlohmann::json diffJson(const fs::path& a, const fs::path& b, std::vector<std::string> options = {}) {
        options.push_back("--json");
        const ProcessResult result = diff(a, b, options);
        EXPECT_TRUE(result.status == 0 || result.status == 1) << result.err;
        return nlohmann::json::parse(result.out);
    }

    // These are just paths at first; SetUp has the runs fill them. `folder` belongs to a base
    // class and is therefore constructed before they are initialised from it.
    fs::path plain = folder / "plain", points = folder / "points";
};

} // namespace

// The pairs mix folders with report files, and one reaches `points` by way of `plain/..`, so the
// spelling of a path must not matter either.
TEST_F(Diff, IdenticalRunsAgreeWhereverTheirPointsAreKept) {
    // Folders read the OBJ frames or the report's points; reports on their own only the latter.
    const std::vector<std::pair<fs::path, fs::path>> pairs = {{plain, plain},
                                                              {plain, points},
                                                              {points, plain / ".." / "points"},
                                                              {points / "report.json", points},
                                                              {points / "report.json", points / "report.json"}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a.string() + " against " + b.string());
        const ProcessResult result = diff(a, b);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("the runs agree: 3 frames"), std::string::npos) << result.out;
        // Agreement alone would prove too little: a diff that had no points to compare also exits
        // 0 and says so with this phrase.
        EXPECT_EQ(result.out.find("not compared"), std::string::npos) << result.out;
        const nlohmann::json json = diffJson(a, b);
        EXPECT_EQ(json["format"], "lidmorph-diff/1");
        EXPECT_EQ(json["equal"], true);
        EXPECT_EQ(json["frames"], nlohmann::json::array());
        EXPECT_EQ(json["pointsNotCompared"], nlohmann::json::array());
    }
}

// The report of `plain` holds no points, and naming the file instead of its folder leaves the OBJ
// frames out. The records agree, so the status is 0, and the text and pointsNotCompared are what
// tell a caller that the check was partial. The frames listed there count from 1.
TEST_F(Diff, AReportWithoutPointsOnItsOwnComparesTheRecordsAndSaysThePointsWereNot) {
    const ProcessResult result = diff(points / "report.json", plain / "report.json");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("points not compared in 3 frames"), std::string::npos) << result.out;
    EXPECT_EQ(diffJson(points / "report.json", plain / "report.json")["pointsNotCompared"],
              nlohmann::json::array({1, 2, 3}));
}

TEST_F(Diff, OnePointOneUlpAwayDiffersBitForBitAndAgreesWithinOneUlp) {
    // The same change made to an OBJ frame and to a report's points.
    const fs::path objRun = folder / "obj moved", reportRun = folder / "report moved";
    copyRun(plain, objRun);
    copyRun(points, reportRun);
    const fs::path frame = objRun / "geo0_frame0002.obj";
    Point p = objVertex(frame, 1);
    const float before = p[1];
    // The next float towards 10 is one ulp up, the smallest change a coordinate can have.
    p[1] = std::nextafter(p[1], 10.0f);
    setObjVertex(frame, 1, objText(p));
    editReport(reportRun, [&](nlohmann::json& report) {
        // JSON lists count from 0: this is frame 2, geometry 0, vertex 1, y. A double holds every
        // float exactly, so the report gets the same value as the OBJ frame.
        report["frames"][1]["geometry"][0]["points"][1][1] = static_cast<double>(p[1]);
    });

    // OBJ against OBJ, report against report, then OBJ against report: the same change must be
    // found wherever each side keeps its points.
    for (const auto& [a, b] : {std::pair{plain, objRun}, std::pair{points, reportRun}, std::pair{plain, reportRun}}) {
        SCOPED_TRACE(b.filename().string());
        const ProcessResult result = diff(a, b);
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_NE(result.out.find("the runs differ in 1 of 3 frames"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("1 of 6"), std::string::npos) << "one vertex of six differs:\n" << result.out;

        const nlohmann::json json = diffJson(a, b);
        EXPECT_EQ(json["equal"], false);
        ASSERT_EQ(json["frames"].size(), 1u) << json.dump(2);
        const nlohmann::json& frame2 = json["frames"][0];
        EXPECT_EQ(frame2["frame"], 2);
        ASSERT_EQ(frame2["geometry"].size(), 1u);
        const nlohmann::json& g = frame2["geometry"][0];
        EXPECT_EQ(g["geometry"], 0);
        EXPECT_EQ(g["vertices"], nlohmann::json::array({6, 6}));
        EXPECT_EQ(g["differing"], 1);
        EXPECT_EQ(g["largest"]["vertex"], 1);
        // The difference of two neighbouring floats is exact in double, so it can be compared
        // without a margin.
        EXPECT_EQ(g["largest"]["absolute"].get<double>(), double(p[1]) - double(before));
        EXPECT_EQ(g["largest"]["a"][1].get<double>(), double(before));
        EXPECT_EQ(g["largest"]["b"][1].get<double>(), double(p[1]));
        EXPECT_EQ(g["largestUlps"], (nlohmann::json{{"ulps", 1}, {"vertex", 1}}));
        // The edits touched points and no node record, so the frame must not list differences in
        // records as well.
        EXPECT_FALSE(frame2.contains("maxDisplacement") || frame2.contains("messages"));

        const ProcessResult withinUlp = diff(a, b, {"--ulps", "1"});
        EXPECT_EQ(withinUlp.status, 0) << withinUlp.out;
        EXPECT_NE(withinUlp.out.find("the runs agree"), std::string::npos) << withinUlp.out;
        // Floats between 0.5 and 1 are about 6e-8 apart, so one step fits within 1e-6 but not
        // within 1e-9.
        EXPECT_EQ(diff(a, b, {"--tolerance", "1e-6"}).status, 0);
        EXPECT_EQ(diff(a, b, {"--tolerance", "1e-9"}).status, 1) << "an ulp at 0.6 is about 6e-8";
    }
}

// Each case puts one value into the x of vertex 0 in frame 1 of either copy, with y and z the same
// on both sides, so x alone decides the status.
TEST_F(Diff, CoordinatesThatAreNotNumbersCompareAsValues) {
    struct Case {
        const char *a, *b;
        int status;
    };
    // Every NaN alike (the OBJ writes them all as nan), -0 and 0 the same value.
    const Case cases[] = {{"nan", "nan", 0}, {"-0", "0", 0},     {"inf", "inf", 0},
                          {"nan", "1", 1},   {"inf", "-inf", 1}, {"-inf", "3.4028235e+38", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        const fs::path a = folder / "a", b = folder / "b";
        // The folders are used again for each case, and copyRun would throw on the files left by
        // the case before.
        fs::remove_all(a);
        fs::remove_all(b);
        copyRun(plain, a);
        copyRun(plain, b);
        setObjVertex(a / "geo0_frame0001.obj", 0, std::string(c.a) + " 0 1");
        setObjVertex(b / "geo0_frame0001.obj", 0, std::string(c.b) + " 0 1");
        const ProcessResult result = diff(a, b);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        if (c.status == 1) {
            const nlohmann::json g = diffJson(a, b)["frames"][0]["geometry"][0];
            // JSON has no infinity or NaN, so a distance without a finite value is written as
            // null. The vertex is still named, which lets a reader find the place.
            EXPECT_EQ(g["largest"]["absolute"], nullptr) << "infinitely far apart";
            EXPECT_EQ(g["largest"]["vertex"], 0);
            if (std::string(c.a) == "nan") {
                EXPECT_EQ(g["largestUlps"]["ulps"], nullptr) << "no count of ulps from NaN to a number";
            }
        }
    }
}

// Four edits, each of a different kind: a value off by 1e-12, an element that b alone has, an
// emptied message list, and a count in another frame. The text and the JSON must each name all
// four.
TEST_F(Diff, NodeRecordsThatDifferAreEachNamed) {
    const fs::path edited = folder / "edited";
    copyRun(plain, edited);
    double stored = 0.0;
    editReport(edited, [&](nlohmann::json& report) {
        nlohmann::json& first = report["frames"][0];
        stored = first["maxDisplacement"]["0"].get<double>();
        // Far too small to matter in a pose, but without a tolerance the records are compared
        // exactly.
        first["maxDisplacement"]["0"] = stored + 1e-12;
        first["maxDisplacement"]["4"] = 0.5;
        first["messages"] = nlohmann::json::array();
        report["frames"][1]["computeDisplacements"] = 0;
    });
    const ProcessResult result = diff(plain, edited);
    EXPECT_EQ(result.status, 1);
    for (const char* line : {"frame 1: maxDisplacement[0]", "frame 1: maxDisplacement[4] only in b",
                             "frame 1: messages differ", "frame 2: computeDisplacements 1 in a, 0 in b"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
    }

    const nlohmann::json json = diffJson(plain, edited);
    // Frame 3 was not edited, and frames that agree are not listed.
    ASSERT_EQ(json["frames"].size(), 2u) << json.dump(2);
    const nlohmann::json& first = json["frames"][0];
    // `stored` goes through dump, which writes a double so that it reads back unchanged, and the
    // comparison can be exact. Where one side lacks the element its value is null, and inA or inB
    // is false.
    EXPECT_EQ(
        first["maxDisplacement"],
        nlohmann::json::parse(
            "[" +
            nlohmann::json{{"index", 0}, {"a", stored}, {"b", stored + 1e-12}, {"inA", true}, {"inB", true}}.dump() +
            R"(, {"index": 4, "a": null, "b": 0.5, "inA": false, "inB": true}])"));
    EXPECT_EQ(first["messages"]["a"], nlohmann::json::array({kStoredMessage}));
    EXPECT_EQ(first["messages"]["b"], nlohmann::json::array());
    EXPECT_FALSE(first.contains("geometry")) << "the points are the same";
    EXPECT_EQ(json["frames"][1]["computeDisplacements"], (nlohmann::json{{"a", 1}, {"b", 0}}));

    // A tolerance covers the value but not an element that only one side has.
    const nlohmann::json tolerant = diffJson(plain, edited, {"--tolerance", "1e-9"});
    // The 1e-12 at index 0 falls within 1e-9 and drops out. Index 4 stays because `plain` has
    // nothing to measure 0.5 against.
    ASSERT_EQ(tolerant["frames"][0]["maxDisplacement"].size(), 1u);
    EXPECT_EQ(tolerant["frames"][0]["maxDisplacement"][0]["index"], 4);
}

// Goes from large gaps to small ones: a whole frame missing, then one geometry of a frame, then
// one vertex of a mesh.
TEST_F(Diff, FramesAndGeometriesOnOneSideOnlyDiffer) {
    const fs::path shorter = folder / "shorter";
    ASSERT_EQ(run(lidScene(kFrames), {"--frames", "1:2"}, shorter).status, 0);
    // Both orders are run because "a" and "b" follow the order of the arguments: the longer run is
    // a the first time and b the second.
    for (const bool reversed : {false, true}) {
        const fs::path& a = reversed ? shorter : plain;
        const fs::path& b = reversed ? plain : shorter;
        const ProcessResult result = diff(a, b);
        EXPECT_EQ(result.status, 1);
        const std::string side = reversed ? "b" : "a";
        EXPECT_NE(result.out.find("frame 3: only in " + side), std::string::npos) << result.out;
        // Comparing the whole list also shows that frames 1 and 2 are not mentioned and that the
        // missing frame carries no further details.
        EXPECT_EQ(diffJson(a, b)["frames"], nlohmann::json::parse(R"([{"frame": 3, "onlyIn": ")" + side + "\"}]"));
    }

    const fs::path two = folder / "two", missing = folder / "missing";
    ASSERT_EQ(run(lidScene(kFrames, R"([{"mesh": "lid.obj"}, {"mesh": "lid.obj"}])"), {}, two).status, 0);
    copyRun(two, missing);
    // Removes the second geometry from frame 2 alone; frames 1 and 3 still have both, so one entry
    // is expected.
    fs::remove(missing / "geo1_frame0002.obj");
    const ProcessResult result = diff(two, missing);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("frame 2, geometry 1: only in a"), std::string::npos) << result.out;
    const nlohmann::json json = diffJson(two, missing);
    ASSERT_EQ(json["frames"].size(), 1u);
    EXPECT_EQ(json["frames"][0]["geometry"][0]["onlyIn"], "a");

    // A frame whose mesh lost a vertex.
    const fs::path fewer = folder / "fewer";
    copyRun(plain, fewer);
    const std::string obj = readFile(fewer / "geo0_frame0001.obj");
    const std::size_t firstVertex = obj.find("\nv ");
    // The first part stops before the newline ahead of the vertex and the second starts at the
    // newline after it, so exactly one line goes: "a\nv 1\nv 2" becomes "a\nv 2".
    writeFile(fewer / "geo0_frame0001.obj", obj.substr(0, firstVertex) + obj.substr(obj.find('\n', firstVertex + 1)));
    const ProcessResult shrunk = diff(plain, fewer);
    EXPECT_EQ(shrunk.status, 1);
    EXPECT_NE(shrunk.out.find("frame 1, geometry 0: 6 vertices in a, 5 in b"), std::string::npos) << shrunk.out;
}

// Covers paths that lead nowhere, files of the wrong kind, damaged content and wrong options. All
// must end alike, so that a script can tell "could not compare" (2) from "the runs differ" (1).
TEST_F(Diff, BadInputIsStatusTwoWithOneLine) {
    folder.write("empty/.keep", "");
    folder.write("other format/report.json", R"({"format": "lidmorph-report/2", "frames": []})");
    folder.write("not json.json", "{\"format\": ");
    folder.write("short point/report.json", R"({"format": "lidmorph-report/1", "frames": [
        {"frame": 1, "messages": [], "computeDisplacements": 0, "maxDisplacement": {},
         "geometry": [{"points": [[1, 2]]}]}]})");
    folder.write("no frame number.json", R"({"format": "lidmorph-report/1", "frames": [{"messages": []}]})");
    const fs::path foreign = folder / "foreign record", shortVertex = folder / "short vertex";
    copyRun(plain, foreign);
    copyRun(plain, shortVertex);
    writeFile(foreign / "geo0_frame0002.obj", readFile(foreign / "geo0_frame0002.obj") + "vt 0 0\n");
    setObjVertex(shortVertex / "geo0_frame0003.obj", 2, "0 1");

    struct Case {
        std::vector<std::string> args; // after diff
        std::string fragment;          // of the one line on stderr
    };
    const std::string good = plain.string();
    // Each fragment holds the part of the message that points to the fault, such as the file, the
    // line or the option. The temporary folder's own path is left out, as it is not known in
    // advance.
    const std::vector<Case> cases = {
        {{good, (folder / "nowhere").string()}, "nowhere: no such file or folder"},
        {{(folder / "empty").string(), good}, "empty: not a lidmorph run: the folder holds no report.json"},
        {{good, (folder / "other format").string()},
         R"(report.json: format "lidmorph-report/2" is not "lidmorph-report/1")"},
        {{good, scenePath.string()}, R"(scene.json: format "lidmorph-scene/1" is not "lidmorph-report/1")"},
        {{good, (folder / "not json.json").string()}, "not json.json: not valid JSON"},
        {{good, (folder / "short point").string()},
         R"(report.json: line 3: frames[0].geometry is not a list of {"points": [[x, y, z], ...]})"},
        {{good, (folder / "no frame number.json").string()}, "frames[0].frame must be a frame number"},
        {{good, foreign.string()}, "geo0_frame0002.obj: line 10: not a record that lidmorph run writes"},
        {{good, shortVertex.string()}, "geo0_frame0003.obj: line 4: a vertex needs three numbers"},
        {{good, good, "--tolerance", "-1"}, "--tolerance"},
        {{good, good, "--ulps", "-1"}, "--ulps"},
        {{good}, "b is required"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.fragment);
        const ProcessResult result = lidmorph(args);
        EXPECT_EQ(result.status, 2) << result.out;
        // Nothing may reach stdout, or a caller could take part of an answer for a result.
        EXPECT_EQ(result.out, "");
        // rfind with position 0 tries a match at the very start and nowhere else, so this tests
        // for a prefix.
        EXPECT_EQ(result.err.rfind("lidmorph: error: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.fragment), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}
