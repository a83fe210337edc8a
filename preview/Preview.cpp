/*
 * Draws one picture with a column per frame, a front view above a side section, and writes it as a
 * PNG. drawPreview sizes the page, then calls drawFront and drawSide for each frame; both work in
 * centimetres relative to the eye's centre, and a Panel turns those into page pixels. The eye is
 * turned here by the frame's angle, while the lid points are used as the frame gives them. There
 * is no depth test: what is drawn later covers what came before, so the order of drawing decides
 * the picture.
 */
#include "preview/Preview.h"

#include "preview/SheetDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace preview {

namespace {

using namespace sheet;

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfExtent = 1.55; // cm around the eye's centre that a panel shows

// Points relative to the eye's centre, in the lid mesh's axes (X left-right, Y up, Z ahead).
Vec relative(const std::array<float, 3>& p, const DemoLayout& layout) {
    return {p[0] - layout.eyeCentre[0], p[1] - layout.eyeCentre[1], p[2] - layout.eyeCentre[2]};
}

// The eye's rotation about X for row vectors: positive turns +Z toward -Y (looks down).
Vec rotateX(Vec p, double degrees) {
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

// A polygon ready to paint, in coordinates relative to the eye's centre. The depth is the mean Z
// of its corners, larger being nearer the viewer, and is what the faces are sorted by.
struct Face {
    std::vector<Vec> corners;
    Colour colour;
    double depth;
};

class Panel {
public:
    Panel(cairo_t* cr, double left, double top)
        : m_clip(cr, left, top), m_cr(cr), m_cx(left + kPanel / 2.0), m_cy(top + kPanel / 2.0) {}
    // Screen position of a point seen along -Z (front) or from the side, looking along +X.
    void moveTo(double h, double v) { cairo_move_to(m_cr, m_cx + h * scale(), m_cy - v * scale()); }
    // The vertical is subtracted because cairo's y grows downward while v grows upward.
    void lineTo(double h, double v) { cairo_line_to(m_cr, m_cx + h * scale(), m_cy - v * scale()); }
    // Pixels per centimetre: a point kHalfExtent from the centre lands exactly on the panel's
    // edge.
    static double scale() { return kPanel / 2.0 / kHalfExtent; }

private:
    PanelClip m_clip;
    cairo_t* m_cr;
    double m_cx, m_cy;
};

// Degrees between a direction and +Z, the way the eye looks at rest: 0 straight ahead, 180 behind.
// The clamp keeps a cosine that rounding pushed past 1 from making acos return NaN.
double angleFromAxis(Vec restDirection) {
    return std::acos(std::clamp(normalised(restDirection).z, -1.0, 1.0)) * 180.0 / kPi;
}

// The pupil is tested first, so the iris is the ring from pupilAngle up to irisAngle; an angle
// equal to a limit belongs to the outer colour.
Colour eyeColour(double alpha, const DemoLayout& layout) {
    if (alpha < layout.pupilAngle) return kPupil;
    if (alpha < layout.irisAngle) return kIris;
    return kSclera;
}

void drawFront(cairo_t* cr, double left, double top, const PreviewInput& input, const PreviewFrame& frame) {
    Panel panel(cr, left, top);
    std::vector<Face> faces;
    const DemoLayout& layout = input.layout;
    for (const auto& f : input.eye.faces) {
        Face face;
        Vec centreRest = {0, 0, 0};
        for (int id : f) {
            const Vec rest = relative(input.eye.points[static_cast<std::size_t>(id)], layout);
            face.corners.push_back(rotateX(rest, frame.eyeAngle));
            // A sum is enough here, since only its direction is used. It is taken from the
            // unturned points so that the iris and pupil stay on the same faces as the eye turns.
            centreRest = {centreRest.x + rest.x, centreRest.y + rest.y, centreRest.z + rest.z};
        }
        Vec n = normalised(cross(face.corners[1] - face.corners[0], face.corners.back() - face.corners[0]));
        // Turning the normal toward the viewer makes the shading independent of the order in which
        // a face lists its corners.
        if (dot(n, {0, 0, 1}) < 0.0) n = {-n.x, -n.y, -n.z};
        double depth = 0.0;
        for (const Vec& c : face.corners) depth += c.z;
        face.depth = depth / face.corners.size();
        if (face.depth < 0.0) continue; // the back of the eye never shows
        face.colour = eyeColour(angleFromAxis(centreRest), layout);
        const double shade = 0.55 + 0.45 * std::max(0.0, dot(n, kLight));
        face.colour = {face.colour.r * shade, face.colour.g * shade, face.colour.b * shade};
        faces.push_back(face);
    }
    for (const auto& f : input.lidFaces) {
        Face face;
        // The ids index the frame's points directly, so lidPoints must hold a point for each id in
        // the faces, margins and sections.
        for (int id : f) face.corners.push_back(relative(frame.lidPoints[static_cast<std::size_t>(id)], layout));
        // The cross product of the two diagonals gives a fair normal even for a bent quad; it
        // reads corners 0 to 3, so a lid face needs at least four.
        const Vec n = normalised(cross(face.corners[2] - face.corners[0], face.corners[3] - face.corners[1]));
        double depth = 0.0;
        for (const Vec& c : face.corners) depth += c.z;
        face.depth = depth / face.corners.size();
        // The absolute value lights both sides of the lid alike, whichever way the normal points.
        const double shade = 0.45 + 0.55 * std::fabs(dot(n, kLight));
        face.colour = {kSkin.r * shade, kSkin.g * shade, kSkin.b * shade};
        faces.push_back(face);
    }
    // Painter's order: far faces first. The lids sit on a shell outside the eye, so this
    // is enough for a clear picture.
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth < b.depth; });
    cairo_set_line_width(cr, 0.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Face& face : faces) {
        panel.moveTo(face.corners[0].x, face.corners[0].y);
        for (std::size_t c = 1; c < face.corners.size(); ++c) panel.lineTo(face.corners[c].x, face.corners[c].y);
        cairo_close_path(cr);
        setColour(cr, face.colour);
        // Keeps the path so that the stroke below can follow the same outline; the stroke then
        // clears it for the next face.
        cairo_fill_preserve(cr);
        cairo_stroke(cr); // closes the hairline gaps between neighbours
    }
    // The lid margins go on after the faces, as open lines, so that no face covers them.
    cairo_set_line_width(cr, 2.2);
    setColour(cr, kSkinDark);
    for (const auto& margin : layout.margins) {
        for (std::size_t i = 0; i < margin.size(); ++i) {
            const Vec p = relative(frame.lidPoints[static_cast<std::size_t>(margin[i])], layout);
            if (i == 0)
                panel.moveTo(p.x, p.y);
            else
                panel.lineTo(p.x, p.y);
        }
        cairo_stroke(cr);
    }
}

