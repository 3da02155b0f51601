#include "drawing/dxf.h"
#include "drawing/text_codec.h"
#include "platform/text_case.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <variant>

namespace morvane::drawing {
namespace {

const std::string kModelSpace = "*Model_Space";
const std::string kPaperSpace = "*Paper_Space";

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
    void handle(int code, Handle h) { pair(code, handleText(h)); }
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
    explicit Handles(const Document& doc) {
        Handle last = 0;
        for (const Layer& l : doc.layers)
            last = std::max(last, l.handle);
        for (const Linetype& l : doc.linetypes)
            last = std::max(last, l.handle);
        for (const TextStyle& style : doc.textStyles)
            last = std::max(last, style.handle);
        for (const KeptRecord& style : doc.dimensionStyles)
            last = std::max(last, style.handle);
        for (const Block& b : doc.blocks)
            last = std::max({last, b.handle, b.layout});
        for (const Layout& l : doc.layouts)
            last = std::max({last, l.handle, l.block});
        for (const Entity& e : doc.entities)
            last = std::max({last, e.handle, e.owner});
        next_ = last + 1;
    }
    Handle fresh() { return next_++; }
    Handle orFresh(Handle h) { return h != 0 ? h : fresh(); }
    // The header's seed: past every handle the file holds and the document has given.
    Handle seed(const Document& doc) const { return std::max(doc.nextHandle, next_); }

