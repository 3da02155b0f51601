/*
 * Reduces an entity to point paths in world coordinates and builds boxes on top of them.
 * forEachPath starts a Walk; walkEntity composes the entity's own coordinate system with its
 * owner's transform, then either emits outlines or descends through walkInsert and walkBlock,
 * which call walkEntity again. The Walk is shared by the whole descent, so its budget and block
 * stack bound nested content together. Text outlines come from textCorners, which places a
 * measured box about an anchor; boundingBox collects the emitted points, apart from a shortcut for
 * circles.
 */
#include "drawing/geometry.h"

#include "drawing/spline_curve.h"
#include "drawing/text_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <variant>

namespace morvane::drawing {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// Segments per full turn: a multiple of 4, so quarter points (the extremes) are vertices.
constexpr int kSegmentsPerTurn = 64;

// State of one descent from a top-level entity. It holds references to the drawing and the sink,
// so it must not outlive the forEachPath call that made it.
struct Walk {
    const Document& drawing;
    const std::function<void(const Path&)>& sink;
    // Counts down across nested blocks and parts alike and is never refilled on the way; once it
    // is used up, no further children are visited.
    long budget = kMaxEntitiesWalked;
    // The blocks being expanded right now, outermost first. Its size is the nesting depth, and a
    // block found in it is being inserted by its own content.
    std::vector<const Block*> stack;
};

Vec3 polar(const Vec3& c, double r, double radians) {
    return {c.x + r * std::cos(radians), c.y + r * std::sin(radians), c.z};
}

// Angles from start to end (counter-clockwise, radians) on the fixed subdivision, ends
// included.
std::vector<double> sweep(double start, double end) {
    // Interior angles are multiples of this step, not offsets from start. A sweep from 0 to a
    // quarter turn gives 15 of them plus both ends, 17 angles in all.
    const double step = 2 * std::numbers::pi / kSegmentsPerTurn;
    // Brings end above start, so an arc from 270 to 90 degrees runs through 360 to 450. Equal
    // angles become a full turn.
    while (end <= start)
        end += 2 * std::numbers::pi;
    std::vector<double> out{start};
    // The first multiple strictly above start, so a start that lies on the subdivision is not
    // listed twice; the small margin below does the same for the end.
    double k = std::floor(start / step) + 1;
    for (; k * step < end - 1e-12 && out.size() < 4 * kSegmentsPerTurn; ++k)
        out.push_back(k * step);
    out.push_back(end);
    return out;
}

// Takes the points by value and transforms them in place, then moves them into the Path, so
// callers can hand over temporaries without another copy.
void emit(Walk& w, const Transform& t, std::vector<Vec3> points, bool closed) {
    for (auto& p : points)
        p = t.apply(p);
    w.sink(Path{std::move(points), closed});
}

} // namespace

std::vector<Vec3> bulgedPath(const Vertices& e) {
    std::vector<Vec3> out;
    const auto n = e.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = e.points[i];
        out.push_back(p);
        bool last = i + 1 == n;
        if (last && !e.closed)
            break;
        const Vec3& q = e.points[last ? 0 : i + 1];
        // The list of bulges may be shorter than the points; segments without an entry are
        // straight.
        double bulge = i < e.bulges.size() ? e.bulges[i] : 0;
        if (bulge == 0 || !std::isfinite(bulge))
            continue;
        // The arc from p to q with included angle 4 atan(bulge).
        double theta = 4 * std::atan(bulge);
        double chord = std::hypot(q.x - p.x, q.y - p.y);
        // Coinciding points have no direction for the normal below, which divides by the chord.
        if (chord == 0)
            continue;
        // Half the chord is r times the sine of half the included angle. From (0,0) to (2,0) with
        // bulge 1, theta is half a turn, r is 1, the centre is (1,0) and the arc passes through
        // (1,-1): a positive bulge lies to the right of the direction of travel.
        double r = chord / (2 * std::sin(std::abs(theta) / 2));
        double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
        // Signed: past half a turn (bulge beyond 1 either way) the cosine is negative, which moves
        // the centre to the other side of the chord.
        double h = r * std::cos(theta / 2); // centre's distance from the chord
        double nx = -(q.y - p.y) / chord, ny = (q.x - p.x) / chord;
        double sgn = theta > 0 ? 1 : -1;
        Vec3 c{mx + sgn * nx * h, my + sgn * ny * h, p.z};
        double a0 = std::atan2(p.y - c.y, p.x - c.x);
        double a1 = std::atan2(q.y - c.y, q.x - c.x);
        // sweep runs counter-clockwise, so a clockwise arc is swept from q back to p and then
        // reversed into the order of travel.
        auto angles = theta > 0 ? sweep(a0, a1) : sweep(a1, a0);
        if (theta < 0)
            std::reverse(angles.begin(), angles.end());
        // Both ends are left out: p is already in the list, and q is added by the next round or is
        // the first point of a closed path.
        for (std::size_t k = 1; k + 1 < angles.size(); ++k)
            out.push_back(polar(c, std::abs(r), angles[k]));
    }
    return out;
}

