// The OBJ and report writers on hand-made points that are not finite, and the count the run
// warns with: what a pass can write, written as the formats say, whatever the node computes.
#include "meshio/ObjWriter.h"
#include "runner/NonFinitePoints.h"
#include "preview/SheetDrawing.h"
#include "report/ReportWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

using scene::FrameResult;

namespace {

// Floats rather than doubles, because the points hold floats and the largest finite float must be
// written as a finite number.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kMax = std::numeric_limits<float>::max();

// Each of the first three points mixes special values on different axes. The negated NaN checks
// that its sign is not written, -0.0f that a zero's sign is kept in the OBJ, and the two kMax
// values sit right at the edge of what is finite. The last point is ordinary.
const std::vector<std::array<float, 3>> kPoints = {
    {kNaN, kInf, -kInf}, {1.5f, -0.0f, kMax}, {-kNaN, 0.1f, -kMax}, {0.0f, 0.0f, 1.0f}};

} // namespace

TEST(ObjWriter, WritesNotFiniteCoordinatesAsWordsAndTheRestExactly) {
    meshio::StringOutput out;
    // Faces go in with vertex numbers from 0 and must come out from 1, as OBJ counts them: {0, 1,
    // 2} becomes "f 1 2 3".
    meshio::writeObj(out, "hand-made", kPoints, {{0, 1, 2}, {1, 2, 3}});
    // Finite values are expected in the fewest digits that give the same float back, so 0.1f is
    // "0.1" and not the longer decimal expansion of the stored float.
    EXPECT_EQ(out.text(), "# hand-made\n"
                          "v nan inf -inf\n"
                          "v 1.5 -0 3.4028235e+38\n"
                          "v nan 0.1 -3.4028235e+38\n"
                          "v 0 0 1\n"
                          "f 1 2 3\n"
                          "f 2 3 4\n");
}

TEST(ReportWriter, WritesNotFiniteValuesAsNullAndStaysJson) {
    FrameResult frame;
    frame.frame = 7;
    frame.messages = {"a message"};
    frame.computeDisplacements = 1;
    // The keys skip 1 and 2, so the writer has to keep each number as the key of its value and
    // cannot write a list by position.
    frame.maxDisplacement = {
        {0, std::numeric_limits<double>::quiet_NaN()}, {3, -std::numeric_limits<double>::infinity()}, {4, 0.25}};
    // One geometry holding all four points, read back below as geometry[0].
    frame.points = {kPoints};
    meshio::StringOutput out;
    report::ReportWriter report(out, true);
    report.add(frame);
    // The text is parsed only after this call, since the report has to be a complete JSON document
    // by then.
    report.finish();

    nlohmann::json parsed;
    // JSON has no word for NaN or infinity, so a bare one would make the parse throw. The
    // assertion stops the test there and shows the text, because the checks below need a parsed
    // report.
    ASSERT_NO_THROW(parsed = nlohmann::json::parse(out.text())) << out.text();
    const nlohmann::json& written = parsed["frames"][0];
    EXPECT_EQ(written["frame"], 7);
    EXPECT_EQ(written["maxDisplacement"], nlohmann::json::parse(R"({"0": null, "3": null, "4": 0.25})"));
    const nlohmann::json& points = written["geometry"][0]["points"];
    // An assertion and not an expectation: the loop indexes the parsed list by the given points,
    // so a shorter list must stop the test first.
    ASSERT_EQ(points.size(), kPoints.size());
    for (std::size_t v = 0; v < kPoints.size(); ++v) {
        for (std::size_t c = 0; c < 3; ++c) {
            // NaN never equals itself, so values that are not finite are checked for null instead
            // of compared. The finite ones are compared as floats after the cast; that comparison
            // treats -0 and 0 as equal, so the sign of zero is not checked here.
            const float given = kPoints[v][c];
            // A finite coordinate reads back as the same float.
            EXPECT_TRUE(std::isfinite(given)
                            ? points[v][c].is_number() && static_cast<float>(points[v][c].get<double>()) == given
                            : points[v][c].is_null())
                << "point " << v << " axis " << c << ": " << points[v][c];
        }
    }
}

TEST(NonFinitePoints, CountsPointsAndNamesTheFirst) {
    using Points = std::vector<std::array<float, 3>>;
    // The count is of points, not coordinates: {kInf, kInf, kInf} adds one, so the last row
    // expects 2 and names index 1. The second row holds kMax and -kMax, which are large but finite
    // and count for nothing.
    const struct {
        Points points;
        std::size_t count, first;
    } cases[] = {
        {{}, 0, 0},
        {{{0.0f, 1.0f, kMax}, {-kMax, 0.0f, 0.0f}}, 0, 0},
        {{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, kNaN, 0.0f}}, 1, 2},
        {{{0.0f, 0.0f, 0.0f}, {kInf, kInf, kInf}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, -kInf}}, 2, 1},
    };
    for (const auto& c : cases) {
        const runner::NonFinitePoints found = runner::findNonFinite(c.points);
        EXPECT_EQ(found.count, c.count) << c.points.size() << " points";
        // With a count of 0 there is no first point to name, so the test leaves that field open.
        if (c.count > 0) {
            EXPECT_EQ(found.first, c.first) << c.points.size() << " points";
        }
    }
}

// A picture that cannot be written says why, as the system gave it.
TEST(PictureWriter, SaysWhyAPictureCannotBeWritten) {
    struct Case {
        const char* path;
        int reason;
    };
    // Two different failures: on Linux /dev/full opens but refuses the data with ENOSPC, while the
    // other path fails with ENOENT because its folder does not exist. The message has to carry the
    // matching reason for both.
    for (const Case c : {Case{"/dev/full", ENOSPC}, Case{"/nonexistent folder/preview.png", ENOENT}}) {
        SCOPED_TRACE(c.path);
        const preview::Page page(16, 16);
        try {
            page.writePng(c.path);
            // FAIL returns from the test at once, so a write that wrongly succeeds on the first
            // path leaves the second untried.
            FAIL() << "written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string(c.path) + ": cannot write the picture: " + std::strerror(c.reason));
        }
    }
}
