// Hatches: solid fills around their holes, pattern lines inside their loops.

#include "plot_test_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace morvane::testing {
namespace {

// A HATCH of square polyline loops (x0, y0, x1, y1 each) with `fill` groups after them (from 75
// on: the style, pattern type and pattern lines or gradient).
std::string hatchGroups(int colour, const std::string& name, bool solid,
                        const std::vector<std::array<double, 4>>& squares,
                        const std::string& fill) {
    std::string g = "0\nHATCH\n8\n0\n62\n" + std::to_string(colour) +
                    "\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2\n" + name + "\n70\n" +
                    (solid ? "1" : "0") + "\n71\n0\n91\n" + std::to_string(squares.size()) + "\n";
    for (const auto& [x0, y0, x1, y1] : squares) {
        g += "92\n2\n72\n0\n73\n1\n93\n4\n";
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            g += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
        g += "97\n0\n";
    }
    return g + fill;
}

// ANSI31 as files carry it: lines at 45 degrees, 3.175 apart.
const std::string kAnsi31 = "75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n"
                            "53\n45\n43\n0\n44\n0\n45\n-2.245064\n46\n2.245064\n79\n0\n98\n0\n";

// A solid hatch of a 100 mm square with a 40 mm square hole; its pattern twin beside it.
TEST(PlotHatches, SolidFillsAroundItsHolesAndPatternsDrawTheirLinesInside) {
    TempFolder folder;
    const std::vector<std::array<double, 4>> ring = {{20, 20, 120, 120}, {50, 50, 90, 90}};
    const std::string solid = "75\n0\n76\n1\n98\n0\n";
    Document d = readEntities(hatchGroups(1, "SOLID", true, ring, solid));
    const PlotPage filled = composeFullSize(d);
    ASSERT_TRUE(renderPdf({filled}, folder / "solid.pdf"));
    const int dpi = 25;
    Raster raster(folder / "solid.pdf", 1, dpi);
    EXPECT_TRUE(raster.at(30, 30).red());
    EXPECT_TRUE(raster.at(100, 110).red());
    EXPECT_EQ(raster.inkCount(52, 52, 88, 88), 0); // the hole
    EXPECT_EQ(raster.inkCount(122, 0, 210, 297), 0);
    const double mmPerPixel = 25.4 / dpi;
    EXPECT_NEAR(raster.inkTotal() * mmPerPixel * mmPerPixel, 100 * 100 - 40 * 40, 300);

    d = readEntities(hatchGroups(7, "ANSI31", false, ring, kAnsi31));
    const PlotPage hatched = composeFullSize(d);
    // 141 mm across at 45 degrees, 3.175 apart; the lines that cross the hole are cut in two.
    EXPECT_GT(hatched.polylines.size(), 50u);
    EXPECT_LT(hatched.polylines.size(), 75u);
    ASSERT_TRUE(renderPdf({hatched}, folder / "pattern.pdf"));
    Raster lines(folder / "pattern.pdf", 1, 100);
    EXPECT_GT(lines.inkCount(20, 20, 50, 120), 1000);
    EXPECT_EQ(lines.inkCount(52, 52, 88, 88), 0);
    EXPECT_EQ(lines.inkCount(121, 0, 210, 297), 0);
    EXPECT_EQ(lines.inkCount(0, 121, 210, 297), 0);
}

// A polyline boundary's bulges make its arcs: two vertices with bulge 1 are a circle, so a
// solid hatch of a 40 mm ring is filled between its circles, not along their chord.
TEST(PlotHatches, BulgedPolylineBoundariesAreArcs) {
    TempFolder folder;
    auto circle = [](double r) {
        return "92\n7\n72\n1\n73\n1\n93\n2\n10\n" + std::to_string(100 + r) +
               "\n20\n100\n42\n1\n10\n" + std::to_string(100 - r) + "\n20\n100\n42\n1\n97\n0\n";
    };
    const std::string ring = "0\nHATCH\n8\n0\n62\n1\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2\n"
                             "SOLID\n70\n1\n71\n0\n91\n2\n" +
                             circle(40) + circle(20) + "75\n0\n76\n1\n98\n0\n";
    ASSERT_TRUE(renderPdf({composeFullSize(readEntities(ring))}, folder / "ring.pdf"));
    const int dpi = 25;
    Raster raster(folder / "ring.pdf", 1, dpi);
    EXPECT_TRUE(raster.at(100, 130).red());
    EXPECT_TRUE(raster.at(70, 100).red());
    EXPECT_EQ(raster.inkCount(88, 88, 112, 112), 0); // the hole
    const double mmPerPixel = 25.4 / dpi, ringArea = std::numbers::pi * (40 * 40 - 20 * 20);
    EXPECT_NEAR(raster.inkTotal() * mmPerPixel * mmPerPixel, ringArea, 300); // edge pixels count
}

// Curved boundary edges are as near to their curve as other curves: half an ellipse closed by
// its major axis, and a spline edge (a quadratic through its middle control point's pull).
TEST(PlotHatches, EllipseAndSplineEdgesAreDrawnAsNearAsCurves) {
    const std::string ellipseLoop =
        "92\n1\n93\n2\n"
        "72\n3\n10\n100\n20\n150\n11\n80\n21\n0\n40\n0.5\n50\n0\n51\n180\n73\n1\n"
        "72\n1\n10\n20\n20\n150\n11\n180\n21\n150\n97\n0\n";
    const std::string splineLoop = "92\n1\n93\n2\n"
                                   "72\n4\n94\n2\n73\n0\n74\n0\n95\n6\n96\n3\n"
                                   "40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
                                   "10\n20\n20\n20\n10\n100\n20\n120\n10\n180\n20\n20\n"
                                   "72\n1\n10\n180\n20\n20\n11\n20\n21\n20\n97\n0\n";
    const Document d = readEntities("0\nHATCH\n8\n0\n62\n1\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2"
                                    "\nSOLID\n70\n1\n71\n0\n91\n2\n" +
                                    ellipseLoop + splineLoop + "75\n0\n76\n1\n98\n0\n");
    const PlotPage page = composeFullSize(d);
    ASSERT_EQ(page.fills.size(), 1u);
    ASSERT_EQ(page.fills[0].loops.size(), 1u);
    auto distanceToLoop = [](const std::vector<PagePoint>& loop, double x, double y) {
        return distanceToPath(loop, true, {x, y});
    };
    for (int k = 0; k <= 180; ++k) {
        const double a = k * std::numbers::pi / 180, u = k / 180.0;
        EXPECT_LE(
            distanceToLoop(page.fills[0].points, 100 + 80 * std::cos(a), 150 + 40 * std::sin(a)),
            kCurveToleranceMm)
            << "ellipse at " << k;
        // The quadratic: (1-u)^2 P0 + 2u(1-u) P1 + u^2 P2.
        const double x = (1 - u) * (1 - u) * 20 + 2 * u * (1 - u) * 100 + u * u * 180;
        const double y = (1 - u) * (1 - u) * 20 + 2 * u * (1 - u) * 120 + u * u * 20;
        EXPECT_LE(distanceToLoop(page.fills[0].loops[0], x, y), kCurveToleranceMm)
            << "spline at " << u;
    }
    // A spline edge of fit points alone passes through them.
    const Document fitted = readEntities(
        "0\nHATCH\n8\n0\n62\n1\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n"
        "91\n1\n92\n1\n93\n2\n72\n4\n94\n3\n73\n0\n74\n0\n95\n0\n96\n0\n97\n4\n"
        "11\n20\n21\n20\n11\n70\n21\n90\n11\n120\n21\n60\n11\n180\n21\n20\n"
        "12\n0\n22\n1\n13\n0\n23\n-1\n"
        "72\n1\n10\n180\n20\n20\n11\n20\n21\n20\n97\n0\n75\n0\n76\n1\n98\n0\n");
    const PlotPage fittedPage = composeFullSize(fitted);
    ASSERT_EQ(fittedPage.fills.size(), 1u);
    for (auto [x, y] : {std::pair{70.0, 90.0}, {120.0, 60.0}})
        EXPECT_LE(distanceToLoop(fittedPage.fills[0].points, x, y), kCurveToleranceMm) << x;
    EXPECT_GT(fittedPage.fills[0].points.size(), 20u);
}

// Dashes of 5 and gaps of 5 along horizontal lines 10 apart; a gradient fills solid with its
// first colour; a pattern too fine to draw line by line leaves its boundary.
TEST(PlotHatches, DashesGradientsAndPatternsTooFine) {
    const std::vector<std::array<double, 4>> square = {{0, 0, 100, 100}};
    const std::string dashed = "75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n"
                               "53\n0\n43\n0\n44\n5\n45\n0\n46\n10\n79\n2\n49\n5\n49\n-5\n98\n0\n";
    PlotPage page = composeFullSize(readEntities(hatchGroups(7, "DASH", false, square, dashed)));
    ASSERT_EQ(page.polylines.size(), 10u * 10u);
    EXPECT_NEAR(page.polylines[1].points[0].x, 10, 1e-9);
    EXPECT_NEAR(page.polylines[1].points[1].x, 15, 1e-9);

    const std::string gradient = "75\n0\n76\n1\n98\n0\n450\n1\n451\n0\n452\n0\n453\n2\n"
                                 "460\n0\n461\n0\n463\n0\n63\n5\n421\n255\n463\n1\n63\n2\n";
    page = composeFullSize(readEntities(hatchGroups(7, "GRADIENT", false, square, gradient)));
    ASSERT_EQ(page.fills.size(), 1u);
    EXPECT_EQ(page.fills[0].colour, (Rgb{0, 0, 255}));

    const std::string fine = "75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n"
                             "53\n0\n43\n0\n44\n0\n45\n0\n46\n0.001\n79\n0\n98\n0\n";
    page = composeFullSize(readEntities(hatchGroups(7, "FINE", false, square, fine)));
    EXPECT_TRUE(page.fills.empty());
    EXPECT_LE(page.polylines.size(), 4u);
}

} // namespace
} // namespace morvane::testing