  private:
    Handle next_ = 1;
};

// A table's head, owned by no one, counting its records; returns its handle, the records'
// owner.
Handle beginTable(Out& o, Handles& ids, const char* name, std::size_t records) {
    const Handle table = ids.fresh();
    o.pair(0, "TABLE");
    o.pair(2, name);
    o.handle(5, table);
    o.handle(330, 0);
    o.pair(100, "AcDbSymbolTable");
    o.integer(70, static_cast<long long>(records));
    if (std::string_view(name) == "DIMSTYLE")
        o.pair(100, "AcDbDimStyleTable");
    return table;
}

// The groups a table record starts with: its type, handle (a dimension style's is group
// 105), owning table, subclass, name and flags.
void beginRecord(Out& o, const char* type, Handle handle, Handle table, const char* subclass,
                 const std::string& name, int flags) {
    o.pair(0, type);
    o.handle(std::string_view(type) == "DIMSTYLE" ? 105 : 5, handle);
    o.handle(330, table);
    o.pair(100, "AcDbSymbolTableRecord");
    o.pair(100, subclass);
    o.pair(2, name);
    o.integer(70, flags);
}

void writeLinetype(Out& o, Handles& ids, Handle table, const Linetype& l) {
    beginRecord(o, "LTYPE", ids.orFresh(l.handle), table, "AcDbLinetypeTableRecord", l.name, 0);
    o.pair(3, l.description);
    o.integer(72, 'A');
    o.integer(73, static_cast<long long>(l.pattern.size()));
    double total = 0;
    for (double element : l.pattern)
        total += std::abs(element);
    o.real(40, total);
    for (double element : l.pattern) {
        o.real(49, element);
        o.integer(74, 0);
    }
}

bool builtInLinetype(const std::string& name) {
    return platform::equalsIgnoringCase(name, "BYBLOCK") ||
           platform::equalsIgnoringCase(name, "BYLAYER") ||
           platform::equalsIgnoringCase(name, "CONTINUOUS");
}

// The linetype table: by block, by layer and continuous, which every drawing has, then the
// drawing's own. A name a layer or an entity gives that the table lacks is written as a
// continuous linetype (as it plots), so the file defines every linetype it names.
void writeLinetypes(Out& o, Handles& ids, const Document& doc) {
    std::vector<Linetype> table = {{"ByBlock"}, {"ByLayer"}, {"Continuous", "Solid line"}};
    for (Linetype& l : table) // the drawing's own keeps its handle
        if (const Linetype* own = doc.findLinetype(l.name))
            l.handle = own->handle;
    for (const Linetype& l : doc.linetypes)
        if (!builtInLinetype(l.name))
            table.push_back(l);
    auto define = [&](const std::string& name) {
        if (name.empty() || builtInLinetype(name))
            return;
        for (const Linetype& l : table)
            if (platform::equalsIgnoringCase(l.name, name))
                return;
        table.push_back({name});
    };
    for (const Layer& l : doc.layers)
        define(l.linetype);
    for (const Entity& e : doc.entities)
        define(e.linetype);
    const Handle head = beginTable(o, ids, "LTYPE", table.size());
    for (const Linetype& l : table)
        writeLinetype(o, ids, head, l);
    o.pair(0, "ENDTAB");
}

void writeTextStyle(Out& o, Handles& ids, Handle table, const TextStyle& style) {
    beginRecord(o, "STYLE", ids.orFresh(style.handle), table, "AcDbTextStyleTableRecord",
                style.name, style.flags);
    o.real(40, style.height);
    o.real(41, style.widthFactor);
    o.real(50, style.oblique);
    o.integer(71, style.generation);
    o.real(42, style.height > 0 ? style.height : 2.5); // the height last used
    o.pair(3, style.font);
    o.pair(4, style.bigFont);
    if (!style.family.empty()) {
        o.pair(1001, "ACAD");
        o.pair(1000, style.family);
        o.integer(1071, style.trueType);
    }
}

// The text style table: "Standard", which every drawing has, then the drawing's own. A name
// a text gives that the table lacks is written as a style of the plain shape font, so the
// file defines every style it names.
void writeTextStyles(Out& o, Handles& ids, const Document& doc) {
    std::vector<TextStyle> table;
    const TextStyle* standard = doc.findTextStyle("Standard");
    table.push_back(standard ? *standard : TextStyle{"Standard", "txt"});
    for (const TextStyle& style : doc.textStyles)
        if (&style != standard)
            table.push_back(style);
    auto define = [&](const std::string& name) {
        if (name.empty())
            return;
        for (const TextStyle& style : table)
            if (platform::equalsIgnoringCase(style.name, name))
                return;
        table.push_back({name, "txt"});
    };
    for (const Entity& e : doc.entities) {
        if (const MText* m = e.get<MText>())
            define(m->style);
        else if (const Text* t = e.get<Text>())
            define(t->style);
        else if (const AttDef* a = e.get<AttDef>())
            define(a->style);
        else if (const Insert* insert = e.get<Insert>())
            for (const TaggedText& attribute : insert->attributes)
                define(attribute.style);
    }
    const Handle head = beginTable(o, ids, "STYLE", table.size());
    for (const TextStyle& style : table)
        writeTextStyle(o, ids, head, style);
    o.pair(0, "ENDTAB");
}

void writeLayers(Out& o, Handles& ids, const Document& doc) {
    const Handle table = beginTable(o, ids, "LAYER", doc.layers.size());
    for (auto& l : doc.layers) {
        beginRecord(o, "LAYER", ids.orFresh(l.handle), table, "AcDbLayerTableRecord", l.name,
                    l.frozen ? 1 : 0);
        o.integer(62, l.on ? l.color : -l.color);
        if (l.trueColor & kTrueColor)
            o.integer(420, l.trueColor & 0xFFFFFF);
        o.pair(6, l.linetype.empty() ? "CONTINUOUS" : l.linetype);
        o.integer(290, l.plottable ? 1 : 0);
        if (l.lineweight != kLineweightDefault)
            o.integer(370, l.lineweight);
    }
    o.pair(0, "ENDTAB");
}

void writeBlockRecords(Out& o, Handles& ids, const Document& doc) {
    const Handle table = beginTable(o, ids, "BLOCK_RECORD", doc.blocks.size());
    for (auto& b : doc.blocks) {
        beginRecord(o, "BLOCK_RECORD", b.handle, table, "AcDbBlockTableRecord", b.name, 0);
        if (b.layout)
            o.handle(340, b.layout);
    }
    o.pair(0, "ENDTAB");
}

// A table of one record a CAD program wants in every drawing: the active viewport, the
// standard text and dimension styles, its own application name.
void writeOneRecordTable(Out& o, Handles& ids, const char* type, const char* subclass,
                         const char* name) {
    const Handle table = beginTable(o, ids, type, 1);
    beginRecord(o, type, ids.fresh(), table, subclass, name, 0);
    o.pair(0, "ENDTAB");
}

// The paper-space flag and the layer that the entity's record and each of its sub-records carry.
void spaceAndLayer(Out& o, const Entity& e, bool paper) {
    if (paper)
        o.integer(67, 1);
    o.pair(8, e.layer);
}

void writeText(Out& o, const Text& t) {
    o.pair(100, "AcDbText");
    o.point(10, t.position);
    o.real(40, t.height);
    o.pair(1, t.text);
    o.real(50, t.rotation);
    o.real(41, t.widthFactor);
    if (t.oblique != 0)
        o.real(51, t.oblique);
    if (!t.style.empty())
        o.pair(7, t.style);
    o.integer(72, t.hAlign);
    if (t.hAlign != 0 || t.vAlign != 0)
        o.point(11, t.alignPoint);
}

// A spline of fit points goes as those points and its end tangents; one of control points
// with its knots and weights when they fit its points, else cubic (or of the highest degree
// its points allow) with clamped, evenly spaced knots, as it is drawn.
void writeSpline(Out& o, const Spline& g) {
    o.pair(100, "AcDbSpline");
    o.integer(70, (g.closed ? 1 : 0) | 8);
    auto n = static_cast<long long>(g.points.size());
    if (g.fitPoints) {
        o.integer(71, 3);
        o.integer(72, 0);
        o.integer(73, 0);
        o.integer(74, n);
        o.real(44, 1e-10);
        if (g.startTangent)
            o.point(12, *g.startTangent);
        if (g.endTangent)
            o.point(13, *g.endTangent);
        for (auto& p : g.points)
            o.point(11, p);
        return;
    }
    const bool own = g.degree >= 1 && g.knots.size() == static_cast<std::size_t>(n + g.degree + 1);
    const long long degree = own ? g.degree : std::clamp(n - 1, 1LL, 3LL);
    const bool weighted = own && g.weights.size() == static_cast<std::size_t>(n);
    o.integer(71, degree);
    o.integer(72, n + degree + 1);
    o.integer(73, n);
    o.integer(74, 0);
    for (long long k = 0; k < n + degree + 1; ++k)
        o.real(40, own ? g.knots[k]
                       : static_cast<double>(
                             std::clamp<long long>(k - degree, 0, std::max(n - degree, 0LL))));
    if (weighted)
        for (double w : g.weights)
            o.real(41, w);
    for (auto& p : g.points)
        o.point(10, p);
}

void writeExtrusion(Out& o, const Entity& e) {
    if (e.extrusion != Vec3{0, 0, 1})
        o.point(210, e.extrusion);
}

void writeHeader(Out& o, Handles& ids, const Entity& e, bool paper, const char* type) {
    o.pair(0, type);
    o.handle(5, ids.orFresh(e.handle));
    o.handle(330, e.owner);
    o.pair(100, "AcDbEntity");
    spaceAndLayer(o, e, paper);
    if (!e.linetype.empty())
        o.pair(6, e.linetype);
    if (e.color != kColorByLayer)
        o.integer(62, e.color);
    if (e.trueColor & kTrueColor)
        o.integer(420, e.trueColor & 0xFFFFFF);
    if (e.lineweight != kLineweightByLayer)
        o.integer(370, e.lineweight);
    if (e.linetypeScale != 1)
        o.real(48, e.linetypeScale);
}

// The header of a record that belongs to an entity (a vertex, an attribute, the end of their
// sequence): a handle of its own, the entity its owner, the entity's layer.
void writeSubHeader(Out& o, Handles& ids, const Entity& e, bool paper, const char* type) {
    Entity header;
    header.layer = e.layer;
    header.owner = e.handle;
    writeHeader(o, ids, header, paper, type);
}

void writeVertices(Out& o, Handles& ids, const Entity& e, const Vertices& v, bool paper,
                   bool lightweight) {
    const std::optional<double> constant = constantWidth(v);
    auto widthAt = [&](std::size_t k) {
        return k < v.widths.size() ? v.widths[k] : SegmentWidth{};
    };
    if (lightweight) {
        o.pair(100, "AcDbPolyline");
        o.integer(90, static_cast<long long>(v.points.size()));
        o.integer(70, v.closed ? 1 : 0);
        if (constant && *constant != 0)
            o.real(43, *constant);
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
        writeSubHeader(o, ids, e, paper, "VERTEX");
        o.pair(100, "AcDbVertex");
        o.pair(100, "AcDb2dVertex");
        o.point(10, v.points[k]);
        if (constant != 0.0) {
            o.real(40, widthAt(k).start);
            o.real(41, widthAt(k).end);
        }
        if (k < v.bulges.size() && v.bulges[k] != 0)
            o.real(42, v.bulges[k]);
    }
}

void writeHatchPattern(Out& o, const std::vector<HatchLine>& pattern) {
    o.integer(78, static_cast<long long>(pattern.size()));
    for (const HatchLine& line : pattern) {
        o.real(53, line.angle);
        o.real(43, line.base.x);
        o.real(44, line.base.y);
        o.real(45, line.offset.x);
        o.real(46, line.offset.y);
        o.integer(79, static_cast<long long>(line.dashes.size()));
        for (double dash : line.dashes)
            o.real(49, dash);
    }
}

void writeHatch(Out& o, const Hatch& h) {
    o.pair(100, "AcDbHatch");
    o.point(10, {});
    o.point(210, {0, 0, 1});
    o.pair(2, h.solidFill ? "SOLID" : "ANSI31");
    o.integer(70, h.solidFill ? 1 : 0);
    o.integer(71, 0);
    o.integer(91, static_cast<long long>(h.loopStarts.size()));
    for (std::size_t k = 0; k < h.loopStarts.size(); ++k) {
        std::size_t from = h.loopStarts[k];
        std::size_t to = k + 1 < h.loopStarts.size() ? h.loopStarts[k + 1] : h.points.size();
        to = std::min(to, h.points.size());
        from = std::min(from, to);
        // A loop of line edges joining its points, last back to first.
        std::vector<Vec3> loop(h.points.begin() + from, h.points.begin() + to);
        o.integer(92, 1);
        o.integer(93, static_cast<long long>(loop.size()));
        for (std::size_t v = 0; v < loop.size(); ++v) {
            const Vec3& p = loop[v];
            const Vec3& q = loop[(v + 1) % loop.size()];
            o.integer(72, 1);
            o.real(10, p.x);
            o.real(20, p.y);
            o.real(11, q.x);
            o.real(21, q.y);
        }
        o.integer(97, 0);
    }
    o.integer(75, 0);
    o.integer(76, 1);
    if (!h.solidFill) {
        o.real(52, 0);
        o.real(41, 1);
        o.integer(77, 0);
        writeHatchPattern(o, h.pattern);
    }
    o.integer(98, 0);
}

void writeMText(Out& o, const MText& m) {
    o.pair(100, "AcDbMText");
    o.point(10, m.position);
    o.real(40, m.height);
    o.real(41, m.width);
    o.integer(71, m.attachment);
    if (!m.style.empty())
        o.pair(7, m.style);
    // Long texts go in chunks of 250 bytes, cut between UTF-8 characters.
    std::string_view rest = m.text;
    while (rest.size() > 250) {
        std::size_t cut = 250;
        while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80)
            --cut;
        o.pair(3, rest.substr(0, cut));
        rest.remove_prefix(cut);
    }
    o.pair(1, rest);
    double r = m.rotation * std::numbers::pi / 180;
    o.point(11, {std::cos(r), std::sin(r), 0});
}

