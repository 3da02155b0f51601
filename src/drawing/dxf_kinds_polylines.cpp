// The polylines: lightweight ones, old-style ones with their vertex records, and multilines.

#include "internal/dxf_kinds.h"
#include "platform/text_case.h"

#include <cmath>

namespace morvane::drawing::dxf {

namespace {

// Relies on group order: each 10 opens a vertex, and the 20, 40, 41 and 42 after it fill in the
// latest one. Those that come before the first 10 are dropped.
LwPolyline lwPolylineOf(const Groups& r, std::size_t n) {
    LwPolyline p;
    double constant = 0, elevation = 0;
    std::vector<SegmentWidth> widths;
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        switch (g.code) {
        case 70:
            p.closed = g.small() & 1;
            break;
        case 38:
            elevation = g.real();
            break;
        case 43:
            constant = g.real();
            break;
        case 10:
            // Points, bulges and widths grow together here, so index k means the same vertex in
            // all three.
            p.points.push_back({g.real(), 0, 0});
            p.bulges.push_back(0);
            widths.push_back({-1, -1}); // not given yet
            break;
        case 20:
            if (!p.points.empty())
                p.points.back().y = g.real();
            break;
        case 40:
            if (!widths.empty())
                widths.back().start = g.real();
            break;
        case 41:
            if (!widths.empty())
                widths.back().end = g.real();
            break;
        case 42:
            if (!p.bulges.empty())
                p.bulges.back() = g.real();
            break;
        default:
            break;
        }
    }
    // Elevation and constant width are applied only after the loop, so they reach all vertices
    // wherever their groups stood among the others.
    for (Vec3& v : p.points)
        v.z = elevation;
    // Only a width still at -1 takes the constant. With 43 = 0.5 and a vertex giving just 40 = 0,
    // the start stays 0 and the end becomes 0.5.
    for (SegmentWidth& w : widths) {
        if (w.start == -1)
            w.start = constant;
        if (w.end == -1)
            w.end = constant;
    }
    p.widths = std::move(widths);
    EntityReader::fitWidths(p);
    return p;
}

// The two forms differ in who writes the extrusion: the lightweight one leaves it to the caller,
// while the old-style one must write it itself, ahead of the VERTEX records. The caller then adds
// the closing SEQEND.
void writeVertices(EntityWriting& w, const Entity& e, const Vertices& v, bool lightweight) {
    Out& o = w.o;
    const std::optional<double> constant = constantWidth(v);
    // Widths may be absent or fewer than the points; a vertex beyond their end gets a default
    // SegmentWidth.
    auto widthAt = [&](std::size_t k) {
        return k < v.widths.size() ? v.widths[k] : SegmentWidth{};
    };
    if (lightweight) {
        o.pair(100, "AcDbPolyline");
        o.integer(90, static_cast<long long>(v.points.size()));
        o.integer(70, v.closed ? 1 : 0);
        if (constant && *constant != 0)
            o.real(43, *constant);
        // The lightweight form has one elevation for the whole shape, so the first point's z
        // stands for all of them.
        if (!v.points.empty() && v.points[0].z != 0)
            o.real(38, v.points[0].z);
        for (std::size_t k = 0; k < v.points.size(); ++k) {
            o.real(10, v.points[k].x);
            o.real(20, v.points[k].y);
            if (!constant) {
                o.real(40, widthAt(k).start);
                o.real(41, widthAt(k).end);
            }
            if (k < v.bulges.size() && v.bulges[k] != 0)
                o.real(42, v.bulges[k]);
        }
        return;
    }
    o.pair(100, "AcDb2dPolyline");
    o.integer(66, 1);
    o.point(10, {});
    o.integer(70, v.closed ? 1 : 0);
    writeExtrusion(o, e);
    for (std::size_t k = 0; k < v.points.size(); ++k) {
        writeSubHeader(w, e, "VERTEX");
        o.pair(100, "AcDbVertex");
        o.pair(100, "AcDb2dVertex");
        o.point(10, v.points[k]);
        // An empty optional compares unequal to 0.0, so differing widths are written as well as a
        // constant nonzero one. Only a constant width of exactly 0 is left out.
        if (constant != 0.0) {
            o.real(40, widthAt(k).start);
            o.real(41, widthAt(k).end);
        }
        if (k < v.bulges.size() && v.bulges[k] != 0)
            o.real(42, v.bulges[k]);
    }
}

} // namespace

