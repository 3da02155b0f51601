#pragma once
// An entity of a drawing: a header every kind shares (handle, owner, layer, colour, linetype
// and its scale, lineweight, extrusion) and the geometry of its kind in a type of its own, so no
// field means one thing for one kind and another for the next.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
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

inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;

// A true colour (DXF 420) is kTrueColor | 0xRRGGBB; 0 is none. A colour-book colour has its
// true colour too.
inline constexpr std::uint32_t kTrueColor = 0x1000000;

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

// ---- the geometry of each kind, in the coordinates of the owning block ----
// Planar kinds (marked OCS) are in the object coordinate system of their extrusion.

struct Line {
    Vec3 start, end;
};

struct Point {
    Vec3 position;
};

// The vertices of a polyline, with a bulge per vertex for the segment leaving it, and widths
// (one per vertex; empty: no width).
struct Vertices {
    std::vector<Vec3> points;
    std::vector<double> bulges;
    std::vector<SegmentWidth> widths;
    bool closed = false;
};
struct LwPolyline : Vertices {}; // OCS
struct Polyline : Vertices {     // OCS when two-dimensional
    bool is3d = false;           // a 3D polyline or mesh: world coordinates
};

struct Circle { // OCS
    Vec3 center;
    double radius = 0;
};

struct Arc { // OCS; angles in degrees, counter-clockwise
    Vec3 center;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 360;
};

struct Ellipse { // world coordinates; the extrusion gives the side the minor axis lies on
    Vec3 center;
    Vec3 majorAxis;   // end of the major axis relative to the centre
    double ratio = 1; // minor / major
    double startParam = 0;
    double endParam = 2 * 3.141592653589793;
};

struct Spline { // control points (fit points when it has none)
    std::vector<Vec3> points;
    bool closed = false;
    // The degree, knots and control point weights as read (knots that do not fit the points:
    // clamped and evenly spaced; no weights: all 1).
    int degree = 3;
    std::vector<double> knots = {};
    std::vector<double> weights = {};
    // `points` are fit points the curve passes through, a cubic with these end tangents where
    // the file gives them.
    bool fitPoints = false;
    std::optional<Vec3> startTangent = {};
    std::optional<Vec3> endTangent = {};
};

struct Text { // OCS
    std::string text;
    Vec3 position;
    Vec3 alignPoint; // second alignment point (DXF 11)
    double height = 0;
    double rotation = 0; // degrees
    double widthFactor = 1;
    double oblique = 0;     // degrees from the upright, leaning right when positive (DXF 51)
    int hAlign = 0;         // DXF 72
    int vAlign = 0;         // DXF 73 (74 for attribute definitions)
    std::string style = {}; // the text style's name; empty: "Standard"
};

// An attribute definition of a block, or an attribute value of an insert.
struct TaggedText : Text {
    std::string tag;
    bool invisible = false;
};
struct AttDef : TaggedText {};

// Multiline text keeps its codes ("\P" line breaks) as read.
struct MText {
    std::string text;
    Vec3 position; // world coordinates
    double height = 0;
    double width = 0;    // reference width (0: none)
    double rotation = 0; // degrees, in the world's XY plane
    int attachment = 1;  // 1..9
    // The further columns of a text set in columns, each placed where the file puts it.
    std::vector<MText> columns;
    std::string style = {}; // the text style's name; empty: "Standard"
};

struct Insert { // OCS
    std::string block;
    Vec3 position;
    Vec3 scale{1, 1, 1};
    double rotation = 0; // degrees
    // A multiple insert repeats the block in rows and columns, spaced along its own axes.
    int columns = 1;
    int rows = 1;
    double columnSpacing = 0;
    double rowSpacing = 0;
    std::vector<TaggedText> attributes; // in the insert's owner coordinates
};

// SOLID / TRACE / 3DFACE: four corners in DXF order (a solid's go in a Z).
struct Corners {
    std::array<Vec3, 4> corners{};
};
struct Solid : Corners {}; // OCS
struct Trace : Corners {}; // OCS
struct Face3d : Corners {};

