// Proxy graphics: a header (total size, number of commands), then commands, each its size
// (header included), its kind and its arguments, little-endian. Geometry commands become
// parts; trait commands change the layer, colour, linetype, lineweight and fill of the parts
// after them; transform commands place what follows. Every read is bounded by the command it
// belongs to, so damaged data ends the decoding instead of reading past it.

#include "drawing/proxy_graphics.h"

#include "drawing/geometry.h"
#include "drawing/text_codec.h"
#include "platform/text_case.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

namespace morvane::drawing {
namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr double kTurn = 2 * std::numbers::pi;

enum Command : std::int32_t {
    kExtents = 1,
    kCircle = 2,
    kCircle3Points = 3,
    kArc = 4,
    kArc3Points = 5,
    kPolyline = 6,
    kPolygon = 7,
    kMesh = 8,
    kShell = 9,
    kText = 10,
    kText2 = 11,
    kXLine = 12,
    kRay = 13,
    kColor = 14,
    kLayerName = 15,
    kLayerIndex = 16,
    kLinetypeName = 17,
    kLinetypeIndex = 18,
    kMarker = 19,
    kFill = 20,
    kBoundingBoxSave = 21,
    kTrueColor = 22,
    kLineweight = 23,
    kLinetypeScale = 24,
    kThickness = 25,
    kPlotStyle = 26,
    kPushClip = 27,
    kPopClip = 28,
    kPushTransform = 29,
    kPushTransform2 = 30,
    kPopTransform = 31,
    kPolylineWithNormal = 32,
    kLwPolyline = 33,
    kMaterial = 34,
    kMapper = 35,
    kUnicodeText = 36,
    kUnicodeText2 = 38,
    kEllipticArc = 44,
};

// The linetype number of "by block" (32767, like every number beyond the table, is by layer).
constexpr std::int32_t kLinetypeByBlock = 32766;

Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(double s, const Vec3& v) {
    return {s * v.x, s * v.y, s * v.z};
}
double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 crossed(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec3& v) {
    return std::sqrt(dot(v, v));
}
// The unit vector along v; nothing for a zero or unreadable one.
std::optional<Vec3> direction(const Vec3& v) {
    const double n = length(v);
    if (!(n > 0) || !std::isfinite(n))
        return std::nullopt;
    return (1 / n) * v;
}
Vec3 toOcs(const Axes& axes, const Vec3& p) {
    return {dot(p, axes.x), dot(p, axes.y), dot(p, axes.z)};
}

// A 3D affine placement: p' = m p, m's rows 0..2 of a 4x4 matrix (the last is 0 0 0 1).
struct Placement {
    std::array<double, 12> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

    Vec3 vector(const Vec3& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                m[8] * v.x + m[9] * v.y + m[10] * v.z};
    }
    Vec3 point(const Vec3& p) const { return vector(p) + Vec3{m[3], m[7], m[11]}; }
    // This placement applied after inner.
    Placement after(const Placement& inner) const {
        Placement out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                out.m[r * 4 + c] = m[r * 4] * inner.m[c] + m[r * 4 + 1] * inner.m[4 + c] +
                                   m[r * 4 + 2] * inner.m[8 + c] + (c == 3 ? m[r * 4 + 3] : 0);
        return out;
    }
};

// The arguments of one command, read in order; any read past its end or any number that is
// not finite marks it bad, and every later read gives zero.
class Arguments {
  public:
    explicit Arguments(std::string_view data) : data_(data) {}

    bool bad() const { return bad_; }
    void fail() { bad_ = true; }
    std::size_t left() const { return bad_ ? 0 : data_.size() - pos_; }

