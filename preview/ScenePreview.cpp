#include "preview/ScenePreview.h"

#include "meshio/NumberFormat.h"

#include "base/Errors.h"
#include "base/Interruption.h"
#include "preview/EyeballMesh.h"
#include "preview/PanelRaster.h"
#include "preview/PlugCaption.h"
#include "preview/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace preview {

namespace {

using Point = std::array<float, 3>;

constexpr double kFramingMargin = 0.08; // of the panel, on each side of what moves
constexpr int kFineness = 2;            // samples per pixel along each side
constexpr double kOutlineAlpha = 0.45;
constexpr double kStillFraction = 1e-6; // of the base mesh's size: moving less is not moving
// A face is drawn as a fan of triangles from its first corner, each slice costing the rows it
// spans: faces of many corners take seconds a panel past a bound that no lid comes near.
constexpr std::size_t kManyCorners = 64;    // a face of more is a large polygon
constexpr std::size_t kMostCorners = 10000; // in all of a geometry's large polygons

enum class View { Front, Side };

// Object space as the view sees it: X right, Y up, Z toward the viewer. The side view looks
// along -X, so the object's -Z is to the right.
Vec inView(const Point& p, View view) {
    return view == View::Front ? Vec{p[0], p[1], p[2]} : Vec{-double(p[2]), p[1], p[0]};
}

double extent(const std::array<double, 3>& low, const std::array<double, 3>& high) {
    return std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
}

bool finite(const Point& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Widens [low, high] to hold `p` when it is finite; `any` says whether they hold a point yet.
void widen(std::array<double, 3>& low, std::array<double, 3>& high, bool& any, const Point& p) {
    if (!finite(p)) return;
    for (int c = 0; c < 3; ++c) {
        low[c] = any ? std::min(low[c], double(p[c])) : p[c];
        high[c] = any ? std::max(high[c], double(p[c])) : p[c];
    }
    any = true;
}

// Newell's normal, sound for any planar or slightly bent polygon; zero when degenerate.
Vec faceNormal(const std::vector<int>& face, const std::vector<Point>& points, View view) {
    Vec n = {0, 0, 0};
    for (std::size_t c = 0; c < face.size(); ++c) {
        const Vec a = inView(points[static_cast<std::size_t>(face[c])], view);
        const Vec b = inView(points[static_cast<std::size_t>(face[(c + 1) % face.size()])], view);
        n = n + Vec{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    return normalised(n);
}

// Where a view puts object space in a panel: one scale for both views of a geometry, so that
// heights match across the row pair; each view centred on what it frames.
struct Framing {
    double scale = 1.0;
    double centre[2][2] = {}; // [view][h, v]

    ScreenPoint screen(const Point& p, View view) const {
        const Vec q = inView(p, view);
        const double* c = centre[view == View::Front ? 0 : 1];
        return {sheet::kPanel / 2.0 + (q.x - c[0]) * scale, sheet::kPanel / 2.0 - (q.y - c[1]) * scale, q.z};
    }
};

// Framed on the bounds of what moved (`movedLow` to `movedHigh`) when anything did, else on the
// whole base mesh; bounds of no size take a tenth of the mesh's, or 1.
Framing framing(bool anyMoved, const std::array<double, 3>& movedLow, const std::array<double, 3>& movedHigh,
                const std::array<double, 3>& wholeLow, const std::array<double, 3>& wholeHigh) {
    const std::array<double, 3>& low = anyMoved ? movedLow : wholeLow;
    const std::array<double, 3>& high = anyMoved ? movedHigh : wholeHigh;
    const double fallbackExtent = extent(wholeLow, wholeHigh) * 0.1;
    Framing f;
    double largest = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    if (!(largest > 0.0)) largest = fallbackExtent > 0.0 ? fallbackExtent : 1.0;
    f.scale = sheet::kPanel * (1.0 - 2.0 * kFramingMargin) / largest;
    f.centre[0][0] = (low[0] + high[0]) / 2.0;
    f.centre[0][1] = (low[1] + high[1]) / 2.0;
    f.centre[1][0] = -(low[2] + high[2]) / 2.0;
    f.centre[1][1] = f.centre[0][1];
    return f;
}

// An edge of the mesh and the faces on either side; `right` is -1 on the border and -2 where
// more than two faces meet.
struct Edge {
    int from, to, left, right;
};

std::vector<Edge> meshEdges(const std::vector<std::vector<int>>& faces) {
    std::vector<std::pair<std::uint64_t, int>> halves;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::vector<int>& face = faces[f];
        for (std::size_t c = 0; c < face.size(); ++c) {
            const auto a = static_cast<std::uint32_t>(face[c]),
                       b = static_cast<std::uint32_t>(face[(c + 1) % face.size()]);
            halves.emplace_back(std::uint64_t(std::min(a, b)) << 32 | std::max(a, b), static_cast<int>(f));
        }
    }
    std::sort(halves.begin(), halves.end());
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < halves.size();) {
        std::size_t j = i + 1;
        while (j < halves.size() && halves[j].first == halves[i].first) ++j;
        const int right = j - i == 1 ? -1 : j - i == 2 ? halves[i + 1].second : -2;
        edges.push_back({static_cast<int>(halves[i].first >> 32), static_cast<int>(halves[i].first & 0xFFFFFFFFu),
                         halves[i].second, right});
        i = j;
    }
    return edges;
}

// Whether each face has a vertex that moved.
std::vector<char> movedFaces(const std::vector<std::vector<int>>& faces, const std::vector<char>& moved) {
    std::vector<char> movedFace(faces.size(), 0);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (int id : faces[f]) movedFace[f] |= moved[static_cast<std::size_t>(id)];
    }
    return movedFace;
}

using Segment = std::pair<ScreenPoint, ScreenPoint>;

// The base shape's outline in a view, in panel pixels: its border, its silhouette, and the
// edge of the part that moves, which on a closed head is the only outline the lids have.
// Edges wholly off the panel are left out.
std::vector<Segment> baseOutline(const std::vector<Point>& base, const std::vector<std::vector<int>>& faces,
                                 const std::vector<Edge>& edges, const std::vector<char>& movedFace,
                                 const Framing& frame, View view) {
    std::vector<int> facing(faces.size());
    for (std::size_t f = 0; f < faces.size(); ++f) facing[f] = faceNormal(faces[f], base, view).z >= 0.0;
    std::vector<Segment> outline;
    for (const Edge& e : edges) {
        const bool onOutline =
            e.right < 0 || facing[static_cast<std::size_t>(e.left)] != facing[static_cast<std::size_t>(e.right)] ||
            movedFace[static_cast<std::size_t>(e.left)] != movedFace[static_cast<std::size_t>(e.right)];
        if (!onOutline) continue;
        const ScreenPoint a = frame.screen(base[static_cast<std::size_t>(e.from)], view);
        const ScreenPoint b = frame.screen(base[static_cast<std::size_t>(e.to)], view);
        const double size = sheet::kPanel;
        if ((a.x < 0 && b.x < 0) || (a.y < 0 && b.y < 0) || (a.x > size && b.x > size) || (a.y > size && b.y > size) ||
            !std::isfinite(a.x + a.y + b.x + b.y))
            continue;
        outline.emplace_back(a, b);
    }
    return outline;
}

// What every panel of a row pair's row draws with: a geometry's faces, the view, where the
// view puts them, and the base shape's outline in it.
struct RowView {
    const std::vector<std::vector<int>>& faces;
    View view;
    Framing frame;
    std::vector<Segment> outline;
};

// The eyeball's faces that look toward the viewer, into the raster, where the lids hide them
// and they hide what of the lids cuts into the eye.
void drawEyeball(PanelRaster& raster, const RowView& row, const std::vector<EyeballFace>& eyeball) {
    std::vector<ScreenPoint> corners;
    for (const EyeballFace& face : eyeball) {
        const Vec n = inView({float(face.normal.x), float(face.normal.y), float(face.normal.z)}, row.view);
        if (!(n.z > 0.0)) continue; // the back of the eye never shows
        corners.clear();
        for (const Point& corner : face.corners) corners.push_back(row.frame.screen(corner, row.view));
        if (!raster.reaches(corners.data(), corners.size())) continue;
        raster.fillPolygon(corners.data(), corners.size(),
                           face.colour.scaled(0.55 + 0.45 * std::max(0.0, dot(n, kLight))));
    }
}

// One panel at (left, top): a frame's points shaded from their faces (none: the frame was not
// kept, the panel stays empty) and the scene's eyeball when it has one, the base outline over
// them, the frame's number and caption below.
void drawPanel(const Page& page, double left, double top, const RowView& row, const std::vector<Point>* points,
               const std::vector<EyeballFace>* eyeball, int number, const std::string& caption) {
    cairo_t* cr = page.context();
    PanelRaster raster(sheet::kPanel, kFineness, kPanelBackground);
    if (points && eyeball) drawEyeball(raster, row, *eyeball);
    if (points) {
        std::vector<ScreenPoint> corners;
        for (const std::vector<int>& face : row.faces) {
            corners.clear();
            for (int id : face) corners.push_back(row.frame.screen((*points)[static_cast<std::size_t>(id)], row.view));
            if (!raster.reaches(corners.data(), corners.size())) continue;
            const Vec n = faceNormal(face, *points, row.view);
            raster.fillPolygon(corners.data(), corners.size(), kSkin.scaled(0.45 + 0.55 * std::fabs(dot(n, kLight))));
        }
    }
    raster.copyTo(page.surface(), static_cast<int>(left), static_cast<int>(top));

    {
        const PanelClip clip(cr, left, top, /*fill=*/false);
        cairo_set_source_rgba(cr, kInk.r, kInk.g, kInk.b, kOutlineAlpha);
        cairo_set_line_width(cr, 1.0);
        for (const auto& [a, b] : row.outline) {
            cairo_move_to(cr, left + a.x, top + a.y);
            cairo_line_to(cr, left + b.x, top + b.y);
        }
        cairo_stroke(cr);
    }
    const double below = top + sheet::kPanel;
    text(cr, left, below + 15, "frame " + std::to_string(number), 11, true);
    text(cr, left, below + 30, fitted(cr, caption, sheet::kPanel, 10), 10);
}

std::string frameCaption(const scene::SceneFrame& frame) {
    std::string text;
    for (const scene::PlugAction& removal : frame.removes)
        text += (text.empty() ? "" : ", ") + ("remove " + removal.plug);
    for (const scene::PlugAction& set : frame.sets)
        text += (text.empty() ? "" : ", ") + set.plug + " " + plugValueCaption(set.value);
    return text.empty() ? "nothing set" : text;
}

} // namespace

