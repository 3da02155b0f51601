#include "drawing/geometry.h"

#include <cmath>
#include <numbers>

namespace morvane::drawing {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// Segments per full turn: a multiple of 4, so quarter points (the extremes) are vertices.
constexpr int kSegmentsPerTurn = 64;
// Entities visited at most for one top-level entity, so blocks that fan out exponentially
// through nested inserts still end.
constexpr long kVisitBudget = 200000;

struct Walk {
    const Document& drawing;
    const std::function<void(const Path&)>& sink;
    long budget = kVisitBudget;
    std::vector<const Block*> stack;
};

Vec3 polar(const Vec3& c, double r, double radians) {
    return {c.x + r * std::cos(radians), c.y + r * std::sin(radians), c.z};
}

// Angles from start to end (counter-clockwise, radians) on the fixed subdivision, ends
// included.
std::vector<double> sweep(double start, double end) {
    const double step = 2 * std::numbers::pi / kSegmentsPerTurn;
    while (end <= start)
        end += 2 * std::numbers::pi;
    std::vector<double> out{start};
    double k = std::floor(start / step) + 1;
    for (; k * step < end - 1e-12 && out.size() < 4 * kSegmentsPerTurn; ++k)
        out.push_back(k * step);
    out.push_back(end);
    return out;
}

void emit(Walk& w, const Transform& t, std::vector<Vec3> points, bool closed) {
    for (auto& p : points)
        p = t.apply(p);
    w.sink(Path{std::move(points), closed});
}

// Polyline vertices with their bulges as a point path.
std::vector<Vec3> bulgedPath(const Entity& e) {
    std::vector<Vec3> out;
    const auto n = e.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = e.points[i];
        out.push_back(p);
        bool last = i + 1 == n;
        if (last && !e.closed)
            break;
        const Vec3& q = e.points[last ? 0 : i + 1];
        double bulge = i < e.bulges.size() ? e.bulges[i] : 0;
        if (bulge == 0 || !std::isfinite(bulge))
            continue;
        // The arc from p to q with included angle 4 atan(bulge).
        double theta = 4 * std::atan(bulge);
        double chord = std::hypot(q.x - p.x, q.y - p.y);
        if (chord == 0)
            continue;
        double r = chord / (2 * std::sin(std::abs(theta) / 2));
        double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
        double h = r * std::cos(theta / 2); // centre's distance from the chord
        double nx = -(q.y - p.y) / chord, ny = (q.x - p.x) / chord;
        double sgn = theta > 0 ? 1 : -1;
        Vec3 c{mx + sgn * nx * h, my + sgn * ny * h, p.z};
        double a0 = std::atan2(p.y - c.y, p.x - c.x);
        double a1 = std::atan2(q.y - c.y, q.x - c.x);
        auto angles = theta > 0 ? sweep(a0, a1) : sweep(a1, a0);
        if (theta < 0)
            std::reverse(angles.begin(), angles.end());
        for (std::size_t k = 1; k + 1 < angles.size(); ++k)
            out.push_back(polar(c, std::abs(r), angles[k]));
    }
    return out;
}

std::vector<Vec3> ellipsePath(const Entity& e) {
    Vec3 minor{-e.majorAxis.y * e.ratio, e.majorAxis.x * e.ratio, 0};
    double start = e.startAngle, end = e.endAngle;
    if (std::abs(end - start) < 1e-12 || std::abs(end - start) >= 2 * std::numbers::pi - 1e-12)
        start = 0, end = 2 * std::numbers::pi;
    std::vector<Vec3> out;
    for (double t : sweep(start, end))
        out.push_back({e.center.x + e.majorAxis.x * std::cos(t) + minor.x * std::sin(t),
                       e.center.y + e.majorAxis.y * std::cos(t) + minor.y * std::sin(t),
                       e.center.z});
    return out;
}

void walkEntity(Walk& w, const Entity& e, const Transform& t);

