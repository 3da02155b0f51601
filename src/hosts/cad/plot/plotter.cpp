#include "hosts/cad/plot/plotter.h"

#include "drawing/geometry.h"
#include "drawing/spline_curve.h"
#include "drawing/text_layout.h"
#include "hosts/cad/plot/papers.h"
#include "hosts/cad/plot/styles.h"
#include "platform/fonts.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace morvane::hosts::cad::plot {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kDeg = std::numbers::pi / 180.0;
// What one page may cost: entities visited (inserts that fan out through nested blocks end
// there) and shapes held, counted and in bytes. A page beyond any of them is not plotted at
// all, rather than plotted with whatever came first.
constexpr std::size_t kMaxPageShapes = 500'000;
constexpr std::size_t kMaxPageBytes = 64u << 20;
// What a shape costs besides its points and text: its record and the vector's allocation.
constexpr std::size_t kShapeBytes = 96;
// The colour of the paper, which a wipeout paints.
constexpr Rgb kPaper{255, 255, 255};
// What "default" lineweight plots as.
constexpr double kDefaultLineweightMm = 0.25;
// The most pieces an arc segment of a tapering polyline is filled with.
constexpr int kSegmentsPerArcLimit = 1024;
// Dashes one page may hold. Dashes cost the page nothing (the PDF holds each line's pattern
// once), but every viewer draws them one by one: past this many, lines go continuous.
constexpr double kMaxPageDashes = 2'000'000;

struct Rect {
    double x0, y0, x1, y1;
    bool contains(const PagePoint& p) const {
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }
};

Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The widest lineweight there is.
constexpr double kWidestLineweightMm = 2.11;

// A box of drawing units grown by as much as a stroke may reach beyond the clip there
// (`scale`: paper millimetres per unit), so an index finds the lines a clip keeps.
Box grownByStroke(Box box, double scale) {
    const double reach = kWidestLineweightMm / 2 / scale;
    if (!box.empty() && reach > 0 && std::isfinite(reach)) {
        box.add({box.min.x - reach, box.min.y - reach, box.min.z});
        box.add({box.max.x + reach, box.max.y + reach, box.max.z});
    }
    return box;
}

// Where a line of the pen's width is cut: half its width beyond the clip, as a plotter cuts
// it, so that a line on the window's edge is drawn whole, wherever rounding puts it.
Rect strokeClip(const Rect& clip, double widthMm) {
    const double half = std::max(widthMm, kThinnestLineMm) / 2;
    return {clip.x0 - half, clip.y0 - half, clip.x1 + half, clip.y1 + half};
}

PagePoint toPage(const Transform& t, const Vec3& p) {
    const Vec3 q = t.apply(p);
    return {q.x, q.y};
}

