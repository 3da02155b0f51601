// Proxy graphics built byte by byte: what each command draws, what traits and placements do
// to the parts after them, and damaged recordings that must end quickly with what was read.

#include "drawing/proxy_graphics.h"
#include "support/proxy_recording.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace morvane::drawing {
namespace {

using tests::Recording;
using R = Recording;

// A normal along z keeps the parts built with it in the xy plane, so expected centres and angles
// can be read straight off the x and y passed in.
const std::string kNormal = R::point(0, 0, 1);
const std::string kAlongX = R::point(1, 0, 0);

// The count goes first, then the points with z left at 0. Callers do not repeat the first point at
// the end, so the same arguments serve command 6, which stays open, and command 7, which closes
// the figure itself.
std::string polyline(const std::vector<std::pair<double, double>>& points) {
    std::string args = R::i32(static_cast<int>(points.size()));
    for (auto [x, y] : points)
        args += R::point(x, y);
    return args;
}

std::string circle(double x, double y, double r) {
    return R::point(x, y) + R::real(r) + kNormal;
}

// Text: position, normal, direction, height, width factor, obliquing, the string.
std::string text(double x, double y, const std::string& s, double height,
                 const std::string& along = kAlongX) {
    // The direction vector is what sets the rotation: (0, 1, 0) is read back as 90 degrees.
    return R::point(x, y) + kNormal + along + R::real(height) + R::real(1) + R::real(0) +
           R::text(s);
}

// Sixteen values, row after row, with the translation in the fourth column: a move by (100, 50)
// has 100 at index 3 and 50 at index 7. A matrix laid out by columns would put those numbers in
// the wrong place.
std::string matrix(const std::array<double, 16>& m) {
    std::string out;
    for (double v : m)
        out += R::real(v);
    return out;
}

ProxyGraphics decode(const Recording& r, const ProxyGraphicsTables& tables = {}) {
    return decodeProxyGraphics(r.bytes(), tables);
}

// The colour command draws nothing itself: four commands give three parts, and each of the three
// carries colour 1. Layer "0" and the by-block lineweight are what a part gets when no command has
// set them.
TEST(ProxyGraphics, PolylineCircleAndTextAfterAColour) {
    Recording r;
    r.add(14, R::i32(1))
        .add(6, polyline({{0, 0}, {10, 0}, {10, 5}}))
        .add(2, circle(20, 5, 3))
        .add(10, text(30, 0, "DOOR", 2.5, R::point(0, 1, 0)));
    const ProxyGraphics g = decode(r);
    EXPECT_FALSE(g.damaged);
    EXPECT_EQ(g.undecoded, 0);
    ASSERT_EQ(g.parts.size(), 3u);
    for (const Entity& part : g.parts) {
        EXPECT_EQ(part.color, 1);
        EXPECT_EQ(part.layer, "0");
        EXPECT_EQ(part.lineweight, kLineweightByBlock);
    }
    const Polyline* p = g.parts[0].get<Polyline>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->points, (std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}));
    EXPECT_FALSE(p->closed);
    const Circle* c = g.parts[1].get<Circle>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->center, (Vec3{20, 5, 0}));
    EXPECT_DOUBLE_EQ(c->radius, 3);
    const Text* t = g.parts[2].get<Text>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "DOOR");
    EXPECT_EQ(t->position, (Vec3{30, 0, 0}));
    EXPECT_DOUBLE_EQ(t->height, 2.5);
    EXPECT_DOUBLE_EQ(t->rotation, 90);
}

