// A dimension drawn from its definition points and its style: extension lines from the
// measured points (clear of them by DIMEXO, past the dimension line by DIMEXE), the dimension
// line or arc with its arrowheads at the extension lines, and the measurement text in the
// middle, above the line by DIMGAP where DIMTAD says so. What does not fit between the
// extension lines goes outside them as DIMATFIT, DIMTIX and DIMTOFL say.

#include "drawing/dimension.h"

#include "drawing/geometry.h"
#include "drawing/text_layout.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <utility>

namespace morvane::drawing {

bool DimensionStyle::set(int code, double value) {
    using S = DimensionStyle;
    static const std::pair<int, double S::*> kLengths[] = {
        {40, &S::scale},           {41, &S::arrowSize},
        {42, &S::extensionOffset}, {44, &S::extensionBeyond},
        {46, &S::lineBeyond},      {140, &S::textHeight},
        {141, &S::centreMark},     {142, &S::tickSize},
        {144, &S::lengthFactor},   {147, &S::gap}};
    static const std::pair<int, int S::*> kNumbers[] = {
        {77, &S::textVertical}, {271, &S::decimals},  {179, &S::angleDecimals},
        {78, &S::zeros},        {79, &S::angleZeros}, {289, &S::fit}};
    static const std::pair<int, bool S::*> kSwitches[] = {
        {73, &S::insideHorizontal},  {74, &S::outsideHorizontal}, {174, &S::textInside},
        {172, &S::lineInside},       {173, &S::separateArrows},   {75, &S::suppressExtension1},
        {76, &S::suppressExtension2}};
    static const std::pair<int, int S::*> kColours[] = {
        {176, &S::lineColour}, {177, &S::extensionColour}, {178, &S::textColour}};
    if (!std::isfinite(value))
        return false;
    const int whole = static_cast<int>(std::lround(std::clamp(value, -1e6, 1e6)));
    for (const auto& [known, field] : kLengths)
        if (known == code)
            return this->*field = value, true;
    for (const auto& [known, field] : kNumbers)
        if (known == code)
            return this->*field = whole, true;
    for (const auto& [known, field] : kSwitches)
        if (known == code)
            return this->*field = whole != 0, true;
    for (const auto& [known, field] : kColours)
        if (known == code)
            return this->*field = std::clamp(whole, 0, 256), true;
    if (code != 278)
        return false;
    decimalSeparator = whole > 32 && whole < 127 ? static_cast<char>(whole) : '.';
    return true;
}

bool DimensionStyle::setText(int code, std::string value) {
    std::string* field = code == 3     ? &post
                         : code == 5   ? &arrow
                         : code == 6   ? &arrow1
                         : code == 7   ? &arrow2
                         : code == 340 ? &textStyle
                                       : nullptr;
    if (field)
        *field = std::move(value);
    return field != nullptr;
}

bool DimensionStyle::setHandle(int code, Handle value) {
    if (code >= 342 && code <= 344)
        arrowHandles[code - 342] = value;
    else if (code == 340)
        textStyleHandle = value;
    else
        return false;
    return true;
}

double DimensionStyle::scaled(double length, double fallback) const {
    const double drawn = length * (scale > 0 ? scale : 1);
    return drawn > 0 && std::isfinite(drawn) ? drawn : fallback;
}

DimensionStyle imperialDimensionStyle() {
    DimensionStyle s;
    s.arrowSize = s.textHeight = s.extensionBeyond = 0.18;
    s.extensionOffset = 0.0625;
    s.gap = s.centreMark = 0.09;
    s.textVertical = 0;
    s.decimals = 4;
    s.zeros = 0;
    s.insideHorizontal = s.outsideHorizontal = true;
    s.lineInside = false;
    return s;
}

int dimensionVariableCode(std::string_view name) {
    static const std::pair<std::string_view, int> kVariables[] = {
        {"$DIMSCALE", 40}, {"$DIMASZ", 41},   {"$DIMEXO", 42},   {"$DIMEXE", 44},
        {"$DIMDLE", 46},   {"$DIMTXT", 140},  {"$DIMCEN", 141},  {"$DIMTSZ", 142},
        {"$DIMLFAC", 144}, {"$DIMGAP", 147},  {"$DIMTAD", 77},   {"$DIMDEC", 271},
        {"$DIMADEC", 179}, {"$DIMZIN", 78},   {"$DIMAZIN", 79},  {"$DIMATFIT", 289},
        {"$DIMTIH", 73},   {"$DIMTOH", 74},   {"$DIMTIX", 174},  {"$DIMTOFL", 172},
        {"$DIMSAH", 173},  {"$DIMSE1", 75},   {"$DIMSE2", 76},   {"$DIMCLRD", 176},
        {"$DIMCLRE", 177}, {"$DIMCLRT", 178}, {"$DIMDSEP", 278}, {"$DIMPOST", 3},
        {"$DIMBLK", 5},    {"$DIMBLK1", 6},   {"$DIMBLK2", 7},   {"$DIMTXSTY", 340}};
    for (const auto& [variable, code] : kVariables)
        if (variable == name)
            return code;
    return 0;
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTiny = 1e-9;

// A point or direction in the dimension's plane.
struct P {
    double x = 0, y = 0;
};
P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, double k) {
    return {a.x * k, a.y * k};
}
double dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
double norm(P a) {
    return std::hypot(a.x, a.y);
}
P unitOr(P a, P fallback) {
    const double n = norm(a);
    return n > kTiny && std::isfinite(n) ? a * (1 / n) : fallback;
}
P normal(P a) { // a quarter turn to the left
    return {-a.y, a.x};
}
P along(double radians) {
    return {std::cos(radians), std::sin(radians)};
}
double angleOf(P a) {
    return std::atan2(a.y, a.x);
}
// An angle in [0, 2 pi).
double turned(double a) {
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}
// A text direction that reads from left to right or from the bottom up: in (-90, 90] degrees.
double readable(double radians) {
    double a = turned(radians);
    if (a > kPi / 2 + kTiny && a <= 3 * kPi / 2 + kTiny)
        a -= kPi;
    else if (a > 3 * kPi / 2 + kTiny)
        a -= 2 * kPi;
    return a;
}

// A number with `decimals` places; DIMZIN 8 drops trailing zeros, 4 the leading zero.
std::string number(double value, int decimals, int zeros, char separator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 8), value);
    std::string s = buffer;
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-')
        s.erase(0, 1); // no "-0.00"
    if ((zeros & 8) && s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    const std::size_t zero = s[0] == '-' ? 1 : 0;
    if ((zeros & 4) && s.size() > zero + 2 && s.compare(zero, 2, "0.") == 0)
        s.erase(zero, 1);
    if (const std::size_t dot = s.find('.'); dot != std::string::npos)
        s[dot] = separator;
    return s;
}