void walkBlock(Walk& w, const Block& block, const Transform& t) {
    if (static_cast<int>(w.stack.size()) >= kMaxInsertDepth)
        return;
    for (auto* b : w.stack)
        if (b == &block)
            return; // a block that inserts itself
    w.stack.push_back(&block);
    for (Handle h : block.entities) {
        if (--w.budget < 0)
            break;
        if (auto* child = w.drawing.entity(h))
            walkEntity(w, *child, t);
    }
    w.stack.pop_back();
}

void walkEntity(Walk& w, const Entity& e, const Transform& t) {
    switch (e.type) {
    case EntityType::Line:
    case EntityType::Point:
        emit(w, t, e.points, false);
        break;
    case EntityType::LwPolyline:
    case EntityType::Polyline:
        emit(w, t, bulgedPath(e), e.closed);
        break;
    case EntityType::Spline:
        // The control polygon holds the curve, which is all a box or a crossing test needs.
        emit(w, t, e.points, e.closed);
        break;
    case EntityType::Circle: {
        std::vector<Vec3> pts;
        for (int k = 0; k < kSegmentsPerTurn; ++k)
            pts.push_back(polar(e.center, e.radius, 2 * std::numbers::pi * k / kSegmentsPerTurn));
        emit(w, t, std::move(pts), true);
        break;
    }
    case EntityType::Arc: {
        std::vector<Vec3> pts;
        for (double a : sweep(e.startAngle * kDeg, e.endAngle * kDeg))
            pts.push_back(polar(e.center, e.radius, a));
        emit(w, t, std::move(pts), false);
        break;
    }
    case EntityType::Ellipse:
        emit(w, t, ellipsePath(e), false);
        break;
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
        emit(w, t, textCorners(e), true);
        break;
    case EntityType::Solid:
    case EntityType::Trace:
        if (e.points.size() == 4)
            emit(w, t, {e.points[0], e.points[1], e.points[3], e.points[2]}, true);
        else
            emit(w, t, e.points, true);
        break;
    case EntityType::Face3d:
        emit(w, t, e.points, true);
        break;
    case EntityType::Hatch:
        for (std::size_t k = 0; k < e.loopStarts.size(); ++k) {
            std::size_t from = e.loopStarts[k];
            std::size_t to = k + 1 < e.loopStarts.size() ? e.loopStarts[k + 1] : e.points.size();
            if (from < to && to <= e.points.size())
                emit(w, t, {e.points.begin() + from, e.points.begin() + to}, true);
        }
        break;
    case EntityType::Viewport: {
        double hw = e.width / 2, hh = e.height / 2;
        const Vec3& c = e.center;
        emit(w, t,
             {{c.x - hw, c.y - hh, c.z},
              {c.x + hw, c.y - hh, c.z},
              {c.x + hw, c.y + hh, c.z},
              {c.x - hw, c.y + hh, c.z}},
             true);
        break;
    }
    case EntityType::Insert:
        if (auto* block = w.drawing.findBlock(e.block))
            walkBlock(w, *block, t.after(insertTransform(w.drawing, e)));
        break;
    case EntityType::Dimension:
        if (auto* block = e.block.empty() ? nullptr : w.drawing.findBlock(e.block))
            walkBlock(w, *block, t);
        else
            emit(w, t, e.points, false);
        break;
    case EntityType::Region:
        break;
    }
}

// Columns of a text line: wide (East Asian) characters count one height, others 0.6.
double textColumns(const std::string& s) {
    double cols = 0;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        cols += len >= 3 ? 1.0 : 0.6;
        i += len;
    }
    return cols;
}

std::vector<std::string> mtextLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'P' || text[i + 1] == 'p')) {
            lines.emplace_back();
            ++i;
        } else if (text[i] != '{' && text[i] != '}') {
            lines.back() += text[i];
        }
    }
    return lines;
}

} // namespace