// Layers by table number (one beyond the table: "0"), linetypes, lineweights and the colour
// methods of a true colour.
TEST(ProxyGraphics, TraitsChangeThePartsAfterThem) {
    // Table numbers count from zero: layer 2 is "DOOR" and linetype 3 is "DASHED".
    ProxyGraphicsTables tables;
    tables.layers = {"0", "WALL", "DOOR"};
    tables.linetypes = {"ByBlock", "ByLayer", "Continuous", "DASHED"};
    const std::string line = polyline({{0, 0}, {1, 0}});
    Recording r;
    r.add(16, R::i32(2)).add(18, R::i32(3)).add(23, R::i32(50)).add(14, R::i32(3)).add(6, line);
    // Layer 7 lies beyond the three names, and linetype 32767 is expected to come out as an empty
    // name. The colour literal is too large for an int, so the cast keeps its bit pattern for the
    // four bytes written.
    r.add(16, R::i32(7)).add(18, R::i32(32767)).add(22, R::i32(static_cast<int>(0xC0000000)));
    r.add(6, line);
    // The low byte of 0xC3000005 is the colour index, 5. Command 15 gives the layer by name, and
    // "ROOF" is kept although the table does not list it.
    r.add(22, R::i32(static_cast<int>(0xC3000005))).add(15, R::text("ROOF")).add(6, line);
    const ProxyGraphics g = decode(r, tables);
    ASSERT_EQ(g.parts.size(), 3u);
    EXPECT_EQ(g.parts[0].layer, "DOOR");
    EXPECT_EQ(g.parts[0].linetype, "DASHED");
    EXPECT_EQ(g.parts[0].lineweight, 50);
    EXPECT_EQ(g.parts[0].color, 3);
    EXPECT_EQ(g.parts[1].layer, "0");
    EXPECT_EQ(g.parts[1].linetype, "");
    EXPECT_EQ(g.parts[1].color, kColorByLayer);
    EXPECT_EQ(g.parts[2].color, 5);
    EXPECT_EQ(g.parts[2].layer, "ROOF");
}

// A pushed transform places what follows, nested ones on top of it, until it is popped.
TEST(ProxyGraphics, TransformsPlaceWhatFollowsUntilPopped) {
    const std::array<double, 16> shift{1, 0, 0, 100, 0, 1, 0, 50, 0, 0, 1, 0, 0, 0, 0, 1};
    // Takes (x, y) to (-2y, 2x): a quarter turn anticlockwise and a doubling.
    const std::array<double, 16> turnAndDouble{0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    Recording r;
    r.add(29, matrix(shift)).add(2, circle(1, 0, 1));
    // The inner transform applies first, then the outer one: (1, 0) turns into (0, 2) and is
    // shifted to (100, 52). The opposite order would give (-100, 202). The scale also reaches
    // sizes, so radius 1 becomes 2 and text height 1 becomes 2.
    r.add(29, matrix(turnAndDouble)).add(2, circle(1, 0, 1)).add(10, text(1, 0, "A", 1));
    // Two pushes need two pops; after them the same circle lands at its own centre (1, 0) again.
    r.add(31, "").add(31, "").add(2, circle(1, 0, 1));
    const ProxyGraphics g = decode(r);
    ASSERT_EQ(g.parts.size(), 4u);
    EXPECT_EQ(g.parts[0].get<Circle>()->center, (Vec3{101, 50, 0}));
    const Circle* turned = g.parts[1].get<Circle>();
    EXPECT_NEAR(turned->center.x, 100, 1e-9);
    EXPECT_NEAR(turned->center.y, 52, 1e-9);
    EXPECT_DOUBLE_EQ(turned->radius, 2);
    const Text* t = g.parts[2].get<Text>();
    EXPECT_NEAR(t->rotation, 90, 1e-9);
    EXPECT_DOUBLE_EQ(t->height, 2);
    EXPECT_EQ(g.parts[3].get<Circle>()->center, (Vec3{1, 0, 0}));
}

// A circle stretched one way is an ellipse of the stretched axes.
TEST(ProxyGraphics, StretchedCircleIsAnEllipse) {
    // Only x is stretched, by 3, so radius 2 becomes half axes of 6 along x and 2 along y, a ratio
    // of 1/3.
    const std::array<double, 16> stretch{3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Recording r;
    r.add(29, matrix(stretch)).add(2, circle(0, 0, 2));
    const ProxyGraphics g = decode(r);
    ASSERT_EQ(g.parts.size(), 1u);
    const Ellipse* e = g.parts[0].get<Ellipse>();
    ASSERT_TRUE(e);
    // The major axis may point either way along x and still describe the same ellipse, hence the
    // absolute value.
    EXPECT_NEAR(std::abs(e->majorAxis.x), 6, 1e-9);
    EXPECT_NEAR(e->ratio, 1.0 / 3, 1e-9);
}

// Arcs: by centre, start vector and sweep, and through three points.
TEST(ProxyGraphics, ArcsByCentreAndThroughThreePoints) {
    Recording r;
    // The recording holds the sweep in radians while the decoded arc has degrees: the start vector
    // along y is 90, and a sweep of pi / 2 ends it at 180.
    r.add(4, R::point(0, 0) + R::real(5) + kNormal + R::point(0, 1, 0) +
                 R::real(std::numbers::pi / 2) + R::i32(0));
    // The middle point settles which way round the arc runs: from 0 degrees through (0, 10) to
    // 180, not through the lower half.
    r.add(5, R::point(10, 0) + R::point(0, 10) + R::point(-10, 0) + R::i32(0));
    r.add(3, R::point(1, 0) + R::point(0, 1) + R::point(-1, 0));
    const ProxyGraphics g = decode(r);
    ASSERT_EQ(g.parts.size(), 3u);
    const Arc* a = g.parts[0].get<Arc>();
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->startAngle, 90, 1e-9);
    EXPECT_NEAR(a->endAngle, 180, 1e-9);
    const Arc* b = g.parts[1].get<Arc>();
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->radius, 10, 1e-9);
    EXPECT_NEAR(b->startAngle, 0, 1e-9);
    EXPECT_NEAR(b->endAngle, 180, 1e-9);
    const Circle* c = g.parts[2].get<Circle>();
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->radius, 1, 1e-9);
}

