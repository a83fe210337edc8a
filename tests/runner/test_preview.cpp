// `lidmorph run --preview` draws a contact sheet of the frames it played: a PNG of the size
// the layout gives, one front and one side panel per geometry and chosen frame, whose pixels
// differ exactly where the frames' points differ. Pictures are compared with each other,
// never with golden files.
#include "LidFixture.h"
#include "preview/SheetLayout.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

using namespace runner_tests;
namespace sheet = preview::sheet;

namespace {

// A PNG read back through cairo, as 0x00RRGGBB pixels.
class Picture {
public:
    explicit Picture(const fs::path& png)
        : m_surface(cairo_image_surface_create_from_png(png.string().c_str()), cairo_surface_destroy) {
        if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("not a PNG: " + png.string());
    }
    int width() const { return cairo_image_surface_get_width(m_surface.get()); }
    int height() const { return cairo_image_surface_get_height(m_surface.get()); }
    std::uint32_t pixel(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(m_surface.get()) + y * cairo_image_surface_get_stride(m_surface.get());
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    }

private:
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> m_surface;
};

// What a panel shows, in numbers: how much of it the mesh covers, its mean colour, and its
// pixels, to tell identical panels from different ones.
struct PanelStats {
    int covered = 0; // pixels not of the panel's background
    double meanRed = 0, meanGreen = 0, meanBlue = 0;
    std::vector<std::uint32_t> pixels;
};

constexpr std::uint32_t kPanelBackground = 0xD1CCCC; // {0.82, 0.80, 0.80}

PanelStats panel(const Picture& picture, int row, int column) {
    PanelStats stats;
    const int left = sheet::panelLeft(column), top = sheet::sceneRowTop(row);
    for (int y = top; y < top + sheet::kPanel; ++y) {
        for (int x = left; x < left + sheet::kPanel; ++x) {
            const std::uint32_t p = picture.pixel(x, y);
            stats.pixels.push_back(p);
            stats.covered += p != kPanelBackground;
            stats.meanRed += (p >> 16 & 0xFF) / 255.0;
            stats.meanGreen += (p >> 8 & 0xFF) / 255.0;
            stats.meanBlue += (p & 0xFF) / 255.0;
        }
    }
    const double n = double(sheet::kPanel) * sheet::kPanel;
    stats.meanRed /= n, stats.meanGreen /= n, stats.meanBlue /= n;
    return stats;
}

testing::AssertionResult samePanel(const PanelStats& a, const PanelStats& b) {
    if (a.pixels == b.pixels) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "panels differ: " << a.covered << " against " << b.covered
                                       << " covered pixels, mean red " << a.meanRed << " against " << b.meanRed;
}

// Differs in what it shows, not only in a stray pixel: the coverage or the mean colour moves.
testing::AssertionResult differentPanel(const PanelStats& a, const PanelStats& b) {
    const double colour =
        std::fabs(a.meanRed - b.meanRed) + std::fabs(a.meanGreen - b.meanGreen) + std::fabs(a.meanBlue - b.meanBlue);
    if (std::abs(a.covered - b.covered) > 50 || colour > 0.003) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "panels alike: " << a.covered << " against " << b.covered
                                       << " covered pixels, colour change " << colour;
}

fs::path inlineExample() { return fs::path(LIDMORPH_SOURCE_DIR) / "examples" / "inline" / "scene.json"; }

} // namespace

TEST(Preview, InlineExampleDrawsEveryFrameWithPanelsThatFollowTheBlink) {
    TempFolder folder;
    const ProcessResult result =
        lidmorph({"run", inlineExample().string(), "--out", (folder / "out").string(), "--preview"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json report = readReport(folder / "out");
    const int frames = static_cast<int>(report["frames"].size());
    ASSERT_EQ(frames, 5) << "the example's frames";

    // Five frames, fewer than the default eight: all of them, one geometry.
    const Picture picture(folder / "out" / "preview.png");
    EXPECT_EQ(picture.width(), sheet::width(frames));
    EXPECT_EQ(picture.height(), sheet::sceneHeight(1));
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row == 0 ? "front" : "side");
        std::vector<PanelStats> panels;
        for (int c = 0; c < frames; ++c) panels.push_back(panel(picture, row, c));
        for (int c = 0; c < frames; ++c) {
            EXPECT_GT(panels[c].covered, 500) << "frame " << c + 1 << " shows the lids";
            for (int d = c + 1; d < frames; ++d) {
                EXPECT_TRUE(differentPanel(panels[c], panels[d])) << "frames " << c + 1 << " and " << d + 1;
            }
        }
    }
}

TEST(Preview, FewerPanelsChooseEvenlyAmongTheFramesFirstAndLastIncluded) {
    TempFolder folder;
    const fs::path all = folder / "all", three = folder / "three";
    ASSERT_EQ(lidmorph({"run", inlineExample().string(), "--out", all.string(), "--preview"}).status, 0);
    const ProcessResult result =
        lidmorph({"run", inlineExample().string(), "--out", three.string(), "--preview", "--preview-frames", "3"});
    ASSERT_EQ(result.status, 0) << result.err;

    const Picture every(all / "preview.png"), chosen(three / "preview.png");
    EXPECT_EQ(chosen.width(), sheet::width(3));
    EXPECT_EQ(chosen.height(), every.height());
    // Framing depends on every frame played, not on the ones chosen, so the panels of frames
    // 1, 3 and 5 are those of the full sheet.
    const int expected[] = {0, 2, 4};
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(samePanel(panel(chosen, row, c), panel(every, row, expected[c])))
                << "row " << row << ", panel " << c << " should show frame " << expected[c] + 1;
        }
    }
}

