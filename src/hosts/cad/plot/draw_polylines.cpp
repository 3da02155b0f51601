/*
 * Draws polylines that have a width, and filled solids. A polyline of one constant width is
 * stroked as an outline with a wide pen. With varying widths `drawWidePolyline` goes segment by
 * segment: straight wide ones become four-cornered fills joined at their corners, other wide ones
 * go to `fillSegment`, and those without width are stroked. The length covered so far is carried
 * along the segments so that dashes run on. All fills pass through `fillOutline`, which clips
 * them.
 */
#include "internal/composer.h"

#include "drawing/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace morvane::hosts::cad::plot::front_end {
namespace {

// The most pieces an arc segment of a tapering polyline is filled with.
constexpr int kSegmentsPerArcLimit = 1024;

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
    // Width or bulge lists shorter than the point list are allowed; missing entries count as zero.
    const SegmentWidth w = k < v.widths.size() ? v.widths[k] : SegmentWidth{};
    const double bulge = k < v.bulges.size() ? v.bulges[k] : 0;
    const double dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
    if (bulge != 0 || !(w.start > 0 || w.end > 0) || !(length > 0) || !std::isfinite(length))
        return std::nullopt;
    // Unit normal to the left of the direction of travel. From (0, 0) to (10, 0) with widths 2 and
    // 4 the left side runs from (0, 1) to (10, 2) and the right side from (0, -1) to (10, -2).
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
    // Compared with both lengths, so the test depends on the angle between the sides and not on
    // the size of the drawing. A side without length ends here too.
    if (std::abs(denominator) <= 1e-9 * std::hypot(ux, uy) * std::hypot(vx, vy))
        return std::nullopt;
    // Position along a0-a1, free to lie outside 0 to 1, since the outer sides of a bend have to be
    // lengthened to meet. For (0, 1)-(10, 1) and (9, 0)-(9, 10) it is 0.9, which gives the point
    // (9, 1).
    const double s = ((b0.x - a0.x) * vy - (b0.y - a0.y) * vx) / denominator;
    const Vec3 at{a0.x + s * ux, a0.y + s * uy, a0.z};
    // Written as a negated comparison so that a distance that is not a number is refused as well.
    if (!(std::hypot(at.x - vertex.x, at.y - vertex.y) <= reach))
        return std::nullopt;
    return at;
}

} // namespace

void Composer::drawWidePolyline(const Entity& e, const Vertices& v, const Transform& t,
                                const Rect& clip, const Pen& pen) {
    // Widths and vertices are in the entity's own coordinates, so what is filled here goes through
    // its object transform first and then `t`.
    const Transform toPaper = t.after(objectTransform(e));
    const double scale = toPaper.scale();
    if (const std::optional<double> width = constantWidth(v)) {
        // The pen width is in paper millimetres, hence the scale. Width 0 keeps the given pen.
        drawOutlines(e, t, clip,
                     *width > 0 ? Pen{pen.colour, *width * scale, pen.pattern, true} : pen);
        return;
    }
    const std::size_t n = v.points.size();
    // Only a closed polyline of more than two points gets the segment back to its start, so
    // `segments == n` below means that the ends join.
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
                    sides->rightStart = sidesCross(before->rightStart, before->rightEnd,
                                                   sides->rightStart, sides->rightEnd, from, reach)
                                            .value_or(sides->rightStart);
                }
            if (hasNext)
                if (const auto after = straightSides(v, (k + 1) % segments)) {
                    // `leftStart` may have moved above, but only along its own side, so the
                    // crossing found here is the same.
                    sides->leftEnd = sidesCross(sides->leftStart, sides->leftEnd, after->leftStart,
                                                after->leftEnd, to, reach)
                                         .value_or(sides->leftEnd);
                    sides->rightEnd = sidesCross(sides->rightStart, sides->rightEnd,
                                                 after->rightStart, after->rightEnd, to, reach)
                                          .value_or(sides->rightEnd);
                }
            // Up the left side and back down the right one; any other order would make the outline
            // cross itself.
            fillOutline({toPage(toPaper, sides->leftStart), toPage(toPaper, sides->leftEnd),
                         toPage(toPaper, sides->rightEnd), toPage(toPaper, sides->rightStart)},
                        clip, pen.colour);
            // Wide segments show no dashes, yet their centre line counts, so that a later thin
            // segment takes up the pattern at the right place.
            along += distance(toPage(toPaper, from), toPage(toPaper, to));
            continue;
        }
        if (w.start > 0 || w.end > 0) {
            along += fillSegment(from, to, bulge, w, toPaper, clip, pen.colour);
            continue;
        }
        // A segment without width is stroked as a polyline of its own. It carries the extrusion
        // because it is passed with `t`, which lacks the object transform, and starts its dashes
        // at `along`.
        Entity segment;
        segment.extrusion = e.extrusion;
        LwPolyline piece;
        piece.points = {from, to};
        piece.bulges = {bulge, 0};
        segment.geometry = std::move(piece);
        along += drawOutlines(segment, t, clip, pen, along);
    }
}