namespace {

Vec3 cross(const Vec3& u, const Vec3& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

Vec3 unit(const Vec3& v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero or non-finite direction falls back to +Z, so an unusable extrusion acts as the plain
    // world plane and later code can rely on a unit vector.
    return n > 0 && std::isfinite(n) ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0, 0, 1};
}

std::vector<Vec3> ellipsePath(const Ellipse& e, const Vec3& extrusion) {
    // The minor axis lies a quarter turn from the major one about the extrusion.
    const Vec3 normal = unit(extrusion);
    // With a unit normal perpendicular to the major axis, the cross product has the major axis's
    // length, so multiplying by the ratio gives the minor half-axis directly.
    Vec3 minor = cross(normal, e.majorAxis);
    minor = {minor.x * e.ratio, minor.y * e.ratio, minor.z * e.ratio};
    double start = e.startParam, end = e.endParam;
    // Equal parameters, or a span of a turn or more, mean the full ellipse. Otherwise sweep lets
    // an end below the start wrap past the full turn. A full ellipse ends on its first point,
    // which is why its path is emitted as open.
    if (std::abs(end - start) < 1e-12 || std::abs(end - start) >= 2 * std::numbers::pi - 1e-12)
        start = 0, end = 2 * std::numbers::pi;
    std::vector<Vec3> out;
    for (double t : sweep(start, end))
        out.push_back({e.center.x + e.majorAxis.x * std::cos(t) + minor.x * std::sin(t),
                       e.center.y + e.majorAxis.y * std::cos(t) + minor.y * std::sin(t),
                       e.center.z});
    return out;
}

std::vector<Vec3> corners(const Corners& c, bool zigzag) {
    // Solids and traces keep their last two corners crosswise; taking them as 0, 1, 3, 2 goes
    // round the outline, where plain order would cross itself like a bow tie.
    if (zigzag)
        return {c.corners[0], c.corners[1], c.corners[3], c.corners[2]};
    return {c.corners.begin(), c.corners.end()};
}

void walkEntity(Walk& w, const Entity& e, const Transform& t);

// Expands a block's entities under t. The stack check also catches indirect loops, such as A
// inserting B inserting A, while still allowing the same block to appear several times side by
// side, since it is popped after each use.
void walkBlock(Walk& w, const Block& block, const Transform& t) {
    if (static_cast<int>(w.stack.size()) >= kMaxInsertDepth)
        return;
    for (auto* b : w.stack)
        if (b == &block)
            return; // a block that inserts itself
    w.stack.push_back(&block);
    for (Handle h : block.entities) {
        // Leaves the loop rather than the function, so the block is still taken off the stack.
        if (--w.budget < 0)
            break;
        if (auto* child = w.drawing.entity(h))
            walkEntity(w, *child, t);
    }
    w.stack.pop_back();
}

void walkInsert(Walk& w, const Entity& e, const Insert& insert, const Transform& t) {
    if (auto* block = w.drawing.findBlock(insert.block))
        forEachInsertCopy(w.drawing, e, [&](const Transform& placed) {
            // Copies left over once the budget is spent are passed by without descending.
            if (w.budget > 0)
                walkBlock(w, *block, t.after(placed));
        });
    // Attributes lie in the insert's own coordinate system, not in the block's, so they skip the
    // insert's scale, rotation and base point. They are emitted once, not per copy, and also when
    // the block is not found.
    for (const TaggedText& attribute : insert.attributes)
        if (!attribute.invisible)
            emit(w, t.after(ocsTransform(e.extrusion)), textCorners(attribute), true);
}

void walkEntity(Walk& w, const Entity& e, const Transform& outer) {
    if (endless(e))
        return;
    // Applied right to left: first from the entity's own system to its owner's, then on to the
    // world.
    const Transform t = outer.after(objectTransform(e));
    e.visit([&](const auto& g) {
        using Kind = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<Kind, Line>) {
            emit(w, t, {g.start, g.end}, false);
        } else if constexpr (std::is_same_v<Kind, Point>) {
            emit(w, t, {g.position}, false);
        } else if constexpr (std::is_same_v<Kind, LwPolyline> || std::is_same_v<Kind, Polyline>) {
            emit(w, t, bulgedPath(g), g.closed);
        } else if constexpr (std::is_same_v<Kind, Spline>) {
            // The control polygon holds the curve: all a box or a crossing test needs.
            emit(w, t, splineCurve(g).control, g.closed);
        } else if constexpr (std::is_same_v<Kind, Circle>) {
            std::vector<Vec3> pts;
            for (int k = 0; k < kSegmentsPerTurn; ++k)
                pts.push_back(
                    polar(g.center, g.radius, 2 * std::numbers::pi * k / kSegmentsPerTurn));
            emit(w, t, std::move(pts), true);
        } else if constexpr (std::is_same_v<Kind, Arc>) {
            std::vector<Vec3> pts;
            for (double a : sweep(g.startAngle * kDeg, g.endAngle * kDeg))
                pts.push_back(polar(g.center, g.radius, a));
            emit(w, t, std::move(pts), false);
        } else if constexpr (std::is_same_v<Kind, Ellipse>) {
            emit(w, t, ellipsePath(g, e.extrusion), false);
        } else if constexpr (std::is_same_v<Kind, Text> || std::is_same_v<Kind, AttDef>) {
            emit(w, t, textCorners(g), true);
        } else if constexpr (std::is_same_v<Kind, MText>) {
            const TextStyle* style = textStyleOf(w.drawing, g.style);
            emit(w, t, textCorners(g, style), true);
            for (const MText& column : g.columns)
                emit(w, t, textCorners(column, style), true);
        } else if constexpr (std::is_same_v<Kind, Solid> || std::is_same_v<Kind, Trace>) {
            emit(w, t, corners(g, true), true);
        } else if constexpr (std::is_same_v<Kind, Face3d>) {
            emit(w, t, corners(g, false), true);
        } else if constexpr (std::is_same_v<Kind, Hatch>) {
            // A loop runs up to the start of the next one, the last up to the end of the points:
            // starts 0 and 4 with 10 points give points 0 to 3 and 4 to 9. Empty loops and loops
            // reaching past the points are skipped.
            for (std::size_t k = 0; k < g.loopStarts.size(); ++k) {
                std::size_t from = g.loopStarts[k];
                std::size_t to =
                    k + 1 < g.loopStarts.size() ? g.loopStarts[k + 1] : g.points.size();
                if (from < to && to <= g.points.size())
                    emit(w, t, {g.points.begin() + from, g.points.begin() + to}, true);
            }
        } else if constexpr (std::is_same_v<Kind, Viewport>) {
            double hw = g.width / 2, hh = g.height / 2;
            const Vec3& c = g.center;
            emit(w, t,
                 {{c.x - hw, c.y - hh, c.z},
                  {c.x + hw, c.y - hh, c.z},
                  {c.x + hw, c.y + hh, c.z},
                  {c.x - hw, c.y + hh, c.z}},
                 true);
        } else if constexpr (std::is_same_v<Kind, Insert>) {
            // Gets outer because insertTransform and the attribute branch each apply the insert's
            // extrusion themselves.
            walkInsert(w, e, g, outer);
        } else if constexpr (std::is_same_v<Kind, Dimension>) {
            // Three sources in order of preference: the dimension's own parts, then its named
            // block, then its bare definition points as an open path when neither is there.
            if (!g.parts.empty()) {
                for (const Entity& part : g.parts)
                    if (--w.budget >= 0)
                        walkEntity(w, part, t);
            } else if (auto* block = g.block.empty() ? nullptr : w.drawing.findBlock(g.block))
                walkBlock(w, *block, t);
            else
                emit(w, t, g.points, false);
        } else if constexpr (std::is_same_v<Kind, Parts>) {
            for (const Entity& part : g.entities)
                if (--w.budget >= 0)
                    walkEntity(w, part, t);
        }
    });
}

} // namespace