// An insert's attributes follow it, closed by a SEQEND.
void writeAttributes(Out& o, Handles& ids, const Entity& e, const Insert& insert, bool paper) {
    for (const TaggedText& a : insert.attributes) {
        writeSubHeader(o, ids, e, paper, "ATTRIB");
        writeText(o, a);
        o.pair(100, "AcDbAttribute");
        o.pair(2, a.tag);
        o.integer(70, a.invisible ? 1 : 0);
        o.integer(74, a.vAlign);
        writeExtrusion(o, e);
    }
    writeSubHeader(o, ids, e, paper, "SEQEND");
}

void writeEntity(Out& o, Handles& ids, const Document& doc, const Entity& e, bool paper) {
    writeHeader(o, ids, e, paper, dxfTypeName(e.type()));
    e.visit([&](const auto& g) {
        using Kind = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<Kind, Line>) {
            o.pair(100, "AcDbLine");
            o.point(10, g.start);
            o.point(11, g.end);
        } else if constexpr (std::is_same_v<Kind, Point>) {
            o.pair(100, "AcDbPoint");
            o.point(10, g.position);
        } else if constexpr (std::is_same_v<Kind, LwPolyline>) {
            writeVertices(o, ids, e, g, paper, true);
        } else if constexpr (std::is_same_v<Kind, Polyline>) {
            writeVertices(o, ids, e, g, paper, false);
            writeSubHeader(o, ids, e, paper, "SEQEND");
        } else if constexpr (std::is_same_v<Kind, Circle> || std::is_same_v<Kind, Arc>) {
            o.pair(100, "AcDbCircle");
            o.point(10, g.center);
            o.real(40, g.radius);
        }
        if constexpr (std::is_same_v<Kind, Arc>) { // an arc: a circle and its angles
            o.pair(100, "AcDbArc");
            o.real(50, g.startAngle);
            o.real(51, g.endAngle);
        } else if constexpr (std::is_same_v<Kind, Ellipse>) {
            o.pair(100, "AcDbEllipse");
            o.point(10, g.center);
            o.point(11, g.majorAxis);
            o.real(40, g.ratio);
            o.real(41, g.startParam);
            o.real(42, g.endParam);
        } else if constexpr (std::is_same_v<Kind, Spline>) {
            writeSpline(o, g);
        } else if constexpr (std::is_same_v<Kind, Text>) {
            writeText(o, g);
            o.pair(100, "AcDbText");
            o.integer(73, g.vAlign);
        } else if constexpr (std::is_same_v<Kind, AttDef>) {
            writeText(o, g);
            o.pair(100, "AcDbAttributeDefinition");
            o.pair(3, g.tag);
            o.pair(2, g.tag);
            o.integer(70, g.invisible ? 1 : 0);
            o.integer(74, g.vAlign);
        } else if constexpr (std::is_same_v<Kind, MText>) {
            writeMText(o, g);
        } else if constexpr (std::is_same_v<Kind, Insert>) {
            o.pair(100, "AcDbBlockReference");
            if (!g.attributes.empty())
                o.integer(66, 1);
            o.pair(2, g.block);
            o.point(10, g.position);
            o.real(41, g.scale.x);
            o.real(42, g.scale.y);
            o.real(43, g.scale.z);
            o.real(50, g.rotation);
            if (g.columns > 1 || g.rows > 1) {
                o.integer(70, g.columns);
                o.integer(71, g.rows);
                o.real(44, g.columnSpacing);
                o.real(45, g.rowSpacing);
            }
        } else if constexpr (std::is_base_of_v<Corners, Kind>) {
            o.pair(100, std::is_same_v<Kind, Face3d> ? "AcDbFace" : "AcDbTrace");
            for (int k = 0; k < 4; ++k)
                o.point(10 + k, g.corners[k]);
        } else if constexpr (std::is_same_v<Kind, Hatch>) {
            writeHatch(o, g);
        } else if constexpr (std::is_same_v<Kind, Viewport>) {
            o.pair(100, "AcDbViewport");
            o.point(10, g.center);
            o.real(40, g.width);
            o.real(41, g.height);
            o.integer(68, 1);
            o.integer(69, g.id);
            o.point(12, g.viewCenter);
            o.real(45, g.viewHeight);
            for (const std::string& name : g.frozenLayers)
                if (const Layer* layer = doc.findLayer(name); layer && layer->handle != 0)
                    o.handle(341, layer->handle);
        } else if constexpr (std::is_same_v<Kind, Region>) {
            o.pair(100, "AcDbModelerGeometry");
            o.integer(70, 1);
        } else if constexpr (std::is_same_v<Kind, Dimension>) {
            auto at = [&](std::size_t k) { return k < g.points.size() ? g.points[k] : Vec3{}; };
            o.pair(100, "AcDbDimension");
            if (!g.block.empty())
                o.pair(2, g.block);
            o.point(10, at(0));
            o.point(11, at(1));
            o.integer(70, g.aligned ? 1 : 0);
            o.pair(1, g.text);
            o.pair(100, "AcDbAlignedDimension");
            o.point(13, at(2));
            o.point(14, at(3));
            if (!g.aligned)
                o.pair(100, "AcDbRotatedDimension");
        }
    });
    if (e.type() != EntityType::Polyline) // a polyline's comes before its vertices
        writeExtrusion(o, e);
    if (auto* insert = e.get<Insert>(); insert && !insert->attributes.empty())
        writeAttributes(o, ids, e, *insert, paper);
    if (auto* mtext = e.get<MText>()) // further columns as texts of their own
        for (const MText& column : mtext->columns) {
            Entity header;
            header.layer = e.layer;
            header.color = e.color;
            header.trueColor = e.trueColor;
            header.owner = e.owner;
            writeHeader(o, ids, header, paper, "MTEXT");
            writeMText(o, column);
        }
}

