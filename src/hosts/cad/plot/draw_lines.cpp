/*
 * Draws lines, curves and point marks as strokes on the page. Most shapes become a list of page
 * points and end in `addPath`, which clips them, fits the dash pattern to each remaining piece and
 * stores the pieces. Circles and arcs can stay true arcs through `drawArc`, which returns false
 * when the caller has to draw them as a path instead. Lengths and pattern starts are measured in
 * page millimetres.
 */
#include "internal/composer.h"

#include "drawing/geometry.h"
#include "drawing/spline_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvane::hosts::cad::plot::front_end {

double Composer::drawOutlines(const Entity& e, const Transform& t, const Rect& clip, const Pen& pen,
                              double startMm) {
    double length = 0;
    // `forEachPath` is given `t`, so its points are already page coordinates and are copied
    // without `toPage`. Each path starts its dashes at `startMm`; the sum returned stays 0 for a
    // pen without dashes.
    forEachPath(doc_, e, t, [&](const Path& path) {
        std::vector<PagePoint> points;
        points.reserve(path.points.size());
        for (const Vec3& p : path.points)
            points.push_back({p.x, p.y});
        length += addPath(std::move(points), path.closed, clip, pen, startMm);
    });
    return length;
}

double Composer::addPath(std::vector<PagePoint> points, bool closed, const Rect& clip,
                         const Pen& pen, double startMm) {
    const bool dashed = !pen.pattern.dashesMm.empty();
    // Measured before the points are moved away and before clipping, so that a caller can carry
    // the pattern on from the true end of the path.
    const double length = dashed ? pathLength(points, closed) : 0;
    const Rgb rgb = paperColour(pen.colour);
    std::vector<double> starts;
    std::vector<std::vector<PagePoint>> pieces = clipPath(
        std::move(points), closed, strokeClip(clip, pen.widthMm), dashed ? &starts : nullptr);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // A piece takes up the pattern where it lies on the whole path: with `startMm` 10 and a
        // piece starting 25 along, the dashes begin at 35. Clipping therefore does not shift them.
        LinePattern pattern =
            dashed ? shownPattern(pen, startMm + starts[k], pathLength(pieces[k], false))
                   : LinePattern{};
        held(pieces[k].size(), pattern.dashesMm.size() * sizeof(double));
        PagePolyline line{std::move(pieces[k]), false, pen.widthMm, rgb, 0, std::move(pattern)};
        line.mitred = pen.mitred;
        // A closed wide outline that the clip leaves whole has its first corner mitred too.
        if (pen.mitred && closed && pieces.size() == 1 && line.points.size() > 3 &&
            line.points.front() == line.points.back()) {
            // The closing point repeats the first and would spoil the corner, so a square of 5
            // points is stored as 4 and marked closed.
            line.points.pop_back();
            line.closed = true;
        }
        page_.polylines.push_back(std::move(line));
    }
    return length;
}

void Composer::drawEndlessLine(const Line& e, bool ray, const Transform& t, const Rect& clip,
                               const Pen& pen) {
    const PagePoint a = toPage(t, e.start), b = toPage(t, e.end);
    const double dx = b.x - a.x, dy = b.y - a.y, unit = std::hypot(dx, dy);
    if (!(unit > 0) || !std::isfinite(unit))
        return;
    // Counted in multiples of the vector from `a` to `b`, and enough to pass the whole window from
    // `a`. With 300 to the window's centre, a diagonal of 250 and a unit of 10, it is 55 steps, or
    // 550 on paper.
    const double reach = (std::hypot(a.x - (clip.x0 + clip.x1) / 2, a.y - (clip.y0 + clip.y1) / 2) +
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

bool Composer::drawArc(const Vec3& center, double r, double startDeg, double endDeg,
                       const Transform& t, const Rect& clip, const Pen& pen) {
    const double scale = std::hypot(t.a, t.b);
    // True for turning and even scaling only. A mirrored or unevenly stretched arc would need
    // other angles or become an ellipse, so it is refused.
    const bool similar = std::abs(t.a - t.d) <= 1e-9 * scale && std::abs(t.b + t.c) <= 1e-9 * scale;
    if (!similar || !(r > 0))
        return false;
    const PagePoint centre = toPage(t, center);
    const double radius = r * scale;
    const Rect reach = strokeClip(clip, pen.widthMm);
    // Tests the full circle, even for a short arc, because a stored arc is not clipped.
    if (!reach.contains({centre.x - radius, centre.y - radius}) ||
        !reach.contains({centre.x + radius, centre.y + radius}))
        return false;
    const double turn = std::atan2(t.b, t.a) / kDeg;
    PageArc arc{centre, radius, 0, 360, pen.widthMm, paperColour(pen.colour)};
    // A full circle keeps exactly 0 to 360, whatever the turn.
    if (startDeg != 0 || endDeg != 360) {
        arc.startDeg = startDeg + turn;
        arc.endDeg = endDeg + turn;
    }
    double sweep = arc.endDeg - arc.startDeg;
    // Ends may lie past the zero direction: 350 to 10 gives -340, then 20 degrees.
    while (sweep <= 0)
        sweep += 360;
    arc.pattern = shownPattern(pen, 0, radius * std::min(sweep, 360.0) * kDeg);
    held(0, arc.pattern.dashesMm.size() * sizeof(double));
    page_.arcs.push_back(std::move(arc));
    return true;
}

void Composer::drawSpline(const Spline& e, const Transform& t, const Rect& clip, const Pen& pen) {
    const double scale = t.scale();
    // The scale divides the tolerance below, so zero or an infinite value has to stop here.
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    std::vector<Vec3> curve = flattenCurve(splineCurve(e), kCurveToleranceMm / scale);
    std::vector<PagePoint> points;
    points.reserve(curve.size());
    for (const Vec3& p : curve)
        points.push_back(toPage(t, p));
    addPath(std::move(points), false, clip, pen);
}

void Composer::drawPoint(const Point& point, const Transform& t, const Rect& clip, const Pen& pen) {
    // The low three bits choose the figure, and the bits 32 and 64 add a circle and a square: 34
    // is a plus in a circle.
    const int figure = doc_.pdmode & 7;
    const bool circle = doc_.pdmode & 32, square = doc_.pdmode & 64;
    const double scale = t.scale();
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    // A negative size is a percentage of the view height, zero means 5 percent, and a positive one
    // is in drawing units. Size -10 with a view of 200 mm and a scale of 2 gives 20 mm, or 10
    // units, so `half` is 5.
    const double share = doc_.pdsize < 0 ? -doc_.pdsize / 100 : 0.05;
    const double half = (doc_.pdsize > 0 ? doc_.pdsize : share * viewHeightMm_ / scale) / 2;
    const Vec3& c = point.position;
    auto at = [&](double dx, double dy) { return toPage(t, {c.x + dx, c.y + dy, c.z}); };
    switch (figure) {
    // Draws no figure, but a circle or square asked for still follows.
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
        addPath({at(-half, -half), at(half, -half), at(half, half), at(-half, half)}, true, clip,
                pen);
    // When the circle cannot be kept as an arc, it is drawn as a closed ring, which `addPath` can
    // clip.
    if (circle && !drawArc(c, half, 0, 360, t, clip, pen)) {
        std::vector<PagePoint> ring;
        for (const Vec3& p : ellipseArcPoints({c, {half, 0, 0}, 1, 0, 2 * std::numbers::pi}, 0))
            ring.push_back(toPage(t, p));
        addPath(std::move(ring), true, clip, pen);
    }
}

} // namespace morvane::hosts::cad::plot::front_end
