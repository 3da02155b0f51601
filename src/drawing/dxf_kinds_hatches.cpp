// Hatches: their boundary loops of lines, arcs, ellipses and splines, their pattern lines and
// gradients.

#include "internal/dxf_kinds.h"

#include <cmath>
#include <numbers>

namespace morvane::drawing::dxf {

namespace {

// What a hatch is filled with, from the groups after its boundary: the pattern lines (78, then
// 53, 43-46, 79 and 49 for each) and a gradient (450 not 0), which fills solid with its first
// colour (the first 63 after 453).
void readHatchFill(const Groups& r, std::size_t n, Hatch& h) {
    std::size_t k = 0;
    while (k < n && r[k].code != 78)
        ++k;
    HatchLine* line = nullptr;
    for (; k < n; ++k) {
        const Group& g = r[k];
        if (g.code == 53) {
            line = &h.pattern.emplace_back();
            line->angle = g.real();
        } else if (!line) {
            continue;
        } else if (g.code >= 43 && g.code <= 46) {
            double* fields[] = {&line->base.x, &line->base.y, &line->offset.x, &line->offset.y};
            *fields[g.code - 43] = g.real();
        } else if (g.code == 49) {
            line->dashes.push_back(g.real());
        } else if (g.code == 98 || g.code == 450 || g.code == 1001) {
            break; // seed points, gradient or extended data: the pattern is over
        }
    }
    bool gradient = false, colours = false;
    for (std::size_t q = 0; q < n; ++q) {
        const Group& g = r[q];
        if (g.code == 450)
            gradient = g.integer() != 0;
        else if (g.code == 453)
            colours = true;
        else if (g.code == 63 && colours && gradient && h.fillColour < 0)
            h.fillColour = g.small(-1);
    }
    if (gradient)
        h.solidFill = true;
    if (h.fillColour < 1 || h.fillColour > 255)
        h.fillColour = -1;
}

// A hatch's boundary loops, flattened: polyline loops by their vertices (bulges as short
// arcs), edge loops by their lines, arcs, ellipse arcs and splines, the curved edges kept
// beside their points.
void readHatch(const Groups& r, std::size_t from, Hatch& h) {
    std::size_t p = from;
    const std::size_t end = r.size();
    auto next = [&](int code) -> std::size_t { // the next group of `code` after p
        for (std::size_t q = p + 1; q < end; ++q)
            if (r[q].code == code)
                return q;
        return end;
    };
    auto realAfter = [&](int code) {
        const std::size_t q = next(code);
        if (q == end)
            return 0.0;
        p = q;
        return r[q].real();
    };
    // An arc edge of centre (cx, cy), major axis (mx, my) and minor-to-major ratio, swept
    // between the angles (degrees) that follow it, counter-clockwise unless 73 says 0.
    auto addArcEdge = [&](double cx, double cy, double mx, double my, double ratio) {
        double a0 = realAfter(50) / kDeg, a1 = realAfter(51) / kDeg;
        const std::size_t direction = next(73);
        if (direction != end && r[direction].integer() == 0) {
            a0 = -a0;
            a1 = -a1;
        }
        if (a1 < a0)
            a1 += 2 * std::numbers::pi;
        Ellipse arc{{cx, cy, 0}, {mx, my, 0}, ratio, a0, a1};
        const std::size_t first = h.points.size();
        for (const Vec3& point : ellipseArcPoints(arc, 0))
            h.points.push_back(point);
        h.curves.push_back({first, h.points.size() - first, std::move(arc)});
    };
    // A spline edge: degree, rational, periodic, knot and control point counts, knots, then
    // control points each with its weight when rational (its fit points after are left).
    auto addSplineEdge = [&]() {
        Spline s;
        for (std::size_t q = p + 1; q < end; ++q) {
            const Group& g = r[q];
            if (g.code == 94)
                s.degree = g.small(3);
            else if (g.code == 40)
                s.knots.push_back(g.real());
            else if (g.code == 10)
                s.points.push_back({g.real(), 0, 0});
            else if (g.code == 20 && !s.points.empty())
                s.points.back().y = g.real();
            else if (g.code == 42 && !s.points.empty())
                s.weights.resize(s.points.size(), 1), s.weights.back() = g.real(1);
            else if (g.code != 73 && g.code != 74 && g.code != 95 && g.code != 96)
                break;
            p = q;
        }
        if (!s.weights.empty())
            s.weights.resize(s.points.size(), 1);
        // An edge without control points goes by its fit points (97 and its 11s) and tangents.
        if (s.points.empty() && p + 2 < end && r[p + 1].code == 97 && r[p + 2].code == 11) {
            s.knots.clear();
            s.fitPoints = true;
            for (std::size_t q = p + 2; q < end; ++q) {
                const Group& g = r[q];
                if (g.code == 11)
                    s.points.push_back({g.real(), 0, 0});
                else if (g.code == 21 && !s.points.empty())
                    s.points.back().y = g.real();
                else if (g.code == 12 || g.code == 22 || g.code == 13 || g.code == 23) {
                    std::optional<Vec3>& tangent = g.code % 10 == 2 ? s.startTangent : s.endTangent;
                    if (!tangent)
                        tangent = Vec3{};
                    setPoint(*tangent, g, g.code % 10 == 2 ? 12 : 13);
                } else {
                    break;
                }
                p = q;
            }
        }
        const std::size_t first = h.points.size();
        for (const Vec3& point : flattenCurve(splineCurve(s), 0))
            h.points.push_back(point);
        h.curves.push_back({first, h.points.size() - first, std::move(s)});
    };
    const long long loops = r[from].integer();
    for (long long loop = 0; loop < loops; ++loop) {
        const std::size_t flags = next(92);
        if (flags == end)
            return;
        p = flags;
        h.loopStarts.push_back(h.points.size());
        const std::size_t count = next(93);
        if (count == end)
            return;
        p = count;
        const long long n = r[count].integer();
        if (r[flags].integer() & 2) { // polyline loop, a bulge (42) after a vertex's arc
            Vertices loop;
            loop.closed = true;
            for (long long v = 0; v < n && next(10) != end; ++v) {
                double x = realAfter(10), y = realAfter(20);
                loop.points.push_back({x, y, 0});
                loop.bulges.push_back(p + 1 < end && r[p + 1].code == 42 ? r[++p].real() : 0);
            }
            for (const Vec3& point : bulgedPath(loop))
                h.points.push_back(point);
            continue;
        }
        for (long long edge = 0; edge < n; ++edge) {
            const std::size_t kind = next(72);
            if (kind == end)
                return;
            p = kind;
            switch (r[kind].integer()) {
            case 1: {
                double x0 = realAfter(10), y0 = realAfter(20);
                double x1 = realAfter(11), y1 = realAfter(21);
                h.points.push_back({x0, y0, 0});
                h.points.push_back({x1, y1, 0});
                break;
            }
            case 2: {
                double cx = realAfter(10), cy = realAfter(20), rad = realAfter(40);
                addArcEdge(cx, cy, rad, 0, 1);
                break;
            }
            case 3: {
                double cx = realAfter(10), cy = realAfter(20);
                double mx = realAfter(11), my = realAfter(21), ratio = realAfter(40);
                addArcEdge(cx, cy, mx, my, ratio);
                break;
            }
            case 4:
                addSplineEdge();
                break;
            default:
                return;
            }
        }
    }
}

void writeHatchPattern(Out& o, const std::vector<HatchLine>& pattern) {
    o.integer(78, static_cast<long long>(pattern.size()));
    for (const HatchLine& line : pattern) {
        o.real(53, line.angle);
        o.real(43, line.base.x);
        o.real(44, line.base.y);
        o.real(45, line.offset.x);
        o.real(46, line.offset.y);
        o.integer(79, static_cast<long long>(line.dashes.size()));
        for (double dash : line.dashes)
            o.real(49, dash);
    }
}

void writeHatchGroups(Out& o, const Hatch& h) {
    o.pair(100, "AcDbHatch");
    o.point(10, {});
    o.point(210, {0, 0, 1});
    o.pair(2, h.solidFill ? "SOLID" : "ANSI31");
    o.integer(70, h.solidFill ? 1 : 0);
    o.integer(71, 0);
    o.integer(91, static_cast<long long>(h.loopStarts.size()));
    for (std::size_t k = 0; k < h.loopStarts.size(); ++k) {
        std::size_t from = h.loopStarts[k];
        std::size_t to = k + 1 < h.loopStarts.size() ? h.loopStarts[k + 1] : h.points.size();
        to = std::min(to, h.points.size());
        from = std::min(from, to);
        // A loop of line edges joining its points, last back to first.
        std::vector<Vec3> loop(h.points.begin() + from, h.points.begin() + to);
        o.integer(92, 1);
        o.integer(93, static_cast<long long>(loop.size()));
        for (std::size_t v = 0; v < loop.size(); ++v) {
            const Vec3& p = loop[v];
            const Vec3& q = loop[(v + 1) % loop.size()];
            o.integer(72, 1);
            o.real(10, p.x);
            o.real(20, p.y);
            o.real(11, q.x);
            o.real(21, q.y);
        }
        o.integer(97, 0);
    }
    o.integer(75, 0);
    o.integer(76, 1);
    if (!h.solidFill) {
        o.real(52, 0);
        o.real(41, 1);
        o.integer(77, 0);
        writeHatchPattern(o, h.pattern);
    }
    o.integer(98, 0);
}

} // namespace

bool EntityReader::hatch(const KindInput& in, Entity& e) {
    const Groups& r = in.r;
    const std::size_t n = in.n;
    Hatch h;
    h.solidFill = intOf(r, 70) == 1;
    double elevation = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (r[k].code == 30)
            elevation = r[k].real();
        if (r[k].code == 91) {
            readHatch(r, k, h);
            break;
        }
    }
    for (Vec3& p : h.points)
        p.z = elevation;
    readHatchFill(r, n, h);
    e.geometry = std::move(h);
    return true;
}

void writeHatch(EntityWriting& w, const Entity& e) {
    writeHatchGroups(w.o, *e.get<Hatch>());
    writeExtrusion(w.o, e);
}

std::span<const EntityKind> hatchKinds() {
    static const EntityKind kinds[] = {
        {"HATCH", &EntityReader::hatch, writeHatch},
    };
    return kinds;
}

} // namespace morvane::drawing::dxf