// The groups the common header of a kept record holds that writeHeader writes from the
// entity as it is now.
bool headerGroup(int code) {
    for (int written : {5, 330, 67, 8, 6, 62, 370, 48})
        if (code == written)
            return true;
    return false;
}

// An entity written again as it was read, under its handle and owner and with its layer,
// colour, linetype and lineweight as they are now. Its reactors and extension dictionary go:
// they name objects this file does not hold.
// Calls take(code, value) for each kept group but the reactors and extension dictionary, which
// name objects this file does not hold.
template <class Take> void forEachKeptGroup(const KeptGroups& kept, Take take) {
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const int code = kept.code(k);
        const std::string_view value = kept.value(k);
        if (code == 102 &&
            (value.starts_with("{ACAD_REACTORS") || value.starts_with("{ACAD_XDICTIONARY"))) {
            while (k + 1 < kept.size() && !(kept.code(k) == 102 && kept.value(k) == "}"))
                ++k;
            continue;
        }
        take(code, value);
    }
}

void writeKept(Out& o, Handles& ids, const Entity& e, bool paper) {
    writeHeader(o, ids, e, paper, dxfTypeName(e));
    const KeptGroups& kept = *e.kept;
    const bool recoloured = e.color != kept.color || e.trueColor != kept.trueColor;
    bool header = true; // up to the first subclass after the entity's own
    forEachKeptGroup(kept, [&](int code, std::string_view value) {
        const bool entityMarker = code == 100 && value.starts_with("AcDbEntity");
        if (code == 100 && !entityMarker)
            header = false;
        if (header &&
            (entityMarker || headerGroup(code) || code == 420 || (recoloured && code == 430)))
            return;
        o.pair(code, value);
    });
}

