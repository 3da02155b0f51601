/*
 * Puts hatches on the page, either as one filled area or as the separate strokes of a line
 * pattern. `drawHatch` first turns the boundary into point loops, and both ways work from these. A
 * solid fill is converted to page coordinates and clipped loop by loop. A pattern is worked out in
 * the hatch's own coordinates, cut against the loops by the even-odd rule, and only then converted
 * and clipped. A result of false means that nothing was added to the page.
 */
#include "internal/composer.h"

#include "drawing/geometry.h"
#include "drawing/spline_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace morvane::hosts::cad::plot::front_end {
namespace {

// The colour of the paper, which a wipeout paints.
constexpr Rgb kPaper{255, 255, 255};

// A hatch's boundary loops, each closed by its last point going back to its first; curved
// edges in pieces no farther than `tolerance` from the curve.
std::vector<std::vector<Vec3>> hatchLoops(const Hatch& h, double tolerance) {
    std::vector<std::vector<Vec3>> loops;
    // One iterator serves all loops and moves only forward, so `h.curves` has to be ordered by
    // `first`.
    auto curve = h.curves.begin();
    for (std::size_t k = 0; k < h.loopStarts.size(); ++k) {
        // Starts beyond the point list are cut back to its end. Starts {0, 4} with 10 points give
        // the loops 0 to 3 and 4 to 9.
        const std::size_t from = std::min(h.loopStarts[k], h.points.size());
        const std::size_t to = k + 1 < h.loopStarts.size()
                                   ? std::min(h.loopStarts[k + 1], h.points.size())
                                   : h.points.size();
        std::vector<Vec3> loop;
        for (std::size_t i = from; i < to;) {
            while (curve != h.curves.end() && curve->first < i)
                ++curve;
            // A curve stands in for `count` stored points from `first` on. With a count of 0 the
            // index would not advance, and a curve running past `to` would swallow points of the
            // next loop, so in both cases the stored points serve as plain corners.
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
        // Fewer than three points enclose nothing. `patternSegments` also relies on the loops kept
        // here having a first point.
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    return loops;
}

using Segment = std::pair<Vec3, Vec3>;

// Pattern lines drawn for one hatch at most; a finer pattern would look like a fill on paper
// and cost more than the rest of the page.
constexpr long kMaxPatternLines = 20'000;
// Dashes multiply the strokes of a line, so they have a limit of their own: `addDashes` stops once
// it is passed, and `patternSegments` then gives up the whole pattern.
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
            // An end lying exactly on the line counts as below it. A line through a corner is thus
            // counted once where the boundary passes through and twice or not at all where it only
            // touches, which keeps the pairs right. It also keeps `dp - dq` from being zero below.
            if ((dp > 0) == (dq > 0))
                continue;
            const double tp = (p.x - origin.x) * u.x + (p.y - origin.y) * u.y;
            const double tq = (q.x - origin.x) * u.x + (q.y - origin.y) * u.y;
            // Interpolates by the distances from the line: dp = 1, dq = -3, tp = 0 and tq = 4 give
            // 0 + 4 * 1 / 4 = 1.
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
    // The loop below advances by the dash lengths, so a period of nearly zero would hardly move
    // it; such a line is drawn unbroken.
    if (line.dashes.empty() || !(period > 1e-9 * std::max(1.0, to - from))) {
        out.push_back({at(from), at(to)});
        return;
    }
    // Starts at the last whole period at or before `from`, which keeps the dashes in step whatever
    // the boundary. Dashes {2, -1} from 4 to 10 start at 3 and give 4 to 5, 6 to 8 and 9 to 10.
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
        // Signed distance between neighbouring lines, the part of the offset across them. The part
        // along them shifts the dashes from one line to the next.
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
        // `lines` runs on over all line families of the pattern, so the limit holds for the hatch
        // as a whole. The test comes before the loop, so an endless range is not entered.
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
    // No line was even tried, which is reported like a pattern that is too fine. Lines that were
    // tried but left no stroke give an empty list instead, and `drawHatch` counts that as done.
    if (out.empty() && lines == 0)
        return std::nullopt;
    return out;
}

} // namespace

bool Composer::drawHatch(const Hatch& h, const Transform& t, const Rect& clip, const Pen& pen) {
    const double scale = t.scale();
    // The tolerance is set on paper, so it is divided by the scale to suit the hatch's own units.
    const std::vector<std::vector<Vec3>> loops =
        hatchLoops(h, scale > 0 ? kCurveToleranceMm / scale : 0);
    if (loops.empty())
        return false;
    if (h.solidFill) {
        PageFill fill{
            {}, h.paperMask ? kPaper : paperColour(h.fillColour >= 0 ? h.fillColour : pen.colour)};
        for (const std::vector<Vec3>& loop : loops) {
            std::vector<PagePoint> points;
            for (const Vec3& p : loop)
                points.push_back(toPage(t, p));
            std::vector<PagePoint> inside = clipPolygon(std::move(points), clip);
            if (inside.size() < 3)
                continue;
            // The first loop that survives the clip becomes the outline and the later ones go to
            // `loops`, so an outer loop outside the window does not leave the fill without an
            // outline.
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
        // Also true when the clip left nothing: the hatch was handled, it just lies outside the
        // window.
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
        // The dashes are already cut as geometry, so the pen's own line pattern is not passed on.
        page_.polylines.push_back({{p, q}, false, pen.widthMm, rgb});
    }
    return true;
}

} // namespace morvane::hosts::cad::plot::front_end
