#include "hosts/cad/plot/render.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <system_error>
#include <unistd.h>

namespace morvane::hosts::cad::plot {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// The thinnest line drawn, so that zero-width lines stay visible.
constexpr double kMinLineMm = 0.1;
// Drawing text heights are capital heights; the font size is the em size, about 1.36 times
// the capital height of the CJK font.
constexpr double kEmPerCapHeight = 1.36;

void setColour(cairo_t* cr, const Rgb& c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void tracePath(cairo_t* cr, const std::vector<PagePoint>& points, bool closed) {
    cairo_new_path(cr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, points[i].x, points[i].y);
        else
            cairo_line_to(cr, points[i].x, points[i].y);
    }
    if (closed)
        cairo_close_path(cr);
}

void drawFill(cairo_t* cr, const PageFill& fill) {
    if (fill.points.size() < 3)
        return;
    setColour(cr, fill.colour);
    tracePath(cr, fill.points, true);
    cairo_fill(cr);
}

void drawPolyline(cairo_t* cr, const PagePolyline& line) {
    if (line.points.empty())
        return;
    setColour(cr, line.colour);
    tracePath(cr, line.points, line.closed);
    if (line.points.size() == 1) // a point: a dot as wide as the line
        cairo_line_to(cr, line.points[0].x, line.points[0].y);
    cairo_set_line_width(cr, std::max(line.widthMm, kMinLineMm));
    cairo_stroke(cr);
}

// Texts are drawn in a space of their own that is not mirrored: the page space has y up.
void drawText(cairo_t* cr, const PageText& text) {
    if (text.text.empty() || !(text.heightMm > 0))
        return;
    cairo_save(cr);
    cairo_translate(cr, text.position.x, text.position.y);
    cairo_rotate(cr, text.angleDeg * M_PI / 180.0);
    cairo_scale(cr, 1, -1);
    cairo_select_font_face(cr, text.font.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, text.heightMm * kEmPerCapHeight);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.text.c_str(), &extents);
    double dx = 0;
    if (text.align == TextAlign::Center)
        dx = -extents.x_advance / 2;
    else if (text.align == TextAlign::Right)
        dx = -extents.x_advance;
    double dy = 0; // cairo's y points down here, the baseline at 0
    if (text.baseline == TextBaseline::Top)
        dy = text.heightMm;
    else if (text.baseline == TextBaseline::Middle)
        dy = text.heightMm / 2;
    else if (text.baseline == TextBaseline::Bottom)
        dy = -extents.y_bearing - extents.height; // the descent below the baseline
    setColour(cr, text.colour);
    cairo_move_to(cr, dx, dy);
    cairo_show_text(cr, text.text.c_str());
    cairo_restore(cr);
}

void drawPage(cairo_t* cr, const PlotPage& page) {
    cairo_save(cr);
    // Millimetres with the origin at the lower-left corner and y up.
    cairo_scale(cr, kPointsPerMm, kPointsPerMm);
    cairo_translate(cr, 0, page.heightMm);
    cairo_scale(cr, 1, -1);
    cairo_rectangle(cr, 0, 0, page.widthMm, page.heightMm);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const PageFill& fill : page.fills)
        drawFill(cr, fill);
    for (const PagePolyline& line : page.polylines)
        drawPolyline(cr, line);
    for (const PageText& text : page.texts)
        drawText(cr, text);
    cairo_restore(cr);
    cairo_show_page(cr);
}

std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
    return path.parent_path() /
           ("." + path.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
}

bool drawAll(const std::vector<PlotPage>& pages, const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_pdf_surface_create(
        file.c_str(), pages[0].widthMm * kPointsPerMm, pages[0].heightMm * kPointsPerMm);
    cairo_t* cr = cairo_create(surface);
    for (const PlotPage& page : pages) {
        cairo_pdf_surface_set_size(surface, page.widthMm * kPointsPerMm,
                                   page.heightMm * kPointsPerMm);
        drawPage(cr, page);
    }
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return drawn && written;
}

} // namespace

bool renderPdf(const std::vector<PlotPage>& pages, const std::filesystem::path& path) {
    if (pages.empty())
        return false;
    for (const PlotPage& page : pages)
        if (!(page.widthMm > 0) || !(page.heightMm > 0))
            return false;
    const std::filesystem::path temporary = temporaryBeside(path);
    std::error_code error;
    if (!drawAll(pages, temporary)) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace morvane::hosts::cad::plot
