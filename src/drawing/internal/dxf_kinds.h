#pragma once
// Private to the drawing library (DXF reading and writing): the table of entity kinds, one
// entry per DXF type name with how its groups are read and how it is written, and what the
// readers and writers of the kinds share. The kinds stand in files by family
// (dxf_kinds_*.cpp), each kind's reading beside its writing.
//
// Adding a kind: its reading (a member of EntityReader, declared below) and its writing in its
// family's file, and one entry in that family's table.

#include "drawing/dimension.h"
#include "drawing/geometry.h"
#include "drawing/mline.h"
#include "drawing/model.h"
#include "drawing/multileader.h"
#include "drawing/proxy_graphics.h"
#include "drawing/spline_curve.h"
#include "drawing/table.h"
#include "drawing/text_codec.h"
#include "dxf_groups.h"
#include "dxf_tables.h"

#include <charconv>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morvane::drawing::dxf {

// ---- writing ----

// The group pairs of a file being written, its texts in the written code page.
class Out {
  public:
    void pair(int code, std::string_view value) {
        text_ += std::to_string(code);
        text_ += '\n';
        // Control characters go as caret codes ("^J"), a caret as "^ ": a value stays one line.
        // Then the text goes in the file's code page, with escapes for what it lacks.
        std::string line;
        line.reserve(value.size());
        for (char c : value)
            if (static_cast<unsigned char>(c) < 0x20) {
                line += '^';
                line += static_cast<char>(c + '@');
            } else {
                line += c;
                if (c == '^')
                    line += ' ';
            }
        text_ += codePageText(line);
        text_ += '\n';
    }
    void real(int code, double v) {
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        pair(code, std::string_view(buf, p - buf));
    }
    void integer(int code, long long v) { pair(code, std::to_string(v)); }
    void handle(int code, Handle h);
    void section(std::string_view name) {
        pair(0, "SECTION");
        pair(2, name);
    }
    void point(int code, const Vec3& v) {
        real(code, v.x);
        real(code + 10, v.y);
        real(code + 20, v.z);
    }
    std::string& text() { return text_; }

  private:
    std::string text_;
};

// Handles for what a file holds that the document does not keep (table heads, the records
// every drawing has, the dictionaries), from past the highest handle the document uses: they
// are fresh in the file, and saving the same drawing again gives them the same.
class Handles {
  public:
    explicit Handles(const Document& doc);
    Handle fresh() { return next_++; }
    Handle orFresh(Handle h) { return h != 0 ? h : fresh(); }
    // The header's seed: past every handle the file holds and the document has given.
    Handle seed(const Document& doc) const { return std::max(doc.nextHandle, next_); }

  private:
    Handle next_ = 1;
};

// Where an entity is written: the file, its handles, the document, and whether it is in
// paper space.
struct EntityWriting {
    Out& o;
    Handles& ids;
    const Document& doc;
    bool paper = false;
};

// The common groups of an entity's record, under `type`.
void writeHeader(EntityWriting& w, const Entity& e, const char* type);
// The header of a record that belongs to an entity (a vertex, an attribute, the end of their
// sequence): a handle of its own, the entity its owner, the entity's layer.
void writeSubHeader(EntityWriting& w, const Entity& e, const char* type);
// The extrusion, when it is not the world's.
void writeExtrusion(Out& o, const Entity& e);

// ---- reading ----

// The groups of one entity's record: all of them, and how many are its own (those before an
// embedded object).
struct KindInput {
    std::string_view type;
    const Groups& r;
    std::size_t n;

    template <class F> void each(F&& f) const {
        for (std::size_t k = 0; k < n; ++k)
            f(r[k]);
    }
};

struct BlockInfo;

// What the reading of entities keeps between records and until the document is assembled:
// the texts' decoding, the tables, the sequences being read (an old-style polyline's
// vertices, an insert's attributes) and the kinds whose parts wait for what the file gives
// after them.
class EntityReader {
  public:
    EntityReader() = default;
    EntityReader(const EntityReader&) = delete;
    EntityReader& operator=(const EntityReader&) = delete;

    // ---- by family (dxf_kinds_*.cpp): each reads the kind's groups into the entity, false
    // for a record that draws nothing ----
    bool line(const KindInput& in, Entity& e);
    bool endlessLine(const KindInput& in, Entity& e); // XLINE, RAY
    bool point(const KindInput& in, Entity& e);
    bool corners(const KindInput& in, Entity& e); // SOLID, TRACE, 3DFACE
    bool circle(const KindInput& in, Entity& e);  // CIRCLE, ARC
    bool ellipse(const KindInput& in, Entity& e);
    bool spline(const KindInput& in, Entity& e);
    bool lwPolyline(const KindInput& in, Entity& e);
    bool polyline(const KindInput& in, Entity& e);
    bool mline(const KindInput& in, Entity& e);
    bool text(const KindInput& in, Entity& e);
    bool attributeDefinition(const KindInput& in, Entity& e);
    bool mtext(const KindInput& in, Entity& e);
    bool tolerance(const KindInput& in, Entity& e);
    bool insert(const KindInput& in, Entity& e);
    bool hatch(const KindInput& in, Entity& e);
    bool dimension(const KindInput& in, Entity& e);
    bool otherDimension(const KindInput& in, Entity& e); // ARC_DIMENSION, LARGE_RADIAL_...
    bool leader(const KindInput& in, Entity& e);
    bool multiLeader(const KindInput& in, Entity& e);
    bool table(const KindInput& in, Entity& e);
    bool viewport(const KindInput& in, Entity& e);
    bool region(const KindInput& in, Entity& e);
    bool image(const KindInput& in, Entity& e);
    bool wipeout(const KindInput& in, Entity& e);
    bool shape(const KindInput& in, Entity& e);
    // A kind of no entry: drawn by the proxy graphics it carries, if any.
    bool proxy(const KindInput& in, Entity& e);

