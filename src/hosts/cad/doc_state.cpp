#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "hosts/cad/server_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvane::hosts::cad {

using morvane::cad::AutomationError;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

double angleOf(const Vec3& c, const Vec3& p) {
    return std::atan2(p.y - c.y, p.x - c.x) / kDeg;
}

// Moves an entity copied out of a block into the insert's coordinates.
void transformEntity(Entity& e, const Transform& t) {
    const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    const double det = t.a * t.d - t.b * t.c;
    const double turn = std::atan2(t.b, t.a) / kDeg;
    Transform linear = t;
    linear.tx = linear.ty = linear.tz = 0;
    if (e.type == EntityType::Arc) {
        Vec3 p0 = t.apply({e.center.x + e.radius * std::cos(e.startAngle * kDeg),
                           e.center.y + e.radius * std::sin(e.startAngle * kDeg), e.center.z});
        Vec3 p1 = t.apply({e.center.x + e.radius * std::cos(e.endAngle * kDeg),
                           e.center.y + e.radius * std::sin(e.endAngle * kDeg), e.center.z});
        Vec3 c = t.apply(e.center);
        e.startAngle = angleOf(c, det < 0 ? p1 : p0);
        e.endAngle = angleOf(c, det < 0 ? p0 : p1);
    }
    for (auto& p : e.points)
        p = t.apply(p);
    if (det < 0)
        for (auto& b : e.bulges)
            b = -b;
    e.center = t.apply(e.center);
    e.alignPoint = t.apply(e.alignPoint);
    e.majorAxis = linear.apply(e.majorAxis);
    e.radius *= std::sqrt(std::abs(det));
    for (SegmentWidth& w : e.widths) {
        w.start *= std::sqrt(std::abs(det));
        w.end *= std::sqrt(std::abs(det));
    }
    e.height *= sy;
    e.width *= sx;
    if (e.type != EntityType::Arc && e.type != EntityType::Ellipse)
        e.rotation += turn;
    if (e.type == EntityType::Insert) {
        e.scale.x *= sx;
        e.scale.y *= det < 0 ? -sy : sy;
    }
}

// One segment of a polyline: a line, or an arc for a bulge.
Entity segmentEntity(const Entity& poly, const Vec3& p, const Vec3& q, double bulge) {
    Entity e;
    e.layer = poly.layer;
    e.color = poly.color;
    e.linetype = poly.linetype;
    e.lineweight = poly.lineweight; // the width is dropped, as the CAD program does
    double chord = std::hypot(q.x - p.x, q.y - p.y);
    if (bulge == 0 || chord == 0) {
        e.type = EntityType::Line;
        e.points = {p, q};
        return e;
    }
    double theta = 4 * std::atan(bulge);
    double r = chord / (2 * std::sin(std::abs(theta) / 2));
    double h = r * std::cos(theta / 2);
    double nx = -(q.y - p.y) / chord, ny = (q.x - p.x) / chord, sgn = theta > 0 ? 1 : -1;
    Vec3 c{(p.x + q.x) / 2 + sgn * nx * h, (p.y + q.y) / 2 + sgn * ny * h, p.z};
    e.type = EntityType::Arc;
    e.center = c;
    e.radius = std::abs(r);
    e.startAngle = angleOf(c, theta > 0 ? p : q);
    e.endAngle = angleOf(c, theta > 0 ? q : p);
    return e;
}

} // namespace

Layout& DocState::layout() {
    if (auto* l = model.layoutByHandle(activeLayout))
        return *l;
    for (auto& l : model.layouts)
        if (l.tabOrder == 0) {
            activeLayout = l.handle;
            return l;
        }
    if (model.layouts.empty())
        throw AutomationError("drawing has no layouts");
    activeLayout = model.layouts.front().handle;
    return model.layouts.front();
}

Block& DocState::space() {
    if (auto* b = model.blockByHandle(layout().block))
        return *b;
    throw AutomationError("layout without block");
}

const SpatialIndex& DocState::index(Handle blockHandle) {
    auto& cached = indexes[blockHandle];
    if (cached.revision != revision) {
        const Block* b = model.blockByHandle(blockHandle);
        cached.index = b ? SpatialIndex::of(model, *b) : SpatialIndex{};
        cached.revision = revision;
    }
    return cached.index;
}

Entity& DocState::entity(Handle h) {
    if (auto* e = model.entity(h))
        return *e;
    throw AutomationError("the object was erased");
}

Block& DocState::ownerOf(const Entity& e) {
    if (auto* b = model.blockByHandle(e.owner))
        return *b;
    throw AutomationError("the object has no owner");
}

void DocState::erase(const std::vector<Handle>& handles) {
    std::unordered_set<Handle> gone;
    std::set<Handle> owners;
    for (Handle h : handles)
        if (auto* e = model.entity(h)) {
            gone.insert(h);
            owners.insert(e->owner);
        }
    for (Handle o : owners)
        if (auto* b = model.blockByHandle(o))
            std::erase_if(b->entities, [&](Handle h) { return gone.count(h) != 0; });
    for (Handle h : gone)
        model.entities.erase(h);
    if (!gone.empty())
        touch();
}

std::vector<Handle> DocState::explode(Handle h) {
    Entity& source = entity(h);
    std::vector<Entity> parts;
    if (source.type == EntityType::Insert ||
        (source.type == EntityType::Dimension && !source.block.empty())) {
        const Block* block = model.findBlock(source.block);
        if (!block)
            throw AutomationError("Explode: the block is missing");
        Transform t =
            source.type == EntityType::Insert ? insertTransform(model, source) : Transform{};
        for (Handle child : block->entities)
            if (auto* c = model.entity(child)) {
                Entity copy = *c;
                transformEntity(copy, t);
                parts.push_back(std::move(copy));
            }
    } else if (source.type == EntityType::LwPolyline || source.type == EntityType::Polyline) {
        const auto n = source.points.size();
        for (std::size_t k = 0; k + 1 < n || (source.closed && n > 2 && k < n); ++k) {
            const Vec3& p = source.points[k];
            const Vec3& q = source.points[(k + 1) % n];
            parts.push_back(
                segmentEntity(source, p, q, k < source.bulges.size() ? source.bulges[k] : 0));
        }
    } else {
        throw AutomationError(std::string("Explode: ") + className(source.type) +
                              " cannot be exploded");
    }
    Handle owner = source.owner;
    Block& block = ownerOf(source);
    std::vector<Handle> created;
    for (auto& part : parts) {
        part.handle = model.newHandle();
        part.owner = owner;
        block.entities.push_back(part.handle);
        created.push_back(part.handle);
        model.entities.emplace(part.handle, std::move(part));
    }
    touch();
    return created;
}

std::pair<std::string, std::string> splitPath(const std::string& path) {
    auto full = std::filesystem::absolute(path).lexically_normal().string();
    auto slash = full.find_last_of('/');
    if (slash == std::string::npos)
        return {"", full};
    return {full.substr(0, slash), full.substr(slash + 1)};
}

} // namespace morvane::hosts::cad