// An elliptic arc: centre, normal, the half axes, start and end, and the major axis's tilt
// from the plane's x axis (a surface's profile ellipse, as a drawing records it).
TEST(ProxyGraphics, EllipticArcByHalfAxesAndTilt) {
    Recording r;
    r.add(44, R::point(1791.25, 1740.37) + kNormal + R::real(123.3057) + R::real(76.543) +
                  R::real(-std::numbers::pi) + R::real(std::numbers::pi) + R::real(0.0283) +
                  R::i32(0));
    const ProxyGraphics g = decode(r);
    ASSERT_EQ(g.parts.size(), 1u);
    const Ellipse* e = g.parts[0].get<Ellipse>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->center, (Vec3{1791.25, 1740.37, 0}));
    // The major axis is a vector from the centre, so its length must equal the longer half axis
    // and its direction the tilt, 0.0283 radians.
    EXPECT_NEAR(std::hypot(e->majorAxis.x, e->majorAxis.y), 123.3057, 1e-9);
    EXPECT_NEAR(std::atan2(e->majorAxis.y, e->majorAxis.x), 0.0283, 1e-9);
    EXPECT_NEAR(e->ratio, 76.543 / 123.3057, 1e-9);
    // Start and end are -pi and pi, a full turn. Testing the difference leaves the decoder free to
    // shift both parameters by the same amount.
    EXPECT_NEAR(e->endParam - e->startParam, 2 * std::numbers::pi, 1e-9);
}