Transform insertTransform(const Document& drawing, const Entity& insert) {
    Vec3 base;
    if (auto* block = drawing.findBlock(insert.block))
        base = block->base;
    double r = insert.rotation * kDeg;
    double cs = std::cos(r), sn = std::sin(r);
    Transform t;
    t.a = cs * insert.scale.x;
    t.b = sn * insert.scale.x;
    t.c = -sn * insert.scale.y;
    t.d = cs * insert.scale.y;
    t.tx = insert.center.x - (t.a * base.x + t.c * base.y);
    t.ty = insert.center.y - (t.b * base.x + t.d * base.y);
    t.tz = insert.center.z - base.z;
    return t;
}

void forEachPath(const Document& drawing, const Entity& entity, const Transform& toWorld,
                 const std::function<void(const Path&)>& sink) {
    Walk w{drawing, sink, kVisitBudget, {}};
    walkEntity(w, entity, toWorld);
}

Box boundingBox(const Document& drawing, const Entity& entity, const Transform& toWorld) {
    Box box;
    if (entity.type == EntityType::Circle && toWorld.b == 0 && toWorld.c == 0 &&
        toWorld.a == toWorld.d) {
        Vec3 c = toWorld.apply(entity.center);
        double r = entity.radius * std::abs(toWorld.a);
        box.add({c.x - r, c.y - r, c.z});
        box.add({c.x + r, c.y + r, c.z});
        return box;
    }
    forEachPath(drawing, entity, toWorld, [&](const Path& p) {
        for (auto& v : p.points)
            if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                box.add(v);
    });
    return box;
}

Box blockExtents(const Document& drawing, const Block& block) {
    Box box;
    for (Handle h : block.entities)
        if (auto* e = drawing.entity(h))
            box.merge(boundingBox(drawing, *e));
    return box;
}

std::vector<Vec3> textCorners(const Entity& e) {
    double h = e.height > 0 ? e.height : 1;
    double w = 0, top = 0, bottom = 0, left = 0, rotation = e.rotation;
    Vec3 anchor = e.center;
    if (e.type == EntityType::MText) {
        auto lines = mtextLines(e.text);
        for (auto& l : lines)
            w = std::max(w, textColumns(l) * h);
        if (e.width > 0)
            w = std::max(std::min(w, e.width), e.width);
        double total = h * (1 + 1.66 * (lines.size() - 1));
        int att = std::clamp(e.attachment, 1, 9) - 1;
        left = -w * (att % 3) / 2.0;
        top = att / 3 == 0 ? 0 : att / 3 == 1 ? total / 2 : total;
        bottom = top - total;
    } else {
        w = textColumns(e.text) * h * (e.widthFactor > 0 ? e.widthFactor : 1);
        static const double hShift[] = {0, 0.5, 1, 0, 0.5, 0};
        static const double vShift[] = {0, 0, 0.5, 1};
        int ha = std::clamp(e.hAlign, 0, 5), va = std::clamp(e.vAlign, 0, 3);
        if (ha == 3 || ha == 5) {
            // Aligned and fitted texts run from the insertion point to the alignment point.
            double dx = e.alignPoint.x - e.center.x, dy = e.alignPoint.y - e.center.y;
            if (dx != 0 || dy != 0) {
                w = std::hypot(dx, dy);
                rotation = std::atan2(dy, dx) / kDeg;
            }
        } else if (ha != 0 || va != 0) {
            anchor = e.alignPoint;
        }
        double vs = ha == 4 ? 0.5 : vShift[va];
        left = -w * hShift[ha];
        bottom = -h * vs;
        top = bottom + h;
    }
    double r = rotation * kDeg, cs = std::cos(r), sn = std::sin(r);
    auto corner = [&](double x, double y) {
        return Vec3{anchor.x + x * cs - y * sn, anchor.y + x * sn + y * cs, anchor.z};
    };
    return {corner(left, bottom), corner(left + w, bottom), corner(left + w, top),
            corner(left, top)};
}

} // namespace morvane::drawing
