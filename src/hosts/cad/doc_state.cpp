/*
 * Looks up and edits the parts of one drawing, and takes block references, dimensions and
 * polylines apart into separate entities. Lookups that return a layout, block or entity throw
 * AutomationError when there is none, so callers get references and not null pointers. Erasing and
 * exploding keep two places in step: the entity store and the handle lists of the owning blocks.
 * Both call touch after a change, while index compares revision with the value its cached spatial
 * index was built at. explode collects all its parts before it changes the model.
 */
#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "hosts/cad/server_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <variant>

namespace morvane::hosts::cad {

using morvane::cad::AutomationError;

namespace {

// Multiplying by this turns degrees into radians; dividing by it turns radians into degrees.
constexpr double kDeg = std::numbers::pi / 180.0;

// Ignores z. The result lies between -180 and 180 degrees and is not brought into 0 to 360.
double angleOf(const Vec3& c, const Vec3& p) {
    return std::atan2(p.y - c.y, p.x - c.x) / kDeg;
}

// Moves an entity copied out of a block into the insert's coordinates.
void transformEntity(Entity& e, const Transform& t) {
    // These are lengths and carry no sign, so a mirror shows only in det, which is then negative.
    const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    const double det = t.a * t.d - t.b * t.c;
    // A radius or segment width is a single number, so an uneven scale is averaged: with sx 2 and
    // sy 8 at right angles the factor is 4, which keeps a circle's area right.
    const double areaScale = std::sqrt(std::abs(det));
    const double turn = std::atan2(t.b, t.a) / kDeg;
    // Tangents and ellipse axes are directions, not places: they turn and scale but must not
    // shift, so they go through a copy without the translation.
    Transform linear = t;
    linear.tx = linear.ty = linear.tz = 0;
    auto text = [&](Text& x) {
        x.position = t.apply(x.position);
        x.alignPoint = t.apply(x.alignPoint);
        x.height *= sy;
        x.rotation += turn;
    };
    // A kind with no branch below passes through unchanged, so a new kind that has coordinates
    // needs its own branch.
    e.visit([&](auto& g) {
        using Kind = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<Kind, Line>) {
            g.start = t.apply(g.start);
            g.end = t.apply(g.end);
        } else if constexpr (std::is_same_v<Kind, Point>) {
            g.position = t.apply(g.position);
        } else if constexpr (std::is_base_of_v<Vertices, Kind>) {
            for (auto& p : g.points)
                p = t.apply(p);
            // The sign of a bulge tells which way the arc bends between two vertices, and a mirror
            // reverses it.
            if (det < 0)
                for (auto& b : g.bulges)
                    b = -b;
            for (SegmentWidth& w : g.widths) {
                w.start *= areaScale;
                w.end *= areaScale;
            }
        } else if constexpr (std::is_same_v<Kind, Spline>) {
            for (auto& p : g.points)
                p = t.apply(p);
            for (std::optional<Vec3>* tangent : {&g.startTangent, &g.endTangent})
                if (*tangent)
                    **tangent = linear.apply(**tangent);
        } else if constexpr (std::is_same_v<Kind, Circle>) {
            g.center = t.apply(g.center);
            g.radius *= areaScale;
        } else if constexpr (std::is_same_v<Kind, Arc>) {
            auto at = [&](double deg) {
                return t.apply({g.center.x + g.radius * std::cos(deg * kDeg),
                                g.center.y + g.radius * std::sin(deg * kDeg), g.center.z});
            };
            // Both end points are worked out from the old centre and radius, so this has to come
            // before those are overwritten.
            const Vec3 p0 = at(g.startAngle), p1 = at(g.endAngle);
            g.center = t.apply(g.center);
            // Arcs run counter-clockwise, and a mirror reverses that, so the ends swap. With x
            // negated, an arc from 0 to 90 has its ends at 180 and 90 and is stored as 90 to 180.
            g.startAngle = angleOf(g.center, det < 0 ? p1 : p0);
            g.endAngle = angleOf(g.center, det < 0 ? p0 : p1);
            g.radius *= areaScale;
        } else if constexpr (std::is_same_v<Kind, Ellipse>) {
            g.center = t.apply(g.center);
            g.majorAxis = linear.apply(g.majorAxis);
        } else if constexpr (std::is_same_v<Kind, Text> || std::is_same_v<Kind, AttDef>) {
            text(g);
        } else if constexpr (std::is_same_v<Kind, MText>) {
            g.position = t.apply(g.position);
            g.height *= sy;
            g.width *= sx;
            g.rotation += turn;
        } else if constexpr (std::is_same_v<Kind, Insert>) {
            g.position = t.apply(g.position);
            g.rotation += turn;
            g.scale.x *= sx;
            // The sign of the y scale carries the mirror on to the contents of the nested block.
            g.scale.y *= det < 0 ? -sy : sy;
            for (TaggedText& a : g.attributes)
                text(a);
        } else if constexpr (std::is_base_of_v<Corners, Kind>) {
            for (auto& p : g.corners)
                p = t.apply(p);
        } else if constexpr (std::is_same_v<Kind, Hatch>) {
            for (auto& p : g.points)
                p = t.apply(p);
            // Curved edges keep their curve where the transform keeps an arc an arc.
            std::erase_if(g.curves, [&](HatchCurve& edge) {
                if (auto* spline = std::get_if<Spline>(&edge.curve)) {
                    for (auto& p : spline->points)
                        p = t.apply(p);
                    return false;
                }
                // An uneven scale or a skew drops the curve from the list; the points transformed
                // above stay. The tolerances are relative, so the test works alike at large and
                // small scales.
                if (std::abs(sx - sy) > 1e-9 * std::max(sx, sy) ||
                    std::abs(t.a * t.c + t.b * t.d) > 1e-9 * sx * sy)
                    return true;
                Ellipse& arc = std::get<Ellipse>(edge.curve);
                arc.center = t.apply(arc.center);
                arc.majorAxis = linear.apply(arc.majorAxis);
                // A mirror reverses the sense in which the parameter runs, so the same point on
                // the curve is found at the negated value.
                if (det < 0) {
                    arc.startParam = -arc.startParam;
                    arc.endParam = -arc.endParam;
                }
                return false;
            });
        } else if constexpr (std::is_same_v<Kind, Viewport>) {
            g.center = t.apply(g.center);
            g.width *= sx;
            g.height *= sy;
        } else if constexpr (std::is_same_v<Kind, Dimension>) {
            for (auto& p : g.points)
                p = t.apply(p);
            for (Entity& part : g.parts)
                transformEntity(part, t);
        }
    });
}

// One segment of a polyline: a line, or an arc for a bulge.
Entity segmentEntity(const Entity& poly, const Vec3& p, const Vec3& q, double bulge) {
    // The part has no handle or owner yet; explode sets both when it stores it.
    Entity e;
    e.layer = poly.layer;
    e.color = poly.color;
    e.linetype = poly.linetype;
    e.linetypeScale = poly.linetypeScale;
    e.lineweight = poly.lineweight; // the width is dropped, as the CAD program does
    e.extrusion = poly.extrusion;
    double chord = std::hypot(q.x - p.x, q.y - p.y);
    // Coinciding end points give no direction for the centre and would divide by zero below, so
    // they become a line whatever the bulge.
    if (bulge == 0 || chord == 0) {
        e.geometry = Line{p, q};
        return e;
    }
    // The bulge is the tangent of a quarter of the swept angle. From (0,0) to (2,0) with bulge
    // 0.4142, theta is 90 degrees, r is 1.414 and h is 1, so the centre is (1,1) and the arc runs
    // from -135 to -45 degrees. Beyond a half circle h turns negative and moves the centre across
    // the chord.
    double theta = 4 * std::atan(bulge);
    double r = chord / (2 * std::sin(std::abs(theta) / 2));
    double h = r * std::cos(theta / 2);
    double nx = -(q.y - p.y) / chord, ny = (q.x - p.x) / chord, sgn = theta > 0 ? 1 : -1;
    Vec3 c{(p.x + q.x) / 2 + sgn * nx * h, (p.y + q.y) / 2 + sgn * ny * h, p.z};
    e.geometry = Arc{c, std::abs(r), angleOf(c, theta > 0 ? p : q), angleOf(c, theta > 0 ? q : p)};
    return e;
}

} // namespace