double Composer::fillSegment(const Vec3& from, const Vec3& to, double bulge, const SegmentWidth& w,
                             const Transform& t, const Rect& clip, int colour) {
    std::vector<Vec3> centre;  // along the segment
    std::vector<Vec3> normals; // across it, unit
    const double dx = to.x - from.x, dy = to.y - from.y, chord = std::hypot(dx, dy);
    if (!(chord > 0) || !std::isfinite(chord))
        return 0;
    // The signed angle of the arc, positive when it runs counterclockwise. Bulge 1 is a half
    // circle; a bulge that is not finite is treated as straight.
    const double theta = std::isfinite(bulge) ? 4 * std::atan(bulge) : 0;
    if (std::abs(theta) < 1e-9) {
        centre = {from, to};
        normals.assign(2, Vec3{-dy / chord, dx / chord, 0});
    } else {
        const double r = chord / (2 * std::sin(std::abs(theta) / 2));
        // Distance of the centre from the chord's middle, to the left when positive. For a quarter
        // turn from (0, 0) to (10, 0), r is 7.07 and `h` is 5, so the centre is (5, 5). Beyond a
        // half turn the cosine turns negative and moves the centre to the other side.
        const double h = r * std::cos(theta / 2) * (theta > 0 ? 1 : -1);
        const Vec3 c{(from.x + to.x) / 2 - dy / chord * h, (from.y + to.y) / 2 + dx / chord * h,
                     from.z};
        const double a0 = std::atan2(from.y - c.y, from.x - c.x);
        const double outer = (r + std::max(w.start, w.end) / 2) * t.scale();
        // The step keeps the outer edge, where the error is greatest, within the paper tolerance.
        // A radius not above the tolerance takes quarter turns, as the arc cosine could otherwise
        // get a value out of range.
        const double step = outer > kCurveToleranceMm ? 2 * std::acos(1 - kCurveToleranceMm / outer)
                                                      : std::numbers::pi / 2;
        const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(theta) / step)), 1,
                                      kSegmentsPerArcLimit);
        for (int i = 0; i <= pieces; ++i) {
            const double a = a0 + theta * i / pieces;
            centre.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), from.z});
            // These point away from the centre, which may be either side of the travel; since half
            // the width goes each way, the outline is the same.
            normals.push_back({std::cos(a), std::sin(a), 0});
        }
    }
    std::vector<PagePoint> outline, back;
    for (std::size_t i = 0; i < centre.size(); ++i) {
        // The width changes evenly along the segment: from 2 to 6 over 5 points, the second has
        // half width 1.5. There are at least two points, so the divisor is not zero.
        const double half = (w.start + (w.end - w.start) * i / (centre.size() - 1)) / 2;
        const Vec3& p = centre[i];
        const Vec3& u = normals[i];
        outline.push_back(toPage(t, {p.x + u.x * half, p.y + u.y * half, p.z}));
        back.push_back(toPage(t, {p.x - u.x * half, p.y - u.y * half, p.z}));
    }
    double length = 0;
    for (std::size_t i = 1; i < centre.size(); ++i)
        length += distance(toPage(t, centre[i - 1]), toPage(t, centre[i]));
    // The far side is added backwards, which closes the strip into one outline.
    outline.insert(outline.end(), back.rbegin(), back.rend());
    fillOutline(std::move(outline), clip, colour);
    return length;
}

void Composer::fillOutline(std::vector<PagePoint> outline, const Rect& clip, int colour) {
    std::vector<PagePoint> inside = clipPolygon(std::move(outline), clip);
    // An outline wholly or almost wholly clipped away leaves fewer than three points and adds no
    // fill.
    if (inside.size() >= 3) {
        held(inside.size());
        page_.fills.push_back({std::move(inside), paperColour(colour)});
    }
}

void Composer::drawSolid(const Corners& e, const Transform& t, const Rect& clip, int colour) {
    std::vector<PagePoint> corners;
    static const int order[4] = {0, 1, 3, 2}; // the corners of a solid go in a Z
    // Corners (0, 0), (10, 0), (0, 5), (10, 5) become (0, 0), (10, 0), (10, 5), (0, 5), a
    // rectangle; in stored order two sides would cross.
    for (int k : order)
        corners.push_back(toPage(t, e.corners[k]));
    fillOutline(std::move(corners), clip, colour);
}

} // namespace morvane::hosts::cad::plot::front_end
