// DXF reading in one pass over the group codes, ASCII or binary: each object's groups are
// gathered (views into the text, numbers read with from_chars when asked for) and turned
// into the model at once. Texts are decoded by the file's code page as they are taken.

#include "drawing/dimension.h"
#include "drawing/dxf.h"
#include "drawing/dxf_internal_groups.h"
#include "drawing/dxf_internal_tables.h"
#include "drawing/geometry.h"
#include "drawing/mline.h"
#include "drawing/multileader.h"
#include "drawing/proxy_graphics.h"
#include "drawing/spline_curve.h"
#include "drawing/table.h"
#include "drawing/text_codec.h"
#include "platform/text_case.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace morvane::drawing {
namespace {

using namespace dxf;

constexpr double kDeg = 180.0 / std::numbers::pi;
const std::string kModelSpace = "*Model_Space";
const std::string kPaperSpace = "*Paper_Space";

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

// The groups of a spline's curve beside its points: degree, knots, weights, end tangents.
void readSplineCurve(const Group& g, Spline& s) {
    auto tangent = [&](std::optional<Vec3>& t, int code) {
        if (!t)
            t = Vec3{};
        setPoint(*t, g, code);
    };
    switch (g.code) {
    case 71:
        s.degree = g.small(3);
        break;
    case 40:
        s.knots.push_back(g.real());
        break;
    case 41:
        s.weights.push_back(g.real(1));
        break;
    case 12:
    case 22:
    case 32:
        tangent(s.startTangent, 12);
        break;
    case 13:
    case 23:
    case 33:
        tangent(s.endTangent, 13);
        break;
    default:
        break;
    }
}

PlotSettings readPlotSettings(const Groups& r) {
    PlotSettings s;
    auto text = [&](int code, std::string& out) {
        if (auto* g = after(r, "AcDbPlotSettings", code))
            out = std::string(g->text());
    };
    auto real = [&](int code, double& out) {
        if (auto* g = after(r, "AcDbPlotSettings", code))
            out = g->real(out);
    };
    auto integer = [&](int code, int& out) {
        if (auto* g = after(r, "AcDbPlotSettings", code))
            out = g->small(out);
    };
    text(2, s.configName);
    text(4, s.canonicalMediaName);
    text(7, s.styleSheet);
    real(46, s.plotOrigin.x);
    real(47, s.plotOrigin.y);
    real(48, s.windowLowerLeft.x);
    real(49, s.windowLowerLeft.y);
    real(140, s.windowUpperRight.x);
    real(141, s.windowUpperRight.y);
    real(142, s.customNumerator);
    real(143, s.customDenominator);
    integer(72, s.paperUnits);
    integer(73, s.plotRotation);
    s.plotRotation = ((s.plotRotation % 4) + 4) % 4;
    int type = static_cast<int>(s.plotType);
    integer(74, type);
    if (type >= 0 && type <= 5)
        s.plotType = static_cast<PlotType>(type);
    integer(75, s.standardScale);
    int flags = -1;
    integer(70, flags);
    if (flags >= 0) {
        s.centerPlot = flags & 4;
        s.useStandardScale = flags & 16;
        s.plotWithPlotStyles = flags & 32;
        s.plotWithLineweights = flags & 128;
    }
    return s;
}

// Counts an entity states beyond anything the file could hold mark it as damaged.
void checkCounts(std::string_view type, const Groups& r, std::size_t fileSize) {
    static const std::map<std::string_view, std::vector<int>> counted = {
        {"LWPOLYLINE", {90}}, {"SPLINE", {72, 73, 74}}, {"HATCH", {78, 79, 91, 93, 95, 96, 97, 98}},
        {"LEADER", {76}},     {"MLINE", {72, 73}},
    };
    auto it = counted.find(type);
    if (it == counted.end())
        return;
    for (const Group& g : r)
        for (int code : it->second)
            if (g.code == code) {
                const long long n = g.integer(-1);
                if (n < 0 || static_cast<unsigned long long>(n) > fileSize)
                    throw DxfError("damaged entity: count out of range");
            }
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The rotation (degrees) of a direction in the plane of an extrusion, for a text whose
// direction is given in world coordinates.
double directionAngle(const Vec3& direction) {
    return std::atan2(direction.y, direction.x) * kDeg;
}

// What a hatch is filled with, from the groups after its boundary: the pattern lines (78, then
// 53, 43-46, 79 and 49 for each) and a gradient (450 not 0), which fills solid with its first
// colour (the first 63 after 453).
void readHatchFill(const Groups& r, std::size_t n, Hatch& h) {
    std::size_t k = 0;
    while (k < n && r[k].code != 78)
        ++k;
    HatchLine* line = nullptr;
    for (; k < n; ++k) {
        const Group& g = r[k];
        if (g.code == 53) {
            line = &h.pattern.emplace_back();
            line->angle = g.real();
        } else if (!line) {
            continue;
        } else if (g.code >= 43 && g.code <= 46) {
            double* fields[] = {&line->base.x, &line->base.y, &line->offset.x, &line->offset.y};
            *fields[g.code - 43] = g.real();
        } else if (g.code == 49) {
            line->dashes.push_back(g.real());
        } else if (g.code == 98 || g.code == 450 || g.code == 1001) {
            break; // seed points, gradient or extended data: the pattern is over
        }
    }
    bool gradient = false, colours = false;
    for (std::size_t q = 0; q < n; ++q) {
        const Group& g = r[q];
        if (g.code == 450)
            gradient = g.integer() != 0;
        else if (g.code == 453)
            colours = true;
        else if (g.code == 63 && colours && gradient && h.fillColour < 0)
            h.fillColour = g.small(-1);
    }
    if (gradient)
        h.solidFill = true;
    if (h.fillColour < 1 || h.fillColour > 255)
        h.fillColour = -1;
}

// A hatch's boundary loops, flattened: polyline loops by their vertices (bulges as short
// arcs), edge loops by their lines, arcs, ellipse arcs and splines, the curved edges kept
// beside their points.
void readHatch(const Groups& r, std::size_t from, Hatch& h) {
    std::size_t p = from;
    const std::size_t end = r.size();
    auto next = [&](int code) -> std::size_t { // the next group of `code` after p
        for (std::size_t q = p + 1; q < end; ++q)
            if (r[q].code == code)
                return q;
        return end;
    };
    auto realAfter = [&](int code) {
        const std::size_t q = next(code);
        if (q == end)
            return 0.0;
        p = q;
        return r[q].real();
    };
    // An arc edge of centre (cx, cy), major axis (mx, my) and minor-to-major ratio, swept
    // between the angles (degrees) that follow it, counter-clockwise unless 73 says 0.
    auto addArcEdge = [&](double cx, double cy, double mx, double my, double ratio) {
        double a0 = realAfter(50) / kDeg, a1 = realAfter(51) / kDeg;
        const std::size_t direction = next(73);
        if (direction != end && r[direction].integer() == 0) {
            a0 = -a0;
            a1 = -a1;
        }
        if (a1 < a0)
            a1 += 2 * std::numbers::pi;
        Ellipse arc{{cx, cy, 0}, {mx, my, 0}, ratio, a0, a1};
        const std::size_t first = h.points.size();
        for (const Vec3& point : ellipseArcPoints(arc, 0))
            h.points.push_back(point);
        h.curves.push_back({first, h.points.size() - first, std::move(arc)});
    };
    // A spline edge: degree, rational, periodic, knot and control point counts, knots, then
    // control points each with its weight when rational (its fit points after are left).
    auto addSplineEdge = [&]() {
        Spline s;
        for (std::size_t q = p + 1; q < end; ++q) {
            const Group& g = r[q];
            if (g.code == 94)
                s.degree = g.small(3);
            else if (g.code == 40)
                s.knots.push_back(g.real());
            else if (g.code == 10)
                s.points.push_back({g.real(), 0, 0});
            else if (g.code == 20 && !s.points.empty())
                s.points.back().y = g.real();
            else if (g.code == 42 && !s.points.empty())
                s.weights.resize(s.points.size(), 1), s.weights.back() = g.real(1);
            else if (g.code != 73 && g.code != 74 && g.code != 95 && g.code != 96)
                break;
            p = q;
        }
        if (!s.weights.empty())
            s.weights.resize(s.points.size(), 1);
        // An edge without control points goes by its fit points (97 and its 11s) and tangents.
        if (s.points.empty() && p + 2 < end && r[p + 1].code == 97 && r[p + 2].code == 11) {
            s.knots.clear();
            s.fitPoints = true;
            for (std::size_t q = p + 2; q < end; ++q) {
                const Group& g = r[q];
                if (g.code == 11)
                    s.points.push_back({g.real(), 0, 0});
                else if (g.code == 21 && !s.points.empty())
                    s.points.back().y = g.real();
                else if (g.code == 12 || g.code == 22 || g.code == 13 || g.code == 23) {
                    std::optional<Vec3>& tangent = g.code % 10 == 2 ? s.startTangent : s.endTangent;
                    if (!tangent)
                        tangent = Vec3{};
                    setPoint(*tangent, g, g.code % 10 == 2 ? 12 : 13);
                } else {
                    break;
                }
                p = q;
            }
        }
        const std::size_t first = h.points.size();
        for (const Vec3& point : flattenCurve(splineCurve(s), 0))
            h.points.push_back(point);
        h.curves.push_back({first, h.points.size() - first, std::move(s)});
    };
    const long long loops = r[from].integer();
    for (long long loop = 0; loop < loops; ++loop) {
        const std::size_t flags = next(92);
        if (flags == end)
            return;
        p = flags;
        h.loopStarts.push_back(h.points.size());
        const std::size_t count = next(93);
        if (count == end)
            return;
        p = count;
        const long long n = r[count].integer();
        if (r[flags].integer() & 2) { // polyline loop, a bulge (42) after a vertex's arc
            Vertices loop;
            loop.closed = true;
            for (long long v = 0; v < n && next(10) != end; ++v) {
                double x = realAfter(10), y = realAfter(20);
                loop.points.push_back({x, y, 0});
                loop.bulges.push_back(p + 1 < end && r[p + 1].code == 42 ? r[++p].real() : 0);
            }
            for (const Vec3& point : bulgedPath(loop))
                h.points.push_back(point);
            continue;
        }
        for (long long edge = 0; edge < n; ++edge) {
            const std::size_t kind = next(72);
            if (kind == end)
                return;
            p = kind;
            switch (r[kind].integer()) {
            case 1: {
                double x0 = realAfter(10), y0 = realAfter(20);
                double x1 = realAfter(11), y1 = realAfter(21);
                h.points.push_back({x0, y0, 0});
                h.points.push_back({x1, y1, 0});
                break;
            }
            case 2: {
                double cx = realAfter(10), cy = realAfter(20), rad = realAfter(40);
                addArcEdge(cx, cy, rad, 0, 1);
                break;
            }
            case 3: {
                double cx = realAfter(10), cy = realAfter(20);
                double mx = realAfter(11), my = realAfter(21), ratio = realAfter(40);
                addArcEdge(cx, cy, mx, my, ratio);
                break;
            }
            case 4:
                addSplineEdge();
                break;
            default:
                return;
            }
        }
    }
}

// A multileader's record, read group by group: after CONTEXT_DATA{ its context (the content,
// the arrowhead's size) with a LEADER{ section per branch holding the branch's LEADER_LINE{
// vertices; after the context's closing 301 its own properties (line type and colour, dogleg,
// the arrowhead block, the content's colours).
class MultiLeaderReading {
  public:
    void take(const Group& g) {
        switch (in_) {
        case In::Start:
            if (g.code == 300 && g.text() == "CONTEXT_DATA{")
                in_ = In::Context;
            break;
        case In::Context:
            context(g);
            break;
        case In::Branch:
            branch(g);
            break;
        case In::Line:
            if (g.code == 305)
                in_ = In::Branch;
            else if (g.code == 10)
                m_.branches.back().lines.back().push_back({g.real(), 0, 0});
            else if ((g.code == 20 || g.code == 30) && !m_.branches.back().lines.back().empty())
                setPoint(m_.branches.back().lines.back().back(), g, 10);
            break;
        case In::Properties:
            properties(g);
            break;
        }
    }

    Handle textStyle() const { return textStyle_ ? textStyle_ : styleTextStyle_; }

    // The multileader read, its blocks named by their records.
    MultiLeader finish(const std::unordered_map<Handle, std::string>& blockNames,
                       const TextDecoder& decoder) {
        m_.doglegShown &= landing_;
        if (!contextArrowSize_)
            m_.arrowSize = styleArrowSize_ * scale_;
        if (auto arrow = blockNames.find(arrowRecord_); arrow != blockNames.end())
            m_.arrowBlock = arrow->second;
        if (hasText_) {
            text_.text = decoder.decode(content_);
            text_.rotation = textDirection_.x != 0 || textDirection_.y != 0
                                 ? directionAngle(textDirection_)
                                 : textAngle_ * kDeg;
            m_.text = std::move(text_);
        }
        if (auto name = blockNames.find(blockRecord_); hasBlock_ && name != blockNames.end()) {
            block_.block = name->second;
            m_.block = std::move(block_);
        }
        return std::move(m_);
    }

  private:
    void context(const Group& g) {
        setPoint(text_.position, g, 12);
        setPoint(textDirection_, g, 13);
        setPoint(block_.position, g, 15);
        setPoint(block_.scale, g, 16);
        switch (g.code) {
        case 302:
            m_.branches.emplace_back();
            landingUnset_ = false;
            in_ = In::Branch;
            break;
        case 301:
            in_ = In::Properties;
            break;
        case 40:
            scale_ = g.real(1);
            break;
        case 140:
            m_.arrowSize = g.real();
            contextArrowSize_ = true;
            break;
        case 290:
            hasText_ = g.integer() != 0;
            break;
        case 304:
            content_ += g.value;
            break;
        case 340:
            textStyle_ = g.handle();
            break;
        case 41:
            text_.height = g.real();
            break;
        case 43:
            text_.width = g.real();
            break;
        case 42:
            textAngle_ = g.real(); // radians
            break;
        case 171:
            text_.attachment = std::clamp(g.small(1), 1, 9);
            break;
        case 90:
            m_.textColour = static_cast<PackedColour>(g.integer());
            break;
        case 296:
            hasBlock_ = g.integer() != 0;
            break;
        case 341:
            blockRecord_ = g.handle();
            break;
        case 46:
            block_.rotation = g.real() * kDeg;
            break;
        case 93:
            m_.blockColour = static_cast<PackedColour>(g.integer());
            break;
        default:
            break;
        }
    }

    // A branch's last point (10) ends its lines unless 290 says it is not set; the landing
    // line leaves it along 11 for the length 40.
    void branch(const Group& g) {
        MultiLeaderBranch& b = m_.branches.back();
        if (g.code == 304) {
            b.lines.emplace_back();
            in_ = In::Line;
        } else if (g.code == 303) {
            if (landingUnset_)
                b.landing.reset();
            in_ = In::Context;
        } else if (g.code == 10 || g.code == 20 || g.code == 30) {
            setPoint(b.landing ? *b.landing : b.landing.emplace(), g, 10);
        } else if (g.code == 290) {
            landingUnset_ = g.integer() == 0;
        } else if (g.code == 40) {
            b.doglegLength = g.real();
        } else {
            setPoint(b.dogleg, g, 11);
        }
    }

    void properties(const Group& g) {
        switch (g.code) {
        case 170:
            m_.linesShown = g.integer() != 0;
            break;
        case 91:
            m_.lineColour = static_cast<PackedColour>(g.integer());
            break;
        case 171:
            m_.lineweight = lineweightOf(&g, kLineweightByBlock);
            break;
        case 290:
            landing_ = g.integer() != 0;
            break;
        case 291:
            m_.doglegShown = g.integer() != 0;
            break;
        case 342:
            arrowRecord_ = g.handle();
            break;
        case 42:
            styleArrowSize_ = g.real();
            break;
        case 343:
            styleTextStyle_ = g.handle();
            break;
        case 92:
            m_.textColour = static_cast<PackedColour>(g.integer());
            break;
        case 93:
            m_.blockColour = static_cast<PackedColour>(g.integer());
            break;
        default:
            break;
        }
    }

    enum class In { Start, Context, Branch, Line, Properties } in_ = In::Start;
    MultiLeader m_;
    MText text_;
    Insert block_;
    std::string content_;
    Vec3 textDirection_;
    double textAngle_ = 0, scale_ = 1, styleArrowSize_ = 0;
    bool hasText_ = false, hasBlock_ = false, contextArrowSize_ = false, landing_ = true;
    bool landingUnset_ = false; // the branch being read says its last point is not set
    Handle blockRecord_ = 0, arrowRecord_ = 0, textStyle_ = 0, styleTextStyle_ = 0;
};

struct LayoutInfo {
    Handle handle = 0;
    std::string name;
    int tabOrder = 0;
    Handle blockRecord = 0;
    PlotSettings plot;
};

// A block as read, with its entities in file order.
struct BlockInfo {
    std::string name;
    Handle record = 0;
    Vec3 base;
    std::vector<std::shared_ptr<Entity>> entities;
};

class Reader {
  public:
    explicit Reader(std::string_view data) : data_(data), stream_(data) {}

    // `release(offset)` is told, now and then, that the text before offset is needed no more.
    Document read(const std::function<void(std::size_t)>& release = {}) {
        release_ = release;
        readGroups();
        Document doc;
        assemble(doc);
        doc.kindsNotRead = std::move(kindsNotRead_);
        return doc;
    }

  private:
    // ---- the pass over the groups ----

    void readGroups() {
        Group g;
        bool have = stream_.next(g);
        while (have && g.code != 0) // comments before the first object
            have = stream_.next(g);
        if (!have)
            throw DxfError("empty file");
        if (g.text() != "SECTION")
            throw DxfError("not a DXF file");
        Groups record;
        while (have) {
            const std::string_view type = g.text();
            if (type == "EOF")
                return; // whatever follows is no part of the drawing
            record.clear();
            while ((have = stream_.next(g)) && g.code != 0)
                record.push_back(g);
            take(type, record);
            // Only the value of the group just read still points into the text, at its end.
            const std::size_t live = g.value.size() + 2;
            if (release_ && have && stream_.position() > live)
                release_(stream_.position() - live);
        }
        // A file cut short after its last section is whole; one cut inside a section is not.
        if (!section_.empty())
            throw DxfError("truncated file: no EOF");
    }

    void take(std::string_view type, const Groups& r) {
        if (type == "SECTION") {
            const Group* name = find(r, 2);
            section_ = name ? std::string(name->text()) : "?";
            if (section_ == "HEADER")
                tables_.readHeader(r);
            return;
        }
        if (type == "ENDSEC") {
            endSequence();
            section_.clear();
            return;
        }
        checkCounts(type, r, data_.size());
        if (section_ == "TABLES") {
            tables_.take(type, r);
        } else if (section_ == "BLOCKS") {
            if (type == "BLOCK")
                beginBlock(r);
            else if (type == "ENDBLK") {
                endSequence();
                block_ = nullptr;
            } else if (block_)
                entity(type, r, *block_);
        } else if (section_ == "ENTITIES") {
            entity(type, r, spaceOf(r));
        } else if (section_ == "OBJECTS" && type == "LAYOUT") {
            layout(r);
        } else if (section_ == "OBJECTS" && type == "MLINESTYLE") {
            mlineStyle(r);
        } else if (section_ == "OBJECTS" && type == "TABLESTYLE") {
            tableStyle(r);
        }
    }

    std::string text(const Group& g) const { return texts_.text(g); }
    std::string rawText(const Group& g) const { return texts_.rawText(g); }

    const TextDecoder& decoderOf(const Groups& r, std::size_t n) const {
        return texts_.decoderOf(r, n);
    }

    void beginBlock(const Groups& r) {
        endSequence();
        auto info = std::make_unique<BlockInfo>();
        for (const Group& g : r) {
            if (g.code == 2)
                info->name = text(g);
            else if (g.code == 330)
                info->record = g.handle();
            else
                setPoint(info->base, g, 10);
        }
        blocks_.push_back(std::move(info));
        block_ = blocks_.back().get();
    }

    BlockInfo& spaceOf(const Groups& r) {
        const bool paper = intOf(r, 67) == 1;
        std::unique_ptr<BlockInfo>& space = paper ? paperEntities_ : modelEntities_;
        if (!space) {
            space = std::make_unique<BlockInfo>();
            space->name = paper ? kPaperSpace : kModelSpace;
        }
        return *space;
    }

    void layout(const Groups& r) {
        LayoutInfo l;
        if (const Group* h = find(r, 5))
            l.handle = h->handle();
        auto* name = after(r, "AcDbLayout", 1);
        auto* tab = after(r, "AcDbLayout", 71);
        auto* record = after(r, "AcDbLayout", 330);
        l.name = name ? text(*name) : "";
        l.tabOrder = tab ? tab->small() : 0;
        l.blockRecord = record ? record->handle() : 0;
        l.plot = readPlotSettings(r);
        if (!l.name.empty())
            layouts_.push_back(std::move(l));
    }

    // ---- entities ----

    // The groups every kind shares; the position of the first group of the kind's own data
    // is not needed: kinds read the groups they know and skip the rest.
    void common(const Groups& r, Entity& e) {
        // An embedded object (group 101) holds values of its own: none of its groups are the
        // entity's. The true colour is the common section's, not a kind's own 420.
        bool commonSection = true;
        for (std::size_t k = 0, n = ownGroups(r); k < n; ++k) {
            const Group& g = r[k];
            switch (g.code) {
            case 100:
                commonSection = g.text() == "AcDbEntity";
                break;
            case 420:
                if (commonSection && !e.trueColor)
                    e.trueColor = trueColor(g);
                break;
            case 5:
                e.handle = g.handle();
                break;
            case 8:
                if (!g.text().empty()) // a stray empty layer group names no layer
                    e.layer = text(g);
                break;
            case 62:
                e.color = g.small(kColorByLayer);
                break;
            case 6:
                e.linetype = linetypeName(g);
                break;
            case 48: {
                const double scale = g.real(1);
                e.linetypeScale = scale > 0 ? scale : 1;
                break;
            }
            case 370:
                e.lineweight = lineweightOf(&g, kLineweightByLayer);
                break;
            case 210:
            case 220:
            case 230:
                setPoint(e.extrusion, g, 210);
                break;
            default:
                break;
            }
        }
        if (e.layer.empty())
            e.layer = "0";
        if (!finite(e.extrusion) || e.extrusion == Vec3{})
            e.extrusion = {0, 0, 1};
    }

    void entity(std::string_view type, const Groups& r, BlockInfo& owner) {
        if (type == "VERTEX") {
            vertex(r);
            return;
        }
        if (type == "ATTRIB") {
            attribute(r);
            return;
        }
        if (type == "SEQEND") {
            endSequence();
            return;
        }
        endSequence();
        auto e = std::make_shared<Entity>();
        common(r, *e);
        if (!geometry(type, r, *e)) {
            // Not drawn, yet kept in its place so that a save loses nothing.
            ++kindsNotRead_[std::string(type)];
            Parts none;
            none.dxfType = std::string(type);
            none.className = lastSubclass(r, r.size());
            e->geometry = std::move(none);
            e->readAs = ReadAs::Kept;
        }
        if (e->readAs != ReadAs::Itself || type == "REGION")
            e->kept = keptGroups(r, e->color, e->trueColor);
        if (type == "MTEXT")
            linkColumns(r, e.get());
        owner.entities.push_back(e);
        if (type == "POLYLINE")
            polyline_ = e.get();
        else if (type == "INSERT")
            insert_ = e.get();
    }

    // Older files keep each further column of a text in columns as an MTEXT of its own, named
    // in the first one's extended data; those become columns of the first.
    void linkColumns(const Groups& r, Entity* first) {
        bool inList = false;
        for (const Group& g : r) {
            if (g.code == 1000)
                inList = g.text() == "ACAD_MTEXT_COLUMNS_BEGIN";
            else if (inList && g.code == 1005 && g.handle() != 0)
                columnOf_.emplace(g.handle(), first);
        }
    }

    void endSequence() {
        if (polyline_)
            fitWidths(*polyline_->vertices());
        polyline_ = nullptr;
        insert_ = nullptr;
    }

    bool geometry(std::string_view type, const Groups& r, Entity& e) {
        const std::size_t n = ownGroups(r);
        auto each = [&](auto&& f) {
            for (std::size_t k = 0; k < n; ++k)
                f(r[k]);
        };
        if (type == "LINE") {
            Line l;
            each([&](const Group& g) {
                setPoint(l.start, g, 10);
                setPoint(l.end, g, 11);
            });
            e.geometry = l;
        } else if (type == "POINT") {
            Point p;
            each([&](const Group& g) { setPoint(p.position, g, 10); });
            e.geometry = p;
        } else if (type == "CIRCLE" || type == "ARC") {
            Arc a;
            each([&](const Group& g) {
                setPoint(a.center, g, 10);
                if (g.code == 40)
                    a.radius = g.real();
                else if (g.code == 50)
                    a.startAngle = g.real();
                else if (g.code == 51)
                    a.endAngle = g.real();
            });
            if (type == "CIRCLE")
                e.geometry = Circle{a.center, a.radius};
            else
                e.geometry = a;
        } else if (type == "ELLIPSE") {
            Ellipse el;
            each([&](const Group& g) {
                setPoint(el.center, g, 10);
                setPoint(el.majorAxis, g, 11);
                if (g.code == 40)
                    el.ratio = g.real(1);
                else if (g.code == 41)
                    el.startParam = g.real();
                else if (g.code == 42)
                    el.endParam = g.real(2 * std::numbers::pi);
            });
            e.geometry = el;
        } else if (type == "LWPOLYLINE") {
            e.geometry = lwPolyline(r, n);
        } else if (type == "POLYLINE") {
            Polyline p;
            int flags = 0;
            each([&](const Group& g) {
                if (g.code == 70)
                    flags = g.small();
                else if (g.code == 30)
                    elevation_ = g.real();
                else if (g.code == 40)
                    defaultWidth_.start = g.real();
                else if (g.code == 41)
                    defaultWidth_.end = g.real();
            });
            if (!find(r, 40) && !find(r, 41))
                defaultWidth_ = {};
            p.closed = flags & 1;
            p.is3d = (flags & (8 | 16 | 64)) != 0;
            polyface_ = flags & 64;
            e.geometry = std::move(p);
        } else if (type == "SPLINE") {
            Spline s;
            std::vector<Vec3> fit;
            each([&](const Group& g) {
                if (g.code == 70)
                    s.closed = g.small() & 1;
                else if (g.code == 10)
                    s.points.push_back({g.real(), 0, 0});
                else if ((g.code == 20 || g.code == 30) && !s.points.empty())
                    setPoint(s.points.back(), g, 10);
                else if (g.code == 11)
                    fit.push_back({g.real(), 0, 0});
                else if ((g.code == 21 || g.code == 31) && !fit.empty())
                    setPoint(fit.back(), g, 11);
                else
                    readSplineCurve(g, s);
            });
            if (s.points.empty()) {
                s.points = std::move(fit);
                s.fitPoints = true;
            }
            e.geometry = std::move(s);
        } else if (type == "TEXT") {
            Text t;
            readText(r, n, t, 73);
            e.geometry = std::move(t);
        } else if (type == "ATTDEF") {
            AttDef a;
            readTagged(r, n, a);
            e.geometry = std::move(a);
        } else if (type == "MTEXT") {
            e.geometry = mtext(r, n, e.extrusion);
        } else if (type == "INSERT") {
            Insert i;
            each([&](const Group& g) {
                setPoint(i.position, g, 10);
                switch (g.code) {
                case 2:
                    i.block = text(g);
                    break;
                case 41:
                    i.scale.x = g.real(1);
                    break;
                case 42:
                    i.scale.y = g.real(1);
                    break;
                case 43:
                    i.scale.z = g.real(1);
                    break;
                case 50:
                    i.rotation = g.real();
                    break;
                case 70:
                    i.columns = std::max(1, g.small(1));
                    break;
                case 71:
                    i.rows = std::max(1, g.small(1));
                    break;
                case 44:
                    i.columnSpacing = g.real();
                    break;
                case 45:
                    i.rowSpacing = g.real();
                    break;
                default:
                    break;
                }
            });
            e.geometry = std::move(i);
        } else if (type == "SOLID" || type == "TRACE" || type == "3DFACE") {
            Corners c;
            bool fourth = false;
            each([&](const Group& g) {
                for (int k = 0; k < 4; ++k)
                    setPoint(c.corners[k], g, 10 + k);
                fourth |= g.code == 13;
            });
            if (!fourth) // three corners: the last one doubles
                c.corners[3] = c.corners[2];
            if (type == "SOLID")
                e.geometry = Solid{c};
            else if (type == "TRACE")
                e.geometry = Trace{c};
            else
                e.geometry = Face3d{c};
        } else if (type == "HATCH") {
            Hatch h;
            h.solidFill = intOf(r, 70) == 1;
            double elevation = 0;
            for (std::size_t k = 0; k < n; ++k) {
                if (r[k].code == 30)
                    elevation = r[k].real();
                if (r[k].code == 91) {
                    readHatch(r, k, h);
                    break;
                }
            }
            for (Vec3& p : h.points)
                p.z = elevation;
            readHatchFill(r, n, h);
            e.geometry = std::move(h);
        } else if (type == "VIEWPORT") {
            Viewport v;
            each([&](const Group& g) {
                setPoint(v.center, g, 10);
                setPoint(v.viewCenter, g, 12);
                if (g.code == 40)
                    v.width = g.real();
                else if (g.code == 41)
                    v.height = g.real();
                else if (g.code == 45)
                    v.viewHeight = g.real();
                else if (g.code == 69)
                    v.id = g.small();
                else if (g.code == 341)
                    if (auto layer = tables_.layerByHandle.find(g.handle());
                        layer != tables_.layerByHandle.end())
                        v.frozenLayers.push_back(layer->second);
            });
            v.viewCenter.z = 0;
            e.geometry = v;
        } else if (type == "REGION") {
            e.geometry = Region{};
        } else if (type == "DIMENSION") {
            e.geometry = dimension(r, n);
            pendingDimensions_.push_back(
                {&e, dimensionDefinition(r, n, e.extrusion), tables_.dimensionStyleOf(r, n)});
        } else if (type == "ARC_DIMENSION") {
            e.geometry = dimension(r, n);
            e.readAs = ReadAs::ArcDimension;
        } else if (type == "LARGE_RADIAL_DIMENSION") {
            e.geometry = dimension(r, n);
            e.readAs = ReadAs::LargeRadialDimension;
        } else if (type == "ACAD_TABLE") {
            e.geometry = tableReference(r, n);
            e.readAs = ReadAs::Table;
            pendingTables_.push_back({&e, tableGrid(r, n), tableStyleOf(r, n)});
        } else if (type == "LEADER") {
            e.geometry = leaderParts(r, n);
            e.readAs = ReadAs::Leader;
        } else if (type == "WIPEOUT") {
            e.geometry = wipeoutMask(r, n);
            e.readAs = ReadAs::Wipeout;
        } else if (type == "IMAGE") {
            e.geometry = imageFrame(r, n);
            e.readAs = ReadAs::Image;
        } else if (type == "SHAPE") {
            e.geometry = shapeFrame(r, n);
            e.readAs = ReadAs::Shape;
        } else if (type == "TOLERANCE") {
            e.geometry = toleranceText(r, n);
            e.readAs = ReadAs::Tolerance;
        } else if (type == "MULTILEADER") {
            e.geometry = Parts{multiLeaderParts(multiLeader(r, n), e.layer)};
            e.readAs = ReadAs::MultiLeader;
        } else if (type == "MLINE") {
            mline(r, n, e);
        } else if (type == "XLINE" || type == "RAY") {
            Vec3 base, direction;
            for (std::size_t k = 0; k < n; ++k) {
                setPoint(base, r[k], 10);
                setPoint(direction, r[k], 11);
            }
            const double length = std::hypot(direction.x, direction.y, direction.z);
            if (!(length > 0) || !std::isfinite(length))
                return false;
            e.geometry = Line{base,
                              {base.x + direction.x / length, base.y + direction.y / length,
                               base.z + direction.z / length}};
            e.readAs = type == "XLINE" ? ReadAs::XLine : ReadAs::Ray;
        } else {
            return proxy(type, r, n, e);
        }
        return true;
    }

    // A proxy entity, or an entity of a class this reader does not know, drawn by the proxy
    // graphics it carries, under its own type and class (its last subclass marker); without
    // any it is a kind not read. Graphics cut short by damage are drawn as far as they go and
    // counted. Lights and cameras never plot, whatever their graphics show.
    bool proxy(std::string_view type, const Groups& r, std::size_t n, Entity& e) {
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
    std::string lastSubclass(const Groups& r, std::size_t n) const {
        std::string name;
        for (std::size_t k = 0; k < n; ++k)
            if (r[k].code == 100)
                name = text(r[k]);
        return name;
    }

    std::shared_ptr<const KeptGroups> keptGroups(const Groups& r, int color,
                                                 std::uint32_t trueColor = 0) const {
        return texts_.keptGroups(r, color, trueColor);
    }

    LwPolyline lwPolyline(const Groups& r, std::size_t n) {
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
        for (Vec3& v : p.points)
            v.z = elevation;
        for (SegmentWidth& w : widths) {
            if (w.start == -1)
                w.start = constant;
            if (w.end == -1)
                w.end = constant;
        }
        p.widths = std::move(widths);
        fitWidths(p);
        return p;
    }

    void vertex(const Groups& r) {
        if (!polyline_)
            return;
        Vertices& v = *polyline_->vertices();
        const int flags = intOf(r, 70);
        // Faces of a polyface mesh and the frame of a spline fit are no vertices of the shape.
        if ((polyface_ && !(flags & 64)) || (flags & 16))
            return;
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

    void attribute(const Groups& r) {
        if (!insert_)
            return;
        TaggedText a;
        readTagged(r, ownGroups(r), a);
        insert_->get<Insert>()->attributes.push_back(std::move(a));
    }

    void readText(const Groups& r, std::size_t n, Text& t, int vAlignCode) {
        const TextDecoder& decoder = decoderOf(r, n);
        bool aligned = false;
        for (std::size_t k = 0; k < n; ++k) {
            const Group& g = r[k];
            setPoint(t.position, g, 10);
            setPoint(t.alignPoint, g, 11);
            aligned |= g.code == 11;
            if (g.code == 1)
                t.text = decoder.decode(g.value);
            else if (g.code == 40)
                t.height = g.real();
            else if (g.code == 50)
                t.rotation = g.real();
            else if (g.code == 41)
                t.widthFactor = g.real(1);
            else if (g.code == 51)
                t.oblique = g.real();
            else if (g.code == 72)
                t.hAlign = g.small();
            else if (g.code == vAlignCode)
                t.vAlign = g.small();
            else if (g.code == 7)
                t.style = text(g);
        }
        if (!aligned)
            t.alignPoint = t.position;
    }

    void readTagged(const Groups& r, std::size_t n, TaggedText& a) {
        readText(r, n, a, 74);
        if (const Group* tag = find(r, 2))
            a.tag = text(*tag);
        a.invisible = intOf(r, 70) & 1;
    }

    MText mtext(const Groups& r, std::size_t n, const Vec3& extrusion) {
        MText m;
        std::string chunks, last;
        Vec3 direction;
        bool hasDirection = false;
        double angle = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const Group& g = r[k];
            setPoint(m.position, g, 10);
            if (g.code == 11 || g.code == 21 || g.code == 31) {
                setPoint(direction, g, 11);
                hasDirection = true;
            }
            switch (g.code) {
            case 1:
                last = g.value;
                break;
            case 3:
                chunks += g.value;
                break;
            case 7:
                m.style = text(g);
                break;
            case 40:
                m.height = g.real();
                break;
            case 41:
                m.width = g.real();
                break;
            case 50:
                angle = g.real(); // radians
                break;
            case 71:
                m.attachment = g.small(1);
                break;
            default:
                break;
            }
        }
        m.text = decoderOf(r, n).decode(chunks + last);
        if (hasDirection && (direction.x != 0 || direction.y != 0)) {
            m.rotation = directionAngle(direction);
        } else {
            // The angle turns in the plane of the extrusion: onto the world from there.
            Transform ocs = ocsTransform(extrusion);
            const Vec3 d = ocs.apply({std::cos(angle), std::sin(angle), 0});
            m.rotation = directionAngle(d);
        }
        return m;
    }

    Dimension dimension(const Groups& r, std::size_t n) {
        Dimension d;
        Vec3 points[6];
        bool given[6] = {};
        static const int codes[6] = {10, 11, 13, 14, 15, 16};
        for (std::size_t k = 0; k < n; ++k) {
            const Group& g = r[k];
            for (int i = 0; i < 6; ++i)
                if (g.code == codes[i] || g.code == codes[i] + 10 || g.code == codes[i] + 20) {
                    setPoint(points[i], g, codes[i]);
                    given[i] = true;
                }
            if (g.code == 2)
                d.block = text(g);
            else if (g.code == 1)
                d.text = rawText(g);
            else if (g.code == 70)
                d.aligned = (g.small() & 7) == 1;
        }
        d.points = {points[0], points[1]};
        for (int i = 2; i < 6; ++i)
            if (given[i])
                d.points.push_back(points[i]);
        return d;
    }

    // What a dimension is drawn from when the drawing has no picture of it.
    DimensionDefinition dimensionDefinition(const Groups& r, std::size_t n,
                                            const Vec3& extrusion) const {
        DimensionDefinition d;
        d.extrusion = extrusion;
        for (std::size_t k = 0; k < n; ++k) {
            const Group& g = r[k];
            setPoint(d.definition, g, 10);
            setPoint(d.textMiddle, g, 11);
            setPoint(d.points[0], g, 13);
            setPoint(d.points[1], g, 14);
            setPoint(d.points[2], g, 15);
            setPoint(d.arcPoint, g, 16);
            if (g.code == 70)
                d.type = g.small();
            else if (g.code == 50)
                d.angle = g.real();
            else if (g.code == 53)
                d.textRotation = g.real();
            else if (g.code == 1)
                d.text = decoderOf(r, n).decode(g.value);
        }
        return d;
    }

    // The parts of the dimensions whose picture block is missing or empty, from their
    // definition and style, once the blocks and the styles they name are known.
    void makeDimensionParts() {
        std::unordered_set<std::string> drawn; // upper-cased names of blocks with entities
        for (const auto& info : blocks_)
            if (!info->entities.empty())
                drawn.insert(platform::asciiUpper(info->name));
        const std::function<bool(const std::string&)> hasBlock = [&](const std::string& name) {
            return drawn.count(platform::asciiUpper(name)) != 0;
        };
        for (PendingDimension& pending : pendingDimensions_) {
            const Dimension* d = pending.entity->get<Dimension>();
            if (!d || hasBlock(d->block))
                continue;
            DimStyle& style = pending.style;
            std::string* arrows[3] = {&style.arrow, &style.arrow1, &style.arrow2};
            for (int k = 0; k < 3; ++k)
                if (auto name = tables_.blockNames.find(style.arrowHandles[k]);
                    style.arrowHandles[k] != 0 && name != tables_.blockNames.end())
                    *arrows[k] = name->second;
            for (const TextStyle& text : tables_.textStyles)
                if (style.textStyleHandle != 0 && text.handle == style.textStyleHandle)
                    style.textStyle = text.name;
            // A text style of fixed height sets the text's height, whatever DIMTXT says.
            for (const TextStyle& text : tables_.textStyles)
                if (platform::equalsIgnoringCase(
                        text.name, style.textStyle.empty() ? "Standard" : style.textStyle)) {
                    if (text.height > 0 && std::isfinite(text.height))
                        style.textHeight = text.height / (style.scale > 0 ? style.scale : 1);
                    style.textWidthFactor = text.widthFactor;
                    break;
                }
            pending.entity->get<Dimension>()->parts =
                dimensionParts(pending.definition, style, hasBlock);
        }
        std::vector<PendingDimension>().swap(pendingDimensions_);
    }

    // A table is drawn by the anonymous block it references, placed at its insertion point
    // and turned to its direction (11): a block reference without scale, rows or columns.
    Insert tableReference(const Groups& r, std::size_t n) {
        Insert table;
        Vec3 direction{1, 0, 0};
        for (std::size_t k = 0; k < n; ++k) {
            const Group& g = r[k];
            setPoint(table.position, g, 10);
            setPoint(direction, g, 11);
            if (g.code == 2 && table.block.empty())
                table.block = text(g);
        }
        if (direction.x != 0 || direction.y != 0)
            table.rotation = directionAngle(direction);
        return table;
    }

    // The handle of a table's style (342 after its AcDbTable marker).
    static Handle tableStyleOf(const Groups& r, std::size_t n) {
        bool table = false;
        for (std::size_t k = 0; k < n; ++k) {
            table = table || (r[k].code == 100 && r[k].text() == "AcDbTable");
            if (table && r[k].code == 342)
                return r[k].handle();
        }
        return 0;
    }

    // A table's grid from its own groups (after its AcDbTable marker): the insertion point
    // (10) and direction (11), row heights (141) and column widths (142), then per cell (171
    // on) its span (175 columns, 176 rows), fill (283 on, 63 colour) and borders (visibility
    // 289, 285, 286, 288 and colour 69, 65, 66, 68: top, right, bottom, left). A cell's value
    // (301 to 304) holds groups of its own.
    TableGrid tableGrid(const Groups& r, std::size_t n) const {
        TableGrid grid;
        std::size_t k = 0;
        while (k < n && !(r[k].code == 100 && r[k].text() == "AcDbTable"))
            setPoint(grid.position, r[k++], 10);
        TableCell* cell = nullptr;
        bool filled = false, inValue = false;
        int fillColour = -1;
        auto finish = [&] {
            if (cell)
                cell->background = filled ? fillColour : -1;
        };
        for (; k < n; ++k) {
            const Group& g = r[k];
            if (inValue) {
                inValue = !(g.code == 304 && g.text() == "ACVALUE_END");
                continue;
            }
            if (!cell) {
                setPoint(grid.position, g, 10);
                setPoint(grid.direction, g, 11);
            }
            const int side = g.code == 289 || g.code == 69   ? 0
                             : g.code == 285 || g.code == 65 ? 1
                             : g.code == 286 || g.code == 66 ? 2
                             : g.code == 288 || g.code == 68 ? 3
                                                             : -1;
            if (g.code == 141 && !cell)
                grid.rowHeights.push_back(g.real());
            else if (g.code == 142 && !cell)
                grid.columnWidths.push_back(g.real());
            else if (g.code == 171) {
                finish();
                cell = &grid.cells.emplace_back();
                filled = false;
                fillColour = -1;
            } else if (!cell) {
                continue;
            } else if (g.code == 301 && g.text() == "CELL_VALUE") {
                inValue = true;
            } else if (g.code == 175) {
                cell->columns = g.small(1);
            } else if (g.code == 176) {
                cell->rows = g.small(1);
            } else if (g.code == 283) {
                filled = g.integer() != 0;
            } else if (g.code == 63) {
                fillColour = g.small(-1);
            } else if (side >= 0 && g.code > 100) {
                cell->borderShown[side] = g.integer(1) != 0;
            } else if (side >= 0) {
                const int colour = g.small(kColorByBlock);
                cell->borderColour[side] = colour >= 0 && colour <= 256 ? colour : kColorByBlock;
            }
        }
        finish();
        return grid;
    }

    // A table style's borders as its first kind of cell (data cells) has them: visibility
    // (284 on) and colour (64 on), in the order of TableBorders.
    void tableStyle(const Groups& r) {
        const Group* handle = find(r, 5);
        if (!handle)
            return;
        TableBorders borders;
        std::array<bool, 6> shownSeen{}, colourSeen{};
        for (const Group& g : r) {
            if (g.code >= 284 && g.code <= 289 && !shownSeen[g.code - 284]) {
                shownSeen[g.code - 284] = true;
                borders.shown[g.code - 284] = g.integer(1) != 0;
            } else if (g.code >= 64 && g.code <= 69 && !colourSeen[g.code - 64]) {
                colourSeen[g.code - 64] = true;
                borders.colour[g.code - 64] = std::clamp(g.small(kColorByBlock), 0, 256);
            }
        }
        tableStyles_.emplace(handle->handle(), borders);
    }

    // Tables whose block draws no borders (no lines at all, or no block) are drawn by their
    // grid's backgrounds, their block and the grid's borders, in that order.
    void makeTableParts() {
        std::unordered_map<std::string, const BlockInfo*> byName;
        for (const auto& info : blocks_)
            byName.emplace(platform::asciiUpper(info->name), info.get());
        for (PendingTable& pending : pendingTables_) {
            const Insert* table = pending.entity->get<Insert>();
            auto block = table ? byName.find(platform::asciiUpper(table->block)) : byName.end();
            const bool hasLines =
                block != byName.end() &&
                std::any_of(block->second->entities.begin(), block->second->entities.end(),
                            [](const std::shared_ptr<Entity>& e) {
                                const EntityType t = e->type();
                                return t == EntityType::Line || t == EntityType::LwPolyline ||
                                       t == EntityType::Polyline;
                            });
            if (!table || hasLines)
                continue;
            if (auto style = tableStyles_.find(pending.style); style != tableStyles_.end())
                pending.grid.borders = style->second;
            std::vector<Entity> parts = tableGridParts(pending.grid);
            if (parts.empty())
                continue;
            Entity content;
            content.color = kColorByBlock;
            content.lineweight = kLineweightByBlock;
            content.geometry = *table;
            content.extrusion = pending.entity->extrusion;
            const auto borders = std::find_if(parts.begin(), parts.end(), [](const Entity& e) {
                return e.type() == EntityType::Line;
            });
            parts.insert(borders, std::move(content));
            pending.entity->geometry = Parts{std::move(parts)};
        }
        std::vector<PendingTable>().swap(pendingTables_);
    }

    // A leader: its line through its vertices (10), in world coordinates, and where its
    // arrowhead is on (71), a closed filled arrow of its dimension style's size at the first.
    Parts leaderParts(const Groups& r, std::size_t n) {
        Polyline path;
        path.is3d = true;
        for (std::size_t k = 0; k < n; ++k) {
            const Group& g = r[k];
            if (g.code == 10)
                path.points.push_back({g.real(), 0, 0});
            else if ((g.code == 20 || g.code == 30) && !path.points.empty())
                setPoint(path.points.back(), g, 10);
        }
        path.bulges.assign(path.points.size(), 0);
        Parts parts;
        auto add = [&](Geometry geometry) {
            Entity& part = parts.entities.emplace_back();
            part.color = kColorByBlock;
            part.lineweight = kLineweightByBlock;
            part.geometry = std::move(geometry);
        };
        const bool arrow =
            intOf(r, 71, 1) != 0 && path.points.size() >= 2 && !(path.points[0] == path.points[1]);
        const Vec3 tip = arrow ? path.points[0] : Vec3{}, from = arrow ? path.points[1] : Vec3{};
        add(std::move(path));
        if (arrow) {
            const DimStyle style = tables_.dimensionStyleOf(r, n);
            add(closedArrow(tip, from, style.scaled(style.arrowSize, 2.5)));
        }
        return parts;
    }

    // A multileader, its text decoded by the style it names.
    MultiLeader multiLeader(const Groups& r, std::size_t n) const {
        MultiLeaderReading reading;
        for (std::size_t k = 0; k < n; ++k)
            reading.take(r[k]);
        return reading.finish(tables_.blockNames, texts_.decoderOfStyle(reading.textStyle()));
    }

    // A raster image is drawn as the frame of its picture: from the insertion point (10) along
    // the pixel vectors (11 across, 12 up) times the size in pixels (13, 23).
    Polyline imageFrame(const Groups& r, std::size_t n) {
        Vec3 origin, u{1, 0, 0}, v{0, 1, 0}, size{1, 1, 0};
        for (std::size_t k = 0; k < n; ++k) {
            setPoint(origin, r[k], 10);
            setPoint(u, r[k], 11);
            setPoint(v, r[k], 12);
            setPoint(size, r[k], 13);
        }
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

    // A shape's glyphs live in a font file the drawing does not carry: it is drawn as a square
    // of its size (40) from its insertion point (10), turned by its rotation (50).
    Polyline shapeFrame(const Groups& r, std::size_t n) {
        Vec3 origin;
        double size = 1, rotation = 0;
        for (std::size_t k = 0; k < n; ++k) {
            setPoint(origin, r[k], 10);
            if (r[k].code == 40)
                size = r[k].real();
            else if (r[k].code == 50)
                rotation = r[k].real() * std::numbers::pi / 180;
        }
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

    // A feature control frame's text (1) from its insertion point (10) along its direction (11),
    // its compartments' %%v separators shown as vertical bars, at its dimension style's text
    // height.
    MText toleranceText(const Groups& r, std::size_t n) {
        const TextDecoder& decoder = decoderOf(r, n);
        MText text;
        const DimStyle style = tables_.dimensionStyleOf(r, n);
        text.height = style.scaled(style.textHeight, 2.5);
        text.attachment = 4; // middle left
        Vec3 direction{1, 0, 0};
        for (std::size_t k = 0; k < n; ++k) {
            setPoint(text.position, r[k], 10);
            setPoint(direction, r[k], 11);
            if (r[k].code == 1)
                text.text = decoder.decode(r[k].value);
        }
        for (const char* separator : {"%%v", "%%V"})
            for (std::size_t at; (at = text.text.find(separator)) != std::string::npos;)
                text.text.replace(at, 3, "|");
        text.rotation = std::atan2(direction.y, direction.x) * 180 / std::numbers::pi;
        return text;
    }

    // A wipeout masks what lies under it with the paper: a solid fill of its clip boundary
    // (14/24), given in the unit square of its picture from -0.5 to 0.5 with y down, placed by
    // the insertion point (10) and the picture's axes (11, 12). Two boundary points (71 = 1)
    // are opposite corners; none, the whole square.
    Hatch wipeoutMask(const Groups& r, std::size_t n) {
        Vec3 origin, u{1, 0, 0}, v{0, 1, 0};
        std::vector<Vec3> boundary;
        for (std::size_t k = 0; k < n; ++k) {
            const Group& g = r[k];
            setPoint(origin, g, 10);
            setPoint(u, g, 11);
            setPoint(v, g, 12);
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

    // A multiline style: its flags and fill colour, then per element (from its offset, 49 on)
    // the offset, colour and linetype.
    void mlineStyle(const Groups& r) {
        MLineStyle style;
        MLineStyle::Element* element = nullptr;
        for (std::size_t k = 0, n = ownGroups(r); k < n; ++k) {
            const Group& g = r[k];
            switch (g.code) {
            case 5:
                style.handle = g.handle();
                break;
            case 2:
                style.name = text(g);
                break;
            case 70:
                style.flags = g.small();
                break;
            case 49:
                element = &style.elements.emplace_back();
                element->offset = g.real();
                break;
            case 62:
                (element ? element->color : style.fillColor) = g.small(kColorByLayer);
                break;
            case 6:
                if (element)
                    element->linetype = linetypeName(g);
                break;
            default:
                break;
            }
        }
        mlineStyles_.push_back(std::move(style));
    }

    // A multiline's vertices (11) with their segment (12) and miter (13) directions, and per
    // element the parameters (41) that follow each 74. Its styles come later in the file, in
    // the objects section: its parts are made once they are read.
    void mline(const Groups& r, std::size_t n, Entity& e) {
        PendingMLine pending;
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
            if (vertex) {
                setPoint(vertex->position, g, 11);
                setPoint(vertex->direction, g, 12);
                setPoint(vertex->miter, g, 13);
            }
        }
        e.geometry = Parts{};
        e.readAs = ReadAs::MLine;
        pendingMLines_.push_back(std::move(pending));
    }

    // The multilines' parts, each from its style by handle, else by name, else the standard
    // two lines.
    void makeMLineParts() {
        std::unordered_map<Handle, const MLineStyle*> byHandle;
        std::unordered_map<std::string, const MLineStyle*> byName;
        for (const MLineStyle& s : mlineStyles_) {
            byHandle.emplace(s.handle, &s);
            byName.emplace(platform::asciiUpper(s.name), &s);
        }
        const MLineStyle standard = standardMLineStyle();
        for (const PendingMLine& m : pendingMLines_) {
            const MLineStyle* style = &standard;
            if (auto h = byHandle.find(m.style); m.style != 0 && h != byHandle.end())
                style = h->second;
            else if (auto name = byName.find(m.styleName); name != byName.end())
                style = name->second;
            m.entity->get<Parts>()->entities = mlineParts(m.shape, *style);
        }
        std::vector<PendingMLine>().swap(pendingMLines_);
    }

    // One width per vertex, none negative or unreadable; none at all for a polyline without
    // width.
    static void fitWidths(Vertices& v) {
        if (v.widths.empty())
            return;
        v.widths.resize(v.points.size());
        for (SegmentWidth& w : v.widths)
            for (double* x : {&w.start, &w.end})
                if (!std::isfinite(*x) || *x < 0)
                    *x = 0;
        if (constantWidth(v) == 0.0)
            v.widths.clear();
    }

    // ---- the document ----

    // Entities of kinds this reader does not take, by DXF type name.
    std::map<std::string, int> kindsNotRead_;

    // Every handle the file gives, sorted, so that a handle given twice is known and fresh
    // handles lie beyond them all (cheaper than a set of every handle claimed).
    void gatherHandles() {
        for (const Layer& l : tables_.layers)
            wanted_.push_back(l.handle);
        for (const Linetype& l : tables_.linetypeRecords)
            wanted_.push_back(l.handle);
        for (const TextStyle& style : tables_.textStyles)
            wanted_.push_back(style.handle);
        for (const KeptRecord& style : tables_.dimStyleRecords)
            wanted_.push_back(style.handle);
        for (const auto& [name, h] : tables_.recordByName)
            wanted_.push_back(h);
        for (const auto& info : blocks_) {
            wanted_.push_back(info->record);
            for (const auto& e : info->entities)
                wanted_.push_back(e->handle);
        }
        for (const LayoutInfo& l : layouts_)
            wanted_.push_back(l.handle);
        std::sort(wanted_.begin(), wanted_.end());
        maxHandle_ = wanted_.empty() ? 0 : wanted_.back();
    }

    // The handle the file wanted, unless it is none or was claimed already.
    Handle claim(Handle wanted) {
        if (wanted == 0)
            return 0;
        auto [lo, hi] = std::equal_range(wanted_.begin(), wanted_.end(), wanted);
        if (hi - lo > 1 && !claimedTwice_.insert(wanted).second)
            return 0;
        if (lo == hi && !claimedTwice_.insert(wanted).second) // not from the file
            return 0;
        return wanted;
    }
    Handle fresh() { return nextFresh_ = std::max<Handle>({nextFresh_, maxHandle_, 0xFFFFF}) + 1; }

    void assemble(Document& doc) {
        makeMLineParts();
        makeDimensionParts();
        makeTableParts();
        gatherHandles();
        for (auto& l : tables_.layers) {
            if (doc.findLayer(l.name))
                continue;
            l.handle = claim(l.handle);
            doc.layers.push_back(l);
        }
        if (!doc.findLayer("0"))
            doc.layers.insert(doc.layers.begin(), Layer{"0"});
        for (auto& l : tables_.linetypeRecords) {
            l.handle = claim(l.handle);
            doc.linetypes.push_back(std::move(l));
        }
        for (auto& style : tables_.textStyles) {
            style.handle = claim(style.handle);
            doc.textStyles.push_back(std::move(style));
        }
        for (auto& style : tables_.dimStyleRecords) {
            style.handle = claim(style.handle);
            doc.dimensionStyles.push_back(std::move(style));
        }
        assembleBlocks(doc);
        assembleLayouts(doc);
        std::vector<std::shared_ptr<Entity>> entities;
        entities.reserve(wanted_.size());
        std::map<std::string, bool> missingLayers;
        std::unordered_set<std::string> known; // folded names of the table's layers
        for (const Layer& l : doc.layers)
            known.insert(Document::folded(l.name));
        const std::string* lastLayer = nullptr; // runs of entities share a layer
        for (auto& [info, block] : placed_) {
            for (auto& e : info->entities) {
                if (auto column = columnOf_.find(e->handle);
                    column != columnOf_.end() && e->get<MText>() && column->second != e.get()) {
                    column->second->get<MText>()->columns.push_back(*e->get<MText>());
                    continue;
                }
                e->handle = claim(e->handle);
                if (e->handle == 0)
                    e->handle = fresh();
                e->owner = block->handle;
                if ((!lastLayer || *lastLayer != e->layer) &&
                    !known.count(Document::folded(e->layer)))
                    missingLayers.emplace(e->layer, true);
                lastLayer = &e->layer;
                block->entities.push_back(e->handle);
                entities.push_back(std::move(e));
            }
            std::vector<std::shared_ptr<Entity>>().swap(info->entities); // memory back now
        }
        std::vector<Handle>().swap(wanted_);
        doc.entities.assign(std::move(entities));
        for (auto& [name, _] : missingLayers)
            doc.layers.push_back(Layer{name});
        doc.ltscale = tables_.ltscale > 0 ? tables_.ltscale : 1;
        doc.psltscale = tables_.psltscale;
        doc.pdmode = tables_.pdmode;
        doc.pdsize = std::isfinite(tables_.pdsize) ? tables_.pdsize : 0;
        if (const Layer* current = doc.findLayer(tables_.currentLayer))
            doc.currentLayer = current->name;
        doc.nextHandle =
            std::max<Handle>({doc.nextHandle, tables_.handseed, maxHandle_ + 1, nextFresh_ + 1});
    }

    void assembleBlocks(Document& doc) {
        // The entities section holds model space and the active paper space.
        for (auto* space : {&modelEntities_, &paperEntities_})
            if (*space)
                blocks_.push_back(std::move(*space));
        for (auto& info : blocks_) {
            if (info->name.empty())
                continue;
            if (!doc.findBlock(info->name)) {
                Block b;
                b.name = info->name;
                b.base = finite(info->base) ? info->base : Vec3{};
                auto it = tables_.recordByName.find(platform::asciiUpper(info->name));
                b.handle = claim(it != tables_.recordByName.end() ? it->second : info->record);
                doc.blocks.push_back(std::move(b));
            }
        }
        for (auto* name : {&kModelSpace, &kPaperSpace})
            if (!doc.findBlock(*name)) {
                Block b;
                b.name = *name;
                doc.blocks.push_back(std::move(b));
            }
        for (auto& b : doc.blocks)
            if (b.handle == 0)
                b.handle = fresh();
        // Entities go to the block of their name (a second definition adds to the first).
        for (auto& info : blocks_)
            if (!info->name.empty())
                placed_.emplace_back(info.get(), doc.findBlock(info->name));
    }

    void assembleLayouts(Document& doc) {
        std::vector<std::pair<Layout, Block*>> found;
        for (auto& info : layouts_) {
            Block* block = nullptr;
            for (auto& b : doc.blocks)
                if (b.handle != 0 && b.handle == info.blockRecord)
                    block = &b;
            if (!block || block->layout != 0)
                continue;
            bool taken = false;
            for (auto& [l, b] : found)
                taken |= b == block;
            if (taken)
                continue;
            Layout l;
            l.handle = claim(info.handle);
            l.name = info.name;
            l.tabOrder = info.tabOrder;
            l.plot = info.plot;
            found.push_back({l, block});
        }
        bool model = false;
        for (auto& [l, b] : found)
            model |= Document::sameName(b->name, kModelSpace);
        if (!model)
            found.insert(found.begin(), {namedLayout("Model", 0), doc.findBlock(kModelSpace)});
        if (found.size() == 1)
            found.push_back({namedLayout("Layout1", 1), doc.findBlock(kPaperSpace)});
        for (auto& [l, b] : found) {
            if (l.handle == 0)
                l.handle = fresh();
            l.block = b->handle;
            b->layout = l.handle;
            doc.layouts.push_back(l);
        }
    }

    static Layout namedLayout(const std::string& name, int tabOrder) {
        Layout l;
        l.name = name;
        l.tabOrder = tabOrder;
        return l;
    }

    std::string_view data_;
    GroupStream stream_;
    std::function<void(std::size_t)> release_;
    std::string section_;
    GroupTexts texts_;
    TableReader tables_{texts_};
    std::optional<ProxyGraphicsTables> proxyTables_;
    std::vector<std::unique_ptr<BlockInfo>> blocks_;
    std::unique_ptr<BlockInfo> modelEntities_, paperEntities_;
    BlockInfo* block_ = nullptr; // the block being read
    std::vector<LayoutInfo> layouts_;

    // The old-style polyline whose vertices follow, and the insert whose attributes follow.
    Entity* polyline_ = nullptr;
    Entity* insert_ = nullptr;
    double elevation_ = 0;
    SegmentWidth defaultWidth_;
    bool polyface_ = false;

    std::unordered_map<Handle, Entity*> columnOf_; // a column's handle, its first text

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
    std::unordered_map<Handle, TableBorders> tableStyles_;
    std::vector<MLineStyle> mlineStyles_;
    std::vector<Handle> wanted_;
    std::unordered_set<Handle> claimedTwice_; // handles given more than once, once claimed
    Handle maxHandle_ = 0, nextFresh_ = 0;
    std::vector<std::pair<BlockInfo*, Block*>> placed_;
};

} // namespace

Document parseDxf(std::string_view content) {
    return Reader(content).read();
}

// The file mapped into memory and read from there; what has been read is handed back to the
// system as the reading goes on, so a large drawing never sits in memory twice.
Document readDxf(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DxfError("cannot open " + path.string());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw DxfError("cannot open " + path.string());
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        ::close(fd);
        return parseDxf({});
    }
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        throw DxfError("cannot read " + path.string());
    ::madvise(map, size, MADV_SEQUENTIAL);
    struct Unmap {
        void* map;
        std::size_t size;
        ~Unmap() { ::munmap(map, size); }
    } unmap{map, size};
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t released = 0;
    auto release = [&](std::size_t offset) {
        const std::size_t upTo = offset / page * page;
        if (upTo >= released + (1u << 20)) { // in steps, not a call per object
            ::madvise(static_cast<char*>(map) + released, upTo - released, MADV_DONTNEED);
            released = upTo;
        }
    };
    return Reader(std::string_view(static_cast<const char*>(map), size)).read(release);
}

} // namespace morvane::drawing
