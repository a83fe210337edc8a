// What every contact sheet the command draws shares: the page (a cairo image written as PNG),
// its panels, colours, lettering and the light the shading uses.
#pragma once

#include "preview/SheetLayout.h"

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

namespace preview {

struct Colour {
    double r, g, b;
    Colour scaled(double shade) const { return {r * shade, g * shade, b * shade}; }
};
inline constexpr Colour kBackground = {0.93, 0.93, 0.95};
inline constexpr Colour kPanelBackground = {0.82, 0.80, 0.80};
inline constexpr Colour kSkin = {0.87, 0.67, 0.57};
inline constexpr Colour kSkinDark = {0.45, 0.27, 0.22};
inline constexpr Colour kInk = {0.15, 0.15, 0.18};
// The eyeball's, from the back of the eye to its gaze.
inline constexpr Colour kSclera = {0.97, 0.96, 0.93};
inline constexpr Colour kIris = {0.27, 0.48, 0.62};
inline constexpr Colour kPupil = {0.06, 0.06, 0.09};

struct Vec {
    double x, y, z;
};
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector stays zero.
Vec normalised(Vec a);

// The light of every view, in view space (X right, Y up, Z toward the viewer).
extern const Vec kLight;

void setColour(cairo_t* cr, Colour c, double shade = 1.0);
void text(cairo_t* cr, double x, double y, const std::string& line, double size, bool bold = false);
// `line` cut to `width` pixels, ending in an ellipsis when it had to be cut.
std::string fitted(cairo_t* cr, const std::string& line, double width, double size);

// A white page of `width` by `height` pixels in the sheet's background colour.
class Page {
public:
    Page(int width, int height);
    cairo_t* context() const { return m_context.get(); }
    cairo_surface_t* surface() const { return m_surface.get(); }
    // Throws std::runtime_error when the picture cannot be written.
    void writePng(const std::filesystem::path& png) const;

private:
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> m_surface;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> m_context;
};

// One square panel: its background filled (unless `fill` is false), drawing clipped to it
// until it goes.
class PanelClip {
public:
    PanelClip(cairo_t* cr, double left, double top, bool fill = true);
    ~PanelClip();
    PanelClip(const PanelClip&) = delete;
    PanelClip& operator=(const PanelClip&) = delete;

private:
    cairo_t* m_cr;
};

} // namespace preview