// One family of parallel lines of a hatch pattern: through `base`, again at every multiple of
// `offset`, along `angle` (degrees), dashed by `dashes` (drawing units: positive a dash,
// negative a gap, 0 a dot; none: a continuous line), all in the hatch's own coordinates.
struct HatchLine {
    double angle = 0;
    Vec3 base;
    Vec3 offset;
    std::vector<double> dashes;
};

// A curved edge of a hatch's boundary as read, in the hatch's coordinates: an ellipse arc (a
// circle's of ratio 1) from its start parameter to its end one, which may lie below it, or a
// spline; and the `count` points from `first` on that stand for it in the hatch's points.
struct HatchCurve {
    std::size_t first = 0;
    std::size_t count = 0;
    std::variant<Ellipse, Spline> curve;
};

struct Hatch { // OCS; boundary loops flattened one after another
    std::vector<Vec3> points;
    std::vector<std::size_t> loopStarts;
    bool solidFill = false; // a gradient fills solid too
    std::vector<HatchLine> pattern;
    int fillColour = -1;    // a gradient's first colour index; -1: the entity's colour
    bool paperMask = false; // a wipeout: filled with the paper, hiding what lies under it
    std::vector<HatchCurve> curves = {}; // in the order of their points
};

struct Viewport { // on the paper
    Vec3 center;
    double width = 0;
    double height = 0;
    Vec3 viewCenter; // the model-space view shown
    double viewHeight = 0;
    int id = 0;                            // 1 is the paper space's own overall viewport
    std::vector<std::string> frozenLayers; // layers frozen in this viewport only
};

struct Region {};

struct Entity;

struct Dimension {
    std::vector<Vec3> points; // definition points
    std::string block;        // its picture
    std::string text;
    bool aligned = false; // aligned, not rotated
    // Without a picture: the lines, arrowheads and text it is drawn with, made from its
    // definition and style (world coordinates, as a block's entities by block).
    std::vector<Entity> parts{};
};

// A kind drawn as several pieces the reader makes of it (a multileader's leaders and content,
// a multiline's elements, a proxy entity's graphics). The parts have no handle; they lie in
// the coordinates of the compound's owner and, on layer "0" and coloured and weighted by
// block, take the compound's layer, colour and lineweight as a block's entities take their
// reference's. They are drawn in their order.
struct Parts {
    std::vector<Entity> entities;
    // A kind known only by its proxy graphics keeps its own DXF type and class names here
    // (empty: the names of its read-as kind).
    std::string dxfType{};
    std::string className{};
};

// A kind's geometry kept on the heap, with the value's copy semantics: kinds larger than a
// line or an arc live so, which keeps every entity as small as those that make up most of a
// drawing.
template <class Kind> class Boxed {
  public:
    Boxed() : value_(std::make_unique<Kind>()) {}
    template <class Value, std::enable_if_t<std::is_same_v<std::decay_t<Value>, Kind>, int> = 0>
    Boxed(Value&& value) : value_(std::make_unique<Kind>(std::forward<Value>(value))) {}
    Boxed(const Boxed& other) : value_(std::make_unique<Kind>(*other.value_)) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        value_ = std::make_unique<Kind>(*other.value_);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Kind* get() { return value_.get(); }
    const Kind* get() const { return value_.get(); }

  private:
    std::unique_ptr<Kind> value_;
};

template <class Kind>
using Stored = std::conditional_t<(sizeof(Kind) > sizeof(Arc)), Boxed<Kind>, Kind>;

template <class Kind> Kind& unboxed(Kind& kind) {
    return kind;
}
template <class Kind> Kind& unboxed(Boxed<Kind>& kind) {
    return *kind.get();
}
template <class Kind> const Kind& unboxed(const Boxed<Kind>& kind) {
    return *kind.get();
}