// Extrusion (0,0,-1) gives x (-1,0,0) and y (0,1,0), the usual mirrored system: a drawn point
// (5,2) lies at (-5,2) in the world.
Axes arbitraryAxes(const Vec3& extrusion) {
    const Vec3 n = unit(extrusion);
    if (n.x == 0 && n.y == 0 && n.z > 0)
        return {{1, 0, 0}, {0, 1, 0}, n};
    constexpr double kArbitraryBound = 1.0 / 64;
    // Near the Z axis the cross product with Z would be almost zero and its direction unstable, so
    // Y is used there instead.
    const Vec3 ax = unit(std::abs(n.x) < kArbitraryBound && std::abs(n.y) < kArbitraryBound
                             ? cross({0, 1, 0}, n)
                             : cross({0, 0, 1}, n));
    return {ax, unit(cross(n, ax)), n};
}

Transform ocsTransform(const Vec3& extrusion) {
    const Vec3 n = unit(extrusion);
    if (n.x == 0 && n.y == 0 && n.z > 0)
        return {};
    const auto [ax, ay, z] = arbitraryAxes(n);
    Transform t;
    t.a = ax.x;
    t.b = ax.y;
    t.c = ay.x;
    t.d = ay.y;
    // The third axis feeds elevation into x and y, so under a tilted extrusion a point's height
    // shifts it in the plane.
    t.e = n.x;
    t.f = n.y;
    return t;
}

