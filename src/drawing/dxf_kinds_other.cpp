// Viewports, regions, images, wipeouts and shapes, and the kinds this program does not know:
// drawn by their proxy graphics, or kept as read.

#include "internal/dxf_kinds.h"

#include <cmath>
#include <numbers>

namespace morvane::drawing::dxf {

namespace {

// An entity's proxy graphics: the binary chunks (310) right after their byte count (92, or
// 160 in newer files), joined up to that count; empty when it has none.
std::string proxyGraphicsOf(const Groups& r, std::size_t n) {
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if ((r[k].code != 92 && r[k].code != 160) || r[k + 1].code != 310)
            continue;
        const long long size = r[k].integer(0);
        std::string data;
        for (std::size_t j = k + 1;
             j < n && r[j].code == 310 && static_cast<long long>(data.size()) < size; ++j)
            appendBytes(r[j], data);
        return data;
    }
    return {};
}

} // namespace

// ---- VIEWPORT ----

bool EntityReader::viewport(const KindInput& in, Entity& e) {
    Viewport v;
    in.each([&](const Group& g) {
        readField(g, {{10, &v.center},
                      {12, &v.viewCenter},
                      {40, &v.width},
                      {41, &v.height},
                      {45, &v.viewHeight},
                      {69, &v.id}});
        if (g.code == 341)
            if (auto layer = tables_.layerByHandle.find(g.handle());
                layer != tables_.layerByHandle.end())
                v.frozenLayers.push_back(layer->second);
    });
    v.viewCenter.z = 0;
    e.geometry = v;
    return true;
}

void writeViewport(EntityWriting& w, const Entity& e) {
    const Viewport& g = *e.get<Viewport>();
    Out& o = w.o;
    o.pair(100, "AcDbViewport");
    o.point(10, g.center);
    o.real(40, g.width);
    o.real(41, g.height);
    o.integer(68, 1);
    o.integer(69, g.id);
    o.point(12, g.viewCenter);
    o.real(45, g.viewHeight);
    for (const std::string& name : g.frozenLayers)
        if (const Layer* layer = w.doc.findLayer(name); layer && layer->handle != 0)
            o.handle(341, layer->handle);
    writeExtrusion(o, e);
}

// ---- REGION: read as itself (nothing drawn), written again as read ----

bool EntityReader::region(const KindInput&, Entity& e) {
    e.geometry = Region{};
    return true;
}

void writeRegion(EntityWriting& w, const Entity& e) {
    w.o.pair(100, "AcDbModelerGeometry");
    w.o.integer(70, 1);
    writeExtrusion(w.o, e);
}

// ---- IMAGE, WIPEOUT, SHAPE: drawn by their frame or mask, written again as read ----

// A raster image is drawn as the frame of its picture: from the insertion point (10) along
// the pixel vectors (11 across, 12 up) times the size in pixels (13, 23).
Polyline EntityReader::imageFrame(const Groups& r, std::size_t n) {
    Vec3 origin, u{1, 0, 0}, v{0, 1, 0}, size{1, 1, 0};
    readFields(r, n, {{10, &origin}, {11, &u}, {12, &v}, {13, &size}});
    const Vec3 across{u.x * size.x, u.y * size.x, u.z * size.x};
    const Vec3 up{v.x * size.y, v.y * size.y, v.z * size.y};
    Polyline frame;
    frame.is3d = true;
    frame.closed = true;
    frame.points = {
        origin,
        {origin.x + across.x, origin.y + across.y, origin.z + across.z},
        {origin.x + across.x + up.x, origin.y + across.y + up.y, origin.z + across.z + up.z},
        {origin.x + up.x, origin.y + up.y, origin.z + up.z}};
    frame.bulges.assign(4, 0);
    return frame;
}

bool EntityReader::image(const KindInput& in, Entity& e) {
    e.geometry = imageFrame(in.r, in.n);
    e.readAs = ReadAs::Image;
    return true;
}