// In the order of EntityType.
using Geometry =
    std::variant<Stored<Line>, Stored<LwPolyline>, Stored<Polyline>, Stored<Circle>, Stored<Arc>,
                 Stored<Ellipse>, Stored<Spline>, Stored<Text>, Stored<MText>, Stored<AttDef>,
                 Stored<Insert>, Stored<Solid>, Stored<Trace>, Stored<Face3d>, Stored<Hatch>,
                 Stored<Viewport>, Stored<Region>, Stored<Dimension>, Stored<Point>, Stored<Parts>>;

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
    Parts,
};

// Kinds the reader takes in the geometry of another kind, which draws them the same way (a
// table as the reference of its block, a leader as its path, a wipeout as a paper-coloured
// fill, a raster image as the frame it lies in, a shape as a square of its size, a
// tolerance as its text, boxed where it is plotted, a proxy entity as the parts of its
// graphics). They keep their own DXF type, so selections and automation never take a table
// for a block reference.
enum class ReadAs : std::uint8_t {
    Itself,
    Table,
    Leader,
    Wipeout,
    ArcDimension,
    LargeRadialDimension,
    XLine, // a Line from the base point to one unit along the direction, endless both ways
    Ray,   // the same, endless from the base point on
    Image,
    Shape,
    Tolerance,
    MultiLeader, // Parts: its leader lines, arrowheads and landing lines, then its text or block
    MLine,       // Parts: its elements, caps and fill from its style
    Proxy,       // Parts: its proxy graphics (an entity of a class not known here reads so too)
    Kept,        // Parts of none: a kind nothing here draws, in the model only to be saved again
};

// The groups of an entity as it was read, for a save to write it again as it stands: codes
// with their values (texts in UTF-8, binary data as hex digits), the values one after another
// in one string. Kept only for the kinds the writer cannot write as themselves; shared, never
// changed, between the copies of the entity.
class KeptGroups {
  public:
    void add(int code, std::string_view value) {
        values_ += value;
        groups_.emplace_back(static_cast<std::int16_t>(code),
                             static_cast<std::uint32_t>(values_.size()));
    }
    std::size_t size() const { return groups_.size(); }
    int code(std::size_t k) const { return groups_[k].first; }
    std::string_view value(std::size_t k) const {
        const std::size_t from = k == 0 ? 0 : groups_[k - 1].second;
        return std::string_view(values_).substr(from, groups_[k].second - from);
    }
    void shrink() {
        values_.shrink_to_fit();
        groups_.shrink_to_fit();
    }
    // The colour as read: the record's colour-book name (430) stands only while it is unchanged.
    int color = kColorByLayer;
    std::uint32_t trueColor = 0;

  private:
    std::string values_;
    std::vector<std::pair<std::int16_t, std::uint32_t>> groups_; // code, end of its value
};

struct Entity {
    Handle handle = 0;
    ReadAs readAs = ReadAs::Itself;
    std::uint32_t trueColor = 0; // drawn instead of the colour index when set (kTrueColor | rgb)
    Handle owner = 0;            // the block record (Block::handle) whose entity list holds it
    std::string layer = "0";
    int color = kColorByLayer;           // 0 by block, 1..255 colour index, 256 by layer
    int lineweight = kLineweightByLayer; // beside the colour: no padding between them
    std::string linetype;                // empty: by layer
    double linetypeScale = 1;            // the entity's own scale of its linetype's pattern
    Vec3 extrusion{0, 0, 1};
    Geometry geometry;
    std::shared_ptr<const KeptGroups> kept; // the groups a save writes again (null: none)

