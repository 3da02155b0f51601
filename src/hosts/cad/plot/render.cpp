#include "hosts/cad/plot/render.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "drawing/font_metrics.h"
#include "platform/files.h"
#include "platform/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvane::hosts::cad::plot {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// How far a drawn arc may stray from the true circle: a quarter of the thinnest line.
constexpr double kArcToleranceMm = kCurveToleranceMm;

void setColour(cairo_t* cr, const Rgb& c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Adds one outline to the current path.
void tracePoints(cairo_t* cr, const std::vector<PagePoint>& points, bool closed) {
    if (points.empty())
        return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    if (points.size() == 1) // a point: a dot as wide as the line
        cairo_line_to(cr, points[0].x, points[0].y);
    if (closed)
        cairo_close_path(cr);
}

// The fewest cubic Bezier pieces that keep an arc within kArcToleranceMm of the circle: every
// number written costs PDF size and time, and small circles need few pieces.
int bezierPieces(double radius, double sweep) {
    for (int pieces = std::max(1, static_cast<int>(std::ceil(sweep / M_PI - 1e-9)));; ++pieces) {
        const double quarter = sweep / pieces / 4;
        const double error =
            radius * 4.0 / 27.0 * std::pow(std::sin(quarter), 6) / std::pow(std::cos(quarter), 2);
        if (error <= kArcToleranceMm || sweep / pieces <= M_PI / 2)
            return pieces;
    }
}

void traceArc(cairo_t* cr, const PageArc& arc) {
    double start = arc.startDeg * M_PI / 180.0;
    double end = arc.endDeg * M_PI / 180.0;
    while (end <= start)
        end += 2 * M_PI;
    const int pieces = bezierPieces(arc.radius, end - start);
    const double step = (end - start) / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4) * arc.radius;
    auto at = [&](double a, double& x, double& y) {
        x = arc.centre.x + arc.radius * std::cos(a);
        y = arc.centre.y + arc.radius * std::sin(a);
    };
    double x, y;
    at(start, x, y);
    cairo_move_to(cr, x, y);
    for (int i = 0; i < pieces; ++i) {
        const double a0 = start + i * step, a1 = a0 + step;
        double x1, y1;
        at(a1, x1, y1);
        cairo_curve_to(cr, x - k * std::sin(a0), y + k * std::cos(a0), x1 + k * std::sin(a1),
                       y1 - k * std::cos(a1), x1, y1);
        x = x1, y = y1;
    }
}

double widthOf(const PagePolyline& line) {
    return line.widthMm;
}
double widthOf(const PageArc& arc) {
    return arc.widthMm;
}
double widthOf(const PageFill&) {
    return 0;
}
const LinePattern& patternOf(const PagePolyline& line) {
    return line.pattern;
}
const LinePattern& patternOf(const PageArc& arc) {
    return arc.pattern;
}
const LinePattern& patternOf(const PageFill&) {
    static const LinePattern none;
    return none;
}
bool mitredOf(const PagePolyline& line) {
    return line.mitred;
}
template <typename Shape> bool mitredOf(const Shape&) {
    return false;
}
bool evenOdd(const PagePolyline&) {
    return false;
}
bool evenOdd(const PageArc&) {
    return false;
}
bool evenOdd(const PageFill& fill) {
    return !fill.loops.empty();
}

// A pattern as cairo dashes it: lengths on and off by turns, beginning with one on, and how
// far into them the line starts.
struct CairoDashes {
    std::vector<double> lengths;
    double offset = 0;
};

// How long a dot is dashed, its round caps making it round: cairo leaves dashes of no length
// out of the PDF.
constexpr double kDotMm = 0.01;

