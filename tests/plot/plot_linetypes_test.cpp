// Linetypes: where the dashes lie on the paper, and what draws continuous.

#include "plot_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace morvane::testing {
namespace {

// Whether the paper has ink at x on a horizontal line drawn at height y (a row or two either
// side, wherever the thin stroke fell between pixels).
bool inkOnLine(const Raster& raster, double x, double y) {
    for (double dy : {-0.25, -0.125, 0.0, 0.125, 0.25})
        if (raster.at(x, y + dy).ink())
            return true;
    return false;
}

// Checks a horizontal line at height y drawn from x = start with `pattern` (paper millimetres:
// positive a dash, negative a gap, 0 a dot; empty: continuous) between x = from and x = to:
// ink all along each dash and at each dot, none in each gap, each looked at clear of its ends
// by the round caps and a pixel.
void expectDashes(const Raster& raster, double start, double from, double to, double y,
                  const std::vector<double>& pattern, const std::string& what) {
    constexpr double kClear = 0.35, kStep = 0.1;
    auto expectInk = [&](double x0, double x1, bool ink) {
        for (double x = x0 + kClear; x < x1 - kClear; x += kStep)
            if (inkOnLine(raster, x, y) != ink) {
                ADD_FAILURE() << what << ": " << (ink ? "no ink" : "ink") << " at x = " << x;
                return;
            }
    };
    if (pattern.empty())
        return expectInk(from, to, true);
    double at = start;
    for (std::size_t k = 0; at < to; k = (k + 1) % pattern.size()) {
        const double d = pattern[k], end = at + std::abs(d);
        if (d == 0 && at > from + kClear && at < to - kClear)
            EXPECT_TRUE(inkOnLine(raster, at, y)) << what << ": no dot at x = " << at;
        else if (d != 0)
            expectInk(std::max(at, from), std::min(end, to), d > 0);
        at = end;
    }
}

Entity lineEntity(Geometry geometry, const std::string& linetype, const std::string& layer = "0",
                  double scale = 1) {
    Entity e;
    e.geometry = std::move(geometry);
    e.linetype = linetype;
    e.layer = layer;
    e.linetypeScale = scale;
    return e;
}

// A horizontal line from x = from to 140 plotted 1:1, one per row: its dashes lie where its
// linetype puts them on the paper, however the linetype is reached, and $LTSCALE scales them
// all.
TEST(PlotLinetypes, DashesLieWhereTheLinetypePutsThemOnThePaper) {
    struct Case {
        const char* what;
        const char* linetype; // the line's own
        const char* layer;    // the line's layer; HIDDEN is dashed
        // When set, the line lies in a block inserted with this linetype on insertLayer.
        const char* insertLinetype;
        const char* insertLayer;
        double scale;                 // the line's linetype scale
        double from;                  // where the line starts; the window begins at 0
        std::vector<double> expected; // on the paper at $LTSCALE 1
        bool polyline;
    };
    const std::vector<double> dashed{10, -5};
    const Case cases[] = {
        {"named", "DASHED", "0", nullptr, "", 1, 20, dashed, false},
        {"by layer", "", "HIDDEN", nullptr, "", 1, 20, dashed, false},
        {"by block", "BYBLOCK", "0", "DASHED", "0", 1, 20, dashed, false},
        {"layer 0 in a block on a dashed layer", "", "0", "", "HIDDEN", 1, 20, dashed, false},
        {"its own scale", "DASHED", "0", nullptr, "", 2, 20, {20, -10}, false},
        {"beginning with a gap", "GAPFIRST", "0", nullptr, "", 1, 20, {-5, 10}, false},
        {"with a dot", "DASHDOT", "0", nullptr, "", 1, 20, {10, -4, 0, -4}, false},
        {"of dashes and gaps in a row", "DOUBLED", "0", nullptr, "", 1, 20, dashed, false},
        {"continuous on a dashed layer", "CONTINUOUS", "HIDDEN", nullptr, "", 1, 20, {}, false},
        {"a name the table lacks", "NOSUCH", "0", nullptr, "", 1, 20, {}, false},
        {"too dense to show", "FINE", "0", nullptr, "", 1, 20, {}, false},
        {"cut by the window", "DASHED", "0", nullptr, "", 1, -7, dashed, false},
        {"a polyline, on past its vertices", "DASHED", "0", nullptr, "", 1, 20, dashed, true},
    };
    Scene scene;
    scene.layer("HIDDEN", 7).linetype = "DASHED";
    scene.document().linetypes = {{"CONTINUOUS"},
                                  {"DASHED", "", dashed},
                                  {"GAPFIRST", "", {-5, 10}},
                                  {"DASHDOT", "", {10, -4, 0, -4}},
                                  {"DOUBLED", "", {4, 6, -2, -3}},
                                  {"FINE", "", {0.05, -0.05}}};
    auto rowOf = [](std::size_t k) { return 280.0 - 15.0 * static_cast<double>(k); };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const double y = rowOf(k);
        LwPolyline path;
        path.points = {{c.from, y}, {c.from + 7, y}, {140, y}};
        Geometry line = c.polyline ? Geometry(std::move(path)) : Line{{c.from, y}, {140, y}};
        if (!c.insertLinetype) {
            scene.add(scene.model(), lineEntity(std::move(line), c.linetype, c.layer, c.scale));
            continue;
        }
        const std::string name = "B" + std::to_string(k);
        scene.add(scene.block(name),
                  lineEntity(Line{{0, 0}, {140 - c.from, 0}}, c.linetype, c.layer, c.scale));
        const Handle insert = scene.insert(scene.model(), name, {c.from, y}, 0, 1, c.insertLayer);
        scene.document().editEntity(insert)->linetype = c.insertLinetype;
    }
    TempFolder folder;
    for (double ltscale : {1.0, 0.5}) {
        scene.document().ltscale = ltscale;
        const auto pdf = plotToPdf(scene, scene.modelLayout(), fullSizeA4(), folder / "lt.pdf");
        const Raster raster(pdf, 1, 200);
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            std::vector<double> expected = cases[k].expected;
            for (double& d : expected)
                d *= ltscale;
            expectDashes(raster, cases[k].from, std::max(cases[k].from, 0.0), 140, rowOf(k),
                         expected,
                         std::string(cases[k].what) + " at $LTSCALE " + std::to_string(ltscale));
        }
    }
}