std::vector<int> ScenePreview::chooseFrames(int first, int last, int panels) {
    std::vector<int> frames;
    const int count = last - first + 1;
    if (count <= std::max(panels, 1)) {
        for (int f = first; f <= last; ++f) frames.push_back(f);
    } else if (panels == 1) {
        frames.push_back(first);
    } else {
        // Rounded to the nearest frame; distinct, since there are more frames than panels.
        for (int i = 0; i < panels; ++i) {
            const long long step = static_cast<long long>(i) * (count - 1);
            frames.push_back(first + static_cast<int>((step + (panels - 1) / 2) / (panels - 1)));
        }
    }
    return frames;
}

ScenePreview::ScenePreview(const scene::Scene& scene, std::pair<int, int> span, int panels)
    : m_scene(scene), m_span(span), m_chosen(chooseFrames(span.first, span.second, panels)) {
    if (scene.eye) m_eyeTurns = eyeTurns(scene);
    if (panels < 2 || panels > kMostPanels) {
        throw base::InputError("--preview-frames", std::to_string(panels) + " is not within 2 to " +
                                                       std::to_string(kMostPanels) +
                                                       " (the first and the last frame at least)");
    }
    const int geometries = static_cast<int>(scene.geometry.size());
    if (sheet::sceneHeight(geometries) > sheet::kLargestSide) {
        throw base::InputError(
            "--preview",
            "a picture of " + std::to_string(geometries) + " geometries would be taller than a PNG can be (" +
                std::to_string((sheet::kLargestSide - sheet::kTitle - sheet::kMargin) / (2 * sheet::sceneRowPitch())) +
                " at most)");
    }
    for (const scene::SceneGeometry& geometry : scene.geometry) {
        Geometry g;
        g.base = geometry.mesh.points();
        g.faces = geometry.mesh.faces();
        std::size_t corners = 0;
        for (const std::vector<int>& face : g.faces) corners += face.size() > kManyCorners ? face.size() : 0;
        if (corners > kMostCorners) {
            throw base::InputError("--preview", "geometry " + std::to_string(m_geometry.size()) +
                                                    " has faces of more than " + std::to_string(kManyCorners) +
                                                    " corners with " + std::to_string(corners) +
                                                    " corners in all, more than a preview draws (" +
                                                    std::to_string(kMostCorners) + "); run without --preview");
        }
        g.moved.assign(g.base.size(), 0);
        bool anyFinite = false;
        for (const Point& p : g.base) widen(g.wholeLow, g.wholeHigh, anyFinite, p);
        g.stillWithin = kStillFraction * extent(g.wholeLow, g.wholeHigh);
        m_geometry.push_back(std::move(g));
    }
}