void replaceAll(std::string& text, std::string_view what, const std::string& with) {
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
}

// The text shown: the measurement unless the dimension gives its own, where "<>" stands
// for the measurement and a single space for no text at all.
std::string shownText(const std::string& own, const std::string& measured) {
    if (own.empty() || own == "<>")
        return measured;
    if (own == " ")
        return {};
    std::string text = own;
    replaceAll(text, "<>", measured);
    return text;
}

// Arrowheads whose dimension line runs to their tip rather than to their back.
bool endsAtTip(const std::string& name) {
    for (const char* kind : {"ARCHTICK", "OBLIQUE", "DOTSMALL", "SMALL", "INTEGRAL", "NONE"})
        if (name == kind)
            return true;
    return false;
}

class Builder {
  public:
    Builder(const DimensionDefinition& d, const DimensionStyle& s,
            const std::function<bool(const std::string&)>& hasBlock)
        : d_(d), s_(s), hasBlock_(hasBlock), axes_(arbitraryAxes(d.extrusion)),
          ocs_(ocsTransform(d.extrusion)) {
        const double k = s.scale > 0 && std::isfinite(s.scale) ? s.scale : 1;
        auto length = [&](double v) { return std::isfinite(v * k) ? std::max(0.0, v * k) : 0; };
        arrowSize_ = length(s.arrowSize);
        tick_ = length(s.tickSize);
        height_ = s.scaled(s.textHeight, 2.5);
        gap_ = length(std::abs(s.gap));
        offset_ = length(s.extensionOffset);
        beyond_ = length(s.extensionBeyond);
        lineBeyond_ = length(s.lineBeyond);
        centreMark_ = length(std::abs(s.centreMark));
        elevation_ = dot3(d.definition, axes_.z);
    }