void drawSide(cairo_t* cr, double left, double top, const PreviewInput& input, const PreviewFrame& frame) {
    Panel panel(cr, left, top);
    const DemoLayout& layout = input.layout;
    // The eye's outline in the middle plane, its cornea raised, turned with the eye.
    for (int step = 0; step <= 360; ++step) {
        // The angle runs from +Z, straight ahead, toward +Y. The panel's horizontal is Z, so an
        // eye at rest looks to the right.
        const double psi = step * kPi / 180.0;
        // Folds the full turn into an angle from the eye's axis, 0 to 180: step 270 has remainder
        // -90 and so gets the radius at 90. The lower half thus mirrors the upper, and step 360
        // meets step 0.
        const double r = demoEyeRadius(layout, std::fabs(std::remainder(step, 360.0)));
        const Vec p = rotateX({0.0, r * std::sin(psi), r * std::cos(psi)}, frame.eyeAngle);
        if (step == 0)
            panel.moveTo(p.z, p.y);
        else
            panel.lineTo(p.z, p.y);
    }
    cairo_close_path(cr);
    setColour(cr, kSclera);
    cairo_fill_preserve(cr);
    setColour(cr, kInk, 2.5);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The iris as the chord under the cornea, the pupil in its middle.
    auto chord = [&](double angle, Colour colour, double width) {
        // The radius is cut to 0.97 so that the chord's ends stay just inside a sphere of
        // eyeRadius.
        const double a = angle * kPi / 180.0, r = layout.eyeRadius * 0.97;
        const Vec top = rotateX({0.0, r * std::sin(a), r * std::cos(a)}, frame.eyeAngle);
        const Vec bottom = rotateX({0.0, -r * std::sin(a), r * std::cos(a)}, frame.eyeAngle);
        panel.moveTo(top.z, top.y);
        panel.lineTo(bottom.z, bottom.y);
        cairo_set_line_width(cr, width);
        setColour(cr, colour);
        cairo_stroke(cr);
    };
    chord(layout.irisAngle, kIris, 4.0);
    // A smaller angle has a larger cosine, so a pupil narrower than the iris lies slightly ahead
    // of it, and being drawn second it covers the iris where the strokes overlap.
    chord(layout.pupilAngle, kPupil, 4.0);

    // Each lid's middle: where it is open (dashed) and where the frame puts it.
    const double dashes[] = {4.0, 3.0};
    for (const auto& section : layout.sections) {
        cairo_set_dash(cr, dashes, 2, 0.0);
        cairo_set_line_width(cr, 1.2);
        setColour(cr, kInk, 3.0);
        for (std::size_t i = 0; i < section.size(); ++i) {
            const Vec p = relative(input.lidRest[static_cast<std::size_t>(section[i])], layout);
            if (i == 0)
                panel.moveTo(p.z, p.y);
            else
                panel.lineTo(p.z, p.y);
        }
        cairo_stroke(cr);
        // The dash pattern stays in the cairo context until changed; without this reset the solid
        // lid below would be dashed too.
        cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < section.size(); ++i) {
                const Vec p = relative(frame.lidPoints[static_cast<std::size_t>(section[i])], layout);
                if (i == 0)
                    panel.moveTo(p.z, p.y);
                else
                    panel.lineTo(p.z, p.y);
            }
            cairo_set_line_width(cr, pass == 0 ? 7.0 : 4.5);
            setColour(cr, pass == 0 ? kSkinDark : kSkin);
            cairo_stroke(cr);
        }
    }
}

} // namespace

