// The OBJ reader's meshes: files as exporters write them are read in one checked pass, the
// rest through tinyobjloader, and both give the same mesh for the same records.
#include "base/Errors.h"
#include "meshio/ObjReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Read {
    std::vector<float> points;
    std::vector<int> counts, vertices;
    std::string error;
};

Read read(const std::string& text) {
    Read result;
    try {
        const lidhost::driver::Mesh mesh = meshio::readObjText(text, "lid.obj");
        result.points = mesh.pointArray();
        result.counts = mesh.faceCounts();
        result.vertices = mesh.faceVertices();
    } catch (const base::InputError& e) {
        result.error = e.what();
    }
    return result;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// A quad and a triangle on five vertices, the triangle's corners counted back from the end.
const std::string kLid = "# lid\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\nv 0.5 1.5 1.25\nf 1 2 3 4\nf -3 -2 -1\n";
const std::vector<float> kLidPoints = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0.5f, 1.5f, 1.25f};

} // namespace

TEST(ObjReader, ReadsTheSameMeshWhicheverWayTheFileIsWritten) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"plain", kLid},
        {"carriage returns and tabs", "v\t0 0 1\r\nv 1 0 1\r\nv 1\t1 1\r\nv 0 1 1\r\nv 0.5 1.5 1.25\r\n"
                                      "f 1 2 3 4\r\nf -3 -2 -1"},
        {"texture and normal indices, groups and w",
         "o lid\nv 0 0 1 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\nv 0.5 1.5 1.25 1 0 0\nvt 0 0\nvn 0 0 1\ng a b\n"
         "usemtl skin\nf 1/1/1 2/1/1 3/1 4//1\ns off\ng c\nf -3 -2 -1\n"},
        // Read by tinyobjloader: a line record, and a comment after a vertex.
        {"a polyline", kLid + "l 1 2 3\n"},
        {"a comment after a vertex", "v 0 0 1 # the corner\nv 1 0 1\nv 1 1 1\nv 0 1 1\nv 0.5 1.5 1.25\n"
                                     "f 1 2 3 4\nf -3 -2 -1\n"},
    };
    for (const auto& c : cases) {
        const Read mesh = read(c.text);
        EXPECT_EQ(mesh.error, "") << c.name;
        EXPECT_TRUE(sameBits(mesh.points, kLidPoints)) << c.name;
        EXPECT_EQ(mesh.counts, (std::vector<int>{4, 3})) << c.name;
        EXPECT_EQ(mesh.vertices, (std::vector<int>{0, 1, 2, 3, 2, 3, 4})) << c.name;
    }
}

TEST(ObjReader, ReadsEachCoordinateAsTheNearestFloat) {
    // Shortest forms of floats that tinyobjloader read one unit off, and a zero with an
    // exponent beyond double's range that it read as NaN.
    const Read mesh = read("v 1.403e+09 2.3536e+10 0e999\nv -0 1e-45 3.4028235e+38\n");
    ASSERT_EQ(mesh.error, "");
    const std::vector<float> expected = {1.403e+09f, 2.3536e+10f, 0.0f, -0.0f, 1e-45f, 3.4028235e+38f};
    EXPECT_TRUE(sameBits(mesh.points, expected));
}

TEST(ObjReader, KeepsTheAnswerTinyobjloaderGaveToWhatItRefuses) {
    // A face record's trailing comment is read as a corner by tinyobjloader.
    EXPECT_EQ(read("v 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 2 3 # tri\n").error.substr(0, 46),
              "not a readable OBJ mesh: Failed parse `f' line");
    // A line feed that is a lone carriage return hides a vertex from the check.
    EXPECT_EQ(read("v 0 0 1\n# old\rv 1 0 1\n").error, "not a readable OBJ mesh");
}

TEST(ObjReader, ReadsALargeFileInPartsAsOneWhole) {
    // Long enough to be read in parts: faces count back across the parts' borders, the first
    // names a vertex near the end, and errors name the line of the whole file.
    const int vertices = 240000;
    std::string text = "f 1 2 " + std::to_string(vertices) + "\n";
    std::vector<float> points;
    std::vector<int> corners = {0, 1, vertices - 1};
    for (int v = 0; v < vertices; ++v) {
        text += "v " + std::to_string(v) + " 0.5 1\n";
        points.insert(points.end(), {static_cast<float>(v), 0.5f, 1.0f});
        if (v % 3 == 2) {
            text += "f -3 -2 -1\n";
            corners.insert(corners.end(), {v - 2, v - 1, v});
        }
    }
    ASSERT_GT(text.size(), std::size_t(4) << 20);
    const Read mesh = read(text);
    ASSERT_EQ(mesh.error, "");
    EXPECT_TRUE(sameBits(mesh.points, points));
    EXPECT_EQ(mesh.counts, std::vector<int>(corners.size() / 3, 3));
    EXPECT_EQ(mesh.vertices, corners);
    // The same through tinyobjloader, which a polyline sends it to.
    const Read polyline = read(text + "l 1 2\n");
    EXPECT_EQ(polyline.error, "");
    EXPECT_TRUE(sameBits(polyline.points, points));
    EXPECT_EQ(polyline.vertices, corners);

    // Line 1 + 4/3 lines per vertex: a bad coordinate near the end, then one near the start too.
    std::string late = text;
    late.replace(late.rfind("v 239990 "), 9, "v 2399x0 ");
    const std::size_t lateLine = 1 + std::count(late.begin(), late.begin() + late.rfind("v 2399x0"), '\n');
    EXPECT_EQ(read(late).error, "line " + std::to_string(lateLine) + ": coordinate '2399x0' is not a number");
    std::string both = late;
    both.replace(both.find("v 10 "), 5, "v 1x ");
    const std::size_t earlyLine = 1 + std::count(both.begin(), both.begin() + both.find("v 1x "), '\n');
    EXPECT_EQ(read(both).error, "line " + std::to_string(earlyLine) + ": coordinate '1x' is not a number");
    // A face counting back further than the vertices before it, in a late part.
    std::string back = text;
    back.replace(back.rfind("f -3 -2 -1"), 10, "f -3 -2 -1 -" + std::to_string(vertices + 1));
    const std::size_t backLine = 1 + std::count(back.begin(), back.begin() + back.rfind("f -3 -2 -1 -"), '\n');
    EXPECT_EQ(read(back).error, "line " + std::to_string(backLine) + ": face names vertex -" +
                                    std::to_string(vertices + 1) + " of " + std::to_string(vertices));
}

