#pragma once
// Rectangles and paths on the page: where a plot is cut, and how long what it keeps runs.

#include "hosts/cad/plot/drawing_names.h"
#include "hosts/cad/plot/page.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace morvane::hosts::cad::plot::front_end {

struct Rect {
    double x0, y0, x1, y1;
    bool contains(const PagePoint& p) const {
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }
};

inline Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

inline bool meets(const Rect& a, const Rect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// A box of drawing units grown by as much as a stroke may reach beyond the clip there
// (`scale`: paper millimetres per unit), so an index finds the lines a clip keeps.
Box grownByStroke(Box box, double scale);

// Where a line of the pen's width is cut: half its width beyond the clip, as a plotter cuts
// it, so that a line on the window's edge is drawn whole, wherever rounding puts it.
Rect strokeClip(const Rect& clip, double widthMm);

inline PagePoint toPage(const Transform& t, const Vec3& p) {
    const Vec3 q = t.apply(p);
    return {q.x, q.y};
}

inline double distance(const PagePoint& p, const PagePoint& q) {
    return std::hypot(q.x - p.x, q.y - p.y);
}

double pathLength(const std::vector<PagePoint>& points, bool closed);

// Liang-Barsky: the part of segment p-q inside r, if any.
bool clipSegment(PagePoint& p, PagePoint& q, const Rect& r);

// The pieces of a point path that lie inside r; `starts`, when given, gets how far along the
// path each piece begins.
std::vector<std::vector<PagePoint>> clipPath(std::vector<PagePoint> points, bool closed,
                                             const Rect& r, std::vector<double>* starts = nullptr);

// Sutherland-Hodgman against the four sides of r.
std::vector<PagePoint> clipPolygon(std::vector<PagePoint> polygon, const Rect& r);

} // namespace morvane::hosts::cad::plot::front_end