// The dashes of a pattern. Consecutive dashes (or gaps) merge, the last with the first too, as
// the pattern repeats; a pattern that begins with a gap starts that far into the dashes instead;
// a dot is a dash kDotMm long, taken off the gap after it. Nothing for a continuous line: a
// pattern of dashes or of gaps alone, or without length.
std::optional<CairoDashes> cairoDashes(const LinePattern& pattern) {
    std::vector<std::pair<bool, double>> runs; // on or off, and how long
    double period = 0;
    for (double d : pattern.dashesMm) {
        if (!std::isfinite(d))
            return std::nullopt;
        period += std::abs(d);
        if (!runs.empty() && runs.back().first == (d >= 0))
            runs.back().second += std::abs(d);
        else
            runs.emplace_back(d >= 0, std::abs(d));
    }
    if (!(period > 0) || !std::isfinite(period) || !std::isfinite(pattern.offsetMm))
        return std::nullopt;
    double start = 0; // where the line starts in the runs as cairo takes them
    if (runs.size() > 1 && runs.front().first == runs.back().first) {
        start = runs.back().second;
        runs.front().second += start;
        runs.pop_back();
    }
    if (runs.size() < 2)
        return std::nullopt;
    if (!runs.front().first) {
        start -= runs.front().second;
        std::rotate(runs.begin(), runs.begin() + 1, runs.end());
    }
    CairoDashes dashes;
    for (std::size_t k = 0; k < runs.size(); k += 2) {
        const double dot = std::min(std::max(kDotMm - runs[k].second, 0.0), runs[k + 1].second / 2);
        dashes.lengths.push_back(runs[k].second + dot);
        dashes.lengths.push_back(runs[k + 1].second - dot);
    }
    dashes.offset = std::fmod(start + pattern.offsetMm, period);
    if (dashes.offset < 0)
        dashes.offset += period;
    return dashes;
}

// Consecutive shapes of one colour, width and pattern go into one path drawn by one operation,
// which keeps pages of many thousand entities small and quick to write. A fill with holes goes
// alone, filled even-odd: beside other fills the rule would cut holes where they overlap.
template <typename Shape, typename Trace>
void drawRuns(cairo_t* cr, const Shape* begin, const Shape* end, Trace trace, bool fill) {
    const Shape* run = nullptr;
    auto finish = [&] {
        if (!run)
            return;
        setColour(cr, run->colour);
        if (fill) {
            cairo_set_fill_rule(cr,
                                evenOdd(*run) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, std::max(widthOf(*run), kThinnestLineMm));
            if (mitredOf(*run)) {
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            }
            const std::optional<CairoDashes> dashes = cairoDashes(patternOf(*run));
            if (dashes)
                cairo_set_dash(cr, dashes->lengths.data(), static_cast<int>(dashes->lengths.size()),
                               dashes->offset);
            cairo_stroke(cr);
            if (dashes)
                cairo_set_dash(cr, nullptr, 0, 0);
            if (mitredOf(*run)) {
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            }
        }
        run = nullptr;
    };
    for (const Shape* shape = begin; shape != end; ++shape) {
        if (run && !(run->colour == shape->colour && widthOf(*run) == widthOf(*shape) &&
                     patternOf(*run) == patternOf(*shape) && mitredOf(*run) == mitredOf(*shape) &&
                     !evenOdd(*run) && !evenOdd(*shape)))
            finish();
        if (!run) {
            cairo_new_path(cr);
            run = shape;
        }
        trace(*shape);
    }
    finish();
}

// One font face per font name for the whole file: looking a font up is dear.
class Fonts {
  public:
    ~Fonts() {
        for (auto& [name, face] : faces_)
            cairo_font_face_destroy(face);
    }
    cairo_font_face_t* face(const std::string& name) {
        cairo_font_face_t*& face = faces_[name];
        if (!face)
            face = cairo_toy_font_face_create(name.c_str(), CAIRO_FONT_SLANT_NORMAL,
                                              CAIRO_FONT_WEIGHT_NORMAL);
        return face;
    }

  private:
    std::map<std::string, cairo_font_face_t*> faces_;
};

// FreeType takes glyphs up to 65,535 device units and, past that, fails in a way that can
// leave cairo's font cache failing later texts too; PDF viewers built on poppler leave out
// glyphs much smaller than that already. Glyphs of an em larger than this on the page (taller
// than a sheet: a drawing's stray giant text) are drawn from their outlines instead, traced
// at a size both take.
constexpr double kMaxGlyphPoints = 1000;