TEST(ObjReader, FaceIndicesAtEveryBoundAreReadOrRefusedWithoutOverflow) {
    // Three vertices before the face; the face's third corner is the case.
    const struct {
        const char* corner;
        const char* error; // "" when read
        int vertex;        // the corner's vertex id when read
    } cases[] = {
        {"1", "", 0},
        {"3", "", 2},
        {"-1", "", 2},
        {"-3", "", 0},
        {"4", "line 4: face names vertex 4 of 3", 0},
        {"-4", "line 4: face names vertex -4 of 3", 0},
        {"2147483648", "line 4: face names vertex 2147483648 of 3", 0},
        {"-2147483649", "line 4: face names vertex -2147483649 of 3", 0},
        {"9223372036854775807", "line 4: face names vertex 9223372036854775807 of 3", 0},
        {"-9223372036854775808", "line 4: face names vertex -9223372036854775808 of 3", 0},
        {"9223372036854775808", "line 4: face corner '9223372036854775808' does not name a vertex", 0},
        {"-9223372036854775809", "line 4: face corner '-9223372036854775809' does not name a vertex", 0},
        {"0", "line 4: face corner '0' does not name a vertex", 0},
        {"+1", "line 4: face corner '+1' does not name a vertex", 0},
        {"-9223372036854775808/1", "line 4: face names vertex -9223372036854775808 of 3", 0},
    };
    for (const auto& c : cases) {
        const Read mesh = read(std::string("v 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 2 ") + c.corner + "\n");
        EXPECT_EQ(mesh.error, c.error) << c.corner;
        if (*c.error == '\0') {
            EXPECT_EQ(mesh.vertices, (std::vector<int>{0, 1, c.vertex})) << c.corner;
        }
    }
}

TEST(ObjReader, CoordinatesTooCloseToZeroAreZeroAndTooLargeOnesAreRefused) {
    const struct {
        const char* coordinate;
        const char* error; // "" when read
        float value;
    } cases[] = {
        {"1e-400", "", 0.0f},
        {"-1e-400", "", -0.0f},
        {"0.000001e-320", "", 0.0f},
        {"123456e-330", "", 0.0f}, // 1.2e-325: below the least double
        {"1e-320", "", 0.0f},      // a double, not a float
        {"1e-45", "", 1e-45f},     // the least float
        {"1e400", "line 1: coordinate '1e400' does not fit single precision", 0},
        {"-0.001e312", "line 1: coordinate '-0.001e312' does not fit single precision", 0},
        {"1e39", "line 1: coordinate '1e39' does not fit single precision", 0},
        {"1e-400x", "line 1: coordinate '1e-400x' is not a number", 0},
    };
    for (const auto& c : cases) {
        const Read mesh = read(std::string("v 0 0 ") + c.coordinate + "\nv 1 0 1\nv 0 1 1\nf 1 2 3\n");
        EXPECT_EQ(mesh.error, c.error) << c.coordinate;
        if (*c.error == '\0') {
            ASSERT_EQ(mesh.points.size(), 9u) << c.coordinate;
            EXPECT_TRUE(sameBits({mesh.points[2]}, {c.value})) << c.coordinate;
        }
    }
}

TEST(ObjReader, LinesEndedByACarriageReturnAloneAreNamedAsSuch) {
    const std::string said = "line 1: lines end in a carriage return alone (\\r, as on old Macs); an OBJ file's lines "
                             "end in \\n or \\r\\n";
    EXPECT_EQ(read("v 0 0 1\rv 1 0 1\rv 0 1 1\rf 1 2 3\r").error, said);
    EXPECT_EQ(read("v 0 0 1\r\nv 1 0 1\r\nv 0 1 1\r\nf 1 2 x\r\n").error,
              "line 4: face corner 'x' does not name a vertex")
        << "a carriage return before each line feed is a plain line end";
}

TEST(ObjReader, ReadsTheSameInPartsOfAFewBytesAsWhole) {
    // Every line border a part's border: errors keep the line of the whole file, faces count
    // back across parts, and a file tinyobjloader reads goes to it whole.
    const std::vector<std::string> texts = {kLid, kLid + "l 1 2 3\n", kLid + "f 1 2 9\n",
                                            "v 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 x\nf -4 -3 -2\n"};
    for (const std::string& text : texts) {
        const Read whole = read(text);
        const std::size_t before = meshio::objPartBytes();
        meshio::setObjPartBytes(4);
        const Read parts = read(text);
        meshio::setObjPartBytes(before);
        EXPECT_EQ(parts.error, whole.error) << text;
        EXPECT_TRUE(sameBits(parts.points, whole.points)) << text;
        EXPECT_EQ(parts.counts, whole.counts) << text;
        EXPECT_EQ(parts.vertices, whole.vertices) << text;
    }
}