// A wipeout masks what lies under it with the paper: a solid fill of its clip boundary
// (14/24), given in the unit square of its picture from -0.5 to 0.5 with y down, placed by
// the insertion point (10) and the picture's axes (11, 12). Two boundary points (71 = 1)
// are opposite corners; none, the whole square.
Hatch EntityReader::wipeoutMask(const Groups& r, std::size_t n) {
    Vec3 origin, u{1, 0, 0}, v{0, 1, 0};
    std::vector<Vec3> boundary;
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        readField(g, {{10, &origin}, {11, &u}, {12, &v}});
        if (g.code == 14)
            boundary.push_back({g.real(), 0, 0});
        else if (g.code == 24 && !boundary.empty())
            boundary.back().y = g.real();
    }
    if (boundary.size() == 2)
        boundary = {boundary[0],
                    {boundary[1].x, boundary[0].y, 0},
                    boundary[1],
                    {boundary[0].x, boundary[1].y, 0}};
    if (boundary.size() < 3)
        boundary = {{-0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, -0.5, 0}, {-0.5, -0.5, 0}};
    Hatch mask;
    mask.solidFill = true;
    mask.paperMask = true;
    mask.loopStarts = {0};
    for (const Vec3& p : boundary) {
        const double a = p.x + 0.5, b = 0.5 - p.y;
        mask.points.push_back({origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y,
                               origin.z + a * u.z + b * v.z});
    }
    return mask;
}

bool EntityReader::wipeout(const KindInput& in, Entity& e) {
    e.geometry = wipeoutMask(in.r, in.n);
    e.readAs = ReadAs::Wipeout;
    return true;
}

// A shape's glyphs live in a font file the drawing does not carry: it is drawn as a square
// of its size (40) from its insertion point (10), turned by its rotation (50).
Polyline EntityReader::shapeFrame(const Groups& r, std::size_t n) {
    Vec3 origin;
    double size = 1, rotation = 0;
    readFields(r, n, {{10, &origin}, {40, &size}, {50, &rotation}});
    rotation = rotation * std::numbers::pi / 180;
    const double c = std::cos(rotation) * size, s = std::sin(rotation) * size;
    Polyline frame;
    frame.closed = true;
    frame.points = {origin,
                    {origin.x + c, origin.y + s, origin.z},
                    {origin.x + c - s, origin.y + s + c, origin.z},
                    {origin.x - s, origin.y + c, origin.z}};
    frame.bulges.assign(4, 0);
    return frame;
}

bool EntityReader::shape(const KindInput& in, Entity& e) {
    e.geometry = shapeFrame(in.r, in.n);
    e.readAs = ReadAs::Shape;
    return true;
}

// ---- proxies and kinds of no entry ----

// A proxy entity, or an entity of a class this reader does not know, drawn by the proxy
// graphics it carries, under its own type and class (its last subclass marker); without
// any it is a kind not read. Graphics cut short by damage are drawn as far as they go and
// counted. Lights and cameras never plot, whatever their graphics show.
bool EntityReader::proxy(const KindInput& in, Entity& e) {
    const std::string_view type = in.type;
    const Groups& r = in.r;
    const std::size_t n = in.n;
    if (type == "LIGHT" || type == "CAMERA")
        return false;
    const std::string data = proxyGraphicsOf(r, n);
    if (data.empty())
        return false;
    if (!proxyTables_) {
        proxyTables_.emplace();
        for (const Layer& l : tables_.layers)
            proxyTables_->layers.push_back(l.name);
        proxyTables_->linetypes = tables_.linetypeNames;
        proxyTables_->decodeText = [this](std::string_view s) {
            return texts_.decoder().decode(s);
        };
    }
    ProxyGraphics graphics = decodeProxyGraphics(data, *proxyTables_);
    if (graphics.damaged)
        ++kindsNotRead_[std::string(type) + " (damaged graphics)"];
    if (graphics.parts.empty())
        return false;
    Parts parts{std::move(graphics.parts), std::string(type), lastSubclass(r, n)};
    e.geometry = std::move(parts);
    e.readAs = ReadAs::Proxy;
    return true;
}

// The last subclass marker of the first n groups: the class of a kind not known here.
std::string EntityReader::lastSubclass(const Groups& r, std::size_t n) const {
    std::string name;
    for (std::size_t k = 0; k < n; ++k)
        if (r[k].code == 100)
            name = text(r[k]);
    return name;
}

std::span<const EntityKind> otherKinds() {
    static const EntityKind kinds[] = {
        {"VIEWPORT", &EntityReader::viewport, writeViewport},
        {"REGION", &EntityReader::region, writeRegion, true},
        {"IMAGE", &EntityReader::image},
        {"WIPEOUT", &EntityReader::wipeout},
        {"SHAPE", &EntityReader::shape},
    };
    return kinds;
}

} // namespace morvane::drawing::dxf