Transform objectTransform(const Entity& e) {
    // A shortcut for the common exact value; other lengths of +Z reach the identity through
    // ocsTransform, which normalizes first.
    if (e.extrusion == Vec3{0, 0, 1})
        return {};
    switch (e.type()) {
    case EntityType::LwPolyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Text:
    case EntityType::AttDef:
    case EntityType::Solid:
    case EntityType::Trace:
    case EntityType::Hatch:
        return ocsTransform(e.extrusion);
    case EntityType::Polyline:
        return e.get<Polyline>()->is3d ? Transform{} : ocsTransform(e.extrusion);
    default: // world coordinates; an insert's own system is part of its placement
        return {};
    }
}

// Moves the block's base to the origin, scales, turns, then shifts to the insert position. With
// base (1,0), scale 2, rotation 90 degrees and position (10,10), the block point (3,0) lands at
// (10,14). An entity that is not an insert gives the identity.
Transform insertTransform(const Document& drawing, const Entity& e, int column, int row) {
    const Insert* insert = e.get<Insert>();
    if (!insert)
        return {};
    Vec3 base;
    if (auto* block = drawing.findBlock(insert->block))
        base = block->base;
    double r = insert->rotation * kDeg;
    double cs = std::cos(r), sn = std::sin(r);
    // Copies of a multiple insert are spaced along the insert's turned axes, unscaled.
    const double dx = column * insert->columnSpacing, dy = row * insert->rowSpacing;
    Transform t;
    t.a = cs * insert->scale.x;
    t.b = sn * insert->scale.x;
    t.c = -sn * insert->scale.y;
    t.d = cs * insert->scale.y;
    // The base is subtracted after scaling and turning, so that the base point itself lands on the
    // insert position whatever the scale and rotation.
    t.tx = insert->position.x + cs * dx - sn * dy - (t.a * base.x + t.c * base.y);
    t.ty = insert->position.y + sn * dx + cs * dy - (t.b * base.x + t.d * base.y);
    t.tz = insert->position.z - base.z;
    return ocsTransform(e.extrusion).after(t);
}