// The dimension style table: "Standard", which every drawing has, then the drawing's own, each
// written again as it was read, under its handle, in this table.
void writeDimensionStyles(Out& o, Handles& ids, const Document& doc) {
    bool standard = false;
    for (const KeptRecord& style : doc.dimensionStyles)
        standard |= platform::equalsIgnoringCase(style.name, "Standard");
    const Handle table =
        beginTable(o, ids, "DIMSTYLE", doc.dimensionStyles.size() + (standard ? 0 : 1));
    if (!standard)
        beginRecord(o, "DIMSTYLE", ids.fresh(), table, "AcDbDimStyleTableRecord", "Standard", 0);
    for (const KeptRecord& style : doc.dimensionStyles) {
        o.pair(0, "DIMSTYLE");
        o.handle(105, ids.orFresh(style.handle));
        o.handle(330, table);
        bool owner = false; // the record's own owner goes: this table owns it here
        forEachKeptGroup(*style.groups, [&](int code, std::string_view value) {
            if (code == 105 || (code == 330 && !owner)) {
                owner |= code == 330;
                return;
            }
            o.pair(code, value);
        });
    }
    o.pair(0, "ENDTAB");
}

void writeEntities(Out& o, Handles& ids, const Document& doc, const Block& b, bool paper) {
    // A kind read as another, or not read at all, goes as it was read; one known only by its
    // parts that was not read (made here) has nothing to write.
    for (Handle h : b.entities) {
        const Entity* e = doc.entity(h);
        if (e && e->kept)
            writeKept(o, ids, *e, paper);
        else if (e && e->readAs == ReadAs::Itself && !e->get<Parts>())
            writeEntity(o, ids, doc, *e, paper);
    }
}