// Falls back to the layout with tab order 0, then to the first one, when the active handle no
// longer finds a layout. The choice is stored, so later calls agree on it.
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

// Rebuilds the index when revision has moved since it was built, so a model change that leaves
// revision alone is not seen here. An unknown block gets an empty index, not an error.
const SpatialIndex& DocState::index(Handle blockHandle) {
    auto& cached = indexes[blockHandle];
    if (cached.revision != revision) {
        const Block* b = model.blockByHandle(blockHandle);
        cached.index = b ? SpatialIndex::of(model, *b) : SpatialIndex{};
        cached.revision = revision;
    }
    return cached.index;
}

const Entity& DocState::entity(Handle h) const {
    if (auto* e = model.entity(h))
        return *e;
    throw AutomationError("the object was erased");
}

Entity& DocState::editEntity(Handle h) {
    if (auto* e = model.editEntity(h))
        return *e;
    throw AutomationError("the object was erased");
}

Block& DocState::ownerOf(const Entity& e) {
    if (auto* b = model.blockByHandle(e.owner))
        return *b;
    throw AutomationError("the object has no owner");
}

// Unknown handles are skipped and duplicates count once. The owners are noted while the entities
// can still be looked up, then the block lists are cleared before the store.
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
    model.entities.eraseIf([&](Handle h) { return gone.count(h) != 0; });
    if (!gone.empty())
        touch();
}