    template <class T> T take() {
        T v{};
        if (bad_ || data_.size() - pos_ < sizeof(T)) {
            bad_ = true;
            return T{};
        }
        std::memcpy(&v, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    std::int32_t integer() { return take<std::int32_t>(); }
    double real() {
        const double v = take<double>();
        if (!std::isfinite(v))
            bad_ = true;
        return bad_ ? 0 : v;
    }
    Vec3 point() {
        const double x = real(), y = real(), z = real();
        return {x, y, z};
    }
    // A count of items of `itemSize` bytes each that must still follow.
    std::size_t count(std::size_t itemSize) {
        const std::int32_t n = integer();
        if (n < 0 || static_cast<std::size_t>(n) > left() / itemSize)
            bad_ = true;
        return bad_ ? 0 : static_cast<std::size_t>(n);
    }
    std::vector<Vec3> points(std::size_t n) {
        std::vector<Vec3> out;
        out.reserve(n);
        for (std::size_t k = 0; k < n && !bad_; ++k)
            out.push_back(point());
        return out;
    }
    std::string_view bytes(std::size_t n) {
        if (bad_ || left() < n) {
            bad_ = true;
            return {};
        }
        pos_ += n;
        return data_.substr(pos_ - n, n);
    }
    // A string of `unit`-byte characters up to its terminator, padded to four bytes.
    std::string_view terminated(std::size_t unit) {
        auto nul = [&](std::size_t at) {
            return std::all_of(data_.begin() + at, data_.begin() + at + unit,
                               [](char c) { return c == 0; });
        };
        std::size_t end = pos_;
        while (!bad_ && end + unit <= data_.size() && !nul(end))
            end += unit;
        if (bad_ || end + unit > data_.size()) {
            bad_ = true;
            return {};
        }
        const std::string_view s = data_.substr(pos_, end - pos_);
        pos_ = std::min(data_.size(), (end + unit + 3) / 4 * 4);
        return s;
    }

  private:
    std::string_view data_;
    std::size_t pos_ = 0;
    bool bad_ = false;
};

// The bit-coded values of a lightweight polyline as the drawing database keeps it: bits from
// the high one of each byte down, values of two-bit codes with their most common numbers
// short.
class Bits {
  public:
    explicit Bits(std::string_view data) : data_(data) {}
    bool bad() const { return bad_; }

    unsigned bits(int n) {
        unsigned v = 0;
        for (int k = 0; k < n; ++k) {
            if (pos_ >= data_.size() * 8) {
                bad_ = true;
                return 0;
            }
            const auto byte = static_cast<unsigned char>(data_[pos_ / 8]);
            v = (v << 1) | ((byte >> (7 - pos_ % 8)) & 1);
            ++pos_;
        }
        return v;
    }
    template <class T> T raw() {
        std::array<unsigned char, sizeof(T)> b{};
        for (auto& byte : b)
            byte = static_cast<unsigned char>(bits(8));
        T v;
        std::memcpy(&v, b.data(), sizeof(T));
        return v;
    }
    unsigned shortValue() { // BS
        switch (bits(2)) {
        case 0:
            return raw<std::uint16_t>();
        case 1:
            return bits(8);
        case 2:
            return 0;
        default:
            return 256;
        }
    }
    std::size_t count(std::size_t most) { // BL, as a count
        std::uint32_t n = 0;
        switch (bits(2)) {
        case 0:
            n = raw<std::uint32_t>();
            break;
        case 1:
            n = bits(8);
            break;
        case 2:
            break;
        default:
            bad_ = true;
        }
        if (n > most)
            bad_ = true;
        return bad_ ? 0 : n;
    }
    double real() { // BD
        switch (bits(2)) {
        case 0:
            return finite(raw<double>());
        case 1:
            return 1;
        case 2:
            return 0;
        default:
            bad_ = true;
            return 0;
        }
    }
    double rawReal() { return finite(raw<double>()); }
    // A double that keeps the bytes of `fallback` the code says are unchanged (DD).
    double realAfter(double fallback) {
        const unsigned code = bits(2);
        if (code == 0)
            return fallback;
        if (code == 3)
            return rawReal();
        std::array<unsigned char, 8> b{};
        std::memcpy(b.data(), &fallback, 8);
        if (code == 2) {
            b[4] = static_cast<unsigned char>(bits(8));
            b[5] = static_cast<unsigned char>(bits(8));
        }
        for (int k = 0; k < 4; ++k)
            b[k] = static_cast<unsigned char>(bits(8));
        double v;
        std::memcpy(&v, b.data(), 8);
        return finite(v);
    }

  private:
    double finite(double v) {
        if (!std::isfinite(v))
            bad_ = true;
        return bad_ ? 0 : v;
    }
    std::string_view data_;
    std::size_t pos_ = 0;
    bool bad_ = false;
};

// The lightweight polyline of a command: flags, the optional constant width, elevation,
// thickness and normal, the counts, the points (the first whole, the others as changes to
// the one before), bulges, vertex numbers and widths.
std::optional<LwPolyline> bitCodedPolyline(std::string_view data, Vec3& normal) {
    Bits in(data);
    const unsigned flags = in.shortValue();
    double constantWidth = 0, elevation = 0;
    if (flags & 4)
        constantWidth = in.real();
    if (flags & 8)
        elevation = in.real();
    if (flags & 2)
        in.real(); // thickness: nothing on paper
    if (flags & 1)
        normal = {in.real(), in.real(), in.real()};
    const std::size_t most = data.size(); // every item takes at least a bit
    const std::size_t points = in.count(most / 8);
    const std::size_t bulges = flags & 16 ? in.count(most) : 0;
    const std::size_t ids = flags & 1024 ? in.count(most) : 0;
    const std::size_t widths = flags & 32 ? in.count(most) : 0;
    LwPolyline p;
    p.closed = flags & 512;
    for (std::size_t k = 0; k < points && !in.bad(); ++k) {
        if (k == 0) {
            const double x = in.rawReal();
            p.points.push_back({x, in.rawReal(), elevation});
        } else {
            const double x = in.realAfter(p.points.back().x);
            p.points.push_back({x, in.realAfter(p.points.back().y), elevation});
        }
    }
    p.bulges.assign(p.points.size(), 0);
    for (std::size_t k = 0; k < bulges && !in.bad(); ++k) {
        const double b = in.real();
        if (k < p.bulges.size())
            p.bulges[k] = b;
    }
    for (std::size_t k = 0; k < ids && !in.bad(); ++k)
        in.count(UINT32_MAX); // vertex numbers: nothing on paper
    for (std::size_t k = 0; k < widths && !in.bad(); ++k) {
        const double start = in.real();
        const double end = in.real();
        if (k < p.points.size())
            p.widths.push_back({start, end});
    }
    if (in.bad())
        return std::nullopt;
    if (p.widths.empty() && constantWidth > 0)
        p.widths.assign(p.points.size(), {constantWidth, constantWidth});
    if (!p.widths.empty())
        p.widths.resize(p.points.size()); // one per vertex, as a polyline of a file has
    return p;
}

// What the parts take from the trait commands before them.
struct Traits {
    std::string layer = "0";
    int color = kColorByBlock;
    std::string linetype;
    int lineweight = kLineweightByBlock;
    bool fill = false;
};

class Decoder {
  public:
    Decoder(const ProxyGraphicsTables& tables, ProxyGraphics& out) : tables_(tables), out_(out) {}

    // Decodes one command; false when its arguments were not what its kind needs.
    bool command(std::int32_t kind, Arguments& in) {
        switch (kind) {
        case kExtents: {
            const Vec3 low = in.point(), high = in.point();
            if (!in.bad())
                for (const Vec3& corner : {low, high})
                    extents_.add(placed().point(corner));
            break;
        }
        case kCircle: {
            const Vec3 center = in.point();
            const double radius = in.real();
            circle(center, radius, in.point(), in);
            break;
        }
        case kCircle3Points:
        case kArc3Points: {
            const Vec3 a = in.point(), b = in.point(), c = in.point();
            const std::int32_t arcType = kind == kArc3Points ? in.integer() : 0;
            if (!in.bad())
                throughThree(a, b, c, kind == kArc3Points, arcType);
            break;
        }
        case kArc: {
            const Vec3 center = in.point();
            const double radius = in.real();
            const Vec3 normal = in.point(), start = in.point();
            const double sweep = in.real();
            const std::int32_t arcType = in.integer();
            if (!in.bad())
                arc(center, radius, normal, start, sweep, arcType);
            break;
        }
        case kPolyline:
        case kPolylineWithNormal:
        case kPolygon: {
            const std::vector<Vec3> points = in.points(in.count(24));
            if (kind == kPolylineWithNormal)
                in.point();
            if (!in.bad())
                outline(points, kind == kPolygon, kind == kPolygon && traits_.fill);
            break;
        }
        case kMesh:
            mesh(in);
            break;
        case kShell:
            shell(in);
            break;
        case kText:
        case kUnicodeText:
        case kText2:
        case kUnicodeText2:
            text(kind, in);
            break;
        case kXLine:
        case kRay: {
            const Vec3 a = placed().point(in.point()), b = placed().point(in.point());
            if (!in.bad() && direction(b - a)) {
                endless_.push_back({out_.parts.size(), a, b, kind == kRay});
                emit(Line{a, b}, {0, 0, 1});
            }
            break;
        }
        case kPushTransform:
        case kPushTransform2: {
            Placement pushed;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    const double v = in.real();
                    if (r < 3)
                        pushed.m[r * 4 + c] = v;
                }
            if (!in.bad())
                placements_.push_back(placed().after(pushed));
            break;
        }
        case kPopTransform:
            if (!placements_.empty())
                placements_.pop_back();
            break;
        case kLwPolyline:
            lwPolyline(in);
            break;
        case kEllipticArc:
            ellipticArc(in);
            break;
        default:
            return trait(kind, in);
        }
        return !in.bad();
    }

    // Construction lines and rays, which have no end, run across the extents the recording
    // gives, or else across what it draws.
    void finish() {
        Box box = extents_;
        if (box.empty())
            box = drawn_;
        for (const Endless& e : endless_)
            if (auto line = clipped(e, box))
                out_.parts[e.part].geometry = *line;
    }

  private:
    struct Endless {
        std::size_t part;
        Vec3 base, through;
        bool ray;
    };

    const Placement& placed() const {
        static const Placement none;
        return placements_.empty() ? none : placements_.back();
    }

    bool trait(std::int32_t kind, Arguments& in) {
        switch (kind) {
        case kColor: {
            const std::int32_t c = in.integer();
            if (c >= kColorByBlock && c <= kColorByLayer)
                traits_.color = c;
            break;
        }
        case kTrueColor: {
            // The method in the high byte: by layer, by block, a colour index in the low byte;
            // a colour of its own keeps the one before (the model holds colour indexes only).
            const auto c = static_cast<std::uint32_t>(in.integer());
            const unsigned method = c >> 24, index = c & 0xFF;
            if (method == 0xC0)
                traits_.color = kColorByLayer;
            else if (method == 0xC1)
                traits_.color = kColorByBlock;
            else if (method == 0xC3 && index >= 1)
                traits_.color = static_cast<int>(index);
            break;
        }
        case kLayerIndex: {
            const std::int32_t k = in.integer();
            traits_.layer = k >= 0 && static_cast<std::size_t>(k) < tables_.layers.size()
                                ? tables_.layers[static_cast<std::size_t>(k)]
                                : "0";
            break;
        }
        case kLayerName:
            traits_.layer = textOf(in.terminated(1));
            if (traits_.layer.empty())
                traits_.layer = "0";
            break;
        case kLinetypeIndex: {
            const std::int32_t k = in.integer();
            if (k >= 0 && static_cast<std::size_t>(k) < tables_.linetypes.size())
                setLinetype(tables_.linetypes[static_cast<std::size_t>(k)]);
            else
                traits_.linetype = k == kLinetypeByBlock ? "ByBlock" : "";
            break;
        }
        case kLinetypeName:
            setLinetype(textOf(in.terminated(1)));
            break;
        case kLineweight: {
            const std::int32_t w = in.integer();
            if (w >= kLineweightDefault && w <= 211)
                traits_.lineweight = w;
            break;
        }
        case kFill:
            traits_.fill = in.integer() != 0;
            break;
        case kMarker:
        case kBoundingBoxSave:
        case kLinetypeScale:
        case kThickness:
        case kPlotStyle:
        case kPopClip:
        case kMaterial:
        case kMapper:
            break; // nothing a plot shows
        default:
            ++out_.undecoded; // an unknown kind, or a clip boundary not applied
            break;
        }
        return !in.bad();
    }

    void setLinetype(const std::string& name) {
        traits_.linetype = platform::equalsIgnoringCase(name, "BYLAYER") ? "" : name;
    }

    std::string textOf(std::string_view bytes) const {
        return tables_.decodeText ? tables_.decodeText(bytes) : std::string(bytes);
    }

    void emit(Geometry geometry, const Vec3& extrusion) {
        Entity part;
        part.layer = traits_.layer;
        part.color = traits_.color;
        part.linetype = traits_.linetype;
        part.lineweight = traits_.lineweight;
        part.extrusion = extrusion;
        part.geometry = std::move(geometry);
        out_.parts.push_back(std::move(part));
    }

    // The curve c + u cos t + v sin t for t from `from` to `to` (radians; a whole turn when
    // `whole`), u and v placed already: an arc or circle while it stays round, an ellipse
    // otherwise.
    void curve(const Vec3& c, const Vec3& u, const Vec3& v, double from, double to, bool whole) {
        const auto normal = direction(crossed(u, v));
        if (!normal)
            return;
        const double uu = dot(u, u), vv = dot(v, v), uv = dot(u, v);
        const double r = std::sqrt(std::max(uu, vv));
        for (const Vec3& p : {c + u, c - u, c + v, c - v})
            drawn_.add(p);
        if (std::abs(uu - vv) <= 1e-9 * std::max(uu, vv) && std::abs(uv) <= 1e-9 * uu) {
            const Axes axes = arbitraryAxes(*normal);
            const Vec3 center = toOcs(axes, c);
            if (whole) {
                emit(Circle{center, r}, *normal);
                return;
            }
            const double start = std::atan2(dot(u, axes.y), dot(u, axes.x)) + from;
            emit(Arc{center, r, start * kDeg, (start + to - from) * kDeg}, *normal);
            return;
        }
        // The axes lie where the distance from the centre is extreme.
        double shift = 0.5 * std::atan2(2 * uv, uu - vv);
        Vec3 major = std::cos(shift) * u + std::sin(shift) * v;
        Vec3 minor = std::cos(shift) * v - std::sin(shift) * u;
        if (dot(minor, minor) > dot(major, major)) {
            std::swap(major, minor);
            minor = -1 * minor;
            shift += std::numbers::pi / 2;
        }
        Ellipse e;
        e.center = c;
        e.majorAxis = major;
        e.ratio = length(minor) / length(major);
        if (!whole) {
            e.startParam = std::fmod(from - shift, kTurn);
            if (e.startParam < 0)
                e.startParam += kTurn;
            e.endParam = e.startParam + (to - from);
        }
        emit(e, *normal);
    }

    // The plane's axes a quarter turn apart, counter-clockwise about the normal.
    static std::optional<std::pair<Vec3, Vec3>> planeAxes(const Vec3& normal, const Vec3& start) {
        const auto n = direction(normal);
        if (!n)
            return std::nullopt;
        const auto u = direction(start - dot(start, *n) * *n);
        const Vec3 x = u ? *u : arbitraryAxes(*n).x;
        return std::pair{x, crossed(*n, x)};
    }

    void circle(const Vec3& center, double radius, const Vec3& normal, const Arguments& in) {
        const auto axes = planeAxes(normal, {});
        if (in.bad() || !axes || !(radius > 0))
            return;
        const Placement& m = placed();
        curve(m.point(center), m.vector(radius * axes->first), m.vector(radius * axes->second), 0,
              kTurn, true);
    }

    void arc(const Vec3& center, double radius, const Vec3& normal, const Vec3& start, double sweep,
             std::int32_t arcType) {
        const auto axes = planeAxes(normal, start);
        if (!axes || !(radius > 0) || sweep == 0)
            return;
        const Placement& m = placed();
        const Vec3 c = m.point(center);
        const Vec3 u = m.vector(radius * axes->first), v = m.vector(radius * axes->second);
        const double from = std::min(0.0, sweep), to = std::max(0.0, sweep);
        curve(c, u, v, from, to, to - from >= kTurn);
        arcEnds(c, u, v, from, to, arcType);
    }

    // The lines that close an arc into a sector (1) or a chord (2).
    void arcEnds(const Vec3& c, const Vec3& u, const Vec3& v, double from, double to,
                 std::int32_t arcType) {
        if (to - from >= kTurn)
            return;
        const Vec3 a = c + std::cos(from) * u + std::sin(from) * v;
        const Vec3 b = c + std::cos(to) * u + std::sin(to) * v;
        if (arcType == 1) {
            emit(Line{c, a}, {0, 0, 1});
            emit(Line{c, b}, {0, 0, 1});
        } else if (arcType == 2) {
            emit(Line{a, b}, {0, 0, 1});
        }
    }

    // The circle through three points, or the arc from the first through the second to the
    // third; three points on a line draw as the line.
    void throughThree(const Vec3& a, const Vec3& b, const Vec3& c, bool isArc,
                      std::int32_t arcType) {
        const Vec3 ab = b - a, ac = c - a;
        const Vec3 n = crossed(ab, ac);
        const double nn = dot(n, n);
        if (!(nn > 1e-24 * dot(ab, ab) * dot(ac, ac))) {
            outline({a, b, c}, false, false);
            return;
        }
        const Vec3 center =
            a + (1 / (2 * nn)) * (dot(ac, ac) * crossed(n, ab) + dot(ab, ab) * crossed(ac, n));
        const Vec3 u = a - center;
        const Vec3 v = crossed((1 / std::sqrt(nn)) * n, u);
        double to = kTurn;
        if (isArc) {
            const Vec3 w = c - center;
            to = std::atan2(dot(w, v), dot(w, u));
            if (to <= 0)
                to += kTurn;
        }
        const Placement& m = placed();
        const Vec3 pc = m.point(center), pu = m.vector(u), pv = m.vector(v);
        curve(pc, pu, pv, 0, to, !isArc);
        if (isArc)
            arcEnds(pc, pu, pv, 0, to, arcType);
    }

    void ellipticArc(Arguments& in) {
        const Vec3 center = in.point(), normal = in.point();
        const double major = in.real(), minor = in.real();
        const double start = in.real(), end = in.real(), tilt = in.real();
        const std::int32_t arcType = in.integer();
        const auto n = direction(normal);
        if (in.bad() || !n || !(major > 0) || !(minor > 0))
            return;
        const Axes axes = arbitraryAxes(*n);
        const Vec3 along = std::cos(tilt) * axes.x + std::sin(tilt) * axes.y;
        // Angles from the major axis, taken to the ellipse's parameters.
        auto parameter = [&](double angle) {
            return std::atan2(major * std::sin(angle), minor * std::cos(angle));
        };
        double from = parameter(start), to = parameter(end);
        while (to <= from)
            to += kTurn;
        const bool whole = std::abs(end - start) >= kTurn - 1e-9 || end == start;
        const Placement& m = placed();
        const Vec3 c = m.point(center);
        const Vec3 u = m.vector(major * along), v = m.vector(minor * crossed(*n, along));
        curve(c, u, v, whole ? 0 : from, whole ? kTurn : to, whole);
        if (!whole)
            arcEnds(c, u, v, from, to, arcType);
    }

    // Points in the recording's coordinates: a 3D polyline, closed for a polygon, or the
    // area it bounds filled.
    void outline(std::vector<Vec3> points, bool closed, bool filled) {
        for (Vec3& p : points) {
            p = placed().point(p);
            drawn_.add(p);
        }
        if (filled && points.size() >= 3) {
            fillLoops({points});
            return;
        }
        if (points.size() == 1) {
            emit(Point{points.front()}, {0, 0, 1});
            return;
        }
        if (points.size() < 2)
            return;
        Polyline p;
        p.is3d = true;
        p.closed = closed;
        p.bulges.assign(points.size(), 0);
        p.points = std::move(points);
        emit(std::move(p), {0, 0, 1});
    }

    // Placed loops (the first the outline, the others its holes) as a solid fill in their
    // plane.
    void fillLoops(const std::vector<std::vector<Vec3>>& loops) {
        Vec3 newell;
        const std::vector<Vec3>& first = loops.front();
        for (std::size_t k = 0; k < first.size(); ++k) {
            const Vec3& p = first[k];
            const Vec3& q = first[(k + 1) % first.size()];
            newell = newell + Vec3{(p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x),
                                   (p.x - q.x) * (p.y + q.y)};
        }
        const auto normal = direction(newell);
        if (!normal)
            return;
        const Axes axes = arbitraryAxes(*normal);
        const double elevation = toOcs(axes, first.front()).z;
        Hatch h;
        h.solidFill = true;
        for (const auto& loop : loops) {
            h.loopStarts.push_back(h.points.size());
            for (const Vec3& p : loop)
                h.points.push_back({dot(p, axes.x), dot(p, axes.y), elevation});
        }
        emit(std::move(h), *normal);
    }

    // Rows by columns of vertices: the lines along its rows and columns, or its faces filled.
    void mesh(Arguments& in) {
        const std::int32_t rows = in.integer(), columns = in.integer();
        if (rows < 1 || columns < 1 ||
            static_cast<std::size_t>(rows) > in.left() / 24 / static_cast<std::size_t>(columns)) {
            in.fail();
            return;
        }
        const auto r = static_cast<std::size_t>(rows), c = static_cast<std::size_t>(columns);
        const std::vector<Vec3> v = in.points(r * c);
        if (in.bad())
            return;
        auto at = [&](std::size_t i, std::size_t j) { return v[i * c + j]; };
        if (traits_.fill) {
            for (std::size_t i = 0; i + 1 < r; ++i)
                for (std::size_t j = 0; j + 1 < c; ++j)
                    filledFace({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
            return;
        }
        for (std::size_t i = 0; i < r; ++i)
            outline(
                {v.begin() + static_cast<long>(i * c), v.begin() + static_cast<long>(i * c + c)},
                false, false);
        for (std::size_t j = 0; j < c && r > 1; ++j) {
            std::vector<Vec3> column;
            for (std::size_t i = 0; i < r; ++i)
                column.push_back(at(i, j));
            outline(std::move(column), false, false);
        }
    }

    void filledFace(std::vector<Vec3> points) {
        for (Vec3& p : points) {
            p = placed().point(p);
            drawn_.add(p);
        }
        fillLoops({points});
    }

    // Vertices and faces (a vertex count, then as many vertex numbers; a negative count a
    // hole in the face before): each face's outline, or the faces filled around their holes.
    void shell(Arguments& in) {
        const std::vector<Vec3> vertices = in.points(in.count(24));
        const std::size_t entries = in.count(4);
        std::vector<std::vector<std::vector<Vec3>>> faces;
        for (std::size_t k = 0; k < entries && !in.bad();) {
            const std::int32_t n = in.integer();
            ++k;
            const std::size_t size = n < 0 ? 0u - static_cast<std::size_t>(n) : std::size_t(n);
            if (n == 0 || size > entries - k || (n < 0 && faces.empty())) {
                in.fail();
                return;
            }
            std::vector<Vec3> loop;
            for (std::size_t q = 0; q < size; ++q, ++k) {
                const std::int32_t index = in.integer();
                if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
                    in.fail();
                    return;
                }
                loop.push_back(placed().point(vertices[static_cast<std::size_t>(index)]));
            }
            if (n > 0)
                faces.emplace_back();
            faces.back().push_back(std::move(loop));
        }
        if (in.bad())
            return;
        for (auto& face : faces) {
            for (const auto& loop : face)
                for (const Vec3& p : loop)
                    drawn_.add(p);
            if (traits_.fill && face.front().size() >= 3) {
                fillLoops(face);
                continue;
            }
            for (const auto& loop : face)
                placedOutline(loop);
        }
    }

    void placedOutline(const std::vector<Vec3>& loop) {
        if (loop.size() < 2)
            return;
        Polyline p;
        p.is3d = true;
        p.closed = loop.size() > 2;
        p.points = loop;
        p.bulges.assign(loop.size(), 0);
        emit(std::move(p), {0, 0, 1});
    }

    // Texts: their position, normal and direction, then (text, unicode text) height, width
    // factor, obliquing and the string, or (text2, unicode text2) the string, its length, raw
    // flag, height, width factor and what is not drawn here.
    void text(std::int32_t kind, Arguments& in) {
        const Vec3 position = in.point(), normal = in.point(), along = in.point();
        const bool wide = kind == kUnicodeText || kind == kUnicodeText2;
        const bool second = kind == kText2 || kind == kUnicodeText2;
        double height = 0, widthFactor = 1;
        std::string_view s;
        if (second) {
            s = in.terminated(wide ? 2 : 1);
            in.integer(); // length
            in.integer(); // raw
        }
        height = in.real();
        widthFactor = in.real();
        if (!second) {
            in.real(); // obliquing: upright here
            s = in.terminated(wide ? 2 : 1);
        }
        const auto axes = planeAxes(normal, along);
        if (in.bad() || !axes || !(height > 0) || s.empty())
            return;
        const Placement& m = placed();
        const Vec3 across = m.vector(axes->first), up = m.vector(axes->second);
        const auto n = direction(crossed(across, up));
        if (!n || !(length(up) > 0))
            return;
        const Axes ocs = arbitraryAxes(*n);
        Text t;
        t.text = wide ? utf16ToUtf8(s) : textOf(s);
        t.position = t.alignPoint = toOcs(ocs, m.point(position));
        t.height = height * length(up);
        t.widthFactor = (widthFactor > 0 ? widthFactor : 1) * length(across) / length(up);
        t.rotation = std::atan2(dot(across, ocs.y), dot(across, ocs.x)) * kDeg;
        drawn_.add(m.point(position));
        emit(std::move(t), *n);
    }

    // A lightweight polyline as its byte count and bit-coded data; placed, its plane goes
    // with it and so do its bulges while the placement keeps it round.
    void lwPolyline(Arguments& in) {
        const std::size_t n = in.count(1);
        const std::string_view data = in.bytes(n);
        if (in.bad())
            return;
        Vec3 normal{0, 0, 1};
        std::optional<LwPolyline> p = bitCodedPolyline(data, normal);
        const auto unit = direction(normal);
        if (!p || !unit) {
            in.fail();
            return;
        }
        const Axes axes = arbitraryAxes(*unit);
        const Placement& m = placed();
        const Vec3 x = m.vector(axes.x), y = m.vector(axes.y);
        const auto placedNormal = direction(crossed(x, y));
        if (!placedNormal)
            return;
        const Axes to = arbitraryAxes(*placedNormal);
        for (Vec3& v : p->points) {
            const Vec3 world = m.point(v.x * axes.x + v.y * axes.y + v.z * axes.z);
            drawn_.add(world);
            v = toOcs(to, world);
        }
        const double sx = length(x), sy = length(y);
        if (std::abs(sx - sy) > 1e-9 * sx || std::abs(dot(x, y)) > 1e-9 * sx * sy)
            std::fill(p->bulges.begin(), p->bulges.end(), 0.0); // stretched: straight segments
        for (SegmentWidth& w : p->widths)
            w = {w.start * sx, w.end * sx};
        emit(std::move(*p), *placedNormal);
    }

    // The line from base through `through`, endless (both ways, or onwards for a ray), cut to
    // the box; nothing when it misses it.
    static std::optional<Line> clipped(const Endless& e, const Box& box) {
        if (box.empty())
            return std::nullopt;
        const Vec3 d = e.through - e.base;
        double lo = e.ray ? 0 : -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        const double base[2] = {e.base.x, e.base.y};
        const double step[2] = {d.x, d.y};
        const double min[2] = {box.min.x, box.min.y};
        const double max[2] = {box.max.x, box.max.y};
        for (int k = 0; k < 2; ++k) { // on the plane of the plot
            if (step[k] == 0) {
                if (base[k] < min[k] || base[k] > max[k])
                    return std::nullopt;
                continue;
            }
            double t0 = (min[k] - base[k]) / step[k], t1 = (max[k] - base[k]) / step[k];
            if (t0 > t1)
                std::swap(t0, t1);
            lo = std::max(lo, t0);
            hi = std::min(hi, t1);
        }
        if (!(lo < hi))
            return std::nullopt;
        return Line{e.base + lo * d, e.base + hi * d};
    }

    const ProxyGraphicsTables& tables_;
    ProxyGraphics& out_;
    Traits traits_;
    std::vector<Placement> placements_;
    std::vector<Endless> endless_;
    Box extents_; // as the recording states them
    Box drawn_;   // of what it draws
};

} // namespace

ProxyGraphics decodeProxyGraphics(std::string_view data, const ProxyGraphicsTables& tables) {
    ProxyGraphics out;
    Arguments header(data);
    const std::int32_t size = header.integer(), commands = header.integer();
    if (header.bad() || size < 8 || commands < 0) {
        out.damaged = !data.empty();
        return out;
    }
    // A stated size beyond the data is damage; the data there is still read.
    if (static_cast<std::size_t>(size) > data.size())
        out.damaged = true;
    const std::string_view body = data.substr(0, std::min<std::size_t>(size, data.size()));
    Decoder decoder(tables, out);
    std::size_t pos = 8;
    std::int32_t done = 0;
    for (; done < commands; ++done) {
        Arguments head(body.substr(std::min(pos, body.size())));
        const std::int32_t length = head.integer(), kind = head.integer();
        if (head.bad() || length < 8 || static_cast<std::size_t>(length) > body.size() - pos)
            break;
        Arguments in(body.substr(pos + 8, static_cast<std::size_t>(length) - 8));
        if (!decoder.command(kind, in))
            break;
        pos += static_cast<std::size_t>(length);
    }
    if (done < commands) {
        out.damaged = true;
        out.undecoded += commands - done;
    }
    decoder.finish();
    return out;
}

} // namespace morvane::drawing
