#pragma once
// The drawing model of the built-in CAD server: an entity database keyed by handle, the layer
// table, block definitions (model space and each paper space are blocks too) and layouts as
// views over those blocks. Plain data: an undo mark is a copy of a Document.

#include "drawing/plot_settings.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace morvane::drawing {

// A DXF handle; doubles as the automation ObjectID.
using Handle = std::uint64_t;

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const Vec3&) const = default;
};

// An axis-aligned box; empty until a point is added.
struct Box {
    Vec3 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity()};
    Vec3 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()};
    bool empty() const { return min.x > max.x; }
    void add(const Vec3& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void merge(const Box& b) {
        if (!b.empty()) {
            add(b.min);
            add(b.max);
        }
    }
    bool intersects(const Box& b) const {
        return !empty() && !b.empty() && min.x <= b.max.x && b.min.x <= max.x && min.y <= b.max.y &&
               b.min.y <= max.y;
    }
};

// A plane transform (insert placement): x' = a x + c y + tx, y' = b x + d y + ty; z is
// translated only.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
    Vec3 apply(const Vec3& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz};
    }
    // This transform applied after inner: result(p) = this(inner(p)).
    Transform after(const Transform& in) const {
        return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
                b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty,
                in.tz + tz};
    }
    // The larger axis scale, for flattening tolerances and text heights.
    double scale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }
};

enum class EntityType {
    Line,
    LwPolyline,
    Polyline,
    Circle,
    Arc,
    Ellipse,
    Spline,
    Text,
    MText,
    AttDef,
    Insert,
    Solid,
    Trace,
    Face3d,
    Hatch,
    Viewport,
    Region,
    Dimension,
    Point,
};

// The DXF type name ("LWPOLYLINE") and the automation class name ("AcDbPolyline").
inline const char* dxfTypeName(EntityType type) {
    static const char* const names[] = {"LINE",     "LWPOLYLINE", "POLYLINE",  "CIRCLE", "ARC",
                                        "ELLIPSE",  "SPLINE",     "TEXT",      "MTEXT",  "ATTDEF",
                                        "INSERT",   "SOLID",      "TRACE",     "3DFACE", "HATCH",
                                        "VIEWPORT", "REGION",     "DIMENSION", "POINT"};
    return names[static_cast<int>(type)];
}
inline const char* className(EntityType type) {
    static const char* const names[] = {"AcDbLine",
                                        "AcDbPolyline",
                                        "AcDb2dPolyline",
                                        "AcDbCircle",
                                        "AcDbArc",
                                        "AcDbEllipse",
                                        "AcDbSpline",
                                        "AcDbText",
                                        "AcDbMText",
                                        "AcDbAttributeDefinition",
                                        "AcDbBlockReference",
                                        "AcDbSolid",
                                        "AcDbTrace",
                                        "AcDbFace",
                                        "AcDbHatch",
                                        "AcDbViewport",
                                        "AcDbRegion",
                                        "AcDbRotatedDimension",
                                        "AcDbPoint"};
    return names[static_cast<int>(type)];
}

struct Entity;
// The class name of this entity (an aligned dimension differs from a rotated one).
const char* className(const Entity& entity);

inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;

// Lineweights are hundredths of a millimetre (DXF group 370); these are the special values.
inline constexpr int kLineweightByLayer = -1;
inline constexpr int kLineweightByBlock = -2;
inline constexpr int kLineweightDefault = -3;

// The widths of a polyline segment at its start and end vertex, in drawing units.
struct SegmentWidth {
    double start = 0;
    double end = 0;
    bool operator==(const SegmentWidth&) const = default;
};

struct Entity {
    Handle handle = 0;
    Handle owner = 0; // the block record (Block::handle) whose entity list holds it
    EntityType type = EntityType::Line;
    std::string layer = "0";
    int color = kColorByLayer; // 0 by block, 1..255 colour index, 256 by layer
    std::string linetype;      // empty: by layer
    int lineweight = kLineweightByLayer;

    // Geometry by type, in the coordinates of the owning block:
    // LINE: points = start, end. LWPOLYLINE / POLYLINE: points = vertices, bulges one per
    // vertex, closed. SOLID / TRACE / 3DFACE: points = the four corners in DXF order.
    // SPLINE: points = control points (fit points when it has none), closed.
    // HATCH: points = the boundary loops flattened one after another, loopStarts = where each
    // loop begins; solidFill. DIMENSION: points = its definition points; block = its picture.
    // POINT: points = the point.
    std::vector<Vec3> points;
    std::vector<double> bulges;
    // LWPOLYLINE / POLYLINE: one per vertex, for the segment leaving it; empty: no width.
    std::vector<SegmentWidth> widths;
    std::vector<std::size_t> loopStarts;
    bool closed = false;
    bool solidFill = false;

    // CIRCLE / ARC / ELLIPSE: centre. TEXT / MTEXT / ATTDEF / INSERT: insertion point.
    // VIEWPORT: centre on the paper.
    Vec3 center;
    double radius = 0;     // CIRCLE / ARC
    double startAngle = 0; // ARC: degrees; ELLIPSE: parameter in radians
    double endAngle = 360; // ARC: degrees; ELLIPSE: parameter in radians
    Vec3 majorAxis;        // ELLIPSE: end of the major axis relative to the centre
    double ratio = 1;      // ELLIPSE: minor / major