// The outline of a text in font size `size` at (x, y), traced `shrink` times smaller on a
// surface of its own (no clip there drops glyphs that lie far out).
cairo_path_t* textOutline(cairo_font_face_t* face, const std::string& text, double size, double x,
                          double y, double shrink) {
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 1 / shrink, 1 / shrink);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_path_t* outline = cairo_copy_path(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return outline;
}

// Writes the text in font size `size` at (x, y); a text too large for the fonts is filled
// from its outline, and one too large to trace puts `cr` in error.
void showText(cairo_t* cr, const std::string& text, double size, double x, double y,
              double deviceSize) {
    if (deviceSize <= kMaxGlyphPoints) {
        cairo_set_font_size(cr, size);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, text.c_str());
        return;
    }
    // The outline's numbers, read where the text is, are its glyphs at their size.
    cairo_path_t* outline =
        textOutline(cairo_get_font_face(cr), text, size, x, y, deviceSize / (kMaxGlyphPoints / 4));
    cairo_new_path(cr);
    cairo_append_path(cr, outline); // an outline that failed (an absurd size) fails the page
    cairo_path_destroy(outline);
    cairo_fill(cr);
}

// Texts are drawn in a space of their own that is not mirrored: the page space has y up.
// They are measured with the drawing library's font measure, which extents take too, and
// their glyphs laid by cairo at the same unhinted advances.
void drawText(cairo_t* cr, Fonts& fonts, const PageText& text) {
    if (text.text.empty() || !(text.heightMm > 0))
        return;
    cairo_save(cr);
    cairo_set_font_face(cr, fonts.face(text.font));
    const drawing::LineMetrics em = drawing::measureLine(text.text);
    double size = text.heightMm * platform::EmPerCapHeight;
    double widthFactor = text.widthFactor > 0 ? text.widthFactor : 1;
    if (text.fitMm > 0 && em.advance > 0) {
        if (text.keepAspect)
            size = text.fitMm / (em.advance * widthFactor);
        else
            widthFactor = text.fitMm / (em.advance * size);
    }
    const double advance = em.advance * size;
    double dx = 0;
    if (text.align == TextAlign::Center)
        dx = -advance / 2;
    else if (text.align == TextAlign::Right)
        dx = -advance;
    double dy = 0; // cairo's y points down here, the baseline at 0
    if (text.baseline == TextBaseline::Top)
        dy = text.heightMm;
    else if (text.baseline == TextBaseline::Middle)
        dy = text.heightMm / 2;
    else if (text.baseline == TextBaseline::Bottom)
        dy = std::min(em.bottom, 0.0) * size; // the descent below the baseline
    cairo_translate(cr, text.position.x, text.position.y);
    cairo_rotate(cr, text.angleDeg * M_PI / 180.0);
    if (text.obliqueDeg != 0) { // upright strokes lean right by the angle
        cairo_matrix_t slant;
        cairo_matrix_init(&slant, 1, 0, std::tan(text.obliqueDeg * M_PI / 180.0), 1, 0, 0);
        cairo_transform(cr, &slant);
    }
    cairo_scale(cr, widthFactor, -1);
    setColour(cr, text.colour);
    showText(cr, text.text, size, dx, dy, size * kPointsPerMm * std::max(widthFactor, 1.0));
    cairo_restore(cr);
}

// Where the walk through one kind of shape stands.
template <typename Shape> struct Cursor {
    const std::vector<Shape>& shapes;
    std::size_t next = 0;
    // The drawing order of the next shape, ties going to the kinds drawn first.
    std::uint64_t key(int kind) const {
        return next < shapes.size() ? (std::uint64_t{shapes[next].order} << 2) | kind
                                    : std::numeric_limits<std::uint64_t>::max();
    }
    // The shapes from here that come before `limit`, as one range.
    std::pair<const Shape*, const Shape*> takeBefore(std::uint64_t limit, int kind) {
        const std::size_t from = next;
        while (key(kind) < limit)
            ++next;
        return {shapes.data() + from, shapes.data() + next};
    }
};

