// The preview's painter on faces with a corner far outside the panel (a stray vertex of a
// mesh framed on its lids): what lies inside the panel is drawn, whatever the far corner is.
#include "preview/PanelRaster.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 20;

// The panel's pixels after drawing `corners` in white on black, 0x00RRGGBB.
std::vector<std::uint32_t> drawn(const std::vector<preview::ScreenPoint>& corners) {
    preview::PanelRaster raster(kSize, 2, {0, 0, 0});
    raster.fillPolygon(corners.data(), corners.size(), {1, 1, 1});
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> page(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize), cairo_surface_destroy);
    raster.copyTo(page.get(), 0, 0);
    cairo_surface_flush(page.get());
    std::vector<std::uint32_t> pixels;
    const unsigned char* data = cairo_image_surface_get_data(page.get());
    for (int y = 0; y < kSize; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(page.get()));
        for (int x = 0; x < kSize; ++x) pixels.push_back(row[x] & 0xFFFFFFu);
    }
    return pixels;
}

} // namespace

TEST(PanelRaster, AFaceWithAFarCornerIsDrawnWhereItCrossesThePanel) {
    const double kFar = 1e300, kBeyondInt = 1e12; // both far past what an int holds, in samples
    struct Case {
        const char* what;
        std::vector<preview::ScreenPoint> corners;
        int x, y; // a pixel well inside the face
    };
    const Case cases[] = {
        {"far right", {{2, 2, 0}, {2, 18, 0}, {kBeyondInt, 10, 0}}, 4, 10},
        {"far left", {{18, 2, 0}, {18, 18, 0}, {-kBeyondInt, 10, 0}}, 15, 10},
        {"far down", {{2, 2, 0}, {18, 2, 0}, {10, kBeyondInt, 0}}, 10, 4},
        {"far up", {{2, 18, 0}, {18, 18, 0}, {10, -kBeyondInt, 0}}, 10, 15},
        {"far on both sides", {{-kFar, 5, 0}, {kFar, 5, 0}, {kFar, 15, 0}, {-kFar, 15, 0}}, 10, 10},
        {"far in depth", {{2, 2, kFar}, {18, 2, -kFar}, {10, 18, kFar}}, 10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> pixels = drawn(c.corners);
        EXPECT_EQ(pixels[static_cast<std::size_t>(c.y * kSize + c.x)], 0xFFFFFFu);
    }
}

TEST(PanelRaster, AThinFaceOutToAFarCornerDrawsItsEdgesWithoutGoingWrong) {
    // Seen edge on: drawn as its three edges, which run far out of the panel.
    const std::vector<preview::ScreenPoint> corners = {{10, 10, 0}, {1e12, 10, 0}, {1e12, 10 + 1e-13, 0}};
    const std::vector<std::uint32_t> pixels = drawn(corners);
    EXPECT_EQ(pixels[10 * kSize + 10], 0xFFFFFFu);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < 10; ++x) EXPECT_EQ(pixels[static_cast<std::size_t>(y * kSize + x)], 0u) << x << ", " << y;
    }
}
