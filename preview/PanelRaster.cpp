#include "preview/PanelRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace preview {

namespace {

constexpr double kThinArea = 2.0; // twice a triangle's area, in samples: thinner is drawn as lines
// Twice the area above which a row of a triangle is searched only near its edges: rounding
// can put a sample farther from a flatter triangle on its inside.
constexpr double kSpanArea = 1e-3;

// `v` as an int within [low, high]; clamped while still a double, since converting a value
// an int cannot hold is undefined (a vertex far outside the panel gives one). NaN gives `low`.
int clampedToInt(double v, int low, int high) {
    if (!(v > low)) return low;
    if (!(v < high)) return high;
    return static_cast<int>(v);
}

// Widens [low, high] to the x where the edge from (x0, y0) to (x1, y1) crosses the row at `y`.
void crossing(double x0, double y0, double x1, double y1, double y, double& low, double& high) {
    if (y < std::min(y0, y1) || y > std::max(y0, y1)) return;
    if (y0 == y1) {
        low = std::min({low, x0, x1});
        high = std::max({high, x0, x1});
        return;
    }
    const double x = x0 + (y - y0) / (y1 - y0) * (x1 - x0);
    low = std::min(low, x);
    high = std::max(high, x);
}

std::uint32_t packed(Colour c) {
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

} // namespace

PanelRaster::PanelRaster(int size, int fineness, Colour background)
    : m_size(size), m_fineness(fineness), m_samples(size * fineness),
      m_depth(static_cast<std::size_t>(m_samples) * m_samples, -std::numeric_limits<float>::infinity()),
      m_colour(static_cast<std::size_t>(m_samples) * m_samples, packed(background)) {}

bool PanelRaster::reaches(const ScreenPoint* corners, std::size_t count) const {
    if (count == 0) return false;
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (std::size_t c = 0; c < count; ++c) {
        const ScreenPoint& p = corners[c];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.depth)) return false;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return maxX >= 0.0 && maxY >= 0.0 && minX <= m_size && minY <= m_size;
}

void PanelRaster::fillPolygon(const ScreenPoint* corners, std::size_t count, Colour colour) {
    if (count < 3 || !reaches(corners, count)) return;
    const std::uint32_t value = packed(colour);
    for (std::size_t c = 1; c + 1 < count; ++c) fillTriangle(corners[0], corners[c], corners[c + 1], value);
}

