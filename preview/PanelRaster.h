// A depth-buffered painter for one panel: flat-shaded polygons drawn at a finer resolution
// and averaged down into the page. Meshes of hundreds of thousands of faces draw in time
// proportional to their faces, and hide one another where they overlap, which sorting faces
// for cairo does neither.
#pragma once

#include "preview/SheetDrawing.h"

#include <cstdint>
#include <vector>

namespace preview {

// A corner in panel pixels (x right, y down) with its depth (larger: nearer the viewer).
struct ScreenPoint {
    double x, y, depth;
};

class PanelRaster {
public:
    // A square of `size` pixels, sampled `fineness` times along each side of a pixel.
    PanelRaster(int size, int fineness, Colour background);
    // Whether a polygon's bounds reach the panel at all; most faces of a large mesh do not.
    bool reaches(const ScreenPoint* corners, std::size_t count) const;
    // A convex or mildly concave polygon, fanned from its first corner; corners that are not
    // finite leave it out.
    void fillPolygon(const ScreenPoint* corners, std::size_t count, Colour colour);
    // Puts the averaged pixels into an RGB24 page at (left, top).
    void copyTo(cairo_surface_t* page, int left, int top) const;

private:
    void fillTriangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, std::uint32_t colour);
    // Coordinates in samples.
    void drawLine(const ScreenPoint& a, const ScreenPoint& b, std::uint32_t colour);
    void plot(int x, int y, float depth, std::uint32_t colour);

    int m_size, m_fineness, m_samples; // m_samples = size * fineness per side
    std::vector<float> m_depth;
    std::vector<std::uint32_t> m_colour; // 0x00RRGGBB
};

} // namespace preview