void writeBlocks(Out& o, Handles& ids, const Document& doc) {
    for (auto& b : doc.blocks) {
        o.pair(0, "BLOCK");
        o.handle(5, ids.fresh());
        o.handle(330, b.handle);
        o.pair(100, "AcDbEntity");
        o.pair(8, "0");
        o.pair(100, "AcDbBlockBegin");
        o.pair(2, b.name);
        o.integer(70, 0);
        o.point(10, b.base);
        o.pair(3, b.name);
        o.pair(1, "");
        bool inEntities =
            Document::sameName(b.name, kModelSpace) || Document::sameName(b.name, kPaperSpace);
        if (!inEntities)
            writeEntities(o, ids, doc, b, false);
        o.pair(0, "ENDBLK");
        o.handle(5, ids.fresh());
        o.handle(330, b.handle);
        o.pair(100, "AcDbEntity");
        o.pair(8, "0");
        o.pair(100, "AcDbBlockEnd");
    }
}

// An object's owner, which its reactors name too; the root dictionary has none.
void ownedBy(Out& o, Handle owner) {
    if (owner != 0) {
        o.pair(102, "{ACAD_REACTORS");
        o.handle(330, owner);
        o.pair(102, "}");
    }
    o.handle(330, owner);
}

void writeLayouts(Out& o, const Document& doc, Handle dictionary) {
    for (auto& l : doc.layouts) {
        const auto& s = l.plot;
        o.pair(0, "LAYOUT");
        o.handle(5, l.handle);
        ownedBy(o, dictionary);
        o.pair(100, "AcDbPlotSettings");
        o.pair(1, "");
        o.pair(2, s.configName);
        o.pair(4, s.canonicalMediaName);
        o.pair(6, "");
        o.pair(7, s.styleSheet);
        o.real(46, s.plotOrigin.x);
        o.real(47, s.plotOrigin.y);
        o.real(48, s.windowLowerLeft.x);
        o.real(49, s.windowLowerLeft.y);
        o.real(140, s.windowUpperRight.x);
        o.real(141, s.windowUpperRight.y);
        o.real(142, s.customNumerator);
        o.real(143, s.customDenominator);
        o.integer(70, (s.centerPlot ? 4 : 0) | (s.useStandardScale ? 16 : 0) |
                          (s.plotWithPlotStyles ? 32 : 0) | (s.plotWithLineweights ? 128 : 0));
        o.integer(72, s.paperUnits);
        o.integer(73, s.plotRotation);
        o.integer(74, static_cast<int>(s.plotType));
        o.integer(75, s.standardScale);
        o.pair(100, "AcDbLayout");
        o.pair(1, l.name);
        o.integer(70, 1);
        o.integer(71, l.tabOrder);
        o.handle(330, l.block);
    }
}

