// DXF reading in two passes over the same text. Our own pass reads what dxflib leaves out: the
// layer table with its plot flag, block records, LAYOUT objects with their plot settings, and
// the entities dxflib does not decode (VIEWPORT, ATTDEF, REGION). dxflib then decodes the
// geometry of the other entities. The text is checked first, so dxflib only ever sees well
// formed group-code pairs of bounded line length.

#include "hosts/cad/dxf.h"
#include "platform/text_case.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace morvane::hosts::cad {
namespace {

constexpr std::size_t kMaxLine = 1000; // dxflib reads lines into 1024-byte buffers
// Degrees per radian: multiply to get degrees, divide to get radians. The constant of the same
// name in the document state code is the inverse.
constexpr double kDeg = 180.0 / std::numbers::pi;
// These names serve twice: as block names in the document and as the keys of entities that lie
// outside any block definition.
const std::string kModelSpace = "*Model_Space";
const std::string kPaperSpace = "*Paper_Space";

// The value is a view into the file's text, which must outlive the pairs. It is not trimmed,
// because spaces can matter in drawing text; readers of names and numbers trim it themselves.
struct Pair {
    int code;
    std::string_view value;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The pairs up to and including "0 EOF"; the end offset of that pair in *end.
std::vector<Pair> tokenize(std::string_view text, std::size_t* end) {
    // A NUL byte does not occur in a text DXF, but does in the binary form.
    if (text.find('\0') != std::string_view::npos)
        throw DxfError("not a DXF text file");
    std::vector<Pair> pairs;
    std::size_t pos = 0;
    // Steps to the next line and returns false at the end of the text. A last line without a line
    // feed still counts.
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size())
            return false;
        std::size_t nl = text.find('\n', pos);
        std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
        line = text.substr(pos, stop - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Measured after the carriage return is removed. The margin below the 1024-byte buffer
        // leaves room for line end and terminator.
        if (line.size() > kMaxLine)
            throw DxfError("line too long");
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        return true;
    };
    std::string_view codeLine, value;
    while (nextLine(codeLine)) {
        auto c = trim(codeLine);
        // Blank lines are tolerated ahead of the first pair. Later, a blank line where a code
        // belongs means that codes and values have lost step, and it fails the check below.
        if (c.empty() && pairs.empty())
            continue;
        int code = 0;
        auto [p, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
        // The whole line must be a number: "12a" stops the parser at "a" and is rejected, as is an
        // empty line.
        if (ec != std::errc() || p != c.data() + c.size() || code < -5 || code > 1071)
            throw DxfError("not a group code: " + std::string(c.substr(0, 40)));
        if (!nextLine(value))
            throw DxfError("truncated file");
        pairs.push_back({code, value});
        // Reading stops here, so anything after the end marker is ignored. The offset lets the
        // caller cut dxflib's input at the same place.
        if (code == 0 && trim(value) == "EOF") {
            *end = pos;
            return pairs;
        }
    }
    throw DxfError(pairs.empty() ? "empty file" : "truncated file: no EOF");
}

// Text that is no number, overflows, or reads as infinity or NaN yields the fallback. Trailing
// characters are ignored, so "2.5x" gives 2.5.
double toDouble(std::string_view s, double fallback = 0) {
    s = trim(s);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && std::isfinite(v) ? v : fallback;
}

// Parsing stops at the first character that is no digit, so "3.0" gives 3. Values too wide for int
// are clamped to its limits; 5000000000 becomes 2147483647.
int toInt(std::string_view s, int fallback = 0) {
    s = trim(s);
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc())
        return static_cast<int>(toDouble(s, fallback));
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Handles are hexadecimal. Unreadable ones become 0, which the rest of the reader takes as "no
// handle" and later replaces.
Handle toHandle(std::string_view s) {
    s = trim(s);
    Handle v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return ec == std::errc() ? v : 0;
}

// One object of the file: its "0" pair and the pairs up to the next "0".
struct Record {
    // The range is half-open and points into the vector of pairs, so that vector must not change
    // while a Record is in use. last may be the vector's end and must not be dereferenced.
    const Pair* first;
    const Pair* last;
    std::string_view type() const { return trim(first->value); }
    // Returns the first match. Without from, the search starts behind the "0" pair; with it, from
    // itself is included.
    const Pair* find(int code, const Pair* from = nullptr) const {
        for (auto* p = from ? from : first + 1; p != last; ++p)
            if (p->code == code)
                return p;
        return nullptr;
    }
    std::string text(int code, std::string fallback = "") const {
        auto* p = find(code);
        return p ? std::string(p->value) : fallback;
    }
    double real(int code, double fallback = 0) const {
        auto* p = find(code);
        return p ? toDouble(p->value, fallback) : fallback;
    }
    int integer(int code, int fallback = 0) const {
        auto* p = find(code);
        return p ? toInt(p->value, fallback) : fallback;
    }
    // A point's coordinates sit at code, code + 10 and code + 20, so point(10) reads 10, 20 and
    // 30. Absent ones are 0.
    Vec3 point(int code) const { return {real(code), real(code + 10), real(code + 20)}; }
    // The pair of `code` after the subclass marker `marker` (group 100).
    const Pair* after(std::string_view marker, int code) const {
        for (auto* p = first + 1; p != last; ++p)
            if (p->code == 100 && trim(p->value) == marker)
                return find(code, p + 1);
        return nullptr;
    }
};

// A layout as stated in the file. blockRecord is matched later against the handles of the blocks
// read, to find the block that holds its content.
struct LayoutInfo {
    Handle handle = 0;
    std::string name;
    int tabOrder = 0;
    Handle blockRecord = 0;
    plot::PlotSettings plot;
};

// record comes from the BLOCK itself and is the second choice; a handle from the block record
// table takes precedence.
struct BlockInfo {
    std::string name;
    Handle record = 0;
    Vec3 base;
};

// What our own pass finds.
struct Scan {
    // Kept in file order, possibly with repeated names; the Assembler keeps the first of each.
    std::vector<Layer> layers;
    std::unordered_map<std::string, Handle> recordByName; // upper-cased block name
    std::vector<BlockInfo> blocks;
    std::vector<LayoutInfo> layouts;
    // These are decoded completely here and joined with dxflib's entities after its pass.
    std::vector<std::pair<std::string, Entity>> extras; // block key, entity
    std::unordered_set<Handle> lightweight; // LWPOLYLINE handles: dxflib reports both kinds alike
    // Name of the block that holds a dimension's drawn picture, by the dimension's handle.
    std::unordered_map<Handle, std::string> dimensionBlock;
    // dxflib hands over neither lineweights nor polyline widths: they are read here, by handle.
    std::unordered_map<Handle, int> lineweights;
    std::unordered_map<Handle, std::vector<SegmentWidth>> widths;
    // The keys are upper-cased, as block names match without regard to case. The lists restore
    // file order after the two passes are merged.
    std::unordered_map<std::string, std::vector<Handle>> order; // block key -> handles
    double ltscale = 1;
    Handle handseed = 0;
    // An estimate for reserving memory; nothing depends on its being exact.
    std::size_t entityRecords = 0;
};

plot::PlotSettings readPlotSettings(const Record& r) {
    plot::PlotSettings s;
    // The three helpers write only when the pair is present and otherwise leave the default of
    // PlotSettings. They search behind the subclass marker because a LAYOUT record reuses the same
    // codes elsewhere.
    auto text = [&](int code, std::string& out) {
        if (auto* p = r.after("AcDbPlotSettings", code))
            out = std::string(trim(p->value));
    };
    auto real = [&](int code, double& out) {
        if (auto* p = r.after("AcDbPlotSettings", code))
            out = toDouble(p->value, out);
    };
    auto integer = [&](int code, int& out) {
        if (auto* p = r.after("AcDbPlotSettings", code))
            out = toInt(p->value, out);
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
    // Brings the rotation into 0 to 3, negative values included: -1 becomes (-1 + 4) % 4 = 3, and
    // 5 becomes 1.
    s.plotRotation = ((s.plotRotation % 4) + 4) % 4;
    // Starts from the default, and a value outside 0 to 5 is dropped, so the cast cannot produce
    // an unknown plot type.
    int type = static_cast<int>(s.plotType);
    integer(74, type);
    if (type >= 0 && type <= 5)
        s.plotType = static_cast<plot::PlotType>(type);
    integer(75, s.standardScale);
    // -1 marks the flags as absent. Reading absence as 0 would switch off every option below
    // instead of keeping its default.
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

// Group 370; `fallback` when absent or beyond the weights there are (-3 to 2.11 mm).
int lineweight(const Record& r, int fallback) {
    const int v = r.integer(370, fallback);
    return v >= kLineweightDefault && v <= 211 ? v : fallback;
}

void readCommon(const Record& r, Entity& e) {
    e.handle = toHandle(r.text(5, "0"));
    e.layer = std::string(trim(r.text(8, "0")));
    // The pair can be present but blank, in which case the fallback in text() does not apply.
    if (e.layer.empty())
        e.layer = "0";
    e.color = r.integer(62, kColorByLayer);
    auto lt = std::string(trim(r.text(6)));
    // An empty linetype stands for "by layer"; Builder::add follows the same convention.
    e.linetype = platform::asciiUpper(lt) == "BYLAYER" ? "" : lt;
    e.lineweight = lineweight(r, kLineweightByLayer);
}

// A lightweight polyline's widths, one per vertex: the constant width (43) unless the vertex
// gives its own start (40) and end (41) width after its point. None when all are 0.
std::vector<SegmentWidth> lwPolylineWidths(const Record& r) {
    // Read ahead of the loop, since it seeds every vertex. With a constant of 0.5 and a second
    // vertex giving 40 = 1 and 41 = 0, the result is {0.5, 0.5}, {1, 0}.
    const double constant = r.real(43);
    std::vector<SegmentWidth> widths;
    for (auto* p = r.first + 1; p != r.last; ++p) {
        if (p->code == 10)
            widths.push_back({constant, constant});
        else if (p->code == 40 && !widths.empty())
            widths.back().start = toDouble(p->value);
        else if (p->code == 41 && !widths.empty())
            widths.back().end = toDouble(p->value);
    }
    for (const SegmentWidth& w : widths)
        if (w.start != 0 || w.end != 0)
            return widths;
    return {}; // most polylines have no width: keep nothing for them
}

// A hatch's boundary loops, flattened: polyline loops by their vertices (bulges as short
// arcs), edge loops by their lines, arcs, ellipse arcs and spline control points. dxflib
// leaves polyline loops out, so hatches are read here.
void readHatch(const Record& r, Entity& e) {
    // p is the cursor for the whole function and moves forward through the record. Codes repeat
    // for each loop and edge, so a value is identified by its position after the cursor, not by
    // its code alone.
    const Pair* p = r.find(91);
    if (!p)
        return;
    const Pair* end = r.last;
    // Only looks ahead; the caller moves p when it accepts the pair.
    auto next = [&](int code) -> const Pair* { // the next pair of `code` before `end`
        for (const Pair* q = p + 1; q < end; ++q)
            if (q->code == code)
                return q;
        return nullptr;
    };
    // Moves the cursor to the pair it finds, so calls must follow the order of the codes in the
    // file. A missing code gives 0 and leaves the cursor where it was.
    auto realAfter = [&](const Pair*& at, int code) {
        for (const Pair* q = at + 1; q < end; ++q)
            if (q->code == code) {
                at = q;
                return toDouble(q->value);
            }
        return 0.0;
    };
    // An arc edge of centre (cx, cy), major axis (mx, my) and minor-to-major ratio, swept
    // between the angles (degrees) that follow it, counter-clockwise unless 73 says 0.
    auto addArcEdge = [&](double cx, double cy, double mx, double my, double ratio) {
        double a0 = realAfter(p, 50) / kDeg, a1 = realAfter(p, 51) / kDeg;
        const Pair* direction = next(73);
        if (direction && toInt(direction->value) == 0) {
            a0 = -a0;
            a1 = -a1;
        }
        if (a1 < a0)
            a1 += 2 * std::numbers::pi;
        // 17 points, both ends included, so each arc edge becomes 16 chords whatever its size or
        // sweep.
        for (int k = 0; k <= 16; ++k) {
            double t = a0 + (a1 - a0) * k / 16;
            // The minor axis is the major axis turned by 90 degrees and scaled by ratio, (-my, mx)
            // * ratio. With major axis (r, 0) and ratio 1 this is a plain circle.
            e.points.push_back({cx + mx * std::cos(t) - my * ratio * std::sin(t),
                                cy + my * std::cos(t) + mx * ratio * std::sin(t), 0});
        }
    };
    // checkCounts has already bounded this number by the number of pairs in the file, and the loop
    // also ends as soon as no further loop header is found.
    int loops = toInt(p->value);
    for (int loop = 0; loop < loops; ++loop) {
        const Pair* flags = next(92);
        if (!flags)
            return;
        p = flags;
        // Index of the loop's first point in the shared points array; the loop runs to the next
        // start or to the end of the array.
        e.loopStarts.push_back(e.points.size());
        const Pair* count = next(93);
        if (!count)
            return;
        p = count;
        int n = toInt(count->value);
        // Bit 2 of the loop's flags tells which layout follows: a vertex list or a list of typed
        // edges. The count just read means vertices in the first case and edges in the second.
        if (toInt(flags->value) & 2) { // polyline loop
            for (int v = 0; v < n && p < end; ++v) {
                // The two initialisers run left to right, so x is read before y, which matters
                // because both move the cursor.
                double x = realAfter(p, 10), y = realAfter(p, 20);
                e.points.push_back({x, y, 0});
            }
            continue;
        }
        for (int edge = 0; edge < n; ++edge) {
            const Pair* kind = next(72);
            if (!kind)
                return;
            p = kind;
            switch (toInt(kind->value)) {
            case 1: {
                double x0 = realAfter(p, 10), y0 = realAfter(p, 20);
                double x1 = realAfter(p, 11), y1 = realAfter(p, 21);
                e.points.push_back({x0, y0, 0});
                e.points.push_back({x1, y1, 0});
                break;
            }
            case 2: {
                // A circular arc is passed on as an ellipse whose major axis is (rad, 0) and whose
                // ratio is 1.
                double cx = realAfter(p, 10), cy = realAfter(p, 20), rad = realAfter(p, 40);
                addArcEdge(cx, cy, rad, 0, 1);
                break;
            }
            case 3: {
                double cx = realAfter(p, 10), cy = realAfter(p, 20);
                double mx = realAfter(p, 11), my = realAfter(p, 21), ratio = realAfter(p, 40);
                addArcEdge(cx, cy, mx, my, ratio);
                break;
            }
            case 4: {
                // The cursor first moves to the control point count. The search for code 10 then
                // steps over the knots and lands on the control points, which are taken as a
                // polygon in place of the curve.
                const Pair* controls = next(96);
                int m = controls ? toInt(controls->value) : 0;
                if (controls)
                    p = controls;
                for (int c = 0; c < m && p < end; ++c) {
                    double x = realAfter(p, 10), y = realAfter(p, 20);
                    e.points.push_back({x, y, 0});
                }
                break;
            }
            default:
                // The extent of an unknown edge is unknown too, so the cursor could not be moved
                // reliably past it. Points gathered so far are kept.
                return;
            }
        }
    }
}

// The entities dxflib does not decode.
bool readExtra(const Record& r, Entity& e) {
    // Returns false and leaves e untouched for types that dxflib handles. For the others it fills
    // the type's own fields first and the common ones at the end.
    auto type = r.type();
    if (type == "HATCH") {
        e.type = EntityType::Hatch;
        e.solidFill = r.integer(70) == 1;
        readHatch(r, e);
    } else if (type == "VIEWPORT") {
        e.type = EntityType::Viewport;
        e.center = r.point(10);
        e.width = r.real(40);
        e.height = r.real(41);
        e.viewCenter = r.point(12);
        e.viewHeight = r.real(45);
        e.viewportId = r.integer(69);
    } else if (type == "ATTDEF") {
        e.type = EntityType::AttDef;
        e.center = r.point(10);
        e.alignPoint = r.point(11);
        e.height = r.real(40);
        // An absent width factor must mean 1, since 0 would collapse the text.
        e.widthFactor = r.real(41, 1);
        e.rotation = r.real(50);
        e.text = r.text(1);
        e.tag = r.text(2);
        e.hAlign = r.integer(72);
        e.vAlign = r.integer(74);
    } else if (type == "REGION") {
        e.type = EntityType::Region;
    } else {
        return false;
    }
    readCommon(r, e);
    return true;
}

// dxflib sizes its arrays by the counts an entity states; a count beyond anything the file
// could hold marks it as damaged (and would otherwise ask for gigabytes).
void checkCounts(const Record& r, std::size_t pairCount) {
    // An entity type together with the group codes that state counts in it.
    struct Counted {
        std::string_view type;
        std::vector<int> codes;
    };
    static const Counted counted[] = {
        {"LWPOLYLINE", {90}},
        {"SPLINE", {72, 73, 74}},
        {"HATCH", {78, 79, 91, 93, 95, 96, 97, 98}},
        {"LEADER", {76}},
    };
    for (auto& [type, codes] : counted) {
        if (r.type() != type)
            continue;
        for (auto* p = r.first + 1; p != r.last; ++p)
            for (int code : codes)
                if (p->code == code) {
                    // An unreadable count becomes -1 and is rejected like a negative one.
                    long long n = toInt(p->value, -1);
                    // Each counted item takes at least one pair, so the file's total number of
                    // pairs is a generous upper limit. In a file of 5000 pairs, a polyline
                    // claiming 2000000 vertices is refused.
                    if (n < 0 || static_cast<std::size_t>(n) > pairCount)
                        throw DxfError("damaged entity: count out of range");
                }
    }
}

bool isEntityRecord(std::string_view type) {
    // Filters out structure, and records that belong to the entity before them, such as a
    // polyline's vertices or an insert's attributes. These take no place of their own in the
    // drawing order.
    return type != "BLOCK" && type != "ENDBLK" && type != "SECTION" && type != "ENDSEC" &&
           type != "VERTEX" && type != "SEQEND" && type != "ATTRIB";
}

// Walks the file record by record: i is a "0" pair and j the next one, or the end. section,
// blockKey and polyline carry the context from one record to the next.
Scan scanPairs(const std::vector<Pair>& pairs) {
    Scan scan;
    std::string section, blockKey, orderKey;
    // Stays valid while other blocks are added, because an unordered_map does not move its
    // elements when it grows.
    std::vector<Handle>* order = nullptr; // the handle list of orderKey's block
    Handle polyline = 0;                  // the old-style polyline whose vertices follow
    SegmentWidth polylineDefault;         // its widths for vertices that give none
    for (std::size_t i = 0; i < pairs.size();) {
        std::size_t j = i + 1;
        while (j < pairs.size() && pairs[j].code != 0)
            ++j;
        if (pairs[i].code != 0) { // pairs before the first "0" (comments)
            i = j;
            continue;
        }
        Record r{&pairs[i], pairs.data() + j};
        auto type = r.type();
        checkCounts(r, pairs.size()); // in any section: dxflib reads entities wherever they are
        if (type == "VERTEX" && polyline != 0) {
            // A vertex's missing widths come from its polyline: with defaults {2, 2}, a vertex
            // giving just 41 = 0 becomes {2, 0}. Skipping to the next record here keeps polyline
            // set for the following vertices.
            scan.widths[polyline].push_back(
                {r.real(40, polylineDefault.start), r.real(41, polylineDefault.end)});
            i = j;
            continue;
        }
        // Any record other than a vertex ends the vertex run.
        polyline = 0;
        if (type == "SECTION") {
            section = std::string(trim(r.text(2)));
        } else if (section == "HEADER") {
            for (auto* p = r.first + 1; p != r.last; ++p) {
                if (p->code == 9 && trim(p->value) == "$LTSCALE" && p + 1 != r.last)
                    scan.ltscale = toDouble(p[1].value, 1);
                if (p->code == 9 && trim(p->value) == "$HANDSEED" && p + 1 != r.last)
                    scan.handseed = toHandle(p[1].value);
            }
        } else if (section == "TABLES" && type == "LAYER") {
            Layer l;
            l.name = std::string(trim(r.text(2)));
            int flags = r.integer(70);
            int color = r.integer(62, 7);
            l.frozen = flags & 1;
            // A negative colour marks a layer that is switched off, and its magnitude is still the
            // colour: -3 means off with colour 3. Colour 0 is replaced by 7.
            l.on = color >= 0;
            l.color = color == 0 ? 7 : std::abs(color);
            l.linetype = std::string(trim(r.text(6, "CONTINUOUS")));
            l.plottable = r.integer(290, 1) != 0;
            l.lineweight = lineweight(r, kLineweightDefault);
            // A layer has no layer to inherit from, so the remaining negative weights make no
            // sense here and become the default.
            if (l.lineweight < 0)
                l.lineweight = kLineweightDefault;
            l.handle = toHandle(r.text(5, "0"));
            if (!l.name.empty())
                scan.layers.push_back(l);
        } else if (section == "TABLES" && type == "BLOCK_RECORD") {
            Handle h = toHandle(r.text(5, "0"));
            auto name = platform::asciiUpper(std::string(trim(r.text(2))));
            // emplace keeps the first handle if a name occurs twice.
            if (h != 0 && !name.empty())
                scan.recordByName.emplace(name, h);
        } else if (section == "BLOCKS" && type == "BLOCK") {
            BlockInfo b;
            b.name = std::string(trim(r.text(2)));
            b.record = toHandle(r.text(330, "0"));
            b.base = r.point(10);
            // Entities up to the matching ENDBLK are filed under this name.
            blockKey = b.name;
            scan.blocks.push_back(b);
        } else if (section == "BLOCKS" && type == "ENDBLK") {
            blockKey.clear();
        } else if (section == "OBJECTS" && type == "LAYOUT") {
            LayoutInfo l;
            l.handle = toHandle(r.text(5, "0"));
            // Read behind the marker, because the plot settings and the record's head can use the
            // same codes for other things.
            auto* name = r.after("AcDbLayout", 1);
            auto* tab = r.after("AcDbLayout", 71);
            auto* record = r.after("AcDbLayout", 330);
            l.name = name ? std::string(trim(name->value)) : "";
            l.tabOrder = tab ? toInt(tab->value) : 0;
            l.blockRecord = record ? toHandle(record->value) : 0;
            l.plot = readPlotSettings(r);
            if (!l.name.empty())
                scan.layouts.push_back(l);
        } else if ((section == "ENTITIES" || section == "BLOCKS") && isEntityRecord(type)) {
            ++scan.entityRecords;
            // Inside a block definition the block's name decides; elsewhere code 67 tells paper
            // space from model space. Builder::add chooses by the same precedence, so both passes
            // file an entity under the same key.
            const std::string& key = section == "BLOCKS"  ? blockKey
                                     : r.integer(67) == 1 ? kPaperSpace
                                                          : kModelSpace;
            // Without a handle nothing can be tied to dxflib's copy of the entity, so the tables
            // keyed by handle are skipped. The entity itself is still read, and sorts behind the
            // ranked ones.
            auto* handlePair = r.find(5);
            Handle h = handlePair ? toHandle(handlePair->value) : 0;
            if (h != 0) {
                if (type == "LWPOLYLINE") {
                    scan.lightweight.insert(h);
                    if (auto widths = lwPolylineWidths(r); !widths.empty())
                        scan.widths[h] = std::move(widths);
                } else if (type == "POLYLINE") {
                    polyline = h;
                    polylineDefault = {r.real(40), r.real(41)};
                    // Creates the entry the vertices append to. Clearing keeps a repeated handle
                    // from mixing the widths of two polylines.
                    scan.widths[h].clear();
                }
                // Stored only when stated, so that other entities keep the default weight of
                // Entity.
                if (r.find(370))
                    scan.lineweights[h] = lineweight(r, kLineweightByLayer);
                // Neighbouring entities mostly share a block, so the name is upper-cased and
                // looked up only when the key changes.
                if (!order || key != orderKey) {
                    orderKey = key;
                    order = &scan.order[platform::asciiUpper(key)];
                }
                order->push_back(h);
                if (type == "DIMENSION")
                    scan.dimensionBlock[h] = std::string(trim(r.text(2)));
            }
            Entity e;
            if (readExtra(r, e))
                scan.extras.emplace_back(key, std::move(e));
        }
        i = j;
    }
    return scan;
}

// Takes dxflib's decoded entities into our model.
class Builder final : public DL_CreationAdapter {
  public:
    // Keeps a reference to the scan, which must outlive the builder.
    explicit Builder(const Scan& scan) : scan_(scan) { entities.reserve(scan.entityRecords); }
    std::vector<std::pair<std::string, Entity>> entities;

    // dxflib reports a block before its entities, so these two callbacks bracket what add() files
    // under the block's name.
    void addBlock(const DL_BlockData& d) override {
        block_ = d.name;
        inBlock_ = true;
    }
    void endBlock() override { inBlock_ = false; }

    void addPoint(const DL_PointData& d) override {
        add(EntityType::Point).points = {{d.x, d.y, d.z}};
    }
    void addLine(const DL_LineData& d) override {
        add(EntityType::Line).points = {{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}};
    }
    void addArc(const DL_ArcData& d) override {
        auto& e = add(EntityType::Arc);
        e.center = {d.cx, d.cy, d.cz};
        e.radius = d.radius;
        e.startAngle = d.angle1;
        e.endAngle = d.angle2;
    }
    void addCircle(const DL_CircleData& d) override {
        auto& e = add(EntityType::Circle);
        e.center = {d.cx, d.cy, d.cz};
        e.radius = d.radius;
    }
    void addEllipse(const DL_EllipseData& d) override {
        auto& e = add(EntityType::Ellipse);
        e.center = {d.cx, d.cy, d.cz};
        e.majorAxis = {d.mx, d.my, d.mz};
        e.ratio = d.ratio;
        e.startAngle = d.angle1;
        e.endAngle = d.angle2;
    }
    void addPolyline(const DL_PolylineData& d) override {
        // dxflib uses this callback for both polyline kinds; the handles noted by the first pass
        // tell them apart.
        bool lw = scan_.lightweight.count(handle()) != 0;
        auto& e = add(lw ? EntityType::LwPolyline : EntityType::Polyline);
        e.closed = d.flags & 1;
        // The number of widths may differ from the number of vertices, which have not arrived yet.
        // fitWidths evens this out later.
        if (auto it = scan_.widths.find(e.handle); it != scan_.widths.end())
            e.widths = it->second;
        // Set after add(), which resets it. An index is kept rather than a reference because the
        // vector may reallocate.
        polyline_ = entities.size() - 1;
    }
    void addVertex(const DL_VertexData& d) override {
        // SIZE_MAX stands for "no polyline open", so a stray vertex is dropped.
        if (polyline_ >= entities.size())
            return;
        auto& e = entities[polyline_].second;
        e.points.push_back({d.x, d.y, d.z});
        // One bulge per vertex, so points and bulges keep the same length.
        e.bulges.push_back(d.bulge);
    }
    void endSequence() override { polyline_ = SIZE_MAX; }
    void addSpline(const DL_SplineData& d) override {
        auto& e = add(EntityType::Spline);
        e.closed = d.flags & 1;
        spline_ = entities.size() - 1;
        splineFitted_ = false;
    }
    // A spline is drawn over its control points; one that has none, over all its fit points.
    void addControlPoint(const DL_ControlPointData& d) override {
        if (spline_ >= entities.size())
            return;
        auto& points = entities[spline_].second.points;
        // The first control point discards fit points received earlier: two fit points followed by
        // a control point leave just the control point.
        if (splineFitted_)
            points.clear();
        splineFitted_ = false;
        points.push_back({d.x, d.y, d.z});
    }
    void addFitPoint(const DL_FitPointData& d) override {
        if (spline_ >= entities.size())
            return;
        auto& points = entities[spline_].second.points;
        // Fit points count only if no control point came first; in that case points is not empty
        // and the flag stays false.
        if (points.empty())
            splineFitted_ = true;
        if (splineFitted_)
            points.push_back({d.x, d.y, d.z});
    }
    void addText(const DL_TextData& d) override {
        auto& e = add(EntityType::Text);
        e.center = {d.ipx, d.ipy, d.ipz};
        // dxflib leaves an unset alignment point as NaN.
        e.alignPoint = {d.apx, d.apy, d.apz};
        if (!std::isfinite(d.apx) || !std::isfinite(d.apy))
            e.alignPoint = e.center;
        else if (!std::isfinite(d.apz))
            e.alignPoint.z = e.center.z;
        e.height = d.height;
        e.widthFactor = d.xScaleFactor;
        e.hAlign = d.hJustification;
        e.vAlign = d.vJustification;
        e.text = d.text;
        // Converted from radians, unlike the insert's angle below, which is taken over as it is.
        e.rotation = d.angle * kDeg;
    }
    // Long text arrives in pieces ahead of addMText, which carries the last one. The buffer must
    // be emptied there, or the text would run on into the next MTEXT.
    void addMTextChunk(const std::string& text) override { chunks_ += text; }
    void addMText(const DL_MTextData& d) override {
        auto& e = add(EntityType::MText);
        e.center = {d.ipx, d.ipy, d.ipz};
        e.height = d.height;
        e.width = d.width;
        e.attachment = d.attachmentPoint;
        e.text = chunks_ + d.text;
        chunks_.clear();
        // A direction vector takes precedence over the angle: (0, 1) gives 90 degrees. Without
        // one, atan2 would report 0 and hide the angle.
        e.rotation =
            (d.dirx != 0 || d.diry != 0) ? std::atan2(d.diry, d.dirx) * kDeg : d.angle * kDeg;
    }
    void addInsert(const DL_InsertData& d) override {
        auto& e = add(EntityType::Insert);
        e.block = d.name;
        e.center = {d.ipx, d.ipy, d.ipz};
        e.scale = {d.sx, d.sy, d.sz};
        e.rotation = d.angle;
    }
    void addSolid(const DL_SolidData& d) override { corners(EntityType::Solid, d); }
    void addTrace(const DL_TraceData& d) override { corners(EntityType::Trace, d); }
    void add3dFace(const DL_3dFaceData& d) override { corners(EntityType::Face3d, d); }
    void addDimAlign(const DL_DimensionData& d, const DL_DimAlignedData& a) override {
        // dimension() appends the entity, so entities.back() on the next line is the one just
        // added.
        dimension(d, {{a.epx1, a.epy1, a.epz1}, {a.epx2, a.epy2, a.epz2}});
        entities.back().second.aligned = true;
    }
    void addDimLinear(const DL_DimensionData& d, const DL_DimLinearData& a) override {
        dimension(d, {{a.dpx1, a.dpy1, a.dpz1}, {a.dpx2, a.dpy2, a.dpz2}});
    }
    void addDimRadial(const DL_DimensionData& d, const DL_DimRadialData& a) override {
        dimension(d, {{a.dpx, a.dpy, a.dpz}});
    }
    void addDimDiametric(const DL_DimensionData& d, const DL_DimDiametricData& a) override {
        dimension(d, {{a.dpx, a.dpy, a.dpz}});
    }
    void addDimAngular(const DL_DimensionData& d, const DL_DimAngular2LData& a) override {
        dimension(d, {{a.dpx1, a.dpy1, a.dpz1}, {a.dpx2, a.dpy2, a.dpz2}});
    }
    void addDimAngular3P(const DL_DimensionData& d, const DL_DimAngular3PData& a) override {
        dimension(d, {{a.dpx1, a.dpy1, a.dpz1}, {a.dpx2, a.dpy2, a.dpz2}});
    }
    void addDimOrdinate(const DL_DimensionData& d, const DL_DimOrdinateData& a) override {
        dimension(d, {{a.dpx1, a.dpy1, a.dpz1}, {a.dpx2, a.dpy2, a.dpz2}});
    }

  private:
    // 0 means that the entity has no usable handle; the Assembler then issues one.
    Handle handle() {
        int h = getAttributes().getHandle();
        return h > 0 ? static_cast<Handle>(h) : 0;
    }
    // Every entity callback goes through here for the common attributes. The returned reference is
    // valid until the next call, which may move the vector's elements.
    Entity& add(EntityType type) {
        const auto& a = getAttributes();
        Entity e;
        e.type = type;
        e.handle = handle();
        e.layer = a.getLayer().empty() ? "0" : a.getLayer();
        e.color = a.getColor();
        auto lt = platform::asciiUpper(a.getLinetype());
        e.linetype = lt == "BYLAYER" || lt.empty() ? "" : a.getLinetype();
        // The lineweight comes from the first pass, matched by handle.
        if (auto it = scan_.lineweights.find(e.handle); it != scan_.lineweights.end())
            e.lineweight = it->second;
        std::string key = inBlock_ ? block_ : a.isInPaperSpace() ? kPaperSpace : kModelSpace;
        entities.emplace_back(std::move(key), std::move(e));
        // A new entity closes any open polyline or spline, so later vertices or points cannot
        // attach to the wrong one.
        polyline_ = spline_ = SIZE_MAX;
        return entities.back().second;
    }
    template <class Corners> void corners(EntityType type, const Corners& d) {
        auto& e = add(type);
        for (int k = 0; k < 4; ++k)
            e.points.push_back({d.x[k], d.y[k], d.z[k]});
    }
    // Points 0 and 1 are common to all dimension kinds; those specific to a kind follow from index
    // 2.
    void dimension(const DL_DimensionData& d, std::vector<Vec3> extra) {
        auto& e = add(EntityType::Dimension);
        e.points = {{d.dpx, d.dpy, d.dpz}, {d.mpx, d.mpy, d.mpz}};
        e.points.insert(e.points.end(), extra.begin(), extra.end());
        auto it = scan_.dimensionBlock.find(e.handle);
        if (it != scan_.dimensionBlock.end())
            e.block = it->second;
        e.text = d.text;
    }

    const Scan& scan_;
    std::string block_;
    bool inBlock_ = false;
    std::size_t polyline_ = SIZE_MAX, spline_ = SIZE_MAX;
    std::string chunks_;
    bool splineFitted_ = false; // the spline's points are its fit points so far
};

// One width per vertex, none negative or unreadable; none at all for a polyline without width.
void fitWidths(Entity& e) {
    if (e.widths.empty())
        return;
    // Cuts surplus widths or pads missing ones, so that a width can be looked up by vertex index.
    e.widths.resize(e.points.size());
    for (SegmentWidth& w : e.widths)
        for (double* v : {&w.start, &w.end})
            if (!std::isfinite(*v) || *v < 0)
                *v = 0;
    // Tested after the clean-up, since widths that were negative may just have become 0.
    if (constantWidth(e) == 0.0)
        e.widths.clear();
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// place() uses this to drop entities with infinite or NaN values, which would spoil later geometry
// such as extents and transforms.
bool finite(const Entity& e) {
    for (auto& p : e.points)
        if (!finite(p))
            return false;
    for (double b : e.bulges)
        if (!std::isfinite(b))
            return false;
    return finite(e.center) && finite(e.majorAxis) && finite(e.alignPoint) && finite(e.scale) &&
           finite(e.viewCenter) && std::isfinite(e.radius) && std::isfinite(e.startAngle) &&
           std::isfinite(e.endAngle) && std::isfinite(e.height) && std::isfinite(e.width) &&
           std::isfinite(e.rotation) && std::isfinite(e.ratio) && std::isfinite(e.widthFactor) &&
           std::isfinite(e.viewHeight);
}

class Assembler {
  public:
    Assembler(Document& doc, const Scan& scan) : doc_(doc), scan_(scan) {}

    void run(std::vector<std::pair<std::string, Entity>> entities) {
        // The order of the steps matters. Layouts need the blocks, placing needs the final block
        // handles for owner, and sorting needs all entities placed.
        doc_.entities.reserve(entities.size());
        layers();
        blocks();
        layouts();
        for (auto& [key, e] : entities)
            place(key, std::move(e));
        orderBlocks();
        // Layers that entities name but the table lacks, each added once and in name order.
        for (auto& [name, _] : missingLayers_)
            doc_.layers.push_back(Layer{name});
        doc_.ltscale = scan_.ltscale > 0 ? scan_.ltscale : 1;
        // The next handle must lie beyond every one in use, or a new object would take over an
        // existing handle.
        doc_.nextHandle = std::max<Handle>({doc_.nextHandle, scan_.handseed, maxHandle_ + 1});
    }

  private:
    // Reserves a handle from the file. It returns 0 if there is none or it is already taken, so
    // the first claimant keeps it and the caller gets a new one from fresh().
    Handle claim(Handle wanted) {
        if (wanted == 0 || !used_.insert(wanted).second)
            wanted = 0;
        if (wanted != 0) {
            maxHandle_ = std::max(maxHandle_, wanted);
            return wanted;
        }
        return 0;
    }
    Handle fresh() {
        // Starts high because handles further on in the file are not claimed yet: with a maximum
        // of 0x2F so far, the first new handle is 0x100000 rather than 0x30.
        Handle h = std::max<Handle>(maxHandle_ + 1, 0x100000);
        while (!used_.insert(h).second)
            ++h;
        maxHandle_ = std::max(maxHandle_, h);
        return h;
    }

    void layers() {
        for (auto l : scan_.layers) {
            // The first definition of a name wins.
            if (doc_.findLayer(l.name))
                continue;
            l.handle = claim(l.handle);
            doc_.layers.push_back(l);
        }
        // Layer "0" must exist, as entities without a layer are assigned to it.
        if (!doc_.findLayer("0"))
            doc_.layers.insert(doc_.layers.begin(), Layer{"0"});
    }

    void blocks() {
        for (auto& info : scan_.blocks) {
            if (info.name.empty() || doc_.findBlock(info.name))
                continue;
            Block b;
            b.name = info.name;
            b.base = finite(info.base) ? info.base : Vec3{};
            auto it = scan_.recordByName.find(platform::asciiUpper(info.name));
            // May still be 0 here. New handles are issued in layouts(), after layouts have been
            // matched and have claimed theirs.
            b.handle = claim(it != scan_.recordByName.end() ? it->second : info.record);
            doc_.blocks.push_back(std::move(b));
        }
        // Both spaces must exist even if the file defines neither: entities outside blocks are
        // filed under them, and the default layouts point to them.
        for (auto* name : {&kModelSpace, &kPaperSpace})
            if (!doc_.findBlock(*name)) {
                Block b;
                b.name = *name;
                doc_.blocks.push_back(std::move(b));
            }
    }

    void layouts() {
        for (auto& info : scan_.layouts) {
            Block* block = nullptr;
            // Handle 0 is excluded, or a layout without a block record would match any block still
            // lacking a handle.
            for (auto& b : doc_.blocks)
                if (b.handle != 0 && b.handle == info.blockRecord)
                    block = &b;
            if (!block || block->layout != 0)
                continue;
            Layout l;
            l.handle = claim(info.handle);
            l.name = info.name;
            l.tabOrder = info.tabOrder;
            l.plot = info.plot;
            // Stores a pointer into doc_.blocks, so no block may be added from here until the
            // layouts are linked.
            layoutsFound_.push_back({l, block});
        }
        bool model = false;
        for (auto& [l, b] : layoutsFound_)
            model |= Document::sameName(b->name, kModelSpace);
        // A drawing needs a model layout; it goes first with tab order 0.
        if (!model)
            layoutsFound_.insert(layoutsFound_.begin(),
                                 {namedLayout("Model", 0), doc_.findBlock(kModelSpace)});
        // A single entry can only be the model layout at this point, so a paper layout is added
        // beside it.
        if (layoutsFound_.size() == 1)
            layoutsFound_.push_back({namedLayout("Layout1", 1), doc_.findBlock(kPaperSpace)});
        // Must come before the loop below, which copies block handles into the layouts, and before
        // entities take them as owner.
        for (auto& b : doc_.blocks)
            if (b.handle == 0)
                b.handle = fresh();
        for (auto& [l, b] : layoutsFound_) {
            if (l.handle == 0)
                l.handle = fresh();
            // Layout and block refer to each other by handle, and both links are set here.
            l.block = b->handle;
            b->layout = l.handle;
            doc_.layouts.push_back(l);
        }
    }

    static Layout namedLayout(const std::string& name, int tabOrder) {
        Layout l;
        l.name = name;
        l.tabOrder = tabOrder;
        return l;
    }

    // Files one entity under its block. One with an unknown block or non-finite values is dropped
    // without an error, so a single bad entity does not stop the load.
    void place(const std::string& key, Entity e) {
        Block* block = doc_.findBlock(key);
        if (!block || !finite(e))
            return;
        fitWidths(e);
        // An entity whose handle is missing or already used stays in the drawing under a new one.
        e.handle = claim(e.handle);
        if (e.handle == 0)
            e.handle = fresh();
        e.owner = block->handle;
        if (!doc_.findLayer(e.layer))
            missingLayers_.emplace(e.layer, true);
        block->entities.push_back(e.handle);
        doc_.entities.emplace(e.handle, std::move(e));
    }

    // Entities in file order: dxflib's and ours were gathered apart.
    void orderBlocks() {
        for (auto& b : doc_.blocks) {
            auto it = scan_.order.find(platform::asciiUpper(b.name));
            if (it == scan_.order.end())
                continue;
            std::unordered_map<Handle, std::size_t> rank;
            for (std::size_t k = 0; k < it->second.size(); ++k)
                rank.emplace(it->second[k], k);
            auto pos = [&](Handle h) {
                auto r = rank.find(h);
                // Entities under issued handles have no rank and go last; the stable sort keeps
                // them in the order they were placed.
                return r == rank.end() ? SIZE_MAX : r->second;
            };
            std::stable_sort(b.entities.begin(), b.entities.end(),
                             [&](Handle x, Handle y) { return pos(x) < pos(y); });
        }
    }

    Document& doc_;
    const Scan& scan_;
    // Layers, blocks, layouts and entities share one handle space, so a single set covers them
    // all.
    std::unordered_set<Handle> used_;
    Handle maxHandle_ = 0;
    std::vector<std::pair<Layout, Block*>> layoutsFound_;
    std::map<std::string, bool> missingLayers_;
};

} // namespace

Document parseDxf(std::string_view content) {
    std::size_t end = 0;
    // The pairs are views into content, which has to stay alive until parsing is done.
    auto pairs = tokenize(content, &end);
    std::size_t first = 0;
    // Comment pairs (999) may come before the first section.
    while (first < pairs.size() && pairs[first].code == 999)
        ++first;
    if (first >= pairs.size() || pairs[first].code != 0 || trim(pairs[first].value) != "SECTION")
        throw DxfError("not a DXF file");
    // Runs ahead of dxflib on purpose: it rejects damaged counts and collects the tables the
    // builder looks up by handle.
    Scan scan = scanPairs(pairs);

    Builder builder(scan);
    // Cut just behind the EOF pair, so dxflib reads exactly the text that was checked.
    std::istringstream stream{std::string(content.substr(0, end))};
    DL_Dxf dxf;
    try {
        if (!dxf.in(stream, &builder))
            throw DxfError("unreadable DXF");
    } catch (const DxfError&) {
        // Passed on unchanged, so that the handler below does not put a second prefix on the
        // message.
        throw;
    } catch (const std::exception& e) {
        throw DxfError(std::string("unreadable DXF: ") + e.what());
    }
    auto entities = std::move(builder.entities);
    // Appended behind dxflib's entities; Assembler::orderBlocks restores the file order.
    for (auto& extra : scan.extras)
        entities.push_back(extra);

    Document doc;
    Assembler(doc, scan).run(std::move(entities));
    return doc;
}

Document readDxf(const std::filesystem::path& path) {
    // Binary mode leaves line ends as they are; tokenize strips carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DxfError("cannot open " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // The temporary string lives until parseDxf has returned, which is as long as the views into
    // it are needed. An empty file gives an empty string, which tokenize reports as an error.
    return parseDxf(buffer.str());
}

} // namespace morvane::hosts::cad