// ---- LWPOLYLINE ----

bool EntityReader::lwPolyline(const KindInput& in, Entity& e) {
    e.geometry = lwPolylineOf(in.r, in.n);
    return true;
}

void writeLwPolyline(EntityWriting& w, const Entity& e) {
    writeVertices(w, e, *e.get<LwPolyline>(), true);
    writeExtrusion(w.o, e);
}

// ---- POLYLINE, its VERTEX records and their SEQEND ----

bool EntityReader::polyline(const KindInput& in, Entity& e) {
    Polyline p;
    int flags = 0;
    in.each([&](const Group& g) {
        if (g.code == 70)
            flags = g.small();
        else if (g.code == 30)
            elevation_ = g.real();
        else if (g.code == 40)
            defaultWidth_.start = g.real();
        else if (g.code == 41)
            defaultWidth_.end = g.real();
    });
    // These widths are members and outlast the entity. With neither group present they return to
    // their defaults, or vertex() would start from an earlier polyline's widths.
    if (!find(in.r, 40) && !find(in.r, 41))
        defaultWidth_ = {};
    p.closed = flags & 1;
    // Bits 8, 16 and 64 mark a 3D polyline, a polygon mesh and a polyface mesh. Flags of 9, for
    // example, give a closed 3D polyline.
    p.is3d = (flags & (8 | 16 | 64)) != 0;
    polyface_ = flags & 64;
    e.geometry = std::move(p);
    // From here vertex() appends to this entity through the pointer, so the entity must keep its
    // address until its vertex records are read.
    polyline_ = &e;
    return true;
}

void EntityReader::vertex(const Groups& r) {
    if (!polyline_)
        return;
    Vertices& v = *polyline_->vertices();
    // In a polyface mesh, a record with flags 192 has bit 64 and is kept as a vertex, while a face
    // record with 128 alone is skipped. Bit 16 skips the record in any polyline.
    const int flags = intOf(r, 70);
    // Faces of a polyface mesh and the frame of a spline fit are no vertices of the shape.
    if ((polyface_ && !(flags & 64)) || (flags & 16))
        return;
    // A flat polyline's vertex starts at the header's elevation, a 3D one at 0. Widths likewise
    // start from the header's and change only where the record has its own 40 or 41.
    Vec3 p{0, 0, polyline_->get<Polyline>()->is3d ? 0 : elevation_};
    SegmentWidth w = defaultWidth_;
    double bulge = 0;
    for (const Group& g : r) {
        setPoint(p, g, 10);
        if (g.code == 40)
            w.start = g.real(defaultWidth_.start);
        else if (g.code == 41)
            w.end = g.real(defaultWidth_.end);
        else if (g.code == 42)
            bulge = g.real();
    }
    v.points.push_back(p);
    v.bulges.push_back(bulge);
    v.widths.push_back(w);
}

// A polyline's extrusion comes before its vertices.
void writePolyline(EntityWriting& w, const Entity& e) {
    writeVertices(w, e, *e.get<Polyline>(), false);
    writeSubHeader(w, e, "SEQEND");
}

// One width per vertex, none negative or unreadable; none at all for a polyline without
// width.
void EntityReader::fitWidths(Vertices& v) {
    if (v.widths.empty())
        return;
    // Shorter lists are padded and longer ones cut, so that widths and points share their indexes.
    v.widths.resize(v.points.size());
    for (SegmentWidth& w : v.widths)
        for (double* x : {&w.start, &w.end})
            if (!std::isfinite(*x) || *x < 0)
                *x = 0;
    // Must follow the clean-up above: a list of only negative widths becomes all zeros there and
    // is then dropped here. Differing widths give an empty optional, which is not equal to 0.0,
    // and stay.
    if (constantWidth(v) == 0.0)
        v.widths.clear();
}