// A dictionary: `owner` (none for the root) owns it and is told of changes to it.
void writeDictionary(Out& o, Handle handle, Handle owner,
                     const std::vector<std::pair<std::string, Handle>>& entries) {
    o.pair(0, "DICTIONARY");
    o.handle(5, handle);
    ownedBy(o, owner);
    o.pair(100, "AcDbDictionary");
    o.integer(281, 1);
    for (const auto& [name, entry] : entries) {
        o.pair(3, name);
        o.handle(350, entry);
    }
}

// The objects: the root dictionary, the group dictionary (empty) and the layout dictionary
// owning the layouts.
void writeObjects(Out& o, Handles& ids, const Document& doc) {
    const Handle root = ids.fresh(), groups = ids.fresh(), layouts = ids.fresh();
    writeDictionary(o, root, 0, {{"ACAD_GROUP", groups}, {"ACAD_LAYOUT", layouts}});
    writeDictionary(o, groups, root, {});
    std::vector<std::pair<std::string, Handle>> entries;
    for (const Layout& l : doc.layouts)
        entries.emplace_back(l.name, l.handle);
    writeDictionary(o, layouts, root, entries);
    writeLayouts(o, doc, layouts);
}

} // namespace

std::string handleText(Handle h) {
    char buf[20];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, h, 16);
    return platform::asciiUpper(std::string_view(buf, static_cast<std::size_t>(p - buf)));
}