// With fill on, polygons and shell faces are solid fills (a face's hole a loop of its own);
// with it off, closed outlines.
TEST(ProxyGraphics, FilledAreasAndOutlines) {
    const std::string square = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Eight vertices: the first four are the outer square, the last four a smaller square inside
    // it.
    std::string shell = R::i32(8);
    for (auto [x, y] : std::vector<std::pair<double, double>>{
             {0, 0}, {10, 0}, {10, 10}, {0, 10}, {4, 4}, {6, 4}, {6, 6}, {4, 6}})
        shell += R::point(x, y);
    // The list's length counts its integers, not its faces: 4 and four indices, then -4 and four
    // more, make 10. The negative count marks the loop as a hole in the face before it.
    shell += R::i32(10);
    for (int v : {4, 0, 1, 2, 3, -4, 4, 5, 6, 7})
        shell += R::i32(v);
    shell += R::i32(0) + R::i32(0) + R::i32(0); // no edge, face or vertex data
    Recording r;
    // With fill off, the polygon gives one outline and the shell two, one for each loop, which are
    // parts 0 to 2. After command 20 turns fill on, the polygon and the shell give one hatch each,
    // parts 3 and 4.
    r.add(7, square).add(9, shell).add(20, R::i32(1)).add(7, square).add(9, shell);
    const ProxyGraphics g = decode(r);
    ASSERT_EQ(g.parts.size(), 5u);
    EXPECT_TRUE(g.parts[0].get<Polyline>()->closed);
    EXPECT_TRUE(g.parts[1].get<Polyline>() && g.parts[2].get<Polyline>());
    const Hatch* polygon = g.parts[3].get<Hatch>();
    ASSERT_TRUE(polygon);
    EXPECT_TRUE(polygon->solidFill);
    EXPECT_EQ(polygon->points.size(), 4u);
    const Hatch* face = g.parts[4].get<Hatch>();
    ASSERT_TRUE(face);
    // Both loops share one point list: the outer loop begins at 0 and the hole at 4, after the
    // four outer corners.
    EXPECT_EQ(face->loopStarts, (std::vector<std::size_t>{0, 4}));
}

// Texts of the second form and their UTF-16 twins; 8-bit strings go through the drawing's
// code page.
TEST(ProxyGraphics, SecondFormAndUnicodeTexts) {
    const std::string place = R::point(5, 5) + kNormal + kAlongX;
    // The expectations below rest on the first two reals, height 3.5 and width factor 0.8. In this
    // form they follow the string, whereas command 36 has them before it.
    const std::string after = R::i32(-1) + R::i32(0) + R::real(3.5) + R::real(0.8) + R::real(0) +
                              R::real(1) + std::string(20, '\0');
    Recording r;
    r.add(38, place + R::utf16(u"图号") + after);
    r.add(11, place + R::text("\xCD\xBC") + after + R::text("txt.shx") + R::text(""));
    r.add(36, place + R::real(2) + R::real(1) + R::real(0) + R::utf16(u"门M1"));
    ProxyGraphicsTables tables;
    // Answers "?" for anything but the two expected bytes, so a UTF-16 text wrongly sent through
    // the code page would show up in the comparisons.
    tables.decodeText = [](std::string_view s) { return s == "\xCD\xBC" ? "图" : "?"; };
    const ProxyGraphics g = decode(r, tables);
    ASSERT_EQ(g.parts.size(), 3u);
    EXPECT_EQ(g.parts[0].get<Text>()->text, "图号");
    EXPECT_DOUBLE_EQ(g.parts[0].get<Text>()->height, 3.5);
    EXPECT_DOUBLE_EQ(g.parts[0].get<Text>()->widthFactor, 0.8);
    EXPECT_EQ(g.parts[1].get<Text>()->text, "图");
    EXPECT_EQ(g.parts[2].get<Text>()->text, "门M1");
}

// A door swing as an architecture add-on records it: a lightweight polyline of two points
// and a bulge, bit-coded.
TEST(ProxyGraphics, BitCodedLightweightPolyline) {
    const std::string hex = "4410240b6188c7c24c074503fda647fd61930503d86231f0d32bd040ec05b7369ed6"
                            "efd000160d295bd07da3fb";
    std::string data;
    for (std::size_t k = 0; k < hex.size(); k += 2)
        data += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    // The stated size is that of the data without padding. Here 45 bytes and the 4 of the size
    // make 49, which the next line fills up with zeros to 52, a multiple of four.
    std::string args = R::i32(static_cast<int>(data.size())) + data;
    args.resize((args.size() + 3) / 4 * 4, '\0');
    const ProxyGraphics g = decode(Recording().add(33, args));
    ASSERT_EQ(g.parts.size(), 1u);
    const LwPolyline* p = g.parts[0].get<LwPolyline>();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->points.size(), 2u);
    EXPECT_NEAR(p->points[0].x, 17414.3115, 1e-3);
    EXPECT_NEAR(p->points[0].y, 8904.6953, 1e-3);
    EXPECT_NEAR(p->points[1].x, 16559.3115, 1e-3);
    EXPECT_NEAR(p->points[1].y, 8027.4838, 1e-3);
    // A bulge is the tangent of a quarter of the arc's angle, so 0.40672 is a swing of about 88.5
    // degrees.
    EXPECT_NEAR(p->bulges[0], 0.40672, 1e-5);
    EXPECT_FALSE(p->closed);
}

