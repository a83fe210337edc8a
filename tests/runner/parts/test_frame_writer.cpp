// The run's writer thread: every frame's OBJ byte for byte as the OBJ writer writes it, whether
// a vertex stayed on its base point, moved or is not finite; the report as the report writer
// writes it; and a file it cannot write reported to the command instead of lost.
#include "runner/FrameWriter.h"
#include "meshio/ObjWriter.h"
#include "tests/runner/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using scene::FrameResult;
using Points = std::vector<std::array<float, 3>>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A quad and a triangle that share the edge from vertex 2 to vertex 3; vertex 4 belongs to the
// triangle alone.
const Points kBase = {
    {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {0.5f, 2.0f, 1.0f}};
const std::vector<std::vector<int>> kFaces = {{0, 1, 2, 3}, {2, 3, 4}};

scene::Scene lidScene() {
    std::vector<std::array<double, 3>> points;
    for (const auto& p : kBase) points.push_back({p[0], p[1], p[2]});
    scene::Scene scene;
    scene.name = "lids";
    scene.geometry.push_back({lidhost::driver::Mesh::fromPoints(points, kFaces), MMatrix(), std::nullopt});
    // The same mesh again, so that each frame has two files to write and the geometry index in
    // their comments matters.
    scene.geometry.push_back(scene.geometry[0]);
    return scene;
}

// `first` and `second` are the points of geometry 0 and 1, in the scene's order. The displacement
// figures are fixed and do not follow from the points.
FrameResult frame(int number, const Points& first, const Points& second) {
    FrameResult result;
    result.frame = number;
    result.computeDisplacements = 1;
    result.maxDisplacement = {{0, 0.5}};
    result.points = {first, second};
    return result;
}

// The expected text comes from the plain OBJ writer, run into memory over the same faces, so the
// test holds the two writers to each other and not to a stored file.
std::string objText(const std::string& comment, const Points& points) {
    meshio::StringOutput out;
    meshio::writeObj(out, comment, points, kFaces);
    return out.text();
}

} // namespace

TEST(FrameWriter, WritesEachFrameAsTheObjAndReportWritersDo) {
    const runner_tests::TempFolder folder;
    const scene::Scene scene = lidScene();
    Points moved = kBase, odd = kBase;
    moved[2] = {1.0f, 0.5f, 1.25f};
    moved[4] = {0.5f, 1.5f, 1.5f};
    odd[0] = {kNaN, 0.0f, -0.0f};
    odd[4][2] = std::numeric_limits<float>::infinity();
    // Across the frames geometry 0 goes from base to moved to odd and geometry 1 from moved to odd
    // to base, so text kept from an earlier frame would show up as a difference.
    const std::vector<FrameResult> frames = {frame(1, kBase, moved), frame(2, moved, odd), frame(3, odd, kBase)};

    {
        runner::FrameWriter writer(scene, true, folder / "report.json");
        for (const FrameResult& f : frames) {
            writer.write(f, {folder / ("a" + std::to_string(f.frame)), folder / ("b" + std::to_string(f.frame))});
        }
        // The files are read back only after this, since the frames are written on another thread.
        writer.finish();
    }
    meshio::StringOutput report;
    report::ReportWriter expected(report, true);
    for (const FrameResult& f : frames) {
        for (std::size_t g = 0; g < 2; ++g) {
            const std::string comment =
                "lidmorph: lids, geometry " + std::to_string(g) + ", frame " + std::to_string(f.frame);
            EXPECT_EQ(runner_tests::readFile(folder / ((g ? "b" : "a") + std::to_string(f.frame))),
                      objText(comment, f.points[g]))
                << "frame " << f.frame << ", geometry " << g;
        }
        expected.add(f);
    }
    expected.finish();
    EXPECT_EQ(runner_tests::readFile(folder / "report.json"), report.text());
}

TEST(FrameWriter, GivesAFileItCannotWriteToTheCommand) {
    const runner_tests::TempFolder folder;
    const scene::Scene scene = lidScene();
    runner::FrameWriter writer(scene, false, folder / "report.json");
    // Only geometry 0's path lies in a folder that does not exist. This call stands outside the
    // try, so the test also needs it to return without throwing; the error is expected from
    // finish().
    writer.write(frame(1, kBase, kBase), {folder / "no such folder" / "a", folder / "b"});
    try {
        writer.finish();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  (folder / "no such folder" / "a").string() + ": cannot write the file: No such file or directory");
    }
    // A later frame is refused with the same error rather than written.
    EXPECT_THROW(writer.write(frame(2, kBase, kBase), {folder / "a2", folder / "b2"}), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(folder / "a2"));
}

TEST(FileOutput, AppendsAPieceOfAnotherFileOrNothing) {
    const runner_tests::TempFolder folder;
    const auto source = folder.write("source", "0123456789");
    {
        meshio::FileOutput out(folder / "copy");
        out << "ab";
        // Offset 3, length 4: the bytes "3456" of the source.
        EXPECT_TRUE(out.appendCopy(source, 3, 4));
        // The failed copy must add no bytes, so that 'c' lands right after "3456" and the size is
        // 2 + 4 + 1 = 7.
        EXPECT_FALSE(out.appendCopy(folder / "missing", 0, 4));
        out << 'c';
        EXPECT_EQ(out.size(), 7u);
        out.close();
    }
    EXPECT_EQ(runner_tests::readFile(folder / "copy"), "ab3456c");
}
