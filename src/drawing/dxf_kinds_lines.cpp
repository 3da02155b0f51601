// The straight kinds: lines, construction lines and rays, points, and the filled shapes of
// three or four corners (SOLID, TRACE, 3DFACE).

#include "internal/dxf_kinds.h"

#include <cmath>
#include <type_traits>

namespace morvane::drawing::dxf {

// ---- LINE ----

bool EntityReader::line(const KindInput& in, Entity& e) {
    Line l;
    readFields(in.r, in.n, {{10, &l.start}, {11, &l.end}});
    e.geometry = l;
    return true;
}

void writeLine(EntityWriting& w, const Entity& e) {
    const Line& g = *e.get<Line>();
    w.o.pair(100, "AcDbLine");
    w.o.point(10, g.start);
    w.o.point(11, g.end);
    writeExtrusion(w.o, e);
}

// ---- XLINE, RAY: read as a line of unit length along their direction, written again as read

bool EntityReader::endlessLine(const KindInput& in, Entity& e) {
    Vec3 base, direction;
    readFields(in.r, in.n, {{10, &base}, {11, &direction}});
    const double length = std::hypot(direction.x, direction.y, direction.z);
    // Written as a negated test so that a NaN length is refused too. A zero length would turn the
    // divisions below into NaN, and an infinite one gives no usable unit vector.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    // The end lies one unit from the base: base (1, 2, 0) with direction (3, 4, 0) has length 5
    // and ends at (1.6, 2.8, 0).
    e.geometry = Line{base,
                      {base.x + direction.x / length, base.y + direction.y / length,
                       base.z + direction.z / length}};
    // Both kinds store the same geometry, so this mark is what tells a construction line from a
    // ray afterwards.
    e.readAs = in.type == "XLINE" ? ReadAs::XLine : ReadAs::Ray;
    return true;
}

// ---- POINT ----

bool EntityReader::point(const KindInput& in, Entity& e) {
    Point p;
    readFields(in.r, in.n, {{10, &p.position}});
    e.geometry = p;
    return true;
}

void writePoint(EntityWriting& w, const Entity& e) {
    w.o.pair(100, "AcDbPoint");
    w.o.point(10, e.get<Point>()->position);
    writeExtrusion(w.o, e);
}

// ---- SOLID, TRACE, 3DFACE ----

bool EntityReader::corners(const KindInput& in, Entity& e) {
    Corners c;
    bool fourth = false;
    // Corner k takes the groups based on code 10 + k, so 12 belongs to the third corner. Only a 13
    // counts as a sign that a fourth was given.
    in.each([&](const Group& g) {
        for (int k = 0; k < 4; ++k)
            setPoint(c.corners[k], g, 10 + k);
        fourth |= g.code == 13;
    });
    if (!fourth) // three corners: the last one doubles
        c.corners[3] = c.corners[2];
    if (in.type == "SOLID")
        e.geometry = Solid{c};
    else if (in.type == "TRACE")
        e.geometry = Trace{c};
    else
        e.geometry = Face3d{c};
    return true;
}

void writeCorners(EntityWriting& w, const Entity& e) {
    // The visitor is instantiated for each geometry type, so the corners can only be touched
    // inside the constexpr test. A geometry not derived from Corners writes just its extrusion.
    e.visit([&](const auto& g) {
        using Kind = std::decay_t<decltype(g)>;
        if constexpr (std::is_base_of_v<Corners, Kind>) {
            w.o.pair(100, std::is_same_v<Kind, Face3d> ? "AcDbFace" : "AcDbTrace");
            for (int k = 0; k < 4; ++k)
                w.o.point(10 + k, g.corners[k]);
        }
    });
    writeExtrusion(w.o, e);
}

std::span<const EntityKind> lineKinds() {
    // Static storage keeps the returned span valid after the call.
    static const EntityKind kinds[] = {
        {"LINE", &EntityReader::line, writeLine},
        {"XLINE", &EntityReader::endlessLine},
        {"RAY", &EntityReader::endlessLine},
        {"POINT", &EntityReader::point, writePoint},
        {"SOLID", &EntityReader::corners, writeCorners},
        {"TRACE", &EntityReader::corners, writeCorners},
        {"3DFACE", &EntityReader::corners, writeCorners},
    };
    return kinds;
}

} // namespace morvane::drawing::dxf
