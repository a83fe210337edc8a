/*
 * Draws lettering and square panels on a cairo image and writes the finished page to disk as a
 * PNG. A page paints its background on creation, callers draw through its context, often inside a
 * panel's clip, and the write comes last. Drawing errors gather in the cairo context, so they
 * surface at the write.
 */
#include "preview/SheetDrawing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace preview {

Vec normalised(Vec a) {
    const double length = std::sqrt(dot(a, a));
    return length > 0.0 ? Vec{a.x / length, a.y / length, a.z / length} : a;
}

// Points left, up and toward the viewer. At unit length, its dot product with a unit normal is the
// cosine of the angle between them.
const Vec kLight = normalised({-0.35, 0.55, 1.0});

void setColour(cairo_t* cr, Colour c, double shade) { cairo_set_source_rgb(cr, c.r * shade, c.g * shade, c.b * shade); }

void text(cairo_t* cr, double x, double y, const std::string& line, double size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    setColour(cr, kInk);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
}

// Measures in the normal weight, so a line to be drawn bold can come out wider than `width`.
std::string fitted(cairo_t* cr, const std::string& line, double width, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    auto fits = [&](const std::string& candidate) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, candidate.c_str(), &extents);
        return extents.x_advance <= width;
    };
    if (fits(line)) return line;
    // Cut at whole characters: never inside a UTF-8 sequence.
    std::string cut = line;
    // Each round drops one character: for one ending in é (C3 A9), the inner loop removes the
    // continuation byte A9 and the next line the lead byte C3.
    while (!cut.empty()) {
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
        if (!cut.empty()) cut.pop_back();
        if (fits(cut + "\u2026")) return cut + "\u2026";
    }
    // Reached when even the lone ellipsis is too wide; it is returned all the same.
    return "\u2026";
}

// The context is built from the surface, so m_surface must stay declared before m_context.
Page::Page(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy),
      m_context(cairo_create(m_surface.get()), cairo_destroy) {
    setColour(context(), kBackground);
    cairo_paint(context());
}

namespace {

// The picture's bytes go through plain writes, so that a failure keeps the system's reason.
struct PngFile {
    int fd = -1;
    int error = 0; // of the first failing write
};

cairo_status_t writePngBytes(void* closure, const unsigned char* data, unsigned int length) {
    PngFile& file = *static_cast<PngFile*>(closure);
    while (length > 0) {
        const ssize_t written = ::write(file.fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno, so EIO stands in; looping on it might never
        // end.
        if (written <= 0) {
            file.error = written < 0 ? errno : EIO;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        // A write may take only part: with 5000 of 8192 bytes taken, the next round offers the
        // other 3192.
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

void Page::writePng(const std::filesystem::path& png) const {
    const auto fail = [&](const std::string& why) {
        throw std::runtime_error(png.string() + ": cannot write the picture: " + why);
    };
    cairo_surface_flush(surface());
    // Checked before the open, which truncates: a failed drawing leaves an existing picture
    // untouched.
    if (cairo_status(context()) != CAIRO_STATUS_SUCCESS) fail(cairo_status_to_string(cairo_status(context())));
    PngFile file;
    file.fd = ::open(png.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file.fd < 0) fail(std::strerror(errno));
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface(), writePngBytes, &file);
    // Closed before any status is examined, since `fail` throws and would leak the descriptor.
    const int closeError = ::close(file.fd) != 0 ? errno : 0;
    // file.error stays 0 when cairo itself failed, and then cairo's own text is the reason.
    if (status != CAIRO_STATUS_SUCCESS) fail(file.error ? std::strerror(file.error) : cairo_status_to_string(status));
    if (closeError != 0) fail(std::strerror(closeError));
}

PanelClip::PanelClip(cairo_t* cr, double left, double top, bool fill) : m_cr(cr) {
    cairo_save(cr);
    cairo_rectangle(cr, left, top, sheet::kPanel, sheet::kPanel);
    cairo_clip(cr);
    if (fill) {
        setColour(cr, kPanelBackground);
        cairo_paint(cr);
    }
}

// Undoes the clip and also any colour, font or transform set since the constructor's save.
PanelClip::~PanelClip() { cairo_restore(m_cr); }

} // namespace preview