// Construction lines run across the extents the recording states; unknown commands are
// skipped by their size and counted.
TEST(ProxyGraphics, ConstructionLinesSpanTheExtentsAndUnknownCommandsAreSkipped) {
    Recording r;
    // These extents bound the endless lines: the one through (10, 10) along x runs from x = 0 to x
    // = 100, while the ray going up from (10, 20) keeps its start and stops at y = 50.
    r.add(1, R::point(0, 0) + R::point(100, 50));
    r.add(51, R::i32(0));
    r.add(12, R::point(10, 10) + R::point(20, 10));
    r.add(13, R::point(10, 20) + R::point(10, 30));
    const ProxyGraphics g = decode(r);
    EXPECT_EQ(g.undecoded, 1);
    EXPECT_FALSE(g.damaged);
    ASSERT_EQ(g.parts.size(), 2u);
    const Line* xline = g.parts[0].get<Line>();
    EXPECT_EQ(xline->start, (Vec3{0, 10, 0}));
    EXPECT_EQ(xline->end, (Vec3{100, 10, 0}));
    const Line* ray = g.parts[1].get<Line>();
    EXPECT_EQ(ray->start, (Vec3{10, 20, 0}));
    EXPECT_EQ(ray->end, (Vec3{10, 50, 0}));
}

// Damaged recordings end with what came before the damage, never reading past the data.
TEST(ProxyGraphics, DamagedRecordingsKeepWhatCameFirst) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string good = polyline({{0, 0}, {1, 1}});
    // Each row breaks one check. A count of -5 would turn huge if read as unsigned, and 70000
    // times 70000 is 4,900,000,000, which does not fit in 32 bits. The shell has a single vertex,
    // so index 9 names none; the cut polyline promises 40 bytes and brings 2.
    struct Case {
        const char* what;
        std::string second; // the command after a good polyline
        int kind;
    } cases[] = {
        {"a point count beyond the command", R::i32(1000000) + R::point(0, 0), 6},
        {"a negative point count", R::i32(-5), 6},
        {"a not-a-number", R::point(nan, 0) + R::real(1) + kNormal, 2},
        {"a shell face naming a vertex it lacks",
         R::i32(1) + R::point(0, 0) + R::i32(2) + R::i32(1) + R::i32(9), 9},
        {"a shell face longer than its list", R::i32(1) + R::point(0, 0) + R::i32(1) + R::i32(5),
         9},
        {"a mesh of more vertices than bytes", R::i32(70000) + R::i32(70000), 8},
        {"a string without its end", R::point(0, 0) + kNormal + kAlongX + "abc", 11},
        {"a lightweight polyline cut short", R::i32(40) + "\x44\x10", 33},
        {"a transform cut short", R::real(1) + R::real(0), 29},
    };
    for (const Case& c : cases) {
        // The bad command sits between two good ones to show that decoding stops at the damage
        // instead of resuming after it: one part is kept, and both the bad command and the good
        // one behind it count as undecoded.
        const ProxyGraphics g = decode(Recording().add(6, good).add(c.kind, c.second).add(6, good));
        EXPECT_TRUE(g.damaged) << c.what;
        ASSERT_EQ(g.parts.size(), 1u) << c.what;
        EXPECT_EQ(g.undecoded, 2) << c.what;
    }
    // The header or a command's size wrong.
    const std::string whole = Recording().add(6, good).add(6, good).bytes();
    // The command count is the second four bytes of the eight-byte header.
    std::string huge = whole;
    huge.replace(4, 4, R::i32(1 << 30)); // more commands than there are
    std::string bigCommand = whole;
    // Offset of the second command's size: the header's 8 bytes, the first command's 8 bytes of
    // size and kind, then its arguments.
    bigCommand.replace(8 + 8 + good.size(), 4, R::i32(1 << 30));
    std::string tinyCommand = whole;
    // Less than the eight bytes of size and kind that a command starts with, so stepping on by it
    // would land inside the same command.
    tinyCommand.replace(8 + 8 + good.size(), 4, R::i32(4));
    for (const auto& [name, bytes] : {std::pair{"more commands than there are", huge},
                                      std::pair{"a command's size beyond the data", bigCommand},
                                      std::pair{"a command's size too small", tinyCommand}}) {
        SCOPED_TRACE(name);
        const ProxyGraphics g = decodeProxyGraphics(bytes, {});
        EXPECT_TRUE(g.damaged);
        // An upper bound only: how many of the two polylines survive may differ between the three
        // kinds of damage.
        EXPECT_LE(g.parts.size(), 2u);
    }
}