    // The records that follow an old-style polyline and an insert.
    void vertex(const Groups& r);
    void attribute(const Groups& r);
    // The end of such a sequence (its SEQEND, or the next entity).
    void endSequence();

    // The parts of the kinds that wait for the blocks and the objects.
    void makeMLineParts(const std::vector<MLineStyle>& styles);
    void makeDimensionParts(const std::vector<std::unique_ptr<BlockInfo>>& blocks);
    void makeTableParts(const std::vector<std::unique_ptr<BlockInfo>>& blocks,
                        const std::unordered_map<Handle, TableBorders>& styles);

    // One width per vertex, none negative or unreadable; none at all for a polyline without
    // width.
    static void fitWidths(Vertices& v);

  protected:
    std::string text(const Group& g) const { return texts_.text(g); }
    std::string rawText(const Group& g) const { return texts_.rawText(g); }
    const TextDecoder& decoderOf(const Groups& r, std::size_t n) const {
        return texts_.decoderOf(r, n);
    }
    std::shared_ptr<const KeptGroups> keptGroups(const Groups& r, int color,
                                                 std::uint32_t trueColor = 0) const {
        return texts_.keptGroups(r, color, trueColor);
    }
    // The last subclass marker of the first n groups: the class of a kind not known here.
    std::string lastSubclass(const Groups& r, std::size_t n) const;

    GroupTexts texts_;
    TableReader tables_{texts_};
    std::optional<ProxyGraphicsTables> proxyTables_;
    // Entities of kinds this reader does not take, by DXF type name.
    std::map<std::string, int> kindsNotRead_;

    // The old-style polyline whose vertices follow, and the insert whose attributes follow.
    Entity* polyline_ = nullptr;
    Entity* insert_ = nullptr;
    double elevation_ = 0;
    SegmentWidth defaultWidth_;
    bool polyface_ = false;

    std::unordered_map<Handle, Entity*> columnOf_; // a column's handle, its first text

  private:
    void linkColumns(const Groups& r, Entity* first);
    void readText(const Groups& r, std::size_t n, Text& t, int vAlignCode);
    void readTagged(const Groups& r, std::size_t n, TaggedText& a);
    MText mtextOf(const Groups& r, std::size_t n, const Vec3& extrusion);
    Dimension dimensionOf(const Groups& r, std::size_t n);
    DimensionDefinition dimensionDefinition(const Groups& r, std::size_t n,
                                            const Vec3& extrusion) const;
    Insert tableReference(const Groups& r, std::size_t n);
    static Handle tableStyleOf(const Groups& r, std::size_t n);
    TableGrid tableGrid(const Groups& r, std::size_t n) const;
    Parts leaderParts(const Groups& r, std::size_t n);
    MultiLeader multiLeaderOf(const Groups& r, std::size_t n) const;
    Polyline imageFrame(const Groups& r, std::size_t n);
    Polyline shapeFrame(const Groups& r, std::size_t n);
    MText toleranceText(const Groups& r, std::size_t n);
    Hatch wipeoutMask(const Groups& r, std::size_t n);

    // A multiline waiting for the styles, which the file gives after its entities.
    struct PendingMLine {
        Entity* entity = nullptr;
        MLine shape;
        Handle style = 0;
        std::string styleName; // upper-cased
    };
    std::vector<PendingMLine> pendingMLines_;
    // A dimension waiting for the blocks and styles its parts may need.
    struct PendingDimension {
        Entity* entity = nullptr;
        DimensionDefinition definition;
        DimStyle style;
    };
    std::vector<PendingDimension> pendingDimensions_;
    // A table waiting for the blocks, to know whether its block draws its borders.
    struct PendingTable {
        Entity* entity = nullptr;
        TableGrid grid;
        Handle style = 0;
    };
    std::vector<PendingTable> pendingTables_;
};

// A block as read, with its entities in file order.
struct BlockInfo {
    std::string name;
    Handle record = 0;
    Vec3 base;
    std::vector<std::shared_ptr<Entity>> entities;
};

// ---- the table ----

struct EntityKind {
    std::string_view name; // the DXF type name
    bool (EntityReader::*read)(const KindInput&, Entity&);
    // How the kind is written as itself; none for a kind read as another, which a save writes
    // again as it was read.
    void (*write)(EntityWriting&, const Entity&) = nullptr;
    // Read as itself, yet written again as it was read (its groups are kept).
    bool keptAsRead = false;
};

// The kinds of a family, in its file.
std::span<const EntityKind> lineKinds();
std::span<const EntityKind> curveKinds();
std::span<const EntityKind> polylineKinds();
std::span<const EntityKind> textKinds(); // and inserts with their attributes
std::span<const EntityKind> hatchKinds();
std::span<const EntityKind> dimensionKinds();
std::span<const EntityKind> otherKinds();

// The kind of a DXF type name; none for a name of no entry.
const EntityKind* entityKind(std::string_view name);

// Shared by the families.
inline constexpr double kDeg = 180.0 / std::numbers::pi;
bool finite(const Vec3& v);
// The rotation (degrees) of a direction in the plane of an extrusion, for a text whose
// direction is given in world coordinates.
double directionAngle(const Vec3& direction);

} // namespace morvane::drawing::dxf