// Returns the handles of the new entities, which join the source's block; the source itself is not
// erased here. The AutomationError cases are all passed before the first part is stored.
std::vector<Handle> DocState::explode(Handle h) {
    const Entity& source = entity(h);
    std::vector<Entity> parts;
    const Insert* insert = source.get<Insert>();
    const Dimension* dimension = source.get<Dimension>();
    if (dimension && !dimension->parts.empty()) {
        parts = dimension->parts;
    } else if (insert || (dimension && !dimension->block.empty())) {
        const Block* block = model.findBlock(insert ? insert->block : dimension->block);
        if (!block)
            throw AutomationError("Explode: the block is missing");
        // A dimension's block is taken once, untransformed; an insert replaces this with one
        // transform for each of its copies.
        std::vector<Transform> copies{Transform{}};
        if (insert) {
            copies.clear();
            forEachInsertCopy(model, source, [&](const Transform& t) { copies.push_back(t); });
        }
        for (const Transform& t : copies)
            for (Handle child : block->entities)
                if (auto* c = model.entity(child)) {
                    // The block's own entity must stay as it is for other inserts, so a copy is
                    // moved.
                    Entity copy = *c;
                    transformEntity(copy, t);
                    parts.push_back(std::move(copy));
                }
    } else if (const Vertices* v = source.vertices()) {
        const auto n = v->points.size();
        // Four points give three segments when open and four when closed. A closed path of two
        // points gives just one, not the same line there and back.
        for (std::size_t k = 0; k + 1 < n || (v->closed && n > 2 && k < n); ++k) {
            const Vec3& p = v->points[k];
            const Vec3& q = v->points[(k + 1) % n];
            parts.push_back(segmentEntity(source, p, q, k < v->bulges.size() ? v->bulges[k] : 0));
        }
    } else {
        throw AutomationError(std::string("Explode: ") + className(source.type()) +
                              " cannot be exploded");
    }
    // Copied out because source refers into the store that the loop below inserts into.
    Handle owner = source.owner;
    Block& block = ownerOf(source);
    std::vector<Handle> created;
    for (auto& part : parts) {
        part.handle = model.newHandle();
        part.owner = owner;
        block.entities.push_back(part.handle);
        created.push_back(part.handle);
        model.entities.insert(std::move(part));
    }
    touch();
    return created;
}

// Returns folder and file name, with a relative path resolved against the working directory.
// "/a/b/../c.dwg" gives "/a" and "c.dwg"; a file directly under the root gives an empty folder.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    auto full = std::filesystem::absolute(path).lexically_normal().string();
    auto slash = full.find_last_of('/');
    if (slash == std::string::npos)
        return {"", full};
    return {full.substr(0, slash), full.substr(slash + 1)};
}

} // namespace morvane::hosts::cad
