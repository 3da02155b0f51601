/*
 * Cuts page geometry down to a rectangle, and widens boxes and rectangles so that a stroke's
 * thickness counts as well as its centre line. Paths are cut segment by segment and may fall into
 * several pieces, while a filled polygon is cut side by side and stays one ring.
 */
#include "internal/clipping.h"

#include <utility>

namespace morvane::hosts::cad::plot::front_end {
namespace {

// The widest lineweight there is.
constexpr double kWidestLineweightMm = 2.11;

} // namespace

// The scale is page millimetres per drawing unit: at 0.5 the box grows by 2.11 units on each side.
Box grownByStroke(Box box, double scale) {
    const double reach = kWidestLineweightMm / 2 / scale;
    // An empty box must stay empty, and a zero, negative or NaN scale gives no usable reach.
    if (!box.empty() && reach > 0 && std::isfinite(reach)) {
        box.add({box.min.x - reach, box.min.y - reach, box.min.z});
        box.add({box.max.x + reach, box.max.y + reach, box.max.z});
    }
    return box;
}

Rect strokeClip(const Rect& clip, double widthMm) {
    const double half = std::max(widthMm, kThinnestLineMm) / 2;
    return {clip.x0 - half, clip.y0 - half, clip.x1 + half, clip.y1 + half};
}

// Narrows the range t0 to t1 of the segment that lies inside all four edges. From (-5,5) to (15,5)
// in a 0 to 10 square it becomes 0.25 to 0.75, giving (0,5) and (10,5). On false, p and q are
// unchanged.
bool clipSegment(PagePoint& p, PagePoint& q, const Rect& r) {
    double t0 = 0, t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double edges[4][2] = {
        {-dx, p.x - r.x0}, {dx, r.x1 - p.x}, {-dy, p.y - r.y0}, {dy, r.y1 - p.y}};
    for (const auto& [num, room] : edges) {
        // A segment parallel to this edge never crosses it, so it is either wholly outside or not
        // limited by it.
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
    // Held aside because q is still computed from the old p.
    const PagePoint start{p.x + t0 * dx, p.y + t0 * dy};
    q = {p.x + t1 * dx, p.y + t1 * dy};
    p = start;
    return true;
}

std::vector<std::vector<PagePoint>> clipPath(std::vector<PagePoint> points, bool closed,
                                             const Rect& r, std::vector<double>* starts) {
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
    // The length is added in the loop header so that segments skipped by continue count too;
    // starts then holds distances along the whole path, not just its visible part.
    for (std::size_t i = 0; i + 1 < points.size();
         along += distance(points[i], points[i + 1]), ++i) {
        PagePoint p = points[i], q = points[i + 1];
        if (!clipSegment(p, q, r))
            continue;
        const bool joins = !pieces.empty() && pieces.back().back() == p;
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

// Cuts by one side at a time, each pass working on the result of the last. A polygon wholly
// outside comes back empty.
std::vector<PagePoint> clipPolygon(std::vector<PagePoint> polygon, const Rect& r) {
    auto side = [&](auto inside, auto cross) {
        std::vector<PagePoint> out;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const PagePoint& a = polygon[i];
            const PagePoint& b = polygon[(i + 1) % polygon.size()];
            if (inside(a))
                out.push_back(a);
            // The two ends lie on different sides here, so the division in cross never has a zero
            // divisor.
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

} // namespace morvane::hosts::cad::plot::front_end