// A paper-space viewport that keeps linetypes as on the paper ($PSLTSCALE 1) draws the dashes of
// what it shows as long on the paper whatever its zoom; otherwise they grow and shrink with it.
TEST(PlotLinetypes, ViewportsKeepPaperDashesWhenThePaperScalesLinetypes) {
    struct View {
        double zoom;   // paper millimetres per model unit
        double modelX; // the model point shown at the viewport's centre
        double paperX; // the viewport's centre on the paper
    };
    const View views[] = {{0.5, 0, 60}, {2, 1000, 150}};
    Scene scene;
    scene.document().linetypes = {{"DASHED", "", {10, -5}}};
    const Handle paper = scene.paperLayout("布局1", 1);
    for (const View& v : views) {
        // 70 mm of line on the paper, inside the viewport's 80.
        scene.add(
            scene.model(),
            lineEntity(Line{{v.modelX - 35 / v.zoom, 0}, {v.modelX + 35 / v.zoom, 0}}, "DASHED"));
        scene.add(paper, Viewport{{v.paperX, 150}, 80, 60, {v.modelX, 0}, 60 / v.zoom, 2, {}});
    }
    PlotSettings settings = windowPlot(0, 0, 0, 0);
    settings.plotType = PlotType::Layout;
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    TempFolder folder;
    for (bool psltscale : {true, false}) {
        scene.document().psltscale = psltscale;
        const auto pdf = plotToPdf(scene, scene.layoutOf(paper), settings, folder / "vp.pdf");
        const Raster raster(pdf, 1, 200);
        for (const View& v : views) {
            const double k = psltscale ? 1 : v.zoom;
            expectDashes(raster, v.paperX - 35, v.paperX - 35, v.paperX + 35, 150, {10 * k, -5 * k},
                         "zoom " + std::to_string(v.zoom) +
                             (psltscale ? " on paper" : " in model"));
        }
    }
}

