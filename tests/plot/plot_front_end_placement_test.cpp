// The front end: where the plot area goes on the paper, what the window and viewports show
// of it.

#include "plot_test_helpers.h"

#include "drawing/spatial_index.h"
#include "platform/processes.h"
#include "support/dxf_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace morvane::testing {
namespace {

TEST(PlotFrontEnd, PageIsThePaperAsListedWhateverTheRotation) {
    TempFolder folder;
    Scene scene;
    scene.rectangle(scene.model(), 0, 0, 100, 50);
    struct Case {
        const char* paper;
        int rotation;
        double width, height;
    };
    const Case cases[] = {{kA4, 0, 210, 297}, {kA4, 1, 210, 297}, {kA4, 2, 210, 297},
                          {kA4, 3, 210, 297}, {kA3, 1, 297, 420}, {"no such paper", 1, 210, 297}};
    for (const Case& c : cases) {
        const auto pdf =
            plotToPdf(scene, scene.modelLayout(), windowPlot(0, 0, 100, 50, c.paper, c.rotation),
                      folder / "turned.pdf");
        const auto pages = pdfPages(pdf);
        EXPECT_EQ(pages.size(), 1u) << c.paper << " " << c.rotation;
        if (pages.size() != 1u)
            continue;
        EXPECT_NEAR(pages[0].widthPt, c.width * kPtPerMm, 0.01) << c.paper << " " << c.rotation;
        EXPECT_NEAR(pages[0].heightPt, c.height * kPtPerMm, 0.01) << c.paper << " " << c.rotation;
    }
}

// A landscape frame with a diagonal inside it and a red square beside it, plotted by a
// window around the frame only, turned by 90 degrees: fitted and centred on portrait A4, the
// window's width along the page's length.
TEST(PlotFrontEnd, WindowPlotShowsOnlyTheWindow) {
    TempFolder folder;
    Scene scene;
    scene.layer("TK", 7);
    scene.rectangle(scene.model(), 0, 0, 400, 200, "TK");
    scene.line(scene.model(), {0, 0}, {400, 200});
    scene.solid(scene.model(), 450, 0, 650, 200, "0", 1);
    const auto pdf = plotToPdf(scene, scene.modelLayout(), windowPlot(-1, -1, 401, 201, kA4, 1),
                               folder / "window.pdf");
    Raster raster(pdf, 1, 50);
    ASSERT_TRUE(raster.valid());
    // Scale 297 / 402: the window covers x 30.4 .. 179.6 mm of the 210 mm wide page and its
    // whole height; the frame's left and right sides lie along the page's top and bottom.
    EXPECT_GT(raster.inkCount(31, 0, 179, 2), 0);
    EXPECT_GT(raster.inkCount(31, 295, 179, 297), 0);
    EXPECT_EQ(raster.inkCount(0, 0, 29, 297), 0);
    EXPECT_EQ(raster.inkCount(181, 0, 210, 297), 0);
    EXPECT_GT(raster.inkCount(104, 147, 106, 150), 0); // the diagonal through the centre
    for (double y = 1; y < 297; y += 2)
        ASSERT_FALSE(raster.at(105, y).red()) << y;
}

// The whole turn of a landscape sheet: plotted at 90 degrees it is a portrait page with the
// drawing's top at the page's right edge, and once the rotation tool adds -90 degrees to the
// page, as the batch run's last step does, a viewer shows it upright and filling the view.
TEST(PlotFrontEnd, TurnedSheetReadsUprightAfterTheRotationTool) {
    TempFolder folder;
    Scene scene;
    scene.rectangle(scene.model(), 0, 0, 400, 200);
    scene.text(scene.model(), EntityType::Text, "TOP", {180, 170}, 20);
    scene.solid(scene.model(), 10, 10, 60, 190, "0", 1); // a red bar at the window's left
    const auto plotted = plotToPdf(scene, scene.modelLayout(), windowPlot(0, 0, 400, 200, kA4, 1),
                                   folder / "plotted.pdf");
    ASSERT_EQ(pdfPages(plotted).size(), 1u);
    EXPECT_NEAR(pdfPages(plotted)[0].widthPt, 210 * kPtPerMm, 0.01);
    EXPECT_NEAR(pdfPages(plotted)[0].heightPt, 297 * kPtPerMm, 0.01);
    // Scale 297 / 400 = 0.7425; the window spans x 30.75 .. 179.25 and the whole page height.
    Raster asPlotted(plotted, 1, 30);
    EXPECT_TRUE(asPlotted.at(105, 270).red());            // the window's left at the top
    EXPECT_GT(asPlotted.inkCount(150, 125, 176, 170), 0); // its top at the right
    EXPECT_EQ(asPlotted.inkCount(34, 125, 60, 170), 0);

    const auto turned = folder / "turned.pdf";
    ASSERT_EQ(platform::runAndWait(std::string(MORVANE_BIN_DIR) + "/rotate.exe",
                                   {plotted.string(), turned.string(), "/p1", "/r-90"}),
              0);
    ASSERT_EQ(pdfPages(turned).size(), 1u);
    EXPECT_EQ(pdfPages(turned)[0].rotate, 270);
    // Shown turned, the view is 297 x 210 mm and holds the window upright: drawing (x, y) at
    // (0.7425 x, 30.75 + 0.7425 y).
    Raster shown(turned, 1, 30);
    EXPECT_TRUE(shown.at(25, 105).red());             // the bar at the left
    EXPECT_FALSE(shown.at(272, 105).ink());           // nothing at the right
    EXPECT_GT(shown.inkCount(125, 155, 175, 175), 0); // "TOP" at the top
    EXPECT_EQ(shown.inkCount(125, 35, 175, 150), 0);  // and nothing below it
    // The bar stands upright: 37 mm wide, 134 mm high.
    EXPECT_TRUE(shown.at(25, 45).red() && shown.at(25, 165).red());
    EXPECT_FALSE(shown.at(55, 105).red());
}

// Where the window's square lands on the page for scales, units, offsets and rotations.
TEST(PlotFrontEnd, ScaleOffsetUnitsAndRotationPlaceTheArea) {
    Scene scene;
    scene.solid(scene.model(), 0, 0, 50, 50);        // lower-left quarter of the window
    scene.line(scene.model(), {0, 100}, {100, 100}); // the window's top edge
    struct Case {
        const char* what;
        int rotation;
        bool standard;
        int standardScale;
        double numerator, denominator;
        int units;
        bool centred;
        Point2 origin;
        double x0, y0, x1, y1; // the square on the page, mm
        bool extents = false;  // the drawing's extents instead of a (larger) window
    };
    const Case cases[] = {
        {"1:1 at the origin", 0, true, 16, 1, 1, 1, false, {10, 20}, 10, 20, 60, 70},
        {"1:2 at the origin", 0, true, 17, 1, 1, 1, false, {10, 20}, 10, 20, 35, 45},
        {"custom 3:2", 0, false, 0, 3, 2, 1, false, {0, 0}, 0, 0, 75, 75},
        {"inches 1:10", 0, false, 0, 1, 10, 0, false, {0.5, 1}, 12.7, 25.4, 139.7, 152.4},
        {"fit, centred", 0, true, 0, 1, 1, 1, true, {0, 0}, 0, 43.5, 105, 148.5},
        {"1:1 centred", 0, true, 16, 1, 1, 1, true, {0, 0}, 55, 98.5, 105, 148.5},
        {"upside down", 2, true, 16, 1, 1, 1, true, {0, 0}, 105, 148.5, 155, 198.5},
        {"upside down, origin", 2, true, 16, 1, 1, 1, false, {10, 20}, 60, 70, 110, 120},
        {"turned clockwise", 1, true, 16, 1, 1, 1, true, {0, 0}, 55, 148.5, 105, 198.5},
        {"turned clockwise, origin", 1, true, 16, 1, 1, 1, false, {10, 20}, 10, 70, 60, 120},
        {"turned counter-clockwise", 3, true, 16, 1, 1, 1, true, {0, 0}, 105, 98.5, 155, 148.5},
        {"extents, fit", 0, true, 0, 1, 1, 1, true, {0, 0}, 0, 43.5, 105, 148.5, true},
    };
    for (const Case& c : cases) {
        PlotSettings s = windowPlot(0, 0, 100, 100, kA4, c.rotation);
        if (c.extents) {
            s.plotType = PlotType::Extents;
            s.windowUpperRight = {400, 400};
        }
        s.useStandardScale = c.standard;
        s.standardScale = c.standardScale;
        s.customNumerator = c.numerator;
        s.customDenominator = c.denominator;
        s.paperUnits = c.units;
        s.centerPlot = c.centred;
        s.plotOrigin = c.origin;
        const PlotPage page = composePage({scene.document(), scene.modelLayout(), "a.dwg"}, s);
        EXPECT_EQ(page.fills.size(), 1u) << c.what;
        if (page.fills.size() != 1u)
            continue;
        const auto [x0, y0, x1, y1] = boxOf(page.fills[0]);
        EXPECT_NEAR(x0, c.x0, 1e-6) << c.what;
        EXPECT_NEAR(y0, c.y0, 1e-6) << c.what;
        EXPECT_NEAR(x1, c.x1, 1e-6) << c.what;
        EXPECT_NEAR(y1, c.y1, 1e-6) << c.what;
    }
}

// A sheet's frame on the plot window's edge is drawn whole, even a hair beyond the edge where
// an insert's transform leaves it: lines are cut half their width outside the window. Fitted
// to the page, the frame's inner half shows at the page's edge.
TEST(PlotFrontEnd, AFrameOnTheWindowsEdgeIsDrawnWhole) {
    constexpr double kHair = 1e-9;
    struct Case {
        const char* what;
        bool fitted;
        double right; // where the frame's right edge is on the page
    };
    for (const Case& c : {Case{"at 1:1 inside the page", false, 120}, Case{"fitted", true, 210}}) {
        TempFolder folder;
        Scene scene;
        scene.layer("F", 7).lineweight = 100; // 1 mm
        const double w = c.fitted ? 210 : 100, h = c.fitted ? 297 : 100;
        scene.rectangle(scene.model(), -kHair, -kHair, w + kHair, h + kHair, "F");
        PlotSettings settings = windowPlot(0, 0, w, h);
        settings.plotWithLineweights = true;
        if (!c.fitted) {
            settings.useStandardScale = true;
            settings.standardScale = 16;
            settings.centerPlot = false;
            settings.plotOrigin = {20, 20};
        }
        const Raster raster(plotToPdf(scene, scene.modelLayout(), settings, folder / "frame.pdf"),
                            1, 254);
        const double middle = c.fitted ? 148.5 : 70;
        EXPECT_GT(raster.inkCount(c.right - 0.4, middle - 5, c.right - 0.1, middle + 5), 0)
            << c.what;
        if (!c.fitted) // the half outside the window too
            EXPECT_GT(raster.inkCount(c.right + 0.1, middle - 5, c.right + 0.4, middle + 5), 0)
                << c.what;
        EXPECT_GT(raster.inkCount(middle - 5, c.fitted ? 296.6 : 119.6, middle + 5,
                                  c.fitted ? 296.9 : 119.9),
                  0)
            << c.what << " top";
    }
}

// A layout viewport shows model space at its own scale and nothing beyond its edges.
TEST(PlotFrontEnd, ViewportShowsModelSpaceClippedAtItsScale) {
    TempFolder folder;
    Scene scene;
    scene.solid(scene.model(), -50, -50, 50, 50, "0", 1);
    scene.solid(scene.model(), 60, -50, 400, 50, "0", 1); // reaches beyond the view
    const Handle paper = scene.paperLayout("布局1", 1);
    scene.add(paper, Viewport{{100, 100}, 100, 100, {0, 0}, 200 /* 1:2 */, 2});
    PlotSettings settings = windowPlot(0, 0, 0, 0);
    settings.plotType = PlotType::Layout;
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    const auto pdf = plotToPdf(scene, scene.layoutOf(paper), settings, folder / "layout.pdf");
    Raster raster(pdf, 1, 50);
    EXPECT_TRUE(raster.at(100, 100).red());  // the model square, now 50 mm wide
    EXPECT_TRUE(raster.at(148, 100).red());  // the long bar, up to the viewport's edge
    EXPECT_FALSE(raster.at(120, 140).red()); // between the squares' rows: paper
    EXPECT_EQ(raster.inkCount(152, 0, 210, 297), 0);
    EXPECT_EQ(raster.inkCount(0, 152, 210, 297), 0);
}

// A layer frozen in one viewport only is missing from that viewport and shown in the other;
// the freeze is kept through a save and a reopen.
TEST(PlotFrontEnd, ViewportFrozenLayersStayOutOfTheirViewport) {
    TempFolder folder;
    drawing::DxfBuilder b;
    b.layer("WALLS", 1);
    b.model().add(Solid{{{Vec3{-50, -50}, Vec3{50, -50}, Vec3{-50, 50}, Vec3{50, 50}}}}, "WALLS");
    b.layout("布局1", 1);
    b.add(Viewport{{50, 100}, 80, 80, {0, 0}, 200, 2, {"WALLS"}});
    b.add(Viewport{{150, 100}, 80, 80, {0, 0}, 200, 3});
    const Document d = drawing::parseDxf(b.dxf());
    const auto paper = std::ranges::find(d.layouts, std::string("布局1"), &Layout::name);
    ASSERT_NE(paper, d.layouts.end());
    PlotSettings settings = windowPlot(0, 0, 0, 0);
    settings.plotType = PlotType::Layout;
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    ASSERT_TRUE(renderPdf({composePage({d, *paper, "vp.dxf"}, settings)}, folder / "vp.pdf"));
    Raster raster(folder / "vp.pdf", 1, 50);
    EXPECT_TRUE(raster.at(150, 100).red());
    EXPECT_FALSE(raster.at(50, 100).ink());
}

// A turned layout plot shows the layout's paper as turned (297 x 210 on A4), so it fills the
// portrait page; the layout's lower-left corner lands at the page's upper left.
TEST(PlotFrontEnd, TurnedLayoutPlotFillsThePage) {
    Scene scene;
    const Handle paper = scene.paperLayout("布局1", 1);
    scene.solid(paper, 0, 0, 50, 50);
    PlotSettings settings = windowPlot(0, 0, 0, 0, kA4, 1);
    settings.plotType = PlotType::Layout;
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    const PlotPage page = composePage({scene.document(), scene.layoutOf(paper), "a.dwg"}, settings);
    EXPECT_EQ(page.widthMm, 210);
    EXPECT_EQ(page.heightMm, 297);
    ASSERT_EQ(page.fills.size(), 1u);
    const auto [x0, y0, x1, y1] = boxOf(page.fills[0]);
    EXPECT_NEAR(x0, 0, 1e-9);
    EXPECT_NEAR(x1, 50, 1e-9);
    EXPECT_NEAR(y0, 247, 1e-9);
    EXPECT_NEAR(y1, 297, 1e-9);
}

TEST(PlotFrontEnd, FlatWindowGivesABlankPage) {
    Scene scene;
    scene.line(scene.model(), {0, 0}, {10, 10});
    const PlotPage page =
        composePage({scene.document(), scene.modelLayout(), "a.dwg"}, windowPlot(0, 0, 10, 0));
    EXPECT_EQ(page.widthMm, 210);
    EXPECT_TRUE(page.polylines.empty() && page.fills.empty() && page.texts.empty());
}

TEST(PlotFrontEnd, IndexedWindowPlotDrawsWhatAFullWalkDraws) {
    Scene scene;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 1000);
    for (int i = 0; i < 3000; ++i) {
        const double x = at(random), y = at(random);
        scene.line(scene.model(), {x, y}, {x + at(random) / 20, y + at(random) / 50});
    }
    const SpatialIndex index = SpatialIndex::of(scene.document(), *scene.document().modelSpace());
    for (int k = 0; k < 20; ++k) {
        const double x = at(random), y = at(random);
        const PlotSettings settings = windowPlot(x, y, x + 120, y + 80);
        const PlotPage full =
            composePage({scene.document(), scene.modelLayout(), "a.dwg"}, settings);
        const PlotPage fast = composePage({scene.document(), scene.modelLayout(), "a.dwg",
                                           [&](const Box& b) { return index.handlesMeeting(b); }},
                                          settings);
        ASSERT_EQ(full.polylines.size(), fast.polylines.size()) << k;
        for (std::size_t i = 0; i < full.polylines.size(); ++i)
            EXPECT_EQ(full.polylines[i].points.front().x, fast.polylines[i].points.front().x);
    }
}

} // namespace
} // namespace morvane::testing