    EntityType type() const { return static_cast<EntityType>(geometry.index()); }
    template <class Kind> Kind* get() {
        auto* stored = std::get_if<Stored<Kind>>(&geometry);
        return stored ? &unboxed(*stored) : nullptr;
    }
    template <class Kind> const Kind* get() const { return const_cast<Entity*>(this)->get<Kind>(); }
    // Calls visit with the geometry of the entity's kind.
    template <class Visit> decltype(auto) visit(Visit&& visit) {
        return std::visit([&](auto& stored) -> decltype(auto) { return visit(unboxed(stored)); },
                          geometry);
    }
    template <class Visit> decltype(auto) visit(Visit&& visit) const {
        return std::visit(
            [&](const auto& stored) -> decltype(auto) { return visit(unboxed(stored)); }, geometry);
    }
    // The polyline vertices of either polyline kind; null for other kinds.
    Vertices* vertices() {
        if (auto* p = get<LwPolyline>())
            return p;
        return get<Polyline>();
    }
    const Vertices* vertices() const { return const_cast<Entity*>(this)->vertices(); }
};

// The DXF type name ("LWPOLYLINE") and the automation class name ("AcDbPolyline").
inline const char* dxfTypeName(EntityType type) {
    static const char* const names[] = {"LINE",     "LWPOLYLINE", "POLYLINE",  "CIRCLE", "ARC",
                                        "ELLIPSE",  "SPLINE",     "TEXT",      "MTEXT",  "ATTDEF",
                                        "INSERT",   "SOLID",      "TRACE",     "3DFACE", "HATCH",
                                        "VIEWPORT", "REGION",     "DIMENSION", "POINT",  "PARTS"};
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
                                        "AcDbPoint",
                                        "AcDbEntity"};
    return names[static_cast<int>(type)];
}

// Construction lines and rays have no end: they have no box and no outline of their own, and
// are drawn clipped to whatever shows them.
inline bool endless(const Entity& entity) {
    return entity.readAs == ReadAs::XLine || entity.readAs == ReadAs::Ray;
}

// The DXF type name of this entity, a kind read as another kind included.
inline const char* dxfTypeName(const Entity& entity) {
    static const char* const names[] = {nullptr,
                                        "ACAD_TABLE",
                                        "LEADER",
                                        "WIPEOUT",
                                        "ARC_DIMENSION",
                                        "LARGE_RADIAL_DIMENSION",
                                        "XLINE",
                                        "RAY",
                                        "IMAGE",
                                        "SHAPE",
                                        "TOLERANCE",
                                        "MULTILEADER",
                                        "MLINE",
                                        "ACAD_PROXY_ENTITY",
                                        "ACAD_PROXY_ENTITY"};
    if (auto* parts = entity.get<Parts>(); parts && !parts->dxfType.empty())
        return parts->dxfType.c_str();
    if (entity.readAs != ReadAs::Itself)
        return names[static_cast<int>(entity.readAs)];
    return dxfTypeName(entity.type());
}

// The class name of this entity (an aligned dimension differs from a rotated one, a multiple
// insert from a single one).
inline const char* className(const Entity& entity) {
    static const char* const names[] = {
        nullptr,       "AcDbTable",        "AcDbLeader",
        "AcDbWipeout", "AcDbArcDimension", "AcDbRadialDimensionLarge",
        "AcDbXline",   "AcDbRay",          "AcDbRasterImage",
        "AcDbShape",   "AcDbFcf",          "AcDbMLeader",
        "AcDbMline",   "AcDbProxyEntity",  "AcDbEntity"};
    if (auto* parts = entity.get<Parts>(); parts && !parts->className.empty())
        return parts->className.c_str();
    if (entity.readAs != ReadAs::Itself)
        return names[static_cast<int>(entity.readAs)];
    if (auto* d = entity.get<Dimension>(); d && d->aligned)
        return "AcDbAlignedDimension";
    if (auto* i = entity.get<Insert>(); i && (i->columns > 1 || i->rows > 1))
        return "AcDbMInsertBlock";
    return className(entity.type());
}

// The one width every segment of a polyline has at both ends (0 when it has none); nothing
// when its widths vary.
inline std::optional<double> constantWidth(const Vertices& v) {
    const double first = v.widths.empty() ? 0 : v.widths.front().start;
    for (const SegmentWidth& w : v.widths)
        if (w.start != first || w.end != first)
            return std::nullopt;
    return first;
}

} // namespace morvane::drawing
