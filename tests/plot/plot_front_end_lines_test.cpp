// The front end: circles, arcs, splines, construction lines and polylines of a width.

#include "plot_test_helpers.h"

#include "drawing/spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace morvane::testing {
namespace {

TEST(PlotFrontEnd, CirclesAndArcsAreRoundAndClippedAtTheWindow) {
    TempFolder folder;
    Scene scene;
    scene.add(scene.model(), Circle{{50, 50}, 40});
    scene.add(scene.model(), Arc{{50, 50}, 20, 0, 90});
    scene.add(scene.model(), Circle{{100, 150}, 30}); // crosses the window's right edge
    PlotSettings settings = windowPlot(0, 0, 100, 200);
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    Raster raster(plotToPdf(scene, scene.modelLayout(), settings, folder / "round.pdf"), 1, 100);
    const double d = 40 / std::sqrt(2.0);
    for (auto [x, y] : {std::pair{90.0, 50.0}, {50.0, 10.0}, {10.0, 50.0}, {50 + d, 50 + d}})
        EXPECT_GT(raster.inkCount(x - 0.3, y - 0.3, x + 0.3, y + 0.3), 0) << x << "," << y;
    EXPECT_EQ(raster.inkCount(45, 40, 55, 60), 0);         // inside the big circle
    EXPECT_GT(raster.inkCount(63.8, 63.8, 64.4, 64.4), 0); // the arc's middle
    EXPECT_EQ(raster.inkCount(28, 48, 32, 52), 0);         // no other half
    EXPECT_GT(raster.inkCount(70 - 0.3, 150 - 0.3, 70 + 0.3, 150 + 0.3), 0); // clipped circle
    EXPECT_EQ(raster.inkCount(100.5, 0, 210, 297), 0);
}

// Splines are smooth curves over their control points, not the control polygon.
TEST(PlotFrontEnd, SplinesFollowTheCurveOfTheirControlPoints) {
    Scene scene;
    scene.add(scene.model(), Spline{{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, false});
    scene.add(scene.model(), Spline{{{120, 0}, {120, 100}, {200, 100}, {200, 0}}, true});
    PlotSettings settings = windowPlot(-10, -10, 210, 110, kA3);
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    settings.plotOrigin = {10, 10}; // page = drawing + (20, 20)
    const PlotPage page = composePage({scene.document(), scene.modelLayout(), "a.dwg"}, settings);
    ASSERT_EQ(page.polylines.size(), 2u);
    const auto& curve = page.polylines[0].points;
    EXPECT_NEAR(curve.front().x, 20, 1e-9);
    EXPECT_NEAR(curve.back().x, 120, 1e-9);
    double top = 0;
    bool middle = false;
    for (const PagePoint& p : curve) {
        top = std::max(top, p.y);
        middle |= std::abs(p.x - 70) < 1e-9 && std::abs(p.y - 95) < 1e-9; // (50, 75)
    }
    EXPECT_NEAR(top, 95, 1e-9);
    EXPECT_TRUE(middle);
    const auto& loop = page.polylines[1].points;
    EXPECT_NEAR(loop.front().x, loop.back().x, 1e-9);
    EXPECT_NEAR(loop.front().y, loop.back().y, 1e-9);
    for (const PagePoint& p : loop) { // inside the control square, away from its corners
        EXPECT_TRUE(p.x >= 140 && p.x <= 220 && p.y >= 20 && p.y <= 120) << p.x << "," << p.y;
        for (auto [cx, cy] :
             {std::pair{140.0, 20.0}, {140.0, 120.0}, {220.0, 120.0}, {220.0, 20.0}})
            EXPECT_GT(std::hypot(p.x - cx, p.y - cy), 10) << p.x << "," << p.y;
    }
}

// A construction line and a ray run across the whole plot window, found through the index of
// the model space even when their base points lie far outside it, and leave the drawing's
// extents to what has an end.
TEST(PlotFrontEnd, ConstructionLinesAndRaysCrossTheWholeWindowAndStayOutOfTheExtents) {
    const Document d =
        parseDxf("0\nSECTION\n2\nENTITIES\n"
                 "0\nLINE\n8\n0\n10\n10\n20\n10\n11\n20\n21\n20\n"
                 "0\nXLINE\n8\n0\n100\nAcDbXline\n10\n500\n20\n50\n30\n0\n11\n2\n21\n0\n31\n0\n"
                 "0\nRAY\n8\n0\n100\nAcDbRay\n10\n70\n20\n20\n30\n0\n11\n0\n21\n1\n31\n0\n"
                 "0\nENDSEC\n0\nEOF\n");
    const SpatialIndex index = SpatialIndex::of(d, *d.modelSpace());
    PlotSettings window = windowPlot(0, 0, 100, 100);
    window.useStandardScale = true;
    window.standardScale = 16; // 1:1, the window's corner on the paper's
    window.centerPlot = false;
    TempFolder folder;
    const PlotPage page = composePage(
        {d, *d.modelLayout(), "a.dwg", [&](const Box& b) { return index.handlesMeeting(b); }},
        window);
    ASSERT_TRUE(renderPdf({page}, folder / "window.pdf"));
    const Raster raster(folder / "window.pdf", 1, 200);
    struct Probe {
        double x, y;
        bool ink;
    };
    const std::array<Probe, 7> probes{{
        {1, 50, true},    // the construction line, from one side of the window
        {99, 50, true},   // to the other
        {105, 50, false}, // and not past it
        {70, 25, true},   // the ray, from its base point
        {70, 99, true},   // up to the window's edge
        {70, 15, false},  // nothing behind the base point
        {70, 105, false},
    }};
    for (const Probe& p : probes)
        EXPECT_EQ(raster.inkCount(p.x - 0.5, p.y - 0.5, p.x + 0.5, p.y + 0.5) > 0, p.ink)
            << p.x << " " << p.y;
    // An extents plot fits the line alone to the paper.
    PlotSettings fit = windowPlot(0, 0, 0, 0);
    fit.plotType = PlotType::Extents;
    const PlotPage extents = composePage({d, *d.modelLayout(), "a.dwg"}, fit);
    ASSERT_EQ(extents.polylines.size(), 1u);
    const auto& line = extents.polylines[0].points;
    EXPECT_GT(std::abs(line.back().x - line.front().x), 150);
}

// How far a page point lies from the nearest piece of the page's polylines.
double distanceToPolylines(const PlotPage& page, const PagePoint& p) {
    double nearest = 1e9;
    for (const PagePolyline& line : page.polylines)
        nearest = std::min(nearest, distanceToPath(line.points, false, p));
    return nearest;
}

// A spline given by fit points passes through every one of them, as the cubic through them by
// chord length (its end tangents where the file has them); one of control points follows its
// knots and weights. The points on the curves are the reference library's for the same data.
TEST(PlotFrontEnd, SplinesPassThroughTheirFitPointsAndFollowTheirKnotsAndWeights) {
    const std::vector<std::pair<double, double>> fit = {{0, 0},   {10, 15}, {25, 12},
                                                        {40, -5}, {50, 8},  {70, 20}};
    std::string fitGroups;
    for (auto [x, y] : fit)
        fitGroups += "11\n" + std::to_string(x) + "\n21\n" + std::to_string(y) + "\n31\n0\n";
    const std::string tangents = "12\n1\n22\n2\n32\n0\n13\n1\n23\n-1\n33\n0\n";
    struct Case {
        const char* what;
        std::string groups;
        std::vector<PagePoint> onCurve; // drawing coordinates
    };
    const Case cases[] = {
        {"fit points",
         "70\n8\n71\n3\n72\n0\n73\n0\n74\n6\n" + fitGroups,
         {{4.034794, 9.242812}, {26.832695, 10.237662}, {53.164781, 11.281337}}},
        {"fit points and end tangents",
         "70\n8\n71\n3\n72\n0\n73\n0\n74\n6\n" + tangents + fitGroups,
         {{4.439416, 9.091415}, {26.860993, 10.272232}, {53.419333, 12.690094}}},
    };
    for (const Case& c : cases) {
        const Document d = readEntities("0\nSPLINE\n8\n0\n100\nAcDbSpline\n" + c.groups);
        PlotSettings settings = windowPlot(-20, -100, 190, 197);
        settings.useStandardScale = true;
        settings.standardScale = 16;
        settings.centerPlot = false; // page = drawing + (20, 100)
        const PlotPage page = composePage({d, *d.modelLayout(), "a.dxf"}, settings);
        ASSERT_FALSE(page.polylines.empty()) << c.what;
        for (auto [x, y] : fit)
            EXPECT_LE(distanceToPolylines(page, {x + 20, y + 100}), kCurveToleranceMm)
                << c.what << " " << x << "," << y;
        for (const PagePoint& p : c.onCurve)
            EXPECT_LE(distanceToPolylines(page, {p.x + 20, p.y + 100}), kCurveToleranceMm)
                << c.what << " " << p.x << "," << p.y;
    }
    // A quarter of a circle of radius 50 as a rational quadratic: every point on the circle.
    const double w = std::sqrt(0.5);
    const Document arc = readEntities(
        "0\nSPLINE\n8\n0\n100\nAcDbSpline\n70\n8\n71\n2\n72\n6\n73\n3\n74\n0\n40\n0\n40\n0\n"
        "40\n0\n40\n1\n40\n1\n40\n1\n41\n1\n41\n" +
        std::to_string(w) +
        "\n41\n1\n10\n50\n20\n0\n30\n0\n10\n50\n20\n50\n30\n0\n10\n0\n20\n50\n30\n0\n");
    PlotSettings settings = windowPlot(0, 0, 210, 297);
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    const PlotPage page = composePage({arc, *arc.modelLayout(), "a.dxf"}, settings);
    ASSERT_EQ(page.polylines.size(), 1u);
    EXPECT_GT(page.polylines[0].points.size(), 8u);
    for (const PagePoint& p : page.polylines[0].points)
        EXPECT_NEAR(std::hypot(p.x, p.y), 50, 1e-5) << p.x << "," << p.y;
    for (double a = 0; a <= std::numbers::pi / 2; a += std::numbers::pi / 24) // no chord strays
        EXPECT_LE(distanceToPolylines(page, {50 * std::cos(a), 50 * std::sin(a)}),
                  kCurveToleranceMm)
            << a;
}

// A segment that tapers is its trapezoid (an arc segment a band tapering along it); a polyline
// of one width has its corners mitred and its ends square.
TEST(PlotFrontEnd, TaperedSegmentsAreTheirOutlineAndOneWidthIsMitred) {
    TempFolder folder;
    const std::string entities =
        // An arrow 100 long, 0 wide at its start and 10 at its end.
        "0\nLWPOLYLINE\n8\n0\n100\nAcDbPolyline\n90\n2\n70\n0\n"
        "10\n10\n20\n50\n40\n0\n41\n10\n10\n110\n20\n50\n"
        // Half a circle of radius 40 about (100, 150), from 0 wide to 8.
        "0\nLWPOLYLINE\n8\n0\n100\nAcDbPolyline\n90\n2\n70\n0\n"
        "10\n60\n20\n150\n40\n0\n41\n8\n42\n1\n10\n140\n20\n150\n"
        // An L of width 4 with its corner at (60, 250).
        "0\nLWPOLYLINE\n8\n0\n100\nAcDbPolyline\n90\n3\n70\n0\n43\n4\n"
        "10\n10\n20\n250\n10\n60\n20\n250\n10\n60\n20\n290\n"
        // An L tapering 2 to 6 then 6 to 2, its corner at (60, 200).
        "0\nLWPOLYLINE\n8\n0\n100\nAcDbPolyline\n90\n3\n70\n0\n"
        "10\n10\n20\n200\n40\n2\n41\n6\n10\n60\n20\n200\n40\n6\n41\n2\n10\n60\n20\n240\n";
    ASSERT_TRUE(renderPdf({composeFullSize(readEntities(entities))}, folder / "taper.pdf"));
    constexpr int kDpi = 254; // 0.1 mm a pixel
    const Raster raster(folder / "taper.pdf", 1, kDpi);
    const double mm2 = (25.4 / kDpi) * (25.4 / kDpi);
    EXPECT_NEAR(raster.inkCount(0, 30, 130, 70) * mm2, 100 * 10 / 2.0, 15); // the arrow's area
    EXPECT_NEAR(bandMm(raster, kDpi, 18, 22, 40, 60), 1, 0.2);
    EXPECT_NEAR(bandMm(raster, kDpi, 98, 102, 40, 60), 9, 0.2);
    // Half way round the arc (at its bottom), 4 wide.
    EXPECT_NEAR(raster.inkCount(99, 100, 101, 120) * mm2 / 2, 4, 0.2);
    // It starts with no width and ends 8 wide.
    EXPECT_LT(raster.inkCount(56, 148, 64, 152) * mm2, 1);
    EXPECT_NEAR(raster.inkCount(134, 146, 146, 150) * mm2, 8 * 4, 2);
    // Tapering straight segments meet where their sides cross.
    EXPECT_TRUE(raster.at(62.5, 197.5).ink());
    EXPECT_FALSE(raster.at(63.5, 196.5).ink());
    // The mitre fills the L's outer corner; its start is cut square.
    EXPECT_TRUE(raster.at(61.7, 248.3).ink());
    EXPECT_EQ(raster.inkCount(8, 249, 9.6, 251), 0);
    EXPECT_GT(raster.inkCount(10.2, 249, 11, 251), 0);
}

} // namespace
} // namespace morvane::testing