void ScenePreview::add(const scene::FrameResult& frame) {
    for (std::size_t g = 0; g < m_geometry.size() && g < frame.points.size(); ++g) {
        Geometry& geometry = m_geometry[g];
        const std::vector<Point>& points = frame.points[g];
        for (std::size_t v = 0; v < points.size() && v < geometry.base.size(); ++v) {
            if (std::memcmp(points[v].data(), geometry.base[v].data(), sizeof(Point)) == 0) continue;
            bool moved = false;
            for (int c = 0; c < 3; ++c) {
                // Not within: NaN counts as moved.
                moved |= !(std::fabs(double(points[v][c]) - geometry.base[v][c]) <= geometry.stillWithin);
            }
            if (!moved) continue;
            geometry.moved[v] = 1;
            widen(geometry.low, geometry.high, geometry.anyMoved, points[v]);
            widen(geometry.low, geometry.high, geometry.anyMoved, geometry.base[v]);
        }
    }
    if (std::binary_search(m_chosen.begin(), m_chosen.end(), frame.frame)) m_frames[frame.frame] = frame.points;
}

void ScenePreview::draw(const std::filesystem::path& png) const {
    const int columns = static_cast<int>(m_chosen.size());
    const Page page(sheet::width(std::max(columns, 1)), sheet::sceneHeight(static_cast<int>(m_geometry.size())));
    cairo_t* cr = page.context();
    const double fullWidth = sheet::width(std::max(columns, 1)) - 2 * sheet::kMargin;
    const std::string span = m_span.first == m_span.second
                                 ? "frame " + std::to_string(m_span.first)
                                 : "frames " + std::to_string(m_span.first) + "-" + std::to_string(m_span.second);
    text(cr, sheet::kMargin, 28,
         fitted(cr,
                std::filesystem::path(m_scene.file).filename().string() + ": " + m_scene.name + ", " + span +
                    "; faint lines: the base shape" + (m_scene.eye ? "; the eyeball from the scene's view" : ""),
                fullWidth, 16),
         16, true);

    for (std::size_t g = 0; g < m_geometry.size(); ++g) {
        const Geometry& geometry = m_geometry[g];
        const Framing frame =
            framing(geometry.anyMoved, geometry.low, geometry.high, geometry.wholeLow, geometry.wholeHigh);
        const std::vector<char> movedFace = movedFaces(geometry.faces, geometry.moved);
        const std::vector<Edge> edges = meshEdges(geometry.faces);

        for (View view : {View::Front, View::Side}) {
            const int row = static_cast<int>(2 * g) + (view == View::Front ? 0 : 1);
            const double top = sheet::sceneRowTop(row);
            text(cr, sheet::kMargin, top - 6,
                 fitted(cr,
                        "geometry " + std::to_string(g) +
                            (view == View::Front ? ": front, looking down -Z" : ": side, looking along -X") +
                            (geometry.anyMoved ? " (framed on what moves)" : " (nothing moves: the whole mesh)"),
                        fullWidth, 12),
                 12, true);
            const RowView rowView{geometry.faces, view, frame,
                                  baseOutline(geometry.base, geometry.faces, edges, movedFace, frame, view)};
            for (int c = 0; c < columns; ++c) {
                base::stopIfInterrupted(); // a panel of a large mesh takes a while
                const int number = m_chosen[static_cast<std::size_t>(c)];
                const auto kept = m_frames.find(number);
                const std::vector<Point>* points =
                    kept != m_frames.end() && g < kept->second.size() ? &kept->second[g] : nullptr;
                std::vector<EyeballFace> eyeball;
                if (m_scene.eye && points) {
                    eyeball = eyeballFaces(*m_scene.eye, m_eyeTurns[static_cast<std::size_t>(number)],
                                           m_scene.geometry[g].worldMatrix);
                }
                drawPanel(page, sheet::panelLeft(c), top, rowView, points, m_scene.eye ? &eyeball : nullptr, number,
                          frameCaption(m_scene.frames[static_cast<std::size_t>(number - 1)]));
            }
        }
    }
    page.writePng(png);
}

} // namespace preview