void drawPreview(const std::filesystem::path& png, const PreviewInput& input) {
    const int columns = static_cast<int>(input.frames.size());
    const int width = sheet::width(columns);
    // Two rows, each a label and a panel, with the gap between them and the captions under the
    // lower one; the tops computed below must add up the same way.
    const int height = kTitle + 2 * (kRowLabel + kPanel) + kGap + kCaption + kMargin;
    const Page page(width, height);
    cairo_t* cr = page.context();

    text(cr, kMargin, 28, input.title, 16, true);
    const double frontTop = kTitle + kRowLabel;
    const double sideTop = frontTop + kPanel + kGap + kRowLabel;
    text(cr, kMargin, frontTop - 6, "front", 12, true);
    text(cr, kMargin, sideTop - 6, "side, a section through the middle of the eye (dashed: the lids open at rest)", 12,
         true);
    for (int c = 0; c < columns; ++c) {
        const PreviewFrame& frame = input.frames[static_cast<std::size_t>(c)];
        const double left = panelLeft(c);
        drawFront(cr, left, frontTop, input, frame);
        drawSide(cr, left, sideTop, input, frame);
        // The frame number and caption are written once per column, under the side panel, and
        // serve both views.
        text(cr, left, sideTop + kPanel + 18, "frame " + std::to_string(frame.frame), 12, true);
        text(cr, left + 70, sideTop + kPanel + 18, frame.caption, 12);
    }
    page.writePng(png);
}

} // namespace preview