// The shapes in drawing order: each time the kind whose next shape comes first draws all of
// its shapes that come before the next shape of any other kind.
void drawShapes(cairo_t* cr, Fonts& fonts, const PlotPage& page) {
    Cursor<PageFill> fills{page.fills};
    Cursor<PagePolyline> lines{page.polylines};
    Cursor<PageArc> arcs{page.arcs};
    Cursor<PageText> texts{page.texts};
    constexpr std::uint64_t kDone = std::numeric_limits<std::uint64_t>::max();
    for (;;) {
        const std::uint64_t keys[4] = {fills.key(0), lines.key(1), arcs.key(2), texts.key(3)};
        const int kind = static_cast<int>(std::min_element(keys, keys + 4) - keys);
        if (keys[kind] == kDone)
            return;
        std::uint64_t limit = kDone;
        for (int other = 0; other < 4; ++other)
            if (other != kind)
                limit = std::min(limit, keys[other]);
        if (kind == 0) {
            auto [begin, end] = fills.takeBefore(limit, 0);
            drawRuns(
                cr, begin, end,
                [cr](const PageFill& f) {
                    if (f.points.size() >= 3)
                        tracePoints(cr, f.points, true);
                    for (const auto& loop : f.loops)
                        if (loop.size() >= 3)
                            tracePoints(cr, loop, true);
                },
                true);
        } else if (kind == 1) {
            auto [begin, end] = lines.takeBefore(limit, 1);
            drawRuns(
                cr, begin, end,
                [cr](const PagePolyline& l) { tracePoints(cr, l.points, l.closed); }, false);
        } else if (kind == 2) {
            auto [begin, end] = arcs.takeBefore(limit, 2);
            drawRuns(
                cr, begin, end,
                [cr](const PageArc& a) {
                    if (a.radius > 0)
                        traceArc(cr, a);
                },
                false);
        } else {
            auto [begin, end] = texts.takeBefore(limit, 3);
            for (const PageText* text = begin; text != end; ++text)
                drawText(cr, fonts, *text);
        }
    }
}

void drawPage(cairo_t* cr, Fonts& fonts, const PlotPage& page) {
    cairo_save(cr);
    // Millimetres with the origin at the lower-left corner and y up.
    cairo_scale(cr, kPointsPerMm, kPointsPerMm);
    cairo_translate(cr, 0, page.heightMm);
    cairo_scale(cr, 1, -1);
    cairo_rectangle(cr, 0, 0, page.widthMm, page.heightMm);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    drawShapes(cr, fonts, page);
    cairo_restore(cr);
    cairo_show_page(cr);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The whole PDF in memory; nothing when cairo reports any failure, checked once the surface
// is finished (cairo writes the file's end only then).
std::optional<std::string> drawAll(const std::vector<PlotPage>& pages) {
    std::string bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        appendBytes, &bytes, pages[0].widthMm * kPointsPerMm, pages[0].heightMm * kPointsPerMm);
    cairo_t* cr = cairo_create(surface);
    Fonts fonts;
    for (const PlotPage& page : pages) {
        cairo_pdf_surface_set_size(surface, page.widthMm * kPointsPerMm,
                                   page.heightMm * kPointsPerMm);
        drawPage(cr, fonts, page);
    }
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!drawn || !finished || bytes.empty())
        return std::nullopt;
    return bytes;
}

bool usablePage(const PlotPage& page) {
    return page.widthMm > 0 && page.heightMm > 0;
}

} // namespace

bool pageRenders(const PlotPage& page) {
    if (!usablePage(page))
        return false;
    // A recording surface runs every drawing call through cairo's checks without writing a
    // PDF: a text it cannot take puts the context in error as it would on the PDF surface.
    const cairo_rectangle_t extents{0, 0, page.widthMm * kPointsPerMm,
                                    page.heightMm * kPointsPerMm};
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
    cairo_t* cr = cairo_create(surface);
    {
        Fonts fonts;
        drawPage(cr, fonts, page);
    }
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return drawn;
}

bool renderPdf(const std::vector<PlotPage>& pages, const std::filesystem::path& path) {
    if (pages.empty())
        return false;
    if (!std::all_of(pages.begin(), pages.end(), usablePage))
        return false;
    std::optional<std::string> bytes = drawAll(pages);
    // Every byte written, synced and the file's size checked before it replaces an older one.
    return bytes && platform::writeFileAtomically(path, *bytes);
}

} // namespace morvane::hosts::cad::plot