    std::vector<Entity> build() {
        switch (d_.type & 7) {
        case 0:
        case 1:
            linear(d_.type & 7);
            break;
        case 2:
        case 5:
            angular((d_.type & 7) == 5);
            break;
        case 3:
        case 4:
            radial((d_.type & 7) == 3);
            break;
        case 6:
            ordinate();
            break;
        default:
            break;
        }
        return std::move(parts_);
    }

  private:
    static double dot3(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    P local(const Vec3& world) const { return {dot3(world, axes_.x), dot3(world, axes_.y)}; }
    static P plane(const Vec3& p) { return {p.x, p.y}; }
    Vec3 world(P p) const { return ocs_.apply({p.x, p.y, elevation_}); }
    Vec3 inPlane(P p) const { return {p.x, p.y, elevation_}; }
    bool userText() const { return (d_.type & DimensionDefinition::kTextMoved) != 0; }

    // ---- parts ----

    Entity& add(Geometry geometry, int colour, bool planar) {
        Entity& e = parts_.emplace_back();
        e.color = colour;
        e.lineweight = kLineweightByBlock;
        e.geometry = std::move(geometry);
        if (planar)
            e.extrusion = d_.extrusion;
        return e;
    }
    void line(P a, P b, int colour) {
        if (norm(b - a) > kTiny)
            add(Line{world(a), world(b)}, colour, false);
    }
    // A dimension line, broken where it runs through the text.
    void dimensionLine(P a, P b) {
        double in0 = 0, in1 = 1;
        if (!hasText_ || !clipToBox(a, b, in0, in1)) {
            line(a, b, s_.lineColour);
            return;
        }
        line(a, a + (b - a) * in0, s_.lineColour);
        line(a + (b - a) * in1, b, s_.lineColour);
    }
    // Where the segment a-b runs through the text's box (with its gap around), as a share of
    // the way from a: false when it does not.
    bool clipToBox(P a, P b, double& from, double& to) const {
        const P u = along(textAngle_), v = normal(u);
        const double halves[2] = {textWidth_ / 2 + gap_, height_ / 2 + gap_};
        from = 0;
        to = 1;
        for (int axis = 0; axis < 2; ++axis) {
            const P dir = axis == 0 ? u : v;
            const double f0 = dot(a - textMiddle_, dir), df = dot(b - a, dir), h = halves[axis];
            if (std::abs(df) < kTiny) {
                if (std::abs(f0) >= h - 1e-9 * (1 + h)) // along its edge or clear of it
                    return false;
                continue;
            }
            double s0 = (-h - f0) / df, s1 = (h - f0) / df;
            if (s0 > s1)
                std::swap(s0, s1);
            from = std::max(from, s0);
            to = std::min(to, s1);
        }
        return from < to;
    }
    bool inTextBox(P q) const {
        const P u = along(textAngle_);
        return std::abs(dot(q - textMiddle_, u)) < textWidth_ / 2 + gap_ &&
               std::abs(dot(q - textMiddle_, normal(u))) < height_ / 2 + gap_;
    }
    void arc(P centre, double radius, double from, double to, int colour) {
        if (!(radius > kTiny) || !(to - from > kTiny))
            return;
        Arc a{inPlane(centre), radius, from * 180 / kPi, to * 180 / kPi};
        add(a, colour, true);
    }
    std::string arrowName(int end) const {
        const std::string& name = s_.separateArrows ? (end == 0 ? s_.arrow1 : s_.arrow2) : s_.arrow;
        return name;
    }
    // The length of the arrowhead the dimension line stops at.
    double arrowLength(int end) const {
        if (tick_ > 0 || !(arrowSize_ > 0))
            return 0;
        std::string kind = platform::asciiUpper(arrowName(end));
        if (!kind.empty() && kind[0] == '_')
            kind.erase(0, 1);
        return endsAtTip(kind) ? 0 : arrowSize_;
    }
    // The arrowhead of end 0 or 1 with its tip at `tip`, pointing along `way`.
    void arrow(P tip, P way, int end, P lineWay) {
        const int colour = s_.lineColour;
        if (tick_ > 0) { // a stroke across the line, a diagonal of a square twice its size
            const P a = (lineWay + normal(lineWay)) * tick_;
            line(tip - a, tip + a, colour);
            return;
        }
        const double size = arrowSize_;
        if (!(size > 0))
            return;
        const std::string name = arrowName(end);
        std::string kind = platform::asciiUpper(name);
        if (!kind.empty() && kind[0] == '_')
            kind.erase(0, 1);
        if (!name.empty() && hasBlock_(name)) {
            Insert block;
            block.block = name;
            block.position = inPlane(tip);
            block.scale = {size, size, size};
            block.rotation = angleOf(way) * 180 / kPi;
            add(block, colour, true);
            return;
        }
        const P back = tip - way * size, side = normal(way);
        if (kind == "NONE") {
        } else if (kind == "OBLIQUE" || kind == "ARCHTICK") {
            const P a = (way + side) * (size / 2);
            if (kind == "OBLIQUE") {
                line(tip - a, tip + a, colour);
            } else { // a stroke of 0.15 of its size wide
                const P w = unitOr(normal(a), side) * (size * 0.075);
                Solid stroke;
                stroke.corners = {inPlane(tip - a + w), inPlane(tip - a - w), inPlane(tip + a + w),
                                  inPlane(tip + a - w)};
                add(stroke, colour, true);
            }
        } else if (kind.starts_with("DOT") || kind == "SMALL") {
            Hatch dot; // a disk half its size across, on the tip
            dot.solidFill = true;
            dot.loopStarts = {0};
            const double r = kind == "DOT" ? size / 2 : size / 4;
            for (int k = 0; k < 24; ++k)
                dot.points.push_back(inPlane(tip + along(k * kPi / 12) * r));
            add(dot, colour, true);
            if (kind == "DOT")
                line(tip - way * r, back, colour);
        } else if (kind.starts_with("OPEN")) {
            const double half = kind == "OPEN30" ? 15 : kind == "OPEN90" ? 45 : 9.462322;
            const P w = side * (std::tan(half * kPi / 180) * size);
            line(back + w, tip, colour);
            line(tip, back - w, colour);
        } else if (kind == "CLOSED" || kind == "CLOSEDBLANK") {
            const P w = side * (size / 6);
            line(back + w, tip, colour);
            line(tip, back - w, colour);
            line(back - w, back + w, colour);
        } else {
            add(closedArrow(inPlane(tip), inPlane(back), size), colour, true);
        }
    }

    // The text and its box; its place and direction are set by each kind.
    void prepareText(const std::string& measured) {
        text_ = shownText(d_.text, measured);
        hasText_ = !text_.empty();
        MText probe;
        probe.text = text_;
        probe.height = height_;
        double longest = 0;
        for (const TextRow& row : layoutMText(probe, nullptr).rows)
            longest = std::max(longest, row.box.x1 - row.box.x0);
        const double stretch =
            s_.textWidthFactor > 0 && std::isfinite(s_.textWidthFactor) ? s_.textWidthFactor : 1;
        textWidth_ = hasText_ ? longest * stretch : 0;
    }
    void placeText(P middle, double angle) {
        textMiddle_ = middle;
        textAngle_ = angle;
    }
    void emitText() {
        if (!hasText_)
            return;
        MText t;
        t.text = text_;
        t.height = height_;
        t.attachment = 5; // middle centre
        t.position = world(textMiddle_);
        const Vec3 o = world({0, 0}), x = world(along(textAngle_));
        t.rotation = std::atan2(x.y - o.y, x.x - o.x) * 180 / kPi;
        t.style = s_.textStyle;
        add(t, s_.textColour, false);
    }
    // The text's extent along a direction from its middle.
    double textReach(P way) const {
        const P u = along(textAngle_);
        return textWidth_ / 2 * std::abs(dot(u, way)) + height_ / 2 * std::abs(dot(normal(u), way));
    }
    // The text's rotation: `aligned` unless it is horizontal or the dimension gives its own.
    double textAngleFor(double aligned, bool horizontal) const {
        if (d_.textRotation != 0 && std::isfinite(d_.textRotation))
            return d_.textRotation * kPi / 180;
        return horizontal ? 0 : readable(aligned);
    }
    // How far the text's middle stands off the line it labels, along the text's up side:
    // above by half its height and the gap, below, or on the line. Text kept horizontal by a
    // line that is not stays on it. `away` points from the measured points to the line.
    P lift(double angle, P lineWay, P away) const {
        const int where = s_.textVertical;
        if (where == 0 || (std::abs(lineWay.y) > 1e-6 && std::abs(angle) < kTiny))
            return {};
        const P up = normal(along(angle));
        const double k = height_ / 2 + gap_;
        if (where == 4 || (where == 2 && dot(up, away) < 0))
            return up * -k;
        return up * k;
    }
    std::string lengthText(double measured, const char* prefix) const {
        std::string value =
            number(measured * s_.lengthFactor, s_.decimals, s_.zeros, s_.decimalSeparator);
        const std::size_t at = s_.post.find("<>");
        if (at == std::string::npos || at == 0) // a prefix of the style's replaces the kind's
            value = prefix + value;
        if (s_.post.empty())
            return value;
        if (at == std::string::npos)
            return value + s_.post;
        std::string post = s_.post;
        post.replace(at, 2, value);
        return post;
    }
    // Which of text and arrows stay between the extension lines, `room` apart along `way`,
    // the text standing as it would inside.
    std::pair<bool, bool> fitting(double room, bool textOnLine, P way) const {
        const bool ticks = tick_ > 0;
        const double arrows = ticks ? 0 : 2 * arrowSize_ + gap_;
        const double text = hasText_ ? 2 * textReach(way) + 2 * gap_ : 0;
        const bool arrowsFit = arrows <= room;
        const bool textFits = text <= room;
        bool textIn = true, arrowsIn = true;
        if (!(arrowsFit && textFits && (!textOnLine || text + arrows <= room))) {
            switch (s_.fit) {
            case 0: // both outside
                textIn = arrowsIn = false;
                break;
            case 1: // the arrows first
                arrowsIn = false;
                textIn = textFits;
                break;
            case 2: // the text first
                textIn = false;
                arrowsIn = arrowsFit;
                break;
            default: // whichever fits best
                textIn = !arrowsFit && textFits;
                arrowsIn = arrowsFit;
                break;
            }
        }
        return {textIn || s_.textInside, arrowsIn || ticks};
    }

    // ---- the kinds ----

    void extensionLine(P from, P to, bool suppressed) {
        if (suppressed)
            return;
        const P way = unitOr(to - from, {0, 1});
        line(from + way * offset_, to + way * beyond_, s_.extensionColour);
    }

    void linear(int kind) {
        const P p1 = local(d_.points[0]), p2 = local(d_.points[1]), base = local(d_.definition);
        const P u = kind == 1 ? unitOr(p2 - p1, {1, 0}) : along(d_.angle * kPi / 180);
        const P e1 = base + u * dot(p1 - base, u), e2 = base + u * dot(p2 - base, u);
        const double room = norm(e2 - e1);
        const P w = unitOr(e2 - e1, u);
        extensionLine(p1, e1, s_.suppressExtension1);
        extensionLine(p2, e2, s_.suppressExtension2);
        prepareText(lengthText(room, ""));
        const bool centred = s_.textVertical == 0;
        placeText({}, textAngleFor(angleOf(w), s_.insideHorizontal));
        auto [textIn, arrowsIn] = fitting(room, centred, w);
        const P away = unitOr(e1 - p1, unitOr(e2 - p2, normal(w)));
        if (userText()) {
            const P at = plane(d_.textMiddle);
            const double along = dot(at - e1, w);
            textIn = along >= 0 && along <= room;
            placeText(
                at, textAngleFor(angleOf(w), textIn ? s_.insideHorizontal : s_.outsideHorizontal));
        } else {
            const double angle =
                textAngleFor(angleOf(w), textIn ? s_.insideHorizontal : s_.outsideHorizontal);
            placeText({}, angle);
            const P mid = textIn ? (e1 + e2) * 0.5
                                 : e2 + w * ((arrowsIn ? 0 : 2 * arrowSize_) + gap_ + textReach(w));
            placeText(mid + lift(angle, w, away), angle);
        }
        // The line: between the arrowheads' backs inside, or from the outside arrowheads out.
        const double back1 = arrowsIn ? arrowLength(0) : 0, back2 = arrowsIn ? arrowLength(1) : 0;
        P a = e1 + w * back1, b = e2 - w * back2;
        if (tick_ > 0 || (arrowsIn && back1 == 0))
            a = a - w * lineBeyond_;
        if (tick_ > 0 || (arrowsIn && back2 == 0))
            b = b + w * lineBeyond_;
        if (textIn || s_.lineInside || arrowsIn)
            dimensionLine(a, b);
        if (!arrowsIn) {
            if (arrowLength(0) > 0)
                line(e1 - w * arrowSize_, e1 - w * (2 * arrowSize_), s_.lineColour);
            if (arrowLength(1) > 0 && (textIn || userText()))
                line(e2 + w * arrowSize_, e2 + w * (2 * arrowSize_), s_.lineColour);
        }
        if (!textIn && !userText() && hasText_) { // on to the text outside, under it or to it
            const double reach = dot(textMiddle_ - e2, w);
            const double end = centred ? reach - textReach(w) - gap_ : reach + textReach(w);
            const double start = arrowsIn ? 0 : arrowSize_;
            if (end > start)
                line(e2 + w * start, e2 + w * end, s_.lineColour);
        }
        arrow(e1, arrowsIn ? w * -1 : w, 0, w);
        arrow(e2, arrowsIn ? w : w * -1, 1, w);
        emitText();
    }

    void centreMark(P centre) {
        if (!(centreMark_ > 0))
            return;
        line(centre - P{centreMark_, 0}, centre + P{centreMark_, 0}, s_.lineColour);
        line(centre - P{0, centreMark_}, centre + P{0, centreMark_}, s_.lineColour);
    }

    // A radius from the centre (10) to the point on the curve (15); a diameter across from
    // the far point (10) to that point.
    void radial(bool diameter) {
        const P p = local(d_.points[2]);
        const P far = local(d_.definition);
        const P centre = diameter ? (p + far) * 0.5 : far;
        const double radius = norm(p - centre);
        const P u = unitOr(p - centre, {1, 0});
        prepareText(lengthText(diameter ? 2 * radius : radius, diameter ? "%%c" : "R"));
        const bool centred = s_.textVertical == 0;
        // Inside when it fits (or DIMTIX says so); text the user placed goes with a leader
        // unless DIMTIX keeps it inside.
        placeText({}, textAngleFor(angleOf(u), s_.insideHorizontal));
        const bool outside =
            userText() ? !s_.textInside
                       : !fitting(diameter ? 2 * radius : radius + arrowSize_, centred, u).first;
        const double angle =
            textAngleFor(angleOf(u), outside ? s_.outsideHorizontal : s_.insideHorizontal);
        placeText({}, angle);
        const bool level = std::abs(angle) < kTiny && std::abs(u.y) > 1e-6;
        P at = userText() ? plane(d_.textMiddle) : P{};
        if (!outside) {
            if (!userText())
                at = (diameter ? centre : (centre + p) * 0.5) + lift(angle, u, u);
            placeText(at, angle);
            dimensionLine(diameter ? far + u * arrowLength(1) : centre, p - u * arrowLength(0));
            arrow(p, u, 0, u);
            if (diameter)
                arrow(far, u * -1, 1, u);
            emitText();
            return;
        }
        // Level text stands on the side of the curve the dimension points to.
        const double side = (userText() ? at.x < p.x : u.x < -kTiny) ? -1 : 1;
        const double toText = gap_ + textWidth_ / 2, above = centred ? 0 : height_ / 2 + gap_;
        if (!userText())
            at = level ? centre + u * (radius + 2 * arrowSize_) +
                             P{side * ((centred ? arrowSize_ : 0) + toText), above}
                       : p + u * (arrowSize_ + gap_ + textReach(u)) + lift(angle, u, u);
        placeText(at, angle);
        // Level text has its leader bend at a knee beside it, then run straight to the curve.
        const P landing = at - P{side * toText, above};
        const P knee = centred ? landing - P{side * arrowSize_, 0} : landing;
        const P way = level ? unitOr(p - knee, u * -1) : u * -1;
        // The arrowhead on the curve, pointing along the leader, or out from a line across
        // when DIMTOFL draws one.
        P from = p - way * arrowLength(0);
        if (s_.lineInside) {
            dimensionLine(diameter ? far + u * arrowLength(1) : centre, p - u * arrowLength(0));
            arrow(p, u, 0, u);
            if (diameter)
                arrow(far, u * -1, 1, u);
            from = p;
        } else {
            arrow(p, way, 0, way);
        }
        // The centre is marked where the dimension line stays outside the circle.
        if (norm(at - centre) > radius && !(diameter && s_.lineInside))
            centreMark(centre);
        if (level) {
            line(from, knee, s_.lineColour);
            line(knee, centred ? landing : landing + P{side * (textWidth_ + 2 * gap_), 0},
                 s_.lineColour);
        } else {
            const double reach = dot(textMiddle_ - centre, u);
            const double end = centred ? reach - textReach(u) - gap_ : reach + textReach(u);
            if (end > dot(from - centre, u))
                line(from, centre + u * end, s_.lineColour);
        }
        emitText();
    }

    void angular(bool threePoint) {
        P centre, first, second, arcAt;
        // The legs' ends along the measured directions, for the extension lines.
        P legs[2][2];
        if (threePoint) {
            centre = local(d_.points[2]);
            first = local(d_.points[0]);
            second = local(d_.points[1]);
            arcAt = local(d_.definition);
            legs[0][0] = legs[0][1] = first;
            legs[1][0] = legs[1][1] = second;
        } else { // two lines: 10 to 15 and 14 to 13, meeting at the centre
            const P a0 = local(d_.definition), a1 = local(d_.points[2]);
            const P b0 = local(d_.points[1]), b1 = local(d_.points[0]);
            arcAt = plane(d_.arcPoint);
            const P da = a1 - a0, db = b1 - b0;
            const double cross = da.x * db.y - da.y * db.x;
            if (std::abs(cross) < kTiny)
                return;
            const double t = ((b0.x - a0.x) * db.y - (b0.y - a0.y) * db.x) / cross;
            centre = a0 + da * t;
            first = norm(a0 - centre) > kTiny ? a0 : a1;
            second = norm(b0 - centre) > kTiny ? b0 : b1;
            legs[0][0] = a0;
            legs[0][1] = a1;
            legs[1][0] = b0;
            legs[1][1] = b1;
        }
        const double radius = norm(arcAt - centre);
        double start = angleOf(first - centre), end = angleOf(second - centre);
        const double at = angleOf(arcAt - centre);
        auto holds = [&](double from, double to) {
            return turned(at - from) <= turned(to - from) + kTiny;
        };
        if (threePoint) {
            if (!holds(start, end))
                std::swap(start, end);
        } else { // the sector of the four the two lines make that the arc lies in
            double bounds[4] = {turned(start), turned(end), turned(start + kPi), turned(end + kPi)};
            std::sort(bounds, bounds + 4);
            for (int k = 0; k < 4; ++k)
                if (holds(bounds[k], bounds[(k + 1) % 4])) {
                    start = bounds[k];
                    end = bounds[(k + 1) % 4];
                    break;
                }
        }
        const double span = turned(end - start);
        start = turned(start);
        const int decimals = s_.angleDecimals < 0 ? s_.decimals : s_.angleDecimals;
        const int zeros = ((s_.angleZeros & 1) ? 4 : 0) | ((s_.angleZeros & 2) ? 8 : 0);
        prepareText(number(span * 180 / kPi, decimals, zeros, s_.decimalSeparator) + "%%d");
        // Extension lines from the legs to the arc where the arc lies beyond them; each
        // boundary of the sector runs along one leg.
        for (int k = 0; k < 2; ++k) {
            if (k == 0 ? s_.suppressExtension1 : s_.suppressExtension2)
                continue;
            const P way = along(k == 0 ? start : start + span);
            auto off = [&](int leg) {
                const P dir =
                    unitOr(legs[leg][1] - legs[leg][0], unitOr(legs[leg][0] - centre, way));
                return std::abs(dir.x * way.y - dir.y * way.x);
            };
            const int leg = off(0) <= off(1) ? 0 : 1;
            const double d0 = dot(legs[leg][0] - centre, way), d1 = dot(legs[leg][1] - centre, way);
            const double nearEnd = std::min(d0, d1), farEnd = std::max(d0, d1);
            if (radius > farEnd + kTiny)
                line(centre + way * (farEnd + offset_), centre + way * (radius + beyond_),
                     s_.extensionColour);
            else if (radius < nearEnd - kTiny)
                line(centre + way * (nearEnd - offset_), centre + way * (radius - beyond_),
                     s_.extensionColour);
        }
        const double room = radius * span;
        const bool centred = s_.textVertical == 0;
        const double middle = start + span / 2;
        const P tangent = normal(along(middle));
        placeText({}, textAngleFor(angleOf(tangent), s_.insideHorizontal));
        auto [textIn, arrowsIn] = fitting(room, centred, tangent);
        const double angle = textAngleFor(angleOf(tangent), textIn && s_.insideHorizontal);
        placeText({}, angle);
        if (userText())
            placeText(plane(d_.textMiddle), angle);
        else
            placeText(centre + along(middle) * radius + lift(angle, tangent, along(middle)), angle);
        // The arc, from arrowhead to arrowhead, open where the text stands on it.
        const double back0 = arrowsIn && radius > 0 ? arrowLength(0) / radius : 0;
        const double back1 = arrowsIn && radius > 0 ? arrowLength(1) / radius : 0;
        double from = start + back0;
        const double to = start + span - back1;
        // Where the arc runs through the text's box, it is open: found along the arc in small
        // steps.
        constexpr int kSteps = 256;
        int in0 = -1, in1 = -1;
        for (int k = 0; hasText_ && k <= kSteps; ++k)
            if (inTextBox(centre + along(from + (to - from) * k / kSteps) * radius)) {
                in0 = in0 < 0 ? k : in0;
                in1 = k;
            }
        if (in0 >= 0) {
            arc(centre, radius, from, from + (to - from) * in0 / kSteps, s_.lineColour);
            from += (to - from) * in1 / kSteps;
        }
        arc(centre, radius, from, to, s_.lineColour);
        const P s = centre + along(start) * radius, e = centre + along(start + span) * radius;
        const P ts = normal(along(start)), te = normal(along(start + span));
        arrow(s, arrowsIn ? ts * -1 : ts, 0, ts);
        arrow(e, arrowsIn ? te : te * -1, 1, te);
        emitText();
    }

    void ordinate() {
        const P origin = local(d_.definition), feature = local(d_.points[0]),
                end = local(d_.points[1]);
        const bool alongX = (d_.type & DimensionDefinition::kOrdinateX) != 0;
        const P leader = end - feature;
        const P way = alongX ? P{0, leader.y < 0 ? -1.0 : 1.0} : P{leader.x < 0 ? -1.0 : 1.0, 0};
        prepareText(lengthText(std::abs(alongX ? feature.x - origin.x : feature.y - origin.y), ""));
        const double angle = alongX ? kPi / 2 : 0;
        const bool centred = s_.textVertical == 0;
        placeText({}, angle);
        placeText(userText() ? plane(d_.textMiddle)
                             : end + way * (gap_ + textWidth_ / 2) +
                                   (centred ? P{} : normal(along(angle)) * (height_ / 2 + gap_)),
                  angle);
        // From the feature out, a jog, then the last leg to the text (under it when above).
        const double leg = 2 * arrowSize_;
        const double straight = std::max(leg, dot(leader, way) - 2 * leg);
        const P jog0 = feature + way * straight, jog1 = end - way * leg;
        const P last = centred ? end : end + way * (textWidth_ + gap_);
        if (std::abs(dot(leader, normal(way))) < kTiny) { // in line: no jog
            line(feature + way * offset_, last, s_.extensionColour);
        } else {
            line(feature + way * offset_, jog0, s_.extensionColour);
            line(jog0, jog1, s_.extensionColour);
            line(jog1, last, s_.extensionColour);
        }
        emitText();
    }

    const DimensionDefinition& d_;
    const DimensionStyle& s_;
    const std::function<bool(const std::string&)>& hasBlock_;
    Axes axes_;
    Transform ocs_;
    double arrowSize_ = 0, tick_ = 0, height_ = 0, gap_ = 0, offset_ = 0, beyond_ = 0;
    double lineBeyond_ = 0, centreMark_ = 0, elevation_ = 0;
    std::string text_;
    bool hasText_ = false;
    double textWidth_ = 0;
    P textMiddle_;
    double textAngle_ = 0;
    std::vector<Entity> parts_;
};

} // namespace

std::vector<Entity> dimensionParts(const DimensionDefinition& dimension,
                                   const DimensionStyle& style,
                                   const std::function<bool(const std::string&)>& hasBlock) {
    auto finite = [](const Vec3& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    const DimensionDefinition& d = dimension;
    if (!finite(d.definition) || !finite(d.textMiddle) || !finite(d.arcPoint) ||
        !std::all_of(std::begin(d.points), std::end(d.points), finite) || !std::isfinite(d.angle) ||
        !finite(d.extrusion))
        return {}; // nothing sound to draw it from
    return Builder(dimension, style, hasBlock).build();
}

} // namespace morvane::drawing
