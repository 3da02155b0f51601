// The front end: layer states, colours, lineweights and what inserts pass on.

#include "plot_test_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace morvane::testing {
namespace {

// Squares in a row, 20 wide every 30: which of them reach the paper.
TEST(PlotFrontEnd, LayersFrozenOffOrNotPlottableAreNotDrawn) {
    TempFolder folder;
    Scene scene;
    scene.layer("shown", 7);
    scene.layer("frozen", 7).frozen = true;
    scene.layer("off", 7).on = false;
    scene.layer("noplot", 7).plottable = false;
    scene.solid(scene.model(), 0, 0, 20, 20, "shown");
    scene.solid(scene.model(), 30, 0, 50, 20, "frozen");
    scene.solid(scene.model(), 60, 0, 80, 20, "off");
    scene.solid(scene.model(), 90, 0, 110, 20, "noplot");
    // A block of two squares: one on layer 0, which takes the insert's layer, one on its own.
    const Handle pair = scene.block("PAIR");
    scene.solid(pair, 0, 0, 20, 20, "0");
    scene.solid(pair, 30, 0, 50, 20, "shown");
    scene.insert(scene.model(), "PAIR", {120, 0}, 0, 1, "frozen"); // hides both
    scene.insert(scene.model(), "PAIR", {180, 0}, 0, 1, "noplot"); // hides the layer-0 one
    PlotSettings settings = windowPlot(0, 0, 230, 20, kA3);
    settings.useStandardScale = true;
    settings.standardScale = 16; // 1:1 mm, centred on A3: x 33.5 .. 263.5, y 200 .. 220
    const auto pdf = plotToPdf(scene, scene.modelLayout(), settings, folder / "layers.pdf");
    Raster raster(pdf, 1, 50);
    const bool expected[] = {true, false, false, false, false, false, false, true};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(raster.at(33.5 + 30 * k + 10, 210).ink(), expected[k]) << "square " << k;
}

TEST(PlotFrontEnd, StyleTableDecidesTheColourOnPaper) {
    TempFolder folder;
    Scene scene;
    scene.layer("red", 1);
    scene.solid(scene.model(), 0, 0, 100, 100, "red");
    for (const auto& [table, red] :
         {std::pair{"acad.ctb", true}, {"monochrome.ctb", false}, {"black_white.ctb", false}}) {
        PlotSettings settings = windowPlot(0, 0, 100, 100);
        settings.styleSheet = table;
        Raster raster(plotToPdf(scene, scene.modelLayout(), settings, folder / "colour.pdf"), 1,
                      20);
        const Pixel middle = raster.at(105, 148.5);
        EXPECT_EQ(middle.red(), red) << table;
        EXPECT_EQ(middle.black(), !red) << table;
    }
}

// True colours (of the entity, of its layer) plot as themselves where the style table keeps
// colours, and a save keeps them; colour indices plot as before.
TEST(PlotFrontEnd, TrueColoursPlotAsThemselvesUnlessTheTablePlotsBlack) {
    auto line = [](double y, const std::string& colour) {
        return "0\nLWPOLYLINE\n8\n" + colour +
               "\n100\nAcDbPolyline\n90\n2\n70\n0\n43\n6\n10\n10\n20\n" + std::to_string(y) +
               "\n10\n90\n20\n" + std::to_string(y) + "\n";
    };
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n"
                               "TC\n70\n0\n62\n5\n420\n16737792\n6\nCONTINUOUS\n0\nENDTAB\n"
                               "0\nENDSEC\n";
    // 3368652 is 0x3366CC; 16737792 is 0xFF6600.
    const std::string entities =
        line(20, "0\n62\n1\n420\n3368652") + line(50, "TC") + line(80, "0\n62\n3");
    const Document read =
        drawing::parseDxf(tables + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
    const Document saved = drawing::parseDxf(drawing::formatDxf(read));
    const Rgb blue{0x33, 0x66, 0xCC}, orange{0xFF, 0x66, 0x00}, green{0, 255, 0}, black{};
    for (const Document* d : {&read, &saved})
        for (const auto& [table, colours] : {std::pair{"acad.ctb", std::array{blue, orange, green}},
                                             {"monochrome.ctb", std::array{black, black, black}}}) {
            SCOPED_TRACE(d == &read ? "read" : "saved");
            TempFolder folder;
            PlotSettings settings = windowPlot(0, 0, 100, 100);
            settings.styleSheet = table;
            ASSERT_TRUE(renderPdf({composePage({*d, *d->modelLayout(), "a.dxf"}, settings)},
                                  folder / "colour.pdf"));
            const Raster raster(folder / "colour.pdf", 1, 50);
            for (int k = 0; k < 3; ++k) {
                const Pixel p = raster.at(105, 148.5 + (30 * k - 30) * 2.1);
                const Rgb want = colours[k];
                EXPECT_NEAR(p.r, want.r, 3) << table << " line " << k;
                EXPECT_NEAR(p.g, want.g, 3) << table << " line " << k;
                EXPECT_NEAR(p.b, want.b, 3) << table << " line " << k;
            }
        }
}

TEST(PlotFrontEnd, InsertsCarryTheirTransformLayerAndColour) {
    TempFolder folder;
    Scene scene;
    scene.layer("RED", 1);
    // BAR: a 10 x 2 bar on layer 0 by block; POST: BAR turned upright, twice as big.
    const Handle bar = scene.block("BAR");
    scene.solid(bar, 0, 0, 10, 2, "0", kColorByBlock);
    const Handle post = scene.block("POST");
    scene.insert(post, "BAR", {0, 0}, 90, 2, "0", kColorByBlock);
    scene.insert(scene.model(), "POST", {50, 10}, 0, 1, "RED");
    PlotSettings settings = windowPlot(0, 0, 100, 100);
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    const auto pdf = plotToPdf(scene, scene.modelLayout(), settings, folder / "insert.pdf");
    // The post stands from (46, 10) to (50, 30) and takes the red of the insert's layer.
    Raster raster(pdf, 1, 50);
    EXPECT_TRUE(raster.at(48, 20).red());
    EXPECT_EQ(raster.inkCount(0, 0, 44, 297), 0);
    EXPECT_EQ(raster.inkCount(52, 0, 210, 297), 0);
    EXPECT_EQ(raster.inkCount(0, 32, 210, 297), 0);
}

// A polyline's width is drawing units and scales with the plot (and with its insert); with
// lineweights plotted, lines without width take their weight (by layer resolved, default
// 0.25 mm) in paper millimetres whatever the scale; otherwise lines are the thinnest stroke.
TEST(PlotFrontEnd, PolylineWidthScalesAndLineweightsPlotWhenAsked) {
    struct Case {
        const char* what;
        int standardScale; // 16 is 1:1, 17 is 1:2
        std::vector<SegmentWidth> widths;
        double insertScale; // 0: the polyline lies in model space itself
        bool lineweights;
        int lineLineweight;
        int layerLineweight;
        double polylineMm, lineMm;
    };
    const SegmentWidth w1{1, 1}, w2{2, 2}, w4{4, 4}, taper{1, 3};
    const Case cases[] = {
        {"width 2 at 1:1", 16, {w2, w2}, 0, false, kLineweightByLayer, 30, 2, 0.1},
        {"width 4 at 1:2", 17, {w4, w4}, 0, false, kLineweightByLayer, 30, 2, 0.1},
        {"width 1 in an insert of scale 2", 16, {w1, w1}, 2, false, kLineweightByLayer, 30, 2, 0.1},
        {"a taper at its average", 16, {taper, taper}, 0, false, kLineweightByLayer, 30, 2, 0.1},
        {"lineweight off", 16, {w1, w1}, 0, false, 100, 30, 1, 0.1},
        {"lineweight on", 16, {w1, w1}, 0, true, 100, 30, 1, 1},
        {"lineweight by layer, 1:2", 17, {w2, w2}, 0, true, kLineweightByLayer, 50, 1, 0.5},
        {"default lineweight", 16, {w1, w1}, 0, true, kLineweightDefault, 50, 1, 0.25},
    };
    constexpr int kDpi = 254; // 0.1 mm a pixel
    for (const Case& c : cases) {
        TempFolder folder;
        Scene scene;
        scene.layer("W", 7).lineweight = c.layerLineweight;
        Entity wide;
        LwPolyline widePolyline;
        widePolyline.points = {{10, 50}, {110, 50}};
        widePolyline.bulges = {0, 0};
        widePolyline.widths = c.widths;
        wide.layer = "W";
        if (c.insertScale > 0) {
            for (Vec3& p : widePolyline.points)
                p = {p.x / c.insertScale, p.y / c.insertScale};
            wide.geometry = widePolyline;
            scene.add(scene.block("WIDE"), wide);
            scene.insert(scene.model(), "WIDE", {0, 0}, 0, c.insertScale);
        } else {
            wide.geometry = widePolyline;
            scene.add(scene.model(), wide);
        }
        Entity line;
        line.geometry = Line{{10, 100}, {110, 100}};
        line.layer = "W";
        line.lineweight = c.lineLineweight;
        scene.add(scene.model(), line);

        PlotSettings settings = windowPlot(0, 0, 400, 500);
        settings.useStandardScale = true;
        settings.standardScale = c.standardScale;
        settings.centerPlot = false;
        settings.plotWithLineweights = c.lineweights;
        const auto pdf = plotToPdf(scene, scene.modelLayout(), settings, folder / "wide.pdf");
        const Raster raster(pdf, 1, kDpi);
        EXPECT_TRUE(raster.valid()) << c.what;
        if (!raster.valid())
            continue;
        const double k = c.standardScale == 17 ? 0.5 : 1; // paper mm per drawing unit
        // Measured along the middle of the lines, away from their ends.
        const double x0 = 30 * k, x1 = 90 * k;
        const double polyline = bandMm(raster, kDpi, x0, x1, 50 * k - 5, 50 * k + 5);
        const double thin = bandMm(raster, kDpi, x0, x1, 100 * k - 5, 100 * k + 5);
        EXPECT_NEAR(polyline, c.polylineMm, 0.2) << c.what;
        EXPECT_NEAR(thin, c.lineMm, 0.15) << c.what;
        EXPECT_GT(thin, 0.05) << c.what;
    }
}

TEST(PlotFrontEnd, SelfInsertingBlockEnds) {
    Scene scene;
    const Handle loop = scene.block("LOOP");
    scene.line(loop, {0, 0}, {1, 1});
    scene.insert(loop, "LOOP", {1, 0});
    scene.insert(scene.model(), "LOOP", {0, 0});
    const PlotPage page =
        composePage({scene.document(), scene.modelLayout(), "a.dwg"}, windowPlot(0, 0, 10, 10));
    EXPECT_EQ(page.polylines.size(), 1u);
}

// A multiple insert plots every copy of its block; an insert's attributes plot with it, the
// invisible ones not.
TEST(PlotFrontEnd, MultipleInsertsAndAttributesAreDrawn) {
    const std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n30\n0\n"
                            "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
                            "0\nSECTION\n2\nENTITIES\n"
                            "0\nINSERT\n8\n0\n2\nB\n10\n10\n20\n10\n70\n3\n71\n2\n44\n20\n45\n20\n"
                            "0\nINSERT\n8\n0\n66\n1\n2\nB\n10\n10\n20\n80\n"
                            "0\nATTRIB\n8\n0\n10\n10\n20\n75\n40\n3\n1\nA-01\n2\nNO\n70\n0\n"
                            "0\nATTRIB\n8\n0\n10\n10\n20\n70\n40\n3\n1\nhidden\n2\nH\n70\n1\n"
                            "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
    const PlotPage page = plotOfModel(dxf);
    EXPECT_EQ(page.polylines.size(), 7u); // six copies and the second insert's line
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(page.texts[0].text, "A-01");
}

} // namespace
} // namespace morvane::testing