void PanelRaster::fillTriangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, std::uint32_t colour) {
    const double f = m_fineness;
    const double ax = a.x * f, ay = a.y * f, bx = b.x * f, by = b.y * f, cx = c.x * f, cy = c.y * f;
    const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // A face seen edge on, or smaller than a sample, may cover no sample centre: its edges
    // show a long thin one, and a speck at its centre a small one.
    const bool thin = std::fabs(area) < kThinArea;
    const bool small = std::max({ax, bx, cx}) - std::min({ax, bx, cx}) <= 2.0 &&
                       std::max({ay, by, cy}) - std::min({ay, by, cy}) <= 2.0;
    const auto speck = [&] {
        // Off the panel is one sample beyond its edge: plot leaves it out.
        plot(clampedToInt(std::floor((ax + bx + cx) / 3.0), -1, m_samples),
             clampedToInt(std::floor((ay + by + cy) / 3.0), -1, m_samples),
             static_cast<float>((a.depth + b.depth + c.depth) / 3.0), colour);
    };
    if (thin && !small) {
        const ScreenPoint sa = {ax, ay, a.depth}, sb = {bx, by, b.depth}, sc = {cx, cy, c.depth};
        drawLine(sa, sb, colour);
        drawLine(sb, sc, colour);
        drawLine(sc, sa, colour);
    }
    if (area == 0.0) {
        if (small) speck();
        return;
    }
    // Bounds past the panel's far side leave the loops empty.
    const int x0 = clampedToInt(std::floor(std::min({ax, bx, cx})), 0, m_samples);
    const int x1 = clampedToInt(std::ceil(std::max({ax, bx, cx})), -1, m_samples - 1);
    const int y0 = clampedToInt(std::floor(std::min({ay, by, cy})), 0, m_samples);
    const int y1 = clampedToInt(std::ceil(std::max({ay, by, cy})), -1, m_samples - 1);
    const double inverse = 1.0 / area;
    // A row is searched from a sample before its edges cross it to one after, so that a long
    // thin triangle (a slice of a polygon of many corners) costs its rows and its area, not
    // its bounds; which samples it covers is decided as over the bounds.
    const bool spans = std::fabs(area) >= kSpanArea;
    bool covered = false;
    for (int y = y0; y <= y1; ++y) {
        const double py = y + 0.5;
        int from = x0, to = x1;
        if (spans) {
            double low = std::numeric_limits<double>::infinity(), high = -low;
            crossing(ax, ay, bx, by, py, low, high);
            crossing(bx, by, cx, cy, py, low, high);
            crossing(cx, cy, ax, ay, py, low, high);
            // No crossing: the row's centres pass the triangle's corners; it is searched whole.
            if (low <= high) {
                from = std::max(from, clampedToInt(std::floor(low - 0.5) - 1.0, x0, x1 + 1));
                to = std::min(to, clampedToInt(std::ceil(high - 0.5) + 1.0, x0 - 1, x1));
            }
        }
        for (int x = from; x <= to; ++x) {
            const double px = x + 0.5;
            // Barycentric weights from the edge functions; inside when all share the area's sign.
            const double wa = ((bx - px) * (cy - py) - (by - py) * (cx - px)) * inverse;
            const double wb = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) * inverse;
            const double wc = 1.0 - wa - wb;
            if (wa < 0.0 || wb < 0.0 || wc < 0.0) continue;
            covered = true;
            const float depth = static_cast<float>(wa * a.depth + wb * b.depth + wc * c.depth);
            const std::size_t at = static_cast<std::size_t>(y) * m_samples + x;
            if (depth > m_depth[at]) {
                m_depth[at] = depth;
                m_colour[at] = colour;
            }
        }
    }
    if (thin && small && !covered) speck();
}

void PanelRaster::plot(int x, int y, float depth, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= m_samples || y >= m_samples) return;
    const std::size_t at = static_cast<std::size_t>(y) * m_samples + x;
    if (depth > m_depth[at]) {
        m_depth[at] = depth;
        m_colour[at] = colour;
    }
}

void PanelRaster::drawLine(const ScreenPoint& a, const ScreenPoint& b, std::uint32_t colour) {
    const double length = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    const int steps = clampedToInt(std::ceil(length), 0, 4 * m_samples);
    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0.0 : double(i) / steps;
        // A pixel wide, as a line is drawn on the page; off the panel is a pixel beyond its edge.
        const int x = clampedToInt(std::floor((a.x + (b.x - a.x) * t) / m_fineness), -1, m_size) * m_fineness;
        const int y = clampedToInt(std::floor((a.y + (b.y - a.y) * t) / m_fineness), -1, m_size) * m_fineness;
        const float depth = static_cast<float>(a.depth + (b.depth - a.depth) * t);
        for (int dy = 0; dy < m_fineness; ++dy) {
            for (int dx = 0; dx < m_fineness; ++dx) plot(x + dx, y + dy, depth, colour);
        }
    }
}

void PanelRaster::copyTo(cairo_surface_t* page, int left, int top) const {
    cairo_surface_flush(page);
    unsigned char* data = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    const int width = cairo_image_surface_get_width(page), height = cairo_image_surface_get_height(page);
    const int samples = m_fineness * m_fineness;
    for (int y = 0; y < m_size && top + y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(top + y) * stride);
        for (int x = 0; x < m_size && left + x < width; ++x) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int sy = 0; sy < m_fineness; ++sy) {
                for (int sx = 0; sx < m_fineness; ++sx) {
                    const std::uint32_t v =
                        m_colour[static_cast<std::size_t>(y * m_fineness + sy) * m_samples + x * m_fineness + sx];
                    r += v >> 16 & 0xFF, g += v >> 8 & 0xFF, b += v & 0xFF;
                }
            }
            const auto mean = [samples](std::uint32_t sum) { return (sum + samples / 2) / samples; };
            row[left + x] = mean(r) << 16 | mean(g) << 8 | mean(b);
        }
    }
    cairo_surface_mark_dirty(page);
}

} // namespace preview