TEST_F(SceneRun, TwoGeometriesDrawEachInItsOwnRowPair) {
    // Geometry 0 blends onto the target and stays; geometry 1 has no member, so never moves.
    const ProcessResult result = run(lidScene(R"([{"setAttr": {"blend[0]": 0.0}}, {"setAttr": {"blend[0]": 1.0}}, {}])",
                                              R"([{"mesh": "lid.obj"}, {"mesh": "lid.obj", "members": []}])"),
                                     {"--preview"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture picture(out / "preview.png");
    EXPECT_EQ(picture.width(), sheet::width(3));
    EXPECT_EQ(picture.height(), sheet::sceneHeight(2));

    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const PanelStats first = panel(picture, row, 0), second = panel(picture, row, 1),
                         third = panel(picture, row, 2);
        // The side view sees this lid edge on: a line, not an area.
        for (const PanelStats* p : {&first, &second, &third}) EXPECT_GT(p->covered, 100) << "the lid is in view";
        EXPECT_TRUE(samePanel(second, third)) << "frame 3 sets nothing: it shows what frame 2 shows";
        if (row < 2) {
            EXPECT_TRUE(differentPanel(first, second)) << "geometry 0 moves between frames 1 and 2";
        } else {
            EXPECT_TRUE(samePanel(first, second)) << "geometry 1 never moves";
        }
    }
}

TEST_F(SceneRun, PreviewFramesOutOfRangeOrWithoutPreviewIsBadInput) {
    const std::string scene = lidScene(R"([{}, {}])");
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--preview", "--preview-frames", "1"},
                                                    std::vector<std::string>{"--preview", "--preview-frames", "101"},
                                                    std::vector<std::string>{"--preview-frames", "4"}}) {
        SCOPED_TRACE(options.back());
        const ProcessResult result = run(scene, options);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.rfind("lidmorph: error: --preview", 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(fs::exists(out)) << "nothing written";
    }
}

namespace {

// The pupil's dark pixels in a panel: how many, and their mean height (pixels down).
struct Pupil {
    int count = 0;
    double meanY = 0.0;
};

Pupil pupilIn(const Picture& picture, int row, int column) {
    Pupil pupil;
    const int left = sheet::panelLeft(column), top = sheet::sceneRowTop(row);
    for (int y = top; y < top + sheet::kPanel; ++y) {
        for (int x = left; x < left + sheet::kPanel; ++x) {
            const std::uint32_t p = picture.pixel(x, y);
            if ((p >> 16 & 0xFF) < 40 && (p >> 8 & 0xFF) < 40 && (p & 0xFF) < 40) {
                ++pupil.count;
                pupil.meanY += y - top;
            }
        }
    }
    if (pupil.count > 0) pupil.meanY /= pupil.count;
    return pupil;
}

} // namespace

// A scene that gives its eyeball ("view": {"eye": ...}) has it drawn behind the lids, turned
// with the eye, as the demo's sheet draws it; without one the picture stays as it was.
TEST(Preview, DrawsTheScenesEyeballBehindTheLids) {
    TempFolder folder;
    const fs::path demo = fs::path(LIDMORPH_SOURCE_DIR) / "examples" / "demo";
    for (const char* mesh : {"lids.obj", "lower_closed.obj", "upper_closed.obj"})
        fs::copy_file(demo / mesh, folder / mesh);
    nlohmann::ordered_json scene = nlohmann::ordered_json::parse(readFile(demo / "scene.json"));
    folder.write("eye.json", scene.dump());
    scene.erase("view");
    folder.write("none.json", scene.dump());
    for (const char* name : {"eye", "none"}) {
        const ProcessResult result =
            lidmorph({"run", std::string(name) + ".json", "--out", name, "--preview"}, folder.path());
        ASSERT_EQ(result.status, 0) << result.err;
    }
    const Picture eye(folder / "eye" / "preview.png"), none(folder / "none" / "preview.png");
    // The eight panels are frames 1, 8 (shut), 14, 21 (looking 18 degrees up) ... 48.
    const Pupil open = pupilIn(eye, 0, 0), shut = pupilIn(eye, 0, 1), up = pupilIn(eye, 0, 3);
    EXPECT_GT(open.count, 1000) << "the pupil shows between the open lids";
    EXPECT_LT(shut.count, open.count / 20) << "the shut lids hide the eye";
    EXPECT_GT(up.count, 1000);
    EXPECT_LT(up.meanY, open.meanY - 10) << "the eye turns up with its eyeMatrix";
    for (int column = 0; column < 8; ++column) EXPECT_EQ(pupilIn(none, 0, column).count, 0) << column;
    // Without an eye, the lids as they were: the panels of the frames differ as the lids do.
    EXPECT_TRUE(differentPanel(panel(eye, 0, 0), panel(none, 0, 0)));
}