// ---- MLINE: drawn by the parts of its style, written again as read ----

// A multiline's vertices (11) with their segment (12) and miter (13) directions, and per
// element the parameters (41) that follow each 74. Its styles come later in the file, in
// the objects section: its parts are made once they are read.
bool EntityReader::mline(const KindInput& in, Entity& e) {
    const Groups& r = in.r;
    const std::size_t n = in.n;
    PendingMLine pending;
    // The entity is remembered by address and filled in by makeMLineParts(), so it must not move
    // or go away before then.
    pending.entity = &e;
    MLine& m = pending.shape;
    MLineVertex* vertex = nullptr;
    std::vector<double>* parameters = nullptr;
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        switch (g.code) {
        case 340:
            pending.style = g.handle();
            break;
        case 2:
            pending.styleName = platform::asciiUpper(text(g));
            break;
        case 40:
            m.scale = g.real(1);
            break;
        case 70:
            m.justification = g.small();
            break;
        case 71:
            m.flags = g.small();
            break;
        case 11:
            // Adding a vertex may move the others in memory, so both pointers are renewed here.
            // Until the next 74 a 41 has no element to belong to and is ignored.
            vertex = &m.vertices.emplace_back();
            parameters = nullptr;
            break;
        case 74:
            parameters = vertex ? &vertex->parameters.emplace_back() : nullptr;
            break;
        case 41:
            if (parameters)
                parameters->push_back(g.real());
            break;
        case 75:
            parameters = nullptr; // the fill's own parameters (42) follow
            break;
        default:
            break;
        }
        // Runs after the switch so that the 11 which has just opened a vertex also sets its
        // position.
        if (vertex) {
            setPoint(vertex->position, g, 11);
            setPoint(vertex->direction, g, 12);
            setPoint(vertex->miter, g, 13);
        }
    }
    // An empty Parts holds the place, because makeMLineParts() fetches it with get<Parts>() and
    // fills its entities.
    e.geometry = Parts{};
    e.readAs = ReadAs::MLine;
    pendingMLines_.push_back(std::move(pending));
    return true;
}

// The multilines' parts, each from its style by handle, else by name, else the standard
// two lines.
void EntityReader::makeMLineParts(const std::vector<MLineStyle>& styles) {
    std::unordered_map<Handle, const MLineStyle*> byHandle;
    std::unordered_map<std::string, const MLineStyle*> byName;
    for (const MLineStyle& s : styles) {
        // The maps point into the caller's styles. For a repeated handle or name emplace keeps the
        // first. Names are upper-cased here as in mline(), so "Standard" finds "STANDARD".
        byHandle.emplace(s.handle, &s);
        byName.emplace(platform::asciiUpper(s.name), &s);
    }
    const MLineStyle standard = standardMLineStyle();
    for (const PendingMLine& m : pendingMLines_) {
        const MLineStyle* style = &standard;
        // Handle 0 counts as no handle. A handle that matches no style does not end the search:
        // the name is tried next, and the standard style stays if that fails too.
        if (auto h = byHandle.find(m.style); m.style != 0 && h != byHandle.end())
            style = h->second;
        else if (auto name = byName.find(m.styleName); name != byName.end())
            style = name->second;
        m.entity->get<Parts>()->entities = mlineParts(m.shape, *style);
    }
    // Swapping with an empty vector releases the memory as well as the entries, so no entity
    // pointers linger and a second call finds nothing to do.
    std::vector<PendingMLine>().swap(pendingMLines_);
}

std::span<const EntityKind> polylineKinds() {
    static const EntityKind kinds[] = {
        {"LWPOLYLINE", &EntityReader::lwPolyline, writeLwPolyline},
        {"POLYLINE", &EntityReader::polyline, writePolyline},
        {"MLINE", &EntityReader::mline},
    };
    return kinds;
}

} // namespace morvane::drawing::dxf