void forEachInsertCopy(const Document& drawing, const Entity& e,
                       const std::function<void(const Transform&)>& place, long limit) {
    const Insert* insert = e.get<Insert>();
    if (!insert)
        return;
    // Counts of zero or less still show one copy.
    const int columns = std::max(insert->columns, 1), rows = std::max(insert->rows, 1);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // The limit spans the whole grid, not each row; a limit of 0 places nothing.
            if (limit-- <= 0)
                return;
            place(insertTransform(drawing, e, column, row));
        }
}

void forEachPath(const Document& drawing, const Entity& entity, const Transform& toWorld,
                 const std::function<void(const Path&)>& sink) {
    Walk w{drawing, sink, kMaxEntitiesWalked, {}};
    walkEntity(w, entity, toWorld);
}

// Gathers the points of the entity's paths. A circle that is only moved and scaled evenly, without
// a quarter-turn or mirror, takes its box straight from centre and radius.
Box boundingBox(const Document& drawing, const Entity& entity, const Transform& toWorld) {
    Box box;
    const Circle* circle = entity.get<Circle>();
    if (circle && entity.extrusion == Vec3{0, 0, 1} && toWorld.b == 0 && toWorld.c == 0 &&
        toWorld.a == toWorld.d) {
        Vec3 c = toWorld.apply(circle->center);
        // The common factor may be negative (a half turn), hence the absolute value.
        double r = circle->radius * std::abs(toWorld.a);
        box.add({c.x - r, c.y - r, c.z});
        box.add({c.x + r, c.y + r, c.z});
        return box;
    }
    forEachPath(drawing, entity, toWorld, [&](const Path& p) {
        for (auto& v : p.points)
            if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                box.add(v);
    });
    // A wide polyline's stroke reaches half its width beyond its path.
    if (const Vertices* v = entity.vertices(); v && !box.empty()) {
        double widest = 0;
        for (const SegmentWidth& w : v->widths)
            widest = std::max({widest, w.start, w.end});
        // The widest end of any segment counts for all sides: widths 1 and 4 at scale 1 push each
        // side out by 2.
        const double reach = widest / 2 * toWorld.scale();
        if (reach > 0 && std::isfinite(reach)) {
            box.min = {box.min.x - reach, box.min.y - reach, box.min.z};
            box.max = {box.max.x + reach, box.max.y + reach, box.max.z};
        }
    }
    return box;
}

// Unlike ellipsePath, it does not wrap an end that lies below the start: the signed span makes the
// points run backwards.
std::vector<Vec3> ellipseArcPoints(const Ellipse& e, double tolerance) {
    constexpr int kMaxPieces = 4096;
    const double sweep = e.endParam - e.startParam;
    const double radius =
        std::hypot(e.majorAxis.x, e.majorAxis.y, e.majorAxis.z) * std::max(1.0, std::abs(e.ratio));
    double step = 2 * std::numbers::pi / kSegmentsPerTurn;
    // A chord spanning angle s strays r(1 - cos(s/2)) from a circle of radius r; solving for s
    // gives this step, with the longer half-axis as a bound for the ellipse. Radius 100 and
    // tolerance 0.01 give about 0.0283 radians, 223 pieces for a full turn. The step never exceeds
    // a 64th of a turn.
    if (tolerance > 0 && radius > tolerance)
        step = std::min(step, 2 * std::acos(1 - tolerance / radius));
    // The step can round to 0 when the tolerance is tiny beside the radius; no points are returned
    // then, nor for a non-finite span.
    if (!std::isfinite(sweep) || !(step > 0))
        return {};
    // At least one piece, so a zero span returns two equal points; beyond 4096 pieces the cap
    // takes precedence over the tolerance.
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 1, kMaxPieces);
    const Vec3 minor{-e.majorAxis.y * e.ratio, e.majorAxis.x * e.ratio, 0};
    std::vector<Vec3> out;
    out.reserve(pieces + 1);
    for (int k = 0; k <= pieces; ++k) {
        const double t = e.startParam + sweep * k / pieces;
        out.push_back({e.center.x + e.majorAxis.x * std::cos(t) + minor.x * std::sin(t),
                       e.center.y + e.majorAxis.y * std::cos(t) + minor.y * std::sin(t),
                       e.center.z});
    }
    return out;
}

