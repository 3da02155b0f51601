// The curved kinds: circles, arcs, ellipses and splines.

#include "internal/dxf_kinds.h"

#include <algorithm>
#include <numbers>

namespace morvane::drawing::dxf {

namespace {

// The groups of a spline's curve beside its points: degree, knots, weights, end tangents.
void readSplineCurve(const Group& g, Spline& s) {
    // The tangent comes into being with its first coordinate, the others being zero until they
    // arrive. Without any of its groups it stays empty, and writeSpline then leaves it out.
    auto tangent = [&](std::optional<Vec3>& t, int code) {
        if (!t)
            t = Vec3{};
        setPoint(*t, g, code);
    };
    switch (g.code) {
    case 71:
        s.degree = g.small(3);
        break;
    case 40:
        s.knots.push_back(g.real());
        break;
    case 41:
        s.weights.push_back(g.real(1));
        break;
    case 12:
    case 22:
    case 32:
        tangent(s.startTangent, 12);
        break;
    case 13:
    case 23:
    case 33:
        tangent(s.endTangent, 13);
        break;
    default:
        break;
    }
}

// A spline of fit points goes as those points and its end tangents; one of control points
// with its knots and weights when they fit its points, else cubic (or of the highest degree
// its points allow) with clamped, evenly spaced knots, as it is drawn.
void writeSpline(Out& o, const Spline& g) {
    o.pair(100, "AcDbSpline");
    // Bit 1 is closed and bit 8 planar, so a closed spline gives 9.
    o.integer(70, (g.closed ? 1 : 0) | 8);
    auto n = static_cast<long long>(g.points.size());
    // With fit points the counts of knots and control points are zero, and the program that opens
    // the file works out the curve.
    if (g.fitPoints) {
        o.integer(71, 3);
        o.integer(72, 0);
        o.integer(73, 0);
        o.integer(74, n);
        o.real(44, 1e-10);
        if (g.startTangent)
            o.point(12, *g.startTangent);
        if (g.endTangent)
            o.point(13, *g.endTangent);
        for (auto& p : g.points)
            o.point(11, p);
        return;
    }
    // A spline needs points + degree + 1 knots: 6 points of degree 3 take 10. With any other
    // number the knots read are not used.
    const bool own = g.degree >= 1 && g.knots.size() == static_cast<std::size_t>(n + g.degree + 1);
    // Two points give degree 1, three give 2, four or more give 3.
    const long long degree = own ? g.degree : std::clamp(n - 1, 1LL, 3LL);
    // Weights go only with the spline's own knots, and only when there is one for each point.
    const bool weighted = own && g.weights.size() == static_cast<std::size_t>(n);
    o.integer(71, degree);
    o.integer(72, n + degree + 1);
    o.integer(73, n);
    o.integer(74, 0);
    // For 5 points of degree 3 the made knots are 0 0 0 0 1 2 2 2 2: the ends repeated degree + 1
    // times, so that the curve starts and ends at its outer points.
    for (long long k = 0; k < n + degree + 1; ++k)
        o.real(40, own ? g.knots[k]
                       : static_cast<double>(
                             std::clamp<long long>(k - degree, 0, std::max(n - degree, 0LL))));
    if (weighted)
        for (double w : g.weights)
            o.real(41, w);
    for (auto& p : g.points)
        o.point(10, p);
}

} // namespace

// ---- CIRCLE, ARC ----

bool EntityReader::circle(const KindInput& in, Entity& e) {
    Arc a;
    // Both kinds are read alike; a circle then drops the angles.
    readFields(in.r, in.n,
               {{10, &a.center}, {40, &a.radius}, {50, &a.startAngle}, {51, &a.endAngle}});
    if (in.type == "CIRCLE")
        e.geometry = Circle{a.center, a.radius};
    else
        e.geometry = a;
    return true;
}

void writeCircle(EntityWriting& w, const Entity& e) {
    // The result of get is used unchecked, here and in the other writers: the entity must hold the
    // geometry of the kind it is written as.
    const Circle& g = *e.get<Circle>();
    w.o.pair(100, "AcDbCircle");
    w.o.point(10, g.center);
    w.o.real(40, g.radius);
    writeExtrusion(w.o, e);
}

// An arc: a circle and its angles.
void writeArc(EntityWriting& w, const Entity& e) {
    const Arc& g = *e.get<Arc>();
    w.o.pair(100, "AcDbCircle");
    w.o.point(10, g.center);
    w.o.real(40, g.radius);
    // The angles belong to the arc's own section, so this marker has to stand between the radius
    // and them.
    w.o.pair(100, "AcDbArc");
    w.o.real(50, g.startAngle);
    w.o.real(51, g.endAngle);
    writeExtrusion(w.o, e);
}

// ---- ELLIPSE ----

bool EntityReader::ellipse(const KindInput& in, Entity& e) {
    Ellipse el;
    // The parameters are in radians, unlike an arc's angles in degrees, and are written back
    // without conversion; 2 pi closes the ellipse.
    readFields(in.r, in.n,
               {{10, &el.center},
                {11, &el.majorAxis},
                {40, &el.ratio, 1},
                {41, &el.startParam},
                {42, &el.endParam, 2 * std::numbers::pi}});
    e.geometry = el;
    return true;
}

void writeEllipse(EntityWriting& w, const Entity& e) {
    const Ellipse& g = *e.get<Ellipse>();
    w.o.pair(100, "AcDbEllipse");
    w.o.point(10, g.center);
    w.o.point(11, g.majorAxis);
    w.o.real(40, g.ratio);
    w.o.real(41, g.startParam);
    w.o.real(42, g.endParam);
    writeExtrusion(w.o, e);
}

// ---- SPLINE ----

bool EntityReader::spline(const KindInput& in, Entity& e) {
    Spline s;
    std::vector<Vec3> fit;
    // Each 10 or 11 opens a new point, and the y and z after it complete the last one. One that
    // comes before any point goes to readSplineCurve, which ignores it.
    in.each([&](const Group& g) {
        if (g.code == 70)
            s.closed = g.small() & 1;
        else if (g.code == 10)
            s.points.push_back({g.real(), 0, 0});
        else if ((g.code == 20 || g.code == 30) && !s.points.empty())
            setPoint(s.points.back(), g, 10);
        else if (g.code == 11)
            fit.push_back({g.real(), 0, 0});
        else if ((g.code == 21 || g.code == 31) && !fit.empty())
            setPoint(fit.back(), g, 11);
        else
            readSplineCurve(g, s);
    });
    // Control points win when a file gives both, as they define the curve itself; the fit points
    // are then dropped.
    if (s.points.empty()) {
        s.points = std::move(fit);
        s.fitPoints = true;
    }
    e.geometry = std::move(s);
    return true;
}

void writeSpline(EntityWriting& w, const Entity& e) {
    writeSpline(w.o, *e.get<Spline>());
    writeExtrusion(w.o, e);
}

std::span<const EntityKind> curveKinds() {
    // Static because the span returned only views the array, and entityKind keeps pointers to its
    // elements.
    static const EntityKind kinds[] = {
        {"CIRCLE", &EntityReader::circle, writeCircle},
        {"ARC", &EntityReader::circle, writeArc},
        {"ELLIPSE", &EntityReader::ellipse, writeEllipse},
        {"SPLINE", &EntityReader::spline, writeSpline},
    };
    return kinds;
}

} // namespace morvane::drawing::dxf