// Every truncation and many random corruptions of a recording of each kind decode without
// reading beyond the data and without running on.
TEST(ProxyGraphics, TruncatedAndCorruptedRecordingsEnd) {
    Recording r;
    r.add(14, R::i32(1)).add(29, matrix({1, 0, 0, 5, 0, 1, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1}));
    r.add(6, polyline({{0, 0}, {10, 0}, {10, 5}})).add(2, circle(20, 5, 3));
    r.add(4, R::point(0, 0) + R::real(5) + kNormal + kAlongX + R::real(1) + R::i32(1));
    r.add(20, R::i32(1)).add(7, polyline({{0, 0}, {1, 0}, {1, 1}}));
    r.add(8, R::i32(2) + R::i32(2) + R::point(0, 0) + R::point(1, 0) + R::point(0, 1) +
                 R::point(1, 1) + R::i32(0) + R::i32(0) + R::i32(0));
    r.add(10, text(30, 0, "DOOR", 2.5)).add(31, "");
    r.add(44, R::point(0, 0) + kNormal + R::real(4) + R::real(2) + R::real(0) + R::real(1) +
                  R::real(0) + R::i32(0));
    const std::string bytes = r.bytes();
    // The whole recording must decode undamaged first; otherwise the truncations below would prove
    // nothing, as the flag would be set without any cut.
    ASSERT_FALSE(decodeProxyGraphics(bytes, {}).damaged);
    // Each prefix is a string of its own, so a read past the cut leaves that string instead of
    // quietly finding the valid rest. Even a prefix ending exactly between two commands must be
    // damaged, because the header still promises more of them.
    for (std::size_t n = 1; n < bytes.size(); ++n) {
        const ProxyGraphics g = decodeProxyGraphics(bytes.substr(0, n), {});
        EXPECT_TRUE(g.damaged) << n;
    }
    // The fixed seed and the generator's standardised output make a failing round repeat
    // identically on the next run.
    std::mt19937 random(19);
    for (int k = 0; k < 3000; ++k) {
        std::string corrupt = bytes;
        // Up to four bytes change: a position can come up twice, or a byte can be replaced by its
        // own value. A corrupted recording may therefore still be valid, and the damaged flag is
        // not tested.
        for (int flips = 0; flips < 4; ++flips)
            corrupt[random() % corrupt.size()] = static_cast<char>(random());
        const ProxyGraphics g = decodeProxyGraphics(corrupt, {});
        // Limits the output to one part for every four bytes of input, so a corrupted count cannot
        // make the decoder produce parts without end.
        EXPECT_LE(g.parts.size(), bytes.size() / 4);
    }
}

} // namespace
} // namespace morvane::drawing