// Lines and curves of every kind, and a hatch drawn as its outline, carry their linetype's
// pattern onto the page; a hatch's pattern lines and fills do not.
TEST(PlotLinetypes, LinesAndCurvesTakeTheirLinetypeHatchPatternsAndFillsNot) {
    auto square = [] {
        Hatch h;
        h.points = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};
        h.loopStarts = {0};
        return h;
    };
    Hatch patterned = square(), solid = square();
    patterned.pattern = {{45, {}, {-2.245064, 2.245064}, {}}};
    solid.solidFill = true;
    LwPolyline lw;
    lw.points = {{10, 10}, {100, 10}, {100, 50}};
    Polyline old;
    old.points = lw.points;
    Spline spline;
    spline.points = {{10, 10}, {50, 80}, {90, 10}, {130, 80}};
    Entity xline = lineEntity(Line{{100, 100}, {101, 101}}, "DASHED");
    xline.readAs = ReadAs::XLine;
    Entity ray = xline;
    ray.readAs = ReadAs::Ray;
    struct Case {
        const char* what;
        Entity entity;
        bool dashed; // its lines carry the pattern; otherwise they are continuous or fills
    };
    const Case cases[] = {
        {"line", lineEntity(Line{{10, 10}, {100, 10}}, "DASHED"), true},
        {"lightweight polyline", lineEntity(lw, "DASHED"), true},
        {"polyline", lineEntity(old, "DASHED"), true},
        {"circle", lineEntity(Circle{{100, 100}, 20}, "DASHED"), true},
        {"circle cut by the window", lineEntity(Circle{{0, 100}, 20}, "DASHED"), true},
        {"arc", lineEntity(Arc{{100, 100}, 20, 0, 90}, "DASHED"), true},
        {"ellipse", lineEntity(Ellipse{{100, 100}, {40, 0}, 0.5}, "DASHED"), true},
        {"spline", lineEntity(spline, "DASHED"), true},
        {"construction line", xline, true},
        {"ray", ray, true},
        {"hatch drawn as its outline", lineEntity(square(), "DASHED"), true},
        {"hatch pattern lines", lineEntity(patterned, "DASHED"), false},
        {"solid hatch", lineEntity(solid, "DASHED"), false},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.document().linetypes = {{"DASHED", "", {10, -5}}};
        scene.add(scene.model(), c.entity);
        const PlotPage page =
            composePage({scene.document(), scene.modelLayout(), "a.dwg"}, fullSizeA4());
        EXPECT_FALSE(page.polylines.empty() && page.arcs.empty() && page.fills.empty()) << c.what;
        const LinePattern expected{c.dashed ? std::vector<double>{10, -5} : std::vector<double>{}};
        for (const PagePolyline& line : page.polylines)
            EXPECT_EQ(line.pattern.dashesMm, expected.dashesMm) << c.what;
        for (const PageArc& arc : page.arcs)
            EXPECT_EQ(arc.pattern.dashesMm, expected.dashesMm) << c.what;
    }
}

// A pattern whose gaps the stroke's round ends would close draws continuous, and so do the
// lines beyond the dashes one page may hold, so no drawing makes a page that viewers draw
// for ever.
TEST(PlotLinetypes, PatternsTooDenseForTheStrokeOrThePageDrawContinuous) {
    Scene scene;
    scene.document().linetypes = {{"DOTS", "", {0.1, -0.3}}};
    scene.layer("WIDE", 7).lineweight = 50;
    scene.add(scene.model(), lineEntity(Line{{0, 290}, {200, 290}}, "DOTS", "WIDE"));
    for (int k = 0; k < 6000; ++k) {
        const double y = 280.0 * k / 6000;
        scene.add(scene.model(), lineEntity(Line{{0, y}, {200, y}}, "DOTS"));
    }
    PlotSettings settings = fullSizeA4();
    settings.plotWithLineweights = true;
    const PlotPage page = composePage({scene.document(), scene.modelLayout(), "a.dwg"}, settings);
    ASSERT_EQ(page.polylines.size(), 6001u);
    EXPECT_TRUE(page.polylines[0].pattern.dashesMm.empty()); // 0.5 mm wide: the gaps close
    EXPECT_FALSE(page.polylines[1].pattern.dashesMm.empty());
    EXPECT_TRUE(page.polylines.back().pattern.dashesMm.empty());
    const auto patterned =
        std::count_if(page.polylines.begin(), page.polylines.end(),
                      [](const PagePolyline& l) { return !l.pattern.dashesMm.empty(); });
    // Each line holds 500 dashes, a page at most two million.
    EXPECT_GT(patterned, 3900);
    EXPECT_LT(patterned, 4100);
}

// A real drawing's door swings, drawn with a dashed linetype of its own, reach the page with
// their dashes: one drawing unit on and off, at the plot's scale.
TEST(PlotLinetypes, ARealDrawingsDashedArcsCarryTheirPattern) {
    const std::filesystem::path file =
        std::filesystem::path(MORVANE_CORPUS_DIR) / "dxf" / "ezx_wipeout_door.dxf";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const Document d = drawing::readDxf(file);
    ASSERT_NE(d.findLinetype("1mm DASH"), nullptr);
    EXPECT_EQ(d.findLinetype("1mm DASH")->pattern, (std::vector<double>{1, -1, 1, -1}));
    // The swing of the door at the left, 927 units wide, fitted to A4.
    const PlotPage page =
        composePage({d, *d.modelLayout(), "door.dxf"}, windowPlot(9780, 3680, 10800, 4700));
    const double dash = 210.0 / 1020;
    std::size_t dashed = 0, continuous = 0;
    for (const PagePolyline& line : page.polylines) {
        if (line.pattern.dashesMm.empty()) {
            ++continuous;
            continue;
        }
        ++dashed;
        ASSERT_EQ(line.pattern.dashesMm.size(), 4u);
        EXPECT_NEAR(line.pattern.dashesMm[0], dash, 1e-6);
        EXPECT_NEAR(line.pattern.dashesMm[1], -dash, 1e-6);
    }
    EXPECT_GT(dashed, 0u);
    EXPECT_GT(continuous, 0u); // the walls
}

} // namespace
} // namespace morvane::testing