std::string formatDxf(const Document& doc) {
    // The body first: the header's handle seed goes past every handle it gives.
    Handles ids(doc);
    Out o;
    o.section("CLASSES");
    o.pair(0, "ENDSEC");
    o.section("TABLES");
    writeOneRecordTable(o, ids, "VPORT", "AcDbViewportTableRecord", "*Active");
    writeLinetypes(o, ids, doc);
    writeLayers(o, ids, doc);
    writeTextStyles(o, ids, doc);
    for (const char* empty : {"VIEW", "UCS"}) {
        beginTable(o, ids, empty, 0);
        o.pair(0, "ENDTAB");
    }
    writeOneRecordTable(o, ids, "APPID", "AcDbRegAppTableRecord", "ACAD");
    writeDimensionStyles(o, ids, doc);
    writeBlockRecords(o, ids, doc);
    o.pair(0, "ENDSEC");
    o.section("BLOCKS");
    writeBlocks(o, ids, doc);
    o.pair(0, "ENDSEC");
    o.section("ENTITIES");
    for (auto& b : doc.blocks) {
        if (Document::sameName(b.name, kModelSpace))
            writeEntities(o, ids, doc, b, false);
    }
    for (auto& b : doc.blocks) {
        if (Document::sameName(b.name, kPaperSpace))
            writeEntities(o, ids, doc, b, true);
    }
    o.pair(0, "ENDSEC");
    o.section("OBJECTS");
    writeObjects(o, ids, doc);
    o.pair(0, "ENDSEC");
    o.pair(0, "EOF");

    Out header;
    header.pair(999, "Morvane");
    header.section("HEADER");
    header.pair(9, "$ACADVER");
    header.pair(1, "AC1015");
    header.pair(9, "$DWGCODEPAGE");
    header.pair(3, kWrittenCodePage);
    header.pair(9, "$HANDSEED");
    header.handle(5, ids.seed(doc));
    header.pair(9, "$LTSCALE");
    header.real(40, doc.ltscale);
    header.pair(9, "$PSLTSCALE");
    header.integer(70, doc.psltscale ? 1 : 0);
    if (doc.pdmode != 0 || doc.pdsize != 0) { // how points are drawn, when not the default
        header.pair(9, "$PDMODE");
        header.integer(70, doc.pdmode);
        header.pair(9, "$PDSIZE");
        header.real(40, doc.pdsize);
    }
    header.pair(9, "$CLAYER");
    header.pair(8, doc.currentLayer);
    header.pair(0, "ENDSEC");
    return std::move(header.text()) + o.text();
}

void writeDxf(const Document& doc, const std::filesystem::path& path) {
    auto text = formatDxf(doc);
    auto temp = path;
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw DxfError("cannot write " + path.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw DxfError("cannot write " + path.string());
    }
}

} // namespace morvane::drawing