Solid closedArrow(const Vec3& tip, const Vec3& from, double size) {
    const double dx = tip.x - from.x, dy = tip.y - from.y, length = std::hypot(dx, dy);
    // When tip and from coincide the arrow points along +X.
    const double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    const Vec3 base{tip.x - ux * size, tip.y - uy * size, tip.z};
    const double wx = -uy * size / 6, wy = ux * size / 6;
    Solid solid;
    // The last corner is repeated to make a triangle of a four-cornered solid. Tip (10,0) from
    // (0,0) with size 3 gives wings at (7,0.5) and (7,-0.5).
    solid.corners = {tip, Vec3{base.x + wx, base.y + wy, base.z},
                     Vec3{base.x - wx, base.y - wy, base.z},
                     Vec3{base.x - wx, base.y - wy, base.z}};
    return solid;
}

Box blockExtents(const Document& drawing, const Block& block) {
    Box box;
    // Each entity starts a walk of its own, so the entity budget applies to one at a time and not
    // to the whole block. Handles that resolve to nothing are skipped.
    for (Handle h : block.entities)
        if (auto* e = drawing.entity(h))
            box.merge(boundingBox(drawing, *e));
    return box;
}

namespace {

// The four corners of a box about the anchor, turned.
std::vector<Vec3> turnedBox(const Vec3& anchor, double rotationDeg, const TextBox& box) {
    double r = rotationDeg * kDeg, cs = std::cos(r), sn = std::sin(r);
    auto corner = [&](double x, double y) {
        return Vec3{anchor.x + x * cs - y * sn, anchor.y + x * sn + y * cs, anchor.z};
    };
    return {corner(box.x0, box.y0), corner(box.x1, box.y0), corner(box.x1, box.y1),
            corner(box.x0, box.y1)};
}

} // namespace

std::vector<Vec3> textCorners(const MText& e, const TextStyle* style) {
    return turnedBox(e.position, e.rotation, mtextBox(e, layoutMText(e, style)));
}

// Measures the line, then shifts its box by the alignment codes before turning it about the
// anchor. Non-positive height or width factor counts as 1.
std::vector<Vec3> textCorners(const Text& e) {
    double h = e.height > 0 ? e.height : 1;
    double rotation = e.rotation;
    Vec3 anchor = e.position;
    LineExtent extent =
        lineExtent(specialCharacters(e.text), h, e.widthFactor > 0 ? e.widthFactor : 1);
    static const double hShift[] = {0, 0.5, 1, 0, 0.5, 0};
    static const double vShift[] = {0, 0, 0.5, 1};
    // Clamping keeps codes outside the known range from indexing past the two tables.
    int ha = std::clamp(e.hAlign, 0, 5), va = std::clamp(e.vAlign, 0, 3);
    if (ha == 3 || ha == 5) {
        // Aligned and fitted texts run from the insertion point to the alignment point.
        double dx = e.alignPoint.x - e.position.x, dy = e.alignPoint.y - e.position.y;
        if (dx != 0 || dy != 0) {
            const double w = std::hypot(dx, dy);
            // An aligned text grows or shrinks whole to its length.
            if (ha == 3 && extent.length > 0) {
                extent.top *= w / extent.length;
                extent.bottom *= w / extent.length;
            }
            extent.length = w;
            rotation = std::atan2(dy, dx) / kDeg;
        }
    } else if (ha != 0 || va != 0) {
        // Any alignment other than left on the baseline is measured from the alignment point; the
        // plain case ignores that point.
        anchor = e.alignPoint;
    }
    // Code 4 centres on half the height whatever the vertical code says.
    const double vs = ha == 4 ? 0.5 : vShift[va];
    TextBox box = slantedBox(extent, -extent.length * hShift[ha], e.oblique);
    box.y0 -= h * vs;
    box.y1 -= h * vs;
    return turnedBox(anchor, rotation, box);
}

std::vector<Vec3> textCorners(const Document& drawing, const Entity& e) {
    if (auto* m = e.get<MText>())
        return textCorners(*m, textStyleOf(drawing, m->style));
    if (auto* t = e.get<Text>())
        return textCorners(*t);
    if (auto* a = e.get<AttDef>())
        return textCorners(*a);
    return {};
}

} // namespace morvane::drawing