    // TEXT / MTEXT / ATTDEF. MTEXT keeps its codes ("\P" line breaks) as read.
    std::string text;
    double height = 0;      // text height; VIEWPORT: height on the paper
    double width = 0;       // MTEXT: reference width (0: none); VIEWPORT: width on the paper
    double rotation = 0;    // degrees; also INSERT
    double widthFactor = 1; // TEXT / ATTDEF
    int hAlign = 0;         // TEXT / ATTDEF horizontal justification (DXF 72)
    int vAlign = 0;         // TEXT / ATTDEF vertical justification (DXF 73)
    Vec3 alignPoint;        // TEXT / ATTDEF second alignment point (DXF 11)
    int attachment = 1;     // MTEXT attachment point 1..9
    std::string tag;        // ATTDEF tag

    // INSERT (and DIMENSION's picture block).
    std::string block;
    Vec3 scale{1, 1, 1};

    bool aligned = false; // DIMENSION: aligned, not rotated

    // VIEWPORT: the model-space view shown.
    Vec3 viewCenter;
    double viewHeight = 0;
    int viewportId = 0; // 1 is the paper space's own overall viewport
};

// The one width every segment of a polyline has at both ends (0 when it has none); nothing
// when its widths vary.
inline std::optional<double> constantWidth(const Entity& entity) {
    const double first = entity.widths.empty() ? 0 : entity.widths.front().start;
    for (const SegmentWidth& w : entity.widths)
        if (w.start != first || w.end != first)
            return std::nullopt;
    return first;
}

inline const char* className(const Entity& entity) {
    if (entity.type == EntityType::Dimension && entity.aligned)
        return "AcDbAlignedDimension";
    return className(entity.type);
}

struct Layer {
    std::string name;
    int color = 7; // positive; "off" is kept apart (DXF stores it as a negative colour)
    bool frozen = false;
    bool on = true;
    bool plottable = true;
    std::string linetype = "CONTINUOUS";
    Handle handle = 0;
    int lineweight = kLineweightDefault; // a real weight or the default, never by layer/block
};

// A block definition. Layout blocks are "*Model_Space" and "*Paper_Space..." and point back
// to their layout.
struct Block {
    Handle handle = 0; // the block record
    std::string name;
    Vec3 base;
    std::vector<Handle> entities; // drawing order
    Handle layout = 0;            // the Layout::handle for a layout block, else 0
    bool isLayout() const { return layout != 0; }
};

struct Layout {
    Handle handle = 0;
    std::string name;
    int tabOrder = 0; // 0 is the model layout
    Handle block = 0; // Block::handle
    PlotSettings plot;
};

struct Document {
    std::vector<Layer> layers; // table order
    std::vector<Block> blocks; // table order
    std::vector<Layout> layouts;
    std::unordered_map<Handle, Entity> entities;
    double ltscale = 1;
    Handle nextHandle = 0x100;

    Handle newHandle() { return nextHandle++; }

    // Layer and block names compare without regard to letter case, as the CAD program's tables
    // do.
    Layer* findLayer(const std::string& name) {
        for (auto& l : layers)
            if (sameName(l.name, name))
                return &l;
        return nullptr;
    }
    const Layer* findLayer(const std::string& name) const {
        return const_cast<Document*>(this)->findLayer(name);
    }
    Block* findBlock(const std::string& name) {
        if (blockNamesFor_ != blocks.size()) {
            blockNames_.clear();
            for (std::size_t k = 0; k < blocks.size(); ++k)
                blockNames_.emplace(folded(blocks[k].name), k);
            blockNamesFor_ = blocks.size();
        }
        auto it = blockNames_.find(folded(name));
        if (it != blockNames_.end() && it->second < blocks.size() &&
            sameName(blocks[it->second].name, name))
            return &blocks[it->second];
        for (auto& b : blocks) // the table was edited in place since the cache was made
            if (sameName(b.name, name))
                return &b;
        return nullptr;
    }
    const Block* findBlock(const std::string& name) const {
        return const_cast<Document*>(this)->findBlock(name);
    }
    Block* blockByHandle(Handle h) {
        for (auto& b : blocks)
            if (b.handle == h)
                return &b;
        return nullptr;
    }
    const Block* blockByHandle(Handle h) const {
        return const_cast<Document*>(this)->blockByHandle(h);
    }
    Layout* layoutByHandle(Handle h) {
        for (auto& l : layouts)
            if (l.handle == h)
                return &l;
        return nullptr;
    }
    const Layout* layoutByHandle(Handle h) const {
        return const_cast<Document*>(this)->layoutByHandle(h);
    }
    Entity* entity(Handle h) {
        auto it = entities.find(h);
        return it == entities.end() ? nullptr : &it->second;
    }
    const Entity* entity(Handle h) const { return const_cast<Document*>(this)->entity(h); }
    // The model layout has tab order 0.
    const Layout* modelLayout() const {
        for (auto& l : layouts)
            if (l.tabOrder == 0)
                return &l;
        return nullptr;
    }
    const Block* modelSpace() const {
        auto* l = modelLayout();
        return l ? blockByHandle(l->block) : nullptr;
    }
    // The layer an entity draws on; null when its layer is missing from the table.
    const Layer* layerOf(const Entity& e) const { return findLayer(e.layer); }

    static std::string folded(const std::string& s) { return platform::asciiLower(s); }
    static bool sameName(const std::string& a, const std::string& b) {
        return platform::equalsIgnoringCase(a, b);
    }

  private:
    // Block lookups by name come once per insert drawn or measured: keep them fast.
    mutable std::unordered_map<std::string, std::size_t> blockNames_;
    mutable std::size_t blockNamesFor_ = SIZE_MAX;
};

} // namespace morvane::drawing