// Liang-Barsky: the part of segment p-q inside r, if any.
bool clipSegment(PagePoint& p, PagePoint& q, const Rect& r) {
    double t0 = 0, t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double edges[4][2] = {
        {-dx, p.x - r.x0}, {dx, r.x1 - p.x}, {-dy, p.y - r.y0}, {dy, r.y1 - p.y}};
    for (const auto& [num, room] : edges) {
        if (num == 0) {
            if (room < 0)
                return false;
            continue;
        }
        const double t = room / num;
        if (num < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const PagePoint start{p.x + t0 * dx, p.y + t0 * dy};
    q = {p.x + t1 * dx, p.y + t1 * dy};
    p = start;
    return true;
}

double distance(const PagePoint& p, const PagePoint& q) {
    return std::hypot(q.x - p.x, q.y - p.y);
}

// The pieces of a point path that lie inside r; `starts`, when given, gets how far along the
// path each piece begins.
std::vector<std::vector<PagePoint>> clipPath(std::vector<PagePoint> points, bool closed,
                                             const Rect& r, std::vector<double>* starts = nullptr) {
    if (closed && points.size() > 2)
        points.push_back(points.front());
    std::vector<std::vector<PagePoint>> pieces;
    if (points.size() == 1) {
        if (r.contains(points[0]))
            pieces.push_back(points);
        if (starts)
            starts->assign(pieces.size(), 0);
        return pieces;
    }
    double along = 0; // the length of the path before segment i
    for (std::size_t i = 0; i + 1 < points.size();
         along += distance(points[i], points[i + 1]), ++i) {
        PagePoint p = points[i], q = points[i + 1];
        if (!clipSegment(p, q, r))
            continue;
        const bool joins =
            !pieces.empty() && pieces.back().back().x == p.x && pieces.back().back().y == p.y;
        if (!joins) {
            pieces.push_back({p});
            if (starts)
                starts->push_back(along + distance(points[i], p));
        }
        pieces.back().push_back(q);
    }
    return pieces;
}

double pathLength(const std::vector<PagePoint>& points, bool closed) {
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += distance(points[i - 1], points[i]);
    if (closed && points.size() > 2)
        length += distance(points.back(), points.front());
    return length;
}

// How much a transform scales lengths, taken alike in every direction: a linetype's pattern
// along a line of an insert stretched one way only is an average of its two scales.
double lengthScale(const Transform& t) {
    const double area = std::abs(t.a * t.d - t.b * t.c);
    return area > 0 && std::isfinite(area) ? std::sqrt(area) : t.scale();
}

// Sutherland-Hodgman against the four sides of r.
std::vector<PagePoint> clipPolygon(std::vector<PagePoint> polygon, const Rect& r) {
    auto side = [&](auto inside, auto cross) {
        std::vector<PagePoint> out;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const PagePoint& a = polygon[i];
            const PagePoint& b = polygon[(i + 1) % polygon.size()];
            if (inside(a))
                out.push_back(a);
            if (inside(a) != inside(b))
                out.push_back(cross(a, b));
        }
        polygon = std::move(out);
    };
    auto atX = [](double x) {
        return [x](const PagePoint& a, const PagePoint& b) {
            return PagePoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
        };
    };
    auto atY = [](double y) {
        return [y](const PagePoint& a, const PagePoint& b) {
            return PagePoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
        };
    };
    side([&](const PagePoint& p) { return p.x >= r.x0; }, atX(r.x0));
    side([&](const PagePoint& p) { return p.x <= r.x1; }, atX(r.x1));
    side([&](const PagePoint& p) { return p.y >= r.y0; }, atY(r.y0));
    side([&](const PagePoint& p) { return p.y <= r.y1; }, atY(r.y1));
    return polygon;
}

// A hatch's boundary loops, each closed by its last point going back to its first; curved
// edges in pieces no farther than `tolerance` from the curve.
std::vector<std::vector<Vec3>> hatchLoops(const Hatch& h, double tolerance) {
    std::vector<std::vector<Vec3>> loops;
    auto curve = h.curves.begin();
    for (std::size_t k = 0; k < h.loopStarts.size(); ++k) {
        const std::size_t from = std::min(h.loopStarts[k], h.points.size());
        const std::size_t to = k + 1 < h.loopStarts.size()
                                   ? std::min(h.loopStarts[k + 1], h.points.size())
                                   : h.points.size();
        std::vector<Vec3> loop;
        for (std::size_t i = from; i < to;) {
            while (curve != h.curves.end() && curve->first < i)
                ++curve;
            if (curve == h.curves.end() || curve->first != i || curve->count == 0 ||
                i + curve->count > to) {
                loop.push_back(h.points[i++]);
                continue;
            }
            const std::vector<Vec3> points =
                std::holds_alternative<Ellipse>(curve->curve)
                    ? ellipseArcPoints(std::get<Ellipse>(curve->curve), tolerance)
                    : flattenCurve(splineCurve(std::get<Spline>(curve->curve)), tolerance);
            loop.insert(loop.end(), points.begin(), points.end());
            i += curve->count;
        }
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    return loops;
}

using Segment = std::pair<Vec3, Vec3>;

// Pattern lines drawn for one hatch at most; a finer pattern would look like a fill on paper
// and cost more than the rest of the page.
constexpr long kMaxPatternLines = 20'000;
constexpr std::size_t kMaxPatternSegments = 200'000;

// Where the line through `origin` along `u` crosses the loops (parameters along the line,
// sorted): between the first and second crossing it is inside, and so on (even-odd).
std::vector<double> loopCrossings(const std::vector<std::vector<Vec3>>& loops, const Vec3& origin,
                                  const Vec3& u) {
    const Vec3 n{-u.y, u.x, 0};
    std::vector<double> crossings;
    for (const std::vector<Vec3>& loop : loops)
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Vec3& p = loop[i];
            const Vec3& q = loop[(i + 1) % loop.size()];
            const double dp = (p.x - origin.x) * n.x + (p.y - origin.y) * n.y;
            const double dq = (q.x - origin.x) * n.x + (q.y - origin.y) * n.y;
            if ((dp > 0) == (dq > 0))
                continue;
            const double tp = (p.x - origin.x) * u.x + (p.y - origin.y) * u.y;
            const double tq = (q.x - origin.x) * u.x + (q.y - origin.y) * u.y;
            crossings.push_back(tp + (tq - tp) * dp / (dp - dq));
        }
    std::sort(crossings.begin(), crossings.end());
    return crossings;
}

// The dashes of one pattern line between the parameters `from` and `to`, the pattern starting
// at parameter 0.
void addDashes(const HatchLine& line, const Vec3& origin, const Vec3& u, double from, double to,
               std::vector<Segment>& out) {
    auto at = [&](double t) { return Vec3{origin.x + t * u.x, origin.y + t * u.y, origin.z}; };
    double period = 0;
    for (double dash : line.dashes)
        period += std::abs(dash);
    if (line.dashes.empty() || !(period > 1e-9 * std::max(1.0, to - from))) {
        out.push_back({at(from), at(to)});
        return;
    }
    for (double pos = std::floor(from / period) * period; pos <= to;) {
        for (double dash : line.dashes) {
            const double a = std::max(pos, from), b = std::min(pos + std::abs(dash), to);
            if (dash > 0 && a < b)
                out.push_back({at(a), at(b)});
            else if (dash == 0 && pos >= from && pos <= to)
                out.push_back({at(pos), at(pos)});
            pos += std::abs(dash);
            if (pos > to || out.size() > kMaxPatternSegments)
                return;
        }
    }
}

// The visible pieces of a hatch's pattern lines, in its own coordinates; nothing when the
// pattern is too fine.
std::optional<std::vector<Segment>> patternSegments(const Hatch& h,
                                                    const std::vector<std::vector<Vec3>>& loops) {
    std::vector<Segment> out;
    long lines = 0;
    const double z = loops.front().front().z;
    for (const HatchLine& line : h.pattern) {
        const double a = line.angle * kDeg;
        const Vec3 u{std::cos(a), std::sin(a), 0}, n{-u.y, u.x, 0};
        const double spacing = line.offset.x * n.x + line.offset.y * n.y;
        if (!std::isfinite(spacing) || std::abs(spacing) < 1e-9)
            continue;
        double low = std::numeric_limits<double>::max(), high = -low;
        for (const std::vector<Vec3>& loop : loops)
            for (const Vec3& p : loop) {
                low = std::min(low, p.x * n.x + p.y * n.y);
                high = std::max(high, p.x * n.x + p.y * n.y);
            }
        const double base = line.base.x * n.x + line.base.y * n.y;
        double k0 = (low - base) / spacing, k1 = (high - base) / spacing;
        if (k0 > k1)
            std::swap(k0, k1);
        if (!std::isfinite(k0) || !std::isfinite(k1) || k1 - k0 > kMaxPatternLines - lines)
            return std::nullopt;
        for (long k = static_cast<long>(std::ceil(k0)); k <= static_cast<long>(std::floor(k1));
             ++k, ++lines) {
            const Vec3 origin{line.base.x + k * line.offset.x, line.base.y + k * line.offset.y, z};
            const std::vector<double> crossings = loopCrossings(loops, origin, u);
            for (std::size_t c = 0; c + 1 < crossings.size(); c += 2)
                addDashes(line, origin, u, crossings[c], crossings[c + 1], out);
            if (out.size() > kMaxPatternSegments)
                return std::nullopt;
        }
    }
    if (out.empty() && lines == 0)
        return std::nullopt;
    return out;
}

// Where a text's glyphs lie on the page, from the anchor as the text is aligned.
Rect textBox(const PageText& text) {
    const double h = text.heightMm;
    LineExtent extent = lineExtent(text.text, h, text.widthFactor);
    if (text.fitMm > 0 && extent.length > 0) {
        const double grow = text.keepAspect ? text.fitMm / extent.length : 1;
        extent = {text.fitMm, extent.top * grow, extent.bottom * grow};
    }
    const double w = extent.length;
    const double x0 = text.align == TextAlign::Left     ? 0
                      : text.align == TextAlign::Center ? -w / 2
                                                        : -w;
    // How far the baseline lies below the anchor; a text hung by its bottom stands on its
    // glyphs' lowest reach.
    const double drops[] = {0, extent.bottom, h / 2, h};
    const TextBox box = slantedBox(extent, x0, text.obliqueDeg);
    const double drop = drops[static_cast<int>(text.baseline)];
    const double r = text.angleDeg * kDeg, cs = std::cos(r), sn = std::sin(r);
    Rect out{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
             std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (double x : {box.x0, box.x1})
        for (double y : {box.y0 - drop, box.y1 - drop}) {
            const double px = text.position.x + x * cs - y * sn;
            const double py = text.position.y + x * sn + y * cs;
            out = {std::min(out.x0, px), std::min(out.y0, py), std::max(out.x1, px),
                   std::max(out.y1, py)};
        }
    return out;
}

bool meets(const Rect& a, const Rect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// A linetype as an entity draws with it: the pattern in drawing units (null: continuous) and
// how much the entity scales it.
struct Dashes {
    const std::vector<double>* pattern = nullptr;
    double scale = 1;
};

struct LayerState {
    bool visible = true; // on, thawed and plottable
    bool frozen = false;
    int colour = 7;
    int lineweight = kLineweightDefault;
    const std::vector<double>* dashes = nullptr; // the layer's linetype; null: continuous
};

// What an entity inherits from the insert it is drawn through.
struct Inherited {
    const std::string* layer = nullptr; // the insert's layer, for entities on layer "0"
    int colour = 7;                     // the insert's resolved colour, for "by block"
    double strokeMm = 0;                // the insert's resolved stroke, for "by block"
    Dashes dashes = {};                 // the insert's resolved linetype, for "by block"
};

// How lines are drawn: a colour (an index or a true colour), a stroke on the paper (0: the thinnest
// line) and the dash pattern on the paper, from the entity's start.
struct Pen {
    int colour = 7;
    double widthMm = 0;
    LinePattern pattern = {};
    bool mitred = false; // a wide polyline's: corners mitred, ends square
};

// Whether the kind is drawn with its linetype: lines and curves and a hatch's outline are;
// texts, fills, hatch pattern lines and the frames standing for a picture or a shape are not.
bool takesLinetype(const Entity& e) {
    if (e.readAs == ReadAs::Image || e.readAs == ReadAs::Shape)
        return false;
    switch (e.type()) {
    case EntityType::Line:
    case EntityType::LwPolyline:
    case EntityType::Polyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Ellipse:
    case EntityType::Spline:
    case EntityType::Hatch:
        return true;
    default:
        return false;
    }
}

// The sides of a straight polyline segment of a width: its left side from the start vertex to
// the end one and its right side alike, each half the width there off the centre line. None for
// an arc, a segment without width or without length.
struct SegmentSides {
    Vec3 leftStart, leftEnd, rightStart, rightEnd;
};
std::optional<SegmentSides> straightSides(const Vertices& v, std::size_t k) {
    const std::size_t n = v.points.size();
    const Vec3& p = v.points[k];
    const Vec3& q = v.points[(k + 1) % n];
    const SegmentWidth w = k < v.widths.size() ? v.widths[k] : SegmentWidth{};
    const double bulge = k < v.bulges.size() ? v.bulges[k] : 0;
    const double dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
    if (bulge != 0 || !(w.start > 0 || w.end > 0) || !(length > 0) || !std::isfinite(length))
        return std::nullopt;
    const double nx = -dy / length, ny = dx / length;
    auto off = [&](const Vec3& at, double d) { return Vec3{at.x + nx * d, at.y + ny * d, at.z}; };
    return SegmentSides{off(p, w.start / 2), off(q, w.end / 2), off(p, -w.start / 2),
                        off(q, -w.end / 2)};
}

// Where the sides a0-a1 and b0-b1 of two segments meeting at `vertex` cross, when they do
// within `reach` of it (sides running on nearly straight or turning back meet nowhere near).
std::optional<Vec3> sidesCross(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1,
                               const Vec3& vertex, double reach) {
    const double ux = a1.x - a0.x, uy = a1.y - a0.y, vx = b1.x - b0.x, vy = b1.y - b0.y;
    const double denominator = ux * vy - uy * vx;
    if (std::abs(denominator) <= 1e-9 * std::hypot(ux, uy) * std::hypot(vx, vy))
        return std::nullopt;
    const double s = ((b0.x - a0.x) * vy - (b0.y - a0.y) * vx) / denominator;
    const Vec3 at{a0.x + s * ux, a0.y + s * uy, a0.z};
    if (!(std::hypot(at.x - vertex.x, at.y - vertex.y) <= reach))
        return std::nullopt;
    return at;
}

class Composer {
  public:
    Composer(const PlotSource& source, const PlotSettings& settings, PlotPage& page)
        : source_(source), doc_(source.document), settings_(settings), page_(page) {
        for (const Linetype& linetype : doc_.linetypes)
            if (!linetype.pattern.empty())
                linetypes_.emplace(Document::folded(linetype.name), &linetype.pattern);
        for (const Layer& layer : doc_.layers)
            layers_[layer.name] = {layer.on && !layer.frozen && layer.plottable, layer.frozen,
                                   layer.trueColor ? static_cast<int>(layer.trueColor)
                                                   : layer.color,
                                   layer.lineweight, patternNamed(layer.linetype)};
    }

    // Draws the given entities of `space` (all when null).
    void drawSpace(const Block& space, const std::vector<Handle>* subset, const Transform& toPage,
                   const Rect& clip, bool followViewports) {
        const Inherited top{nullptr, 7, settings_.plotWithLineweights ? kDefaultLineweightMm : 0};
        for (Handle handle : subset ? *subset : space.entities)
            if (const Entity* e = doc_.entity(handle))
                drawEntity(*e, toPage, clip, top, 0, followViewports);
        if (overBudget_)
            page_ = PlotPage{page_.drawingName, page_.widthMm, page_.heightMm, {}, {}, {}, {}};
    }

    // The height on the paper of the view drawn, which points may be sized by.
    void setViewHeight(double mm) { viewHeightMm_ = mm; }

    // Whether the page went beyond what one page may cost; its shapes are dropped then.
    bool overBudget() const { return overBudget_; }
    long visited() const { return PageVisitBudget - std::max(budget_, -1L); }

  private:
    // Counts one shape put on the page.
    void held(std::size_t points, std::size_t otherBytes = 0) {
        ++shapes_;
        bytes_ += kShapeBytes + points * sizeof(PagePoint) + otherBytes;
        if (shapes_ > kMaxPageShapes || bytes_ > kMaxPageBytes)
            overBudget_ = true;
    }

    LayerState layerState(const std::string& name) const {
        auto it = layers_.find(name);
        return it == layers_.end() ? LayerState{} : it->second;
    }

    const std::string& effectiveLayer(const Entity& e, const Inherited& from) const {
        return e.layer == "0" && from.layer ? *from.layer : e.layer;
    }

    // A colour index, or a true colour as kTrueColor | 0xRRGGBB.
    int resolvedColour(const Entity& e, const Inherited& from) const {
        if (e.trueColor)
            return static_cast<int>(e.trueColor);
        if (e.color == kColorByBlock)
            return from.colour;
        if (e.color == kColorByLayer || e.color < 0 || e.color > 255)
            return layerState(effectiveLayer(e, from)).colour;
        return e.color;
    }

    // The stroke of an entity without a width of its own: its lineweight (by layer and by
    // block resolved) when the plot asks for lineweights, else the thinnest line. Lineweights
    // are paper millimetres: the plot scale leaves them alone.
    double strokeMm(const Entity& e, const Inherited& from) const {
        if (!settings_.plotWithLineweights)
            return 0;
        if (e.lineweight == kLineweightByBlock)
            return from.strokeMm;
        const int weight = e.lineweight == kLineweightByLayer
                               ? layerState(effectiveLayer(e, from)).lineweight
                               : e.lineweight;
        return weight < 0 ? kDefaultLineweightMm : weight / 100.0;
    }

    // The pattern of a linetype name; null for a continuous line (CONTINUOUS, a name the
    // table lacks, a linetype without dashes).
    const std::vector<double>* patternNamed(const std::string& name) const {
        auto it = linetypes_.find(Document::folded(name));
        return it == linetypes_.end() ? nullptr : it->second;
    }

    // The entity's linetype: by layer (its effective layer's), by block (the insert's) or
    // named, with the entity's own scale on top.
    Dashes resolvedDashes(const Entity& e, const Inherited& from) const {
        if (e.linetype.empty() || platform::equalsIgnoringCase(e.linetype, "BYLAYER"))
            return {layerState(effectiveLayer(e, from)).dashes, e.linetypeScale};
        if (platform::equalsIgnoringCase(e.linetype, "BYBLOCK"))
            return {from.dashes.pattern, from.dashes.scale * e.linetypeScale};
        return {patternNamed(e.linetype), e.linetypeScale};
    }

    // The pattern on the paper of an entity drawn under `t`: scaled by the drawing's linetype
    // scale, the entity's own and the drawing's scale on the paper (in a viewport that keeps
    // paper-space linetypes, the layout's, whatever the viewport's zoom).
    LinePattern pagePattern(const Dashes& dashes, const Transform& t) const {
        LinePattern out;
        if (!dashes.pattern)
            return out;
        const double factor = doc_.ltscale * dashes.scale * lengthScale(t) / linetypeZoom_;
        if (!(factor > 0) || !std::isfinite(factor))
            return out;
        for (double d : *dashes.pattern)
            out.dashesMm.push_back(d * factor);
        return out;
    }

    // The pattern of a shape of the pen `lengthMm` long that starts `startMm` along the entity.
    // A pattern too dense to show on the paper draws continuous: when its widest gap is no
    // wider than the stroke, the round ends of the dashes close every gap (and its period is
    // at least the thinnest line). So does every line once the page holds as many dashes as a
    // page may.
    LinePattern shownPattern(const Pen& pen, double startMm, double lengthMm) {
        const std::vector<double>& d = pen.pattern.dashesMm;
        double period = 0, widestGap = 0;
        int dashesPerPeriod = 0;
        for (double element : d) {
            period += std::abs(element);
            widestGap = std::max(widestGap, -element);
            dashesPerPeriod += element >= 0;
        }
        if (d.empty() || !(widestGap > std::max(pen.widthMm, kThinnestLineMm)) ||
            !std::isfinite(period) || !std::isfinite(lengthMm))
            return {};
        const double dashes = (lengthMm / period + 1) * dashesPerPeriod;
        if (dashes_ + dashes > kMaxPageDashes)
            return {};
        dashes_ += dashes;
        return {d, pen.pattern.offsetMm + startMm};
    }

    Rgb paperColour(int colourIndex) const {
        return plottedColour(colourIndex, settings_.styleSheet, settings_.plotWithPlotStyles);
    }

    void drawEntity(const Entity& e, const Transform& outer, const Rect& clip,
                    const Inherited& from, int depth, bool followViewports) {
        if (overBudget_ || --budget_ < 0) {
            overBudget_ = true;
            return;
        }
        const std::string& layer = effectiveLayer(e, from);
        // A frozen layer hides a block reference with all it holds; a layer that is off or
        // not plotted hides only the reference's layer-0 entities, which take its layer.
        const bool reference = e.type() == EntityType::Insert || e.type() == EntityType::Dimension;
        if (layerState(e.layer).frozen || layerState(layer).frozen ||
            (!reference && !layerState(layer).visible))
            return;
        const int colour = resolvedColour(e, from);
        const Transform t = outer.after(objectTransform(e));
        // Blocks and parts pass their linetype on to what they hold.
        const bool dashed = takesLinetype(e);
        const Dashes dashes = dashed || reference || e.type() == EntityType::Parts
                                  ? resolvedDashes(e, from)
                                  : Dashes{};
        const Pen pen{colour, strokeMm(e, from), dashed ? pagePattern(dashes, t) : LinePattern{}};
        const Marks before = marks();
        drawKind(e, outer, t, clip, {&layer, colour, pen.widthMm, dashes}, depth, followViewports,
                 pen);
        stamp(before);
    }

    // How many shapes of each kind the page holds.
    struct Marks {
        std::size_t fills, polylines, arcs, texts;
    };
    Marks marks() const {
        return {page_.fills.size(), page_.polylines.size(), page_.arcs.size(), page_.texts.size()};
    }
    // The shapes put on the page since `before` take the next place in the drawing order; those
    // of entities inside a block have theirs already, so a block's own shapes (attributes)
    // come after its content, as they are drawn.
    void stamp(const Marks& before) {
        auto stampFrom = [this](auto& shapes, std::size_t from) {
            bool any = false;
            for (std::size_t k = std::min(from, shapes.size()); k < shapes.size(); ++k)
                if (shapes[k].order == 0) {
                    shapes[k].order = order_ + 1;
                    any = true;
                }
            return any;
        };
        bool any = stampFrom(page_.fills, before.fills);
        any = stampFrom(page_.polylines, before.polylines) || any;
        any = stampFrom(page_.arcs, before.arcs) || any;
        any = stampFrom(page_.texts, before.texts) || any;
        if (any)
            ++order_;
    }

    // `inherits` is what the entity's own entities (of its block, its parts) take from it.
    void drawKind(const Entity& e, const Transform& outer, const Transform& t, const Rect& clip,
                  const Inherited& inherits, int depth, bool followViewports, const Pen& pen) {
        const int colour = pen.colour;
        switch (e.type()) {
        case EntityType::Insert:
            drawInsert(e, *e.get<Insert>(), t, clip, inherits, depth);
            break;
        case EntityType::Dimension:
            drawDimension(e, *e.get<Dimension>(), t, clip, inherits, depth);
            break;
        case EntityType::Parts:
            for (const Entity& part : e.get<Parts>()->entities)
                drawEntity(part, t, clip, inherits, depth + 1, false);
            break;
        case EntityType::Text:
            drawText(*e.get<Text>(), e.get<Text>()->text, t, clip, colour);
            break;
        case EntityType::AttDef:
            if (depth == 0) // definitions inside blocks are hidden
                drawText(*e.get<AttDef>(), e.get<AttDef>()->tag, t, clip, colour);
            break;
        case EntityType::MText:
            drawMText(*e.get<MText>(), t, clip, colour);
            for (const MText& column : e.get<MText>()->columns)
                drawMText(column, t, clip, colour);
            if (e.readAs == ReadAs::Tolerance)
                drawFrameAround(*e.get<MText>(), t, clip, pen);
            break;
        case EntityType::Solid:
            drawSolid(*e.get<Solid>(), t, clip, colour);
            break;
        case EntityType::Trace:
            drawSolid(*e.get<Trace>(), t, clip, colour);
            break;
        case EntityType::Hatch:
            if (!drawHatch(*e.get<Hatch>(), t, clip, pen))
                drawOutlines(e, outer, clip, pen);
            break;
        case EntityType::Viewport: {
            const Viewport& vp = *e.get<Viewport>();
            if (followViewports && vp.id != 1)
                drawViewport(vp, t, clip);
            if (vp.id != 1)
                drawOutlines(e, outer, clip, pen);
            break;
        }
        case EntityType::Spline:
            drawSpline(*e.get<Spline>(), t, clip, pen);
            break;
        case EntityType::Point:
            drawPoint(*e.get<Point>(), t, clip, pen);
            break;
        case EntityType::Circle:
            if (!drawArc(e.get<Circle>()->center, e.get<Circle>()->radius, 0, 360, t, clip, pen))
                drawOutlines(e, outer, clip, pen);
            break;
        case EntityType::Arc: {
            const Arc& arc = *e.get<Arc>();
            if (!drawArc(arc.center, arc.radius, arc.startAngle, arc.endAngle, t, clip, pen))
                drawOutlines(e, outer, clip, pen);
            break;
        }
        case EntityType::Line:
            if (endless(e))
                drawEndlessLine(*e.get<Line>(), e.readAs == ReadAs::Ray, t, clip, pen);
            else
                drawOutlines(e, outer, clip, pen);
            break;
        case EntityType::LwPolyline:
        case EntityType::Polyline:
            if (e.vertices()->widths.empty())
                drawOutlines(e, outer, clip, pen);
            else
                drawWidePolyline(e, *e.vertices(), outer, clip, pen);
            break;
        default:
            drawOutlines(e, outer, clip, pen);
            break;
        }
    }

    // A polyline's width is in drawing units, so it scales onto the paper with the drawing.
    // One width throughout strokes the whole polyline at once, its corners mitred and its
    // ends square. Otherwise every segment of a width is filled as its outline, a straight one
    // the trapezoid between its widths, an arc a band tapering along it; segments without
    // width take the pen of lines without width, their pattern running on from segment to
    // segment.
    void drawWidePolyline(const Entity& e, const Vertices& v, const Transform& t, const Rect& clip,
                          const Pen& pen) {
        const Transform toPaper = t.after(objectTransform(e));
        const double scale = toPaper.scale();
        if (const std::optional<double> width = constantWidth(v)) {
            drawOutlines(e, t, clip,
                         *width > 0 ? Pen{pen.colour, *width * scale, pen.pattern, true} : pen);
            return;
        }
        const std::size_t n = v.points.size();
        const std::size_t segments = v.closed && n > 2 ? n : n > 0 ? n - 1 : 0;
        double along = 0;
        for (std::size_t k = 0; k < segments; ++k) {
            const Vec3& from = v.points[k];
            const Vec3& to = v.points[(k + 1) % n];
            const double bulge = k < v.bulges.size() ? v.bulges[k] : 0;
            const SegmentWidth w = k < v.widths.size() ? v.widths[k] : SegmentWidth{};
            if (std::optional<SegmentSides> sides = straightSides(v, k)) {
                // Straight segments of a width meet where their sides cross.
                const double reach = 10 * std::max(w.start, w.end);
                const bool hasPrevious = k > 0 || segments == n;
                const bool hasNext = k + 1 < segments || segments == n;
                if (hasPrevious)
                    if (const auto before = straightSides(v, (k + segments - 1) % segments)) {
                        sides->leftStart = sidesCross(before->leftStart, before->leftEnd,
                                                      sides->leftStart, sides->leftEnd, from, reach)
                                               .value_or(sides->leftStart);
                        sides->rightStart =
                            sidesCross(before->rightStart, before->rightEnd, sides->rightStart,
                                       sides->rightEnd, from, reach)
                                .value_or(sides->rightStart);
                    }
                if (hasNext)
                    if (const auto after = straightSides(v, (k + 1) % segments)) {
                        sides->leftEnd = sidesCross(sides->leftStart, sides->leftEnd,
                                                    after->leftStart, after->leftEnd, to, reach)
                                             .value_or(sides->leftEnd);
                        sides->rightEnd = sidesCross(sides->rightStart, sides->rightEnd,
                                                     after->rightStart, after->rightEnd, to, reach)
                                              .value_or(sides->rightEnd);
                    }
                fillOutline({toPage(toPaper, sides->leftStart), toPage(toPaper, sides->leftEnd),
                             toPage(toPaper, sides->rightEnd), toPage(toPaper, sides->rightStart)},
                            clip, pen.colour);
                along += distance(toPage(toPaper, from), toPage(toPaper, to));
                continue;
            }
            if (w.start > 0 || w.end > 0) {
                along += fillSegment(from, to, bulge, w, toPaper, clip, pen.colour);
                continue;
            }
            Entity segment;
            segment.extrusion = e.extrusion;
            LwPolyline piece;
            piece.points = {from, to};
            piece.bulges = {bulge, 0};
            segment.geometry = std::move(piece);
            along += drawOutlines(segment, t, clip, pen, along);
        }
    }

    // The outline of a polyline segment from `from` to `to` (an arc by its bulge), its width
    // going evenly from the start width to the end one, filled; returns its length on the page.
    double fillSegment(const Vec3& from, const Vec3& to, double bulge, const SegmentWidth& w,
                       const Transform& t, const Rect& clip, int colour) {
        std::vector<Vec3> centre;  // along the segment
        std::vector<Vec3> normals; // across it, unit
        const double dx = to.x - from.x, dy = to.y - from.y, chord = std::hypot(dx, dy);
        if (!(chord > 0) || !std::isfinite(chord))
            return 0;
        const double theta = std::isfinite(bulge) ? 4 * std::atan(bulge) : 0;
        if (std::abs(theta) < 1e-9) {
            centre = {from, to};
            normals.assign(2, Vec3{-dy / chord, dx / chord, 0});
        } else {
            const double r = chord / (2 * std::sin(std::abs(theta) / 2));
            const double h = r * std::cos(theta / 2) * (theta > 0 ? 1 : -1);
            const Vec3 c{(from.x + to.x) / 2 - dy / chord * h, (from.y + to.y) / 2 + dx / chord * h,
                         from.z};
            const double a0 = std::atan2(from.y - c.y, from.x - c.x);
            const double outer = (r + std::max(w.start, w.end) / 2) * t.scale();
            const double step = outer > kCurveToleranceMm
                                    ? 2 * std::acos(1 - kCurveToleranceMm / outer)
                                    : std::numbers::pi / 2;
            const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(theta) / step)), 1,
                                          kSegmentsPerArcLimit);
            for (int i = 0; i <= pieces; ++i) {
                const double a = a0 + theta * i / pieces;
                centre.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), from.z});
                normals.push_back({std::cos(a), std::sin(a), 0});
            }
        }
        std::vector<PagePoint> outline, back;
        for (std::size_t i = 0; i < centre.size(); ++i) {
            const double half = (w.start + (w.end - w.start) * i / (centre.size() - 1)) / 2;
            const Vec3& p = centre[i];
            const Vec3& u = normals[i];
            outline.push_back(toPage(t, {p.x + u.x * half, p.y + u.y * half, p.z}));
            back.push_back(toPage(t, {p.x - u.x * half, p.y - u.y * half, p.z}));
        }
        double length = 0;
        for (std::size_t i = 1; i < centre.size(); ++i)
            length += distance(toPage(t, centre[i - 1]), toPage(t, centre[i]));
        outline.insert(outline.end(), back.rbegin(), back.rend());
        fillOutline(std::move(outline), clip, colour);
        return length;
    }

    // A closed outline on the page filled in the colour, clipped.
    void fillOutline(std::vector<PagePoint> outline, const Rect& clip, int colour) {
        std::vector<PagePoint> inside = clipPolygon(std::move(outline), clip);
        if (inside.size() >= 3) {
            held(inside.size());
            page_.fills.push_back({std::move(inside), paperColour(colour)});
        }
    }

    // A spline's curve in straight pieces as near to it as curves are drawn.
    void drawSpline(const Spline& e, const Transform& t, const Rect& clip, const Pen& pen) {
        const double scale = t.scale();
        if (!(scale > 0) || !std::isfinite(scale))
            return;
        std::vector<Vec3> curve = flattenCurve(splineCurve(e), kCurveToleranceMm / scale);
        std::vector<PagePoint> points;
        points.reserve(curve.size());
        for (const Vec3& p : curve)
            points.push_back(toPage(t, p));
        addPath(std::move(points), false, clip, pen);
    }

    // A point as the drawing's point mode draws it: a dot as wide as its line, nothing, a
    // cross, an X or a tick upwards, with a circle or a square around it; of the drawing's
    // point size in drawing units, or of a share of the view's height.
    void drawPoint(const Point& point, const Transform& t, const Rect& clip, const Pen& pen) {
        const int figure = doc_.pdmode & 7;
        const bool circle = doc_.pdmode & 32, square = doc_.pdmode & 64;
        const double scale = t.scale();
        if (!(scale > 0) || !std::isfinite(scale))
            return;
        const double share = doc_.pdsize < 0 ? -doc_.pdsize / 100 : 0.05;
        const double half = (doc_.pdsize > 0 ? doc_.pdsize : share * viewHeightMm_ / scale) / 2;
        const Vec3& c = point.position;
        auto at = [&](double dx, double dy) { return toPage(t, {c.x + dx, c.y + dy, c.z}); };
        switch (figure) {
        case 1:
            break;
        case 2:
            addPath({at(-half, 0), at(half, 0)}, false, clip, pen);
            addPath({at(0, -half), at(0, half)}, false, clip, pen);
            break;
        case 3:
            addPath({at(-half, -half), at(half, half)}, false, clip, pen);
            addPath({at(-half, half), at(half, -half)}, false, clip, pen);
            break;
        case 4:
            addPath({at(0, 0), at(0, half)}, false, clip, pen);
            break;
        default:
            addPath({at(0, 0)}, false, clip, pen);
            break;
        }
        if (square)
            addPath({at(-half, -half), at(half, -half), at(half, half), at(-half, half)}, true,
                    clip, pen);
        if (circle && !drawArc(c, half, 0, 360, t, clip, pen)) {
            std::vector<PagePoint> ring;
            for (const Vec3& p : ellipseArcPoints({c, {half, 0, 0}, 1, 0, 2 * std::numbers::pi}, 0))
                ring.push_back(toPage(t, p));
            addPath(std::move(ring), true, clip, pen);
        }
    }

    // Circles and arcs stay true arcs on the page when the transform keeps them circular and
    // they lie wholly inside the clip; otherwise they go as outlines, clipped.
    bool drawArc(const Vec3& center, double r, double startDeg, double endDeg, const Transform& t,
                 const Rect& clip, const Pen& pen) {
        const double scale = std::hypot(t.a, t.b);
        const bool similar =
            std::abs(t.a - t.d) <= 1e-9 * scale && std::abs(t.b + t.c) <= 1e-9 * scale;
        if (!similar || !(r > 0))
            return false;
        const PagePoint centre = toPage(t, center);
        const double radius = r * scale;
        const Rect reach = strokeClip(clip, pen.widthMm);
        if (!reach.contains({centre.x - radius, centre.y - radius}) ||
            !reach.contains({centre.x + radius, centre.y + radius}))
            return false;
        const double turn = std::atan2(t.b, t.a) / kDeg;
        PageArc arc{centre, radius, 0, 360, pen.widthMm, paperColour(pen.colour)};
        if (startDeg != 0 || endDeg != 360) {
            arc.startDeg = startDeg + turn;
            arc.endDeg = endDeg + turn;
        }
        double sweep = arc.endDeg - arc.startDeg;
        while (sweep <= 0)
            sweep += 360;
        arc.pattern = shownPattern(pen, 0, radius * std::min(sweep, 360.0) * kDeg);
        held(0, arc.pattern.dashesMm.size() * sizeof(double));
        page_.arcs.push_back(std::move(arc));
        return true;
    }

    void drawInsert(const Entity& e, const Insert& insert, const Transform& t, const Rect& clip,
                    const Inherited& inherited, int depth) {
        if (const Block* block = doc_.findBlock(insert.block))
            forEachInsertCopy(doc_, e, [&](const Transform& placed) {
                drawBlock(*block, t.after(placed), clip, inherited, depth);
            });
        // Attributes take the insert's layer state and colour rules like its other entities.
        const Transform ocs = t.after(ocsTransform(e.extrusion));
        for (const TaggedText& attribute : insert.attributes)
            if (!attribute.invisible)
                drawText(attribute, attribute.text, ocs, clip, inherited.colour);
    }

    void drawDimension(const Entity& e, const Dimension& d, const Transform& t, const Rect& clip,
                       const Inherited& inherited, int depth) {
        const Block* block = d.block.empty() ? nullptr : doc_.findBlock(d.block);
        if (!d.parts.empty()) // no picture: the parts made from its definition
            for (const Entity& part : d.parts)
                drawEntity(part, t, clip, inherited, depth + 1, false);
        else if (block)
            drawBlock(*block, t, clip, inherited, depth);
        else // nothing to draw it by: its definition points
            drawOutlines(e, t, clip, {inherited.colour, inherited.strokeMm});
    }

    void drawBlock(const Block& block, const Transform& inner, const Rect& clip,
                   const Inherited& inherited, int depth) {
        if (depth >= kMaxInsertDepth ||
            std::find(blockStack_.begin(), blockStack_.end(), &block) != blockStack_.end())
            return;
        blockStack_.push_back(&block);
        for (Handle handle : block.entities)
            if (const Entity* child = doc_.entity(handle))
                drawEntity(*child, inner, clip, inherited, depth + 1, false);
        blockStack_.pop_back();
    }

    // The entity's outlines; `t` places the entity's owner (its own system comes on top).
    // Each outline's pattern starts `startMm` along it; returns the outlines' length.
    double drawOutlines(const Entity& e, const Transform& t, const Rect& clip, const Pen& pen,
                        double startMm = 0) {
        double length = 0;
        forEachPath(doc_, e, t, [&](const Path& path) {
            std::vector<PagePoint> points;
            points.reserve(path.points.size());
            for (const Vec3& p : path.points)
                points.push_back({p.x, p.y});
            length += addPath(std::move(points), path.closed, clip, pen, startMm);
        });
        return length;
    }

    // A point path on the page, clipped, its pattern starting `startMm` along it (each piece
    // the clip leaves goes on where the pattern stands there). Returns the path's length.
    double addPath(std::vector<PagePoint> points, bool closed, const Rect& clip, const Pen& pen,
                   double startMm = 0) {
        const bool dashed = !pen.pattern.dashesMm.empty();
        const double length = dashed ? pathLength(points, closed) : 0;
        const Rgb rgb = paperColour(pen.colour);
        std::vector<double> starts;
        std::vector<std::vector<PagePoint>> pieces = clipPath(
            std::move(points), closed, strokeClip(clip, pen.widthMm), dashed ? &starts : nullptr);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            LinePattern pattern =
                dashed ? shownPattern(pen, startMm + starts[k], pathLength(pieces[k], false))
                       : LinePattern{};
            held(pieces[k].size(), pattern.dashesMm.size() * sizeof(double));
            PagePolyline line{std::move(pieces[k]), false, pen.widthMm, rgb, 0, std::move(pattern)};
            line.mitred = pen.mitred;
            // A closed wide outline that the clip leaves whole has its first corner mitred too.
            if (pen.mitred && closed && pieces.size() == 1 && line.points.size() > 3 &&
                line.points.front().x == line.points.back().x &&
                line.points.front().y == line.points.back().y) {
                line.points.pop_back();
                line.closed = true;
            }
            page_.polylines.push_back(std::move(line));
        }
        return length;
    }

    // A construction line (a ray: from its base point on) runs across the whole clip: it is
    // stretched past the clip's far side, then clipped.
    void drawEndlessLine(const Line& e, bool ray, const Transform& t, const Rect& clip,
                         const Pen& pen) {
        const PagePoint a = toPage(t, e.start), b = toPage(t, e.end);
        const double dx = b.x - a.x, dy = b.y - a.y, unit = std::hypot(dx, dy);
        if (!(unit > 0) || !std::isfinite(unit))
            return;
        const double reach =
            (std::hypot(a.x - (clip.x0 + clip.x1) / 2, a.y - (clip.y0 + clip.y1) / 2) +
             std::hypot(clip.x1 - clip.x0, clip.y1 - clip.y0)) /
            unit;
        PagePoint p = ray ? a : PagePoint{a.x - dx * reach, a.y - dy * reach};
        PagePoint q{a.x + dx * reach, a.y + dy * reach};
        if (!clipSegment(p, q, clip))
            return;
        // The pattern starts at the base point, both ways.
        const double start = ((p.x - a.x) * dx + (p.y - a.y) * dy) / unit;
        addPath({p, q}, false, clip, pen, start);
    }

    void drawSolid(const Corners& e, const Transform& t, const Rect& clip, int colour) {
        std::vector<PagePoint> corners;
        static const int order[4] = {0, 1, 3, 2}; // the corners of a solid go in a Z
        for (int k : order)
            corners.push_back(toPage(t, e.corners[k]));
        fillOutline(std::move(corners), clip, colour);
    }

    // A solid (or gradient) hatch fills its loops even-odd, so inner loops are holes; a pattern
    // hatch draws its pattern lines inside them. False when there is nothing of either kind
    // to draw (a pattern without lines, or one too fine to draw line by line): the caller
    // draws the boundary then.
    bool drawHatch(const Hatch& h, const Transform& t, const Rect& clip, const Pen& pen) {
        const double scale = t.scale();
        const std::vector<std::vector<Vec3>> loops =
            hatchLoops(h, scale > 0 ? kCurveToleranceMm / scale : 0);
        if (loops.empty())
            return false;
        if (h.solidFill) {
            PageFill fill{{},
                          h.paperMask ? kPaper
                                      : paperColour(h.fillColour >= 0 ? h.fillColour : pen.colour)};
            for (const std::vector<Vec3>& loop : loops) {
                std::vector<PagePoint> points;
                for (const Vec3& p : loop)
                    points.push_back(toPage(t, p));
                std::vector<PagePoint> inside = clipPolygon(std::move(points), clip);
                if (inside.size() < 3)
                    continue;
                if (fill.points.empty())
                    fill.points = std::move(inside);
                else
                    fill.loops.push_back(std::move(inside));
            }
            if (!fill.points.empty()) {
                std::size_t points = fill.points.size();
                for (const auto& loop : fill.loops)
                    points += loop.size();
                held(points);
                page_.fills.push_back(std::move(fill));
            }
            return true;
        }
        const std::optional<std::vector<Segment>> segments = patternSegments(h, loops);
        if (!segments)
            return false;
        const Rgb rgb = paperColour(pen.colour);
        for (const auto& [a, b] : *segments) {
            PagePoint p = toPage(t, a), q = toPage(t, b);
            if (!clipSegment(p, q, clip))
                continue;
            held(2);
            page_.polylines.push_back({{p, q}, false, pen.widthMm, rgb});
        }
        return true;
    }

    // A text line anchored at `anchor` (entity coordinates) along `angleDeg`, its glyphs
    // stretched by `widthFactor` and slanted by `obliqueDeg`.
    void addText(std::string text, const Vec3& anchor, double angleDeg, double height,
                 double widthFactor, double obliqueDeg, const Transform& t, const Rect& clip,
                 int colour, TextAlign align, TextBaseline baseline) {
        if (text.empty() || !(height > 0))
            return;
        const PagePoint at = toPage(t, anchor);
        const double r = angleDeg * kDeg;
        const double ux = t.a * std::cos(r) + t.c * std::sin(r);
        const double uy = t.b * std::cos(r) + t.d * std::sin(r);
        const double vx = -t.a * std::sin(r) + t.c * std::cos(r);
        const double vy = -t.b * std::sin(r) + t.d * std::cos(r);
        PageText out;
        out.text = std::move(text);
        out.position = at;
        out.heightMm = height * std::hypot(vx, vy);
        out.angleDeg = std::atan2(uy, ux) / kDeg;
        // The insert's own stretch along the line comes on top of the text's.
        out.widthFactor = widthFactor * std::hypot(ux, uy) / std::hypot(vx, vy);
        out.obliqueDeg = usableOblique(obliqueDeg);
        out.colour = paperColour(colour);
        out.align = align;
        out.baseline = baseline;
        // A text is on the sheet as soon as some of it is: an anchor on the window's edge
        // shows the text that runs inside.
        if (!meets(textBox(out), clip))
            return;
        held(0, out.text.size() + out.font.size());
        page_.texts.push_back(std::move(out));
    }

    void drawText(const Text& e, const std::string& shown, const Transform& t, const Rect& clip,
                  int colour) {
        const int h = std::clamp(e.hAlign, 0, 5);
        const int v = std::clamp(e.vAlign, 0, 3);
        // Aligned and fitted texts run from the insertion point; the others hang on the
        // alignment point as soon as they are justified at all.
        const bool fromInsertion = (h == 0 && v == 0) || h == 3 || h == 5;
        static const TextAlign aligns[6] = {TextAlign::Left, TextAlign::Center, TextAlign::Right,
                                            TextAlign::Left, TextAlign::Center, TextAlign::Left};
        static const TextBaseline baselines[4] = {TextBaseline::Baseline, TextBaseline::Bottom,
                                                  TextBaseline::Middle, TextBaseline::Top};
        const TextBaseline baseline = h == 4 ? TextBaseline::Middle : baselines[v];
        const bool between = (h == 3 || h == 5) && !(e.alignPoint == e.position);
        // Aligned and fitted texts run along the line between their two points.
        const double angle =
            between
                ? std::atan2(e.alignPoint.y - e.position.y, e.alignPoint.x - e.position.x) / kDeg
                : e.rotation;
        const std::size_t before = page_.texts.size();
        addText(specialCharacters(shown), fromInsertion ? e.position : e.alignPoint, angle,
                e.height, e.widthFactor > 0 ? e.widthFactor : 1, e.oblique, t, clip, colour,
                aligns[h], fromInsertion ? TextBaseline::Baseline : baseline);
        if (!between || page_.texts.size() == before)
            return;
        const PagePoint a = toPage(t, e.position), b = toPage(t, e.alignPoint);
        page_.texts.back().fitMm = std::hypot(b.x - a.x, b.y - a.y);
        page_.texts.back().keepAspect = h == 3;
    }

    void drawMText(const MText& e, const Transform& t, const Rect& clip, int colour) {
        const double h = e.height > 0 ? e.height : 1;
        // Paragraphs wrap at the reference width in the column the attachment point holds.
        const MTextLayout layout = layoutMText(e, textStyleOf(doc_, e.style));
        const double r = e.rotation * kDeg, cs = std::cos(r), sn = std::sin(r);
        for (std::size_t i = 0; i < layout.rows.size(); ++i) {
            const double dy = layout.top - i * kLineSpacing * h;
            for (const TextRun& run : layout.rows[i].runs) {
                const double dx = layout.columnLeft + run.x;
                const Vec3 anchor{e.position.x + dx * cs - dy * sn,
                                  e.position.y + dx * sn + dy * cs, e.position.z};
                addText(run.text, anchor, e.rotation, h, run.widthFactor, run.obliqueDeg, t, clip,
                        colour, TextAlign::Left, TextBaseline::Top);
            }
        }
    }

    // The frame of a one-line text attached at its middle left: half a height clear of it.
    void drawFrameAround(const MText& e, const Transform& t, const Rect& clip, const Pen& pen) {
        const double h = e.height > 0 ? e.height : 1;
        const MTextLayout layout = layoutMText(e, textStyleOf(doc_, e.style));
        const double w = layout.rows.empty() ? 0 : layout.rows.front().box.x1;
        const double r = e.rotation * kDeg, cs = std::cos(r), sn = std::sin(r);
        LwPolyline frame;
        frame.closed = true;
        for (const auto& [x, y] :
             {std::pair{-h / 2, -h}, {w + h / 2, -h}, {w + h / 2, h}, {-h / 2, h}})
            frame.points.push_back(
                {e.position.x + x * cs - y * sn, e.position.y + x * sn + y * cs, e.position.z});
        frame.bulges.assign(4, 0);
        Entity outline;
        outline.geometry = std::move(frame);
        drawOutlines(outline, t, clip, pen);
    }

    // A viewport of a paper-space layout shows model space at its own scale, clipped to it.
    void drawViewport(const Viewport& vp, const Transform& t, const Rect& clip) {
        const Block* model = doc_.modelSpace();
        if (!model || !(vp.viewHeight > 0) || !(vp.height > 0) || !(vp.width > 0))
            return;
        const double s = vp.height / vp.viewHeight;
        Transform modelToPaper;
        modelToPaper.a = modelToPaper.d = s;
        modelToPaper.tx = vp.center.x - s * vp.viewCenter.x;
        modelToPaper.ty = vp.center.y - s * vp.viewCenter.y;
        const PagePoint a = toPage(t, {vp.center.x - vp.width / 2, vp.center.y - vp.height / 2});
        const PagePoint b = toPage(t, {vp.center.x + vp.width / 2, vp.center.y + vp.height / 2});
        const Rect inside = intersect(
            clip, {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        if (inside.x0 >= inside.x1 || inside.y0 >= inside.y1)
            return;
        std::vector<Handle> near;
        if (source_.modelNear) {
            Box shown;
            const double hw = vp.width / 2 / s, hh = vp.viewHeight / 2;
            shown.add({vp.viewCenter.x - hw, vp.viewCenter.y - hh, 0});
            shown.add({vp.viewCenter.x + hw, vp.viewCenter.y + hh, 0});
            near = source_.modelNear(grownByStroke(shown, t.scale() * s));
        }
        // Layers frozen in this viewport alone are frozen while it is drawn.
        std::vector<std::pair<LayerState*, LayerState>> thawed;
        for (const std::string& name : vp.frozenLayers)
            if (auto it = layers_.find(name); it != layers_.end() && !it->second.frozen) {
                thawed.emplace_back(&it->second, it->second);
                it->second.frozen = true;
                it->second.visible = false;
            }
        // Linetypes kept as on the paper leave the viewport's zoom out of their patterns.
        linetypeZoom_ = doc_.psltscale ? s : 1;
        const double outerView = viewHeightMm_;
        viewHeightMm_ = vp.height * t.scale();
        drawSpace(*model, source_.modelNear ? &near : nullptr, t.after(modelToPaper), inside,
                  false);
        viewHeightMm_ = outerView;
        linetypeZoom_ = 1;
        for (auto& [state, before] : thawed)
            *state = before;
    }

    const PlotSource& source_;
    const Document& doc_;
    const PlotSettings& settings_;
    PlotPage& page_;
    std::unordered_map<std::string, LayerState> layers_;
    std::unordered_map<std::string, const std::vector<double>*> linetypes_; // by folded name
    std::vector<const Block*> blockStack_;
    long budget_ = PageVisitBudget;
    std::uint32_t order_ = 0; // the last place in the drawing order given out
    std::size_t shapes_ = 0, bytes_ = 0;
    double dashes_ = 0;       // dashes on the page, about
    double linetypeZoom_ = 1; // the zoom of the viewport drawn, when linetypes leave it out
    double viewHeightMm_ = 0; // the view drawn (a viewport's while it is drawn)
    bool overBudget_ = false;
};

const Paper& paperOf(const PlotSettings& settings) {
    if (const Paper* paper = findPaperByCanonicalName(settings.canonicalMediaName))
        return *paper;
    return *findPaperByLocalName("A4");
}

// Paper millimetres per drawing unit; nothing for scale to fit.
std::optional<double> fixedScale(const PlotSettings& settings) {
    const double unit = settings.paperUnits == 0 ? kMmPerInch : 1.0;
    if (settings.useStandardScale) {
        const auto ratio = standardScaleRatio(settings.standardScale);
        return ratio ? std::optional<double>(*ratio * unit) : std::nullopt;
    }
    if (settings.customNumerator > 0 && settings.customDenominator > 0 &&
        std::isfinite(settings.customNumerator / settings.customDenominator))
        return settings.customNumerator / settings.customDenominator * unit;
    return std::nullopt;
}

// The paper's size as the plotted drawing sees it: turned for the 90 and 270 degree plots.
struct Extent {
    double width, height;
};

bool turnedSideways(const PlotSettings& settings) {
    return (settings.plotRotation & 1) != 0;
}

Extent paperAsSeen(const PlotSettings& settings, const PlotPage& page) {
    if (turnedSideways(settings))
        return {page.heightMm, page.widthMm};
    return {page.widthMm, page.heightMm};
}

Box plotArea(const PlotSource& source, const PlotSettings& settings, const PlotPage& page) {
    Box area;
    const bool paperSpace = source.layout.tabOrder != 0;
    if (settings.plotType == PlotType::Window) {
        area.add({settings.windowLowerLeft.x, settings.windowLowerLeft.y, 0});
        area.add({settings.windowUpperRight.x, settings.windowUpperRight.y, 0});
    } else if (settings.plotType == PlotType::Layout && paperSpace) {
        // A layout shows its paper as the plot turns it, so a turned plot fills the page.
        const double unit = settings.paperUnits == 0 ? kMmPerInch : 1.0;
        const Extent seen = paperAsSeen(settings, page);
        area.add({0, 0, 0});
        area.add({seen.width / unit, seen.height / unit, 0});
    } else if (const Block* space = source.document.blockByHandle(source.layout.block)) {
        area = blockExtents(source.document, *space);
        // Extents without width or height (points in a row, or one point alone) take as
        // much the other way, or the points' size around them.
        const double width = area.max.x - area.min.x, height = area.max.y - area.min.y;
        const double reach = std::max({width, height, source.document.pdsize, 1.0}) / 2;
        if (!area.empty() && !(width > 0 && height > 0) && std::isfinite(reach)) {
            const Vec3 middle{(area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2, 0};
            area.add({middle.x - reach, middle.y - reach, 0});
            area.add({middle.x + reach, middle.y + reach, 0});
        }
    }
    return area;
}

bool usable(const Box& area) {
    return !area.empty() && std::isfinite(area.min.x) && std::isfinite(area.min.y) &&
           std::isfinite(area.max.x) && std::isfinite(area.max.y) && area.max.x > area.min.x &&
           area.max.y > area.min.y;
}

// Plot-area coordinates to page millimetres: turned clockwise by 90 degrees per rotation step
// and scaled, then centred or put with its lower-left corner (as turned) at the plot origin.
Transform placement(const Box& area, const PlotSettings& settings, const PlotPage& page) {
    const double width = area.max.x - area.min.x, height = area.max.y - area.min.y;
    const Extent turned = turnedSideways(settings) ? Extent{height, width} : Extent{width, height};
    const double s = fixedScale(settings).value_or(
        std::min(page.widthMm / turned.width, page.heightMm / turned.height));
    const double unit = settings.paperUnits == 0 ? kMmPerInch : 1.0;
    const double centreX = settings.centerPlot
                               ? page.widthMm / 2
                               : settings.plotOrigin.x * unit + s * turned.width / 2;
    const double centreY = settings.centerPlot
                               ? page.heightMm / 2
                               : settings.plotOrigin.y * unit + s * turned.height / 2;
    static const int cosines[4] = {1, 0, -1, 0}, sines[4] = {0, 1, 0, -1};
    const int step = settings.plotRotation & 3;
    Transform t;
    t.a = t.d = s * cosines[step];
    t.c = s * sines[step];
    t.b = -t.c;
    const double midX = area.min.x + width / 2, midY = area.min.y + height / 2;
    t.tx = centreX - (t.a * midX + t.c * midY);
    t.ty = centreY - (t.b * midX + t.d * midY);
    return t;
}

} // namespace

std::optional<double> standardScaleRatio(int standardScale) {
    static const double ratios[] = {1,        1.0 / 2,  1.0 / 4,  1.0 / 8,  1.0 / 10,  1.0 / 16,
                                    1.0 / 20, 1.0 / 30, 1.0 / 40, 1.0 / 50, 1.0 / 100, 2,
                                    4,        8,        10,       100};
    if (standardScale < 16 || standardScale > 31)
        return std::nullopt;
    return ratios[standardScale - 16];
}

PlotPage composePage(const PlotSource& source, const PlotSettings& settings, bool* overBudget,
                     long* visited) {
    if (overBudget)
        *overBudget = false;
    if (visited)
        *visited = 0;
    const Paper& paper = paperOf(settings);
    PlotPage page;
    page.drawingName = source.drawingName;
    page.widthMm = paper.widthMm;
    page.heightMm = paper.heightMm;
    const Block* space = source.document.blockByHandle(source.layout.block);
    const Box area = plotArea(source, settings, page);
    if (!space || !usable(area))
        return page;
    const Transform areaToPage = placement(area, settings, page);
    // Only what lies inside the plot area reaches the paper.
    const PagePoint a = toPage(areaToPage, area.min), b = toPage(areaToPage, area.max);
    const Rect clip =
        intersect({0, 0, page.widthMm, page.heightMm},
                  {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    const bool modelLayout = source.layout.tabOrder == 0;
    std::vector<Handle> near;
    const bool indexed = modelLayout && source.modelNear && settings.plotType == PlotType::Window;
    if (indexed)
        near = source.modelNear(grownByStroke(area, areaToPage.scale()));
    Composer composer(source, settings, page);
    composer.setViewHeight((area.max.y - area.min.y) * areaToPage.scale());
    composer.drawSpace(*space, indexed ? &near : nullptr, areaToPage, clip, !modelLayout);
    if (overBudget)
        *overBudget = composer.overBudget();
    if (visited)
        *visited = composer.visited();
    return page;
}

PlotResult plotLayout(const PlotSource& source, const PlotSettings& settings,
                      DeviceRegistry& devices, long* visited) {
    const std::shared_ptr<PlotDevice> device = devices.find(settings.configName);
    if (!device)
        return PlotResult::UnknownDevice;
    bool overBudget = false;
    PlotPage page = composePage(source, settings, &overBudget, visited);
    if (overBudget)
        return PlotResult::PageTooLarge;
    return device->plot(page) ? PlotResult::Plotted : PlotResult::DeviceFailed;
}

} // namespace morvane::hosts::cad::plot
