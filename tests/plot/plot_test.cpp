#include "pdf_probe.h"
#include "scene.h"

#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "drawing/spatial_index.h"
#include "hosts/cad/plot/devices.h"
#include "hosts/cad/plot/papers.h"
#include "hosts/cad/plot/plotter.h"
#include "hosts/cad/plot/render.h"
#include "hosts/cad/plot/styles.h"
#include "platform/processes.h"
#include "support/dxf_builder.h"
#include "support/mline_dxf.h"
#include "support/proxy_recording.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <sys/resource.h>

namespace morvane::testing {
namespace {

using namespace morvane::hosts::cad::plot;

constexpr const char* kA4 = "ISO_A4_(210.00_x_297.00_MM)";
constexpr const char* kA3 = "ISO_A3_(297.00_x_420.00_MM)";
constexpr double kPtPerMm = 72.0 / 25.4;

using tests::TempFolder;

PlotPage blankPage(double width, double height) {
    PlotPage page;
    page.drawingName = "a.dwg";
    page.widthMm = width;
    page.heightMm = height;
    return page;
}

PlotSettings windowPlot(double x0, double y0, double x1, double y1, const char* paper = kA4,
                        int rotation = 0) {
    PlotSettings s;
    s.configName = "Recorder";
    s.canonicalMediaName = paper;
    s.styleSheet = "acad.ctb";
    s.plotType = PlotType::Window;
    s.windowLowerLeft = {x0, y0};
    s.windowUpperRight = {x1, y1};
    s.plotRotation = rotation;
    s.centerPlot = true;
    s.standardScale = 0;
    return s;
}

// The smallest page rectangle holding a fill: x0, y0, x1, y1.
std::array<double, 4> boxOf(const PageFill& fill) {
    std::array<double, 4> box{1e9, 1e9, -1e9, -1e9};
    for (const PagePoint& p : fill.points)
        box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x),
               std::max(box[3], p.y)};
    return box;
}

std::filesystem::path plotToPdf(Scene& scene, const Layout& layout, const PlotSettings& settings,
                                const std::filesystem::path& pdf) {
    const PlotPage page = composePage({scene.document(), layout, "plan.dwg"}, settings);
    EXPECT_TRUE(renderPdf({page}, pdf));
    return pdf;
}

// ---- papers, scales, style tables ----

TEST(PlotPapers, LocalNamesFindTheirCanonicalPaper) {
    struct Case {
        const char* local;
        const char* canonical;
        double width, height;
    };
    const Case cases[] = {
        {"A4", kA4, 210, 297},
        {"A3", kA3, 297, 420},
        {"A1", "ISO_A1_(594.00_x_841.00_MM)", 594, 841},
        {"A0", "ISO_A0_(841.00_x_1189.00_MM)", 841, 1189},
        {"A10", "ISO_A10_(26.00_x_37.00_MM)", 26, 37},
        {"B5", "ISO_B5_(176.00_x_250.00_MM)", 176, 250},
        {"B1", "ISO_B1_(707.00_x_1000.00_MM)", 707, 1000},
        {"Letter", "ANSI_A_(8.50_x_11.00_Inches)", 215.9, 279.4},
        {"ANSI D", "ANSI_D_(22.00_x_34.00_Inches)", 558.8, 863.6},
    };
    for (const Case& c : cases) {
        const Paper* paper = findPaperByLocalName(c.local);
        EXPECT_NE(paper, nullptr) << c.local;
        if (paper == nullptr)
            continue;
        EXPECT_EQ(paper->canonicalName, c.canonical);
        EXPECT_NEAR(paper->widthMm, c.width, 1e-9) << c.local;
        EXPECT_NEAR(paper->heightMm, c.height, 1e-9) << c.local;
        EXPECT_EQ(findPaperByCanonicalName(c.canonical), paper);
    }
    EXPECT_EQ(findPaperByLocalName("a4"), nullptr);
}

TEST(PlotPapers, EveryLocalNameIsUnique) {
    const auto& papers = standardPapers();
    EXPECT_EQ(papers.size(), 11u + 11u + 6u);
    for (std::size_t i = 0; i < papers.size(); ++i)
        for (std::size_t j = i + 1; j < papers.size(); ++j)
            EXPECT_NE(papers[i].localName, papers[j].localName);
}

// The adaptive scale takes a paper's width for its shorter side.
TEST(PlotPapers, EveryPaperIsListedPortrait) {
    for (const Paper& paper : standardPapers())
        EXPECT_LE(paper.widthMm, paper.heightMm) << paper.canonicalName;
}

TEST(PlotScales, StandardScaleNumbers) {
    const std::pair<int, double> cases[] = {{16, 1},     {17, 0.5},      {18, 0.25}, {19, 0.125},
                                            {20, 0.1},   {21, 1.0 / 16}, {22, 0.05}, {23, 1.0 / 30},
                                            {24, 0.025}, {25, 0.02},     {26, 0.01}, {27, 2},
                                            {28, 4},     {29, 8},        {30, 10},   {31, 100}};
    for (auto [number, ratio] : cases)
        EXPECT_DOUBLE_EQ(standardScaleRatio(number).value_or(-1), ratio) << number;
    for (int number : {0, 15, 32, -1})
        EXPECT_FALSE(standardScaleRatio(number)) << number;
}

TEST(PlotStyles, TablesAreTheCtbFilesSorted) {
    TempFolder folder;
    for (const char* name :
         {"monochrome.ctb", "acad.ctb", "Grayscale.CTB", "screen.stb", "readme.txt"})
        std::ofstream(folder / name) << "table";
    std::filesystem::create_directory(folder / "old.ctb");
    EXPECT_EQ(plotStyleTableNames(folder.path()),
              (std::vector<std::string>{"acad.ctb", "Grayscale.CTB", "monochrome.ctb"}));
    EXPECT_TRUE(plotStyleTableNames(folder / "missing").empty());
}

TEST(PlotStyles, ColourOnPaperByTable) {
    struct Case {
        int colour;
        const char* table;
        Rgb expected;
    };
    const Case cases[] = {
        {1, "acad.ctb", {255, 0, 0}},      {1, "monochrome.ctb", {0, 0, 0}},
        {5, "Black_White.ctb", {0, 0, 0}}, {7, "acad.ctb", {0, 0, 0}},
        {3, "Grayscale.ctb", {0, 255, 0}}, {10, "acad.ctb", {255, 0, 0}},
        {11, "acad.ctb", {255, 128, 128}}, {30, "acad.ctb", {255, 128, 0}},
        {250, "acad.ctb", {51, 51, 51}},   {0, "acad.ctb", {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plottedColour(c.colour, c.table, true), c.expected) << c.colour << " " << c.table;
    // Without plot styles the table is not applied.
    EXPECT_EQ(plottedColour(1, "monochrome.ctb", false), (Rgb{255, 0, 0}));
}

// ---- back end ----

TEST(PlotBackEnd, OnePdfPagePerPlotPageAtItsSize) {
    TempFolder folder;
    PlotPage a4 = blankPage(210, 297);
    a4.polylines.push_back({{{10, 10}, {200, 287}}, false, 0.5, {0, 0, 0}});
    PlotPage a3 = blankPage(420, 297);
    a3.fills.push_back({{{10, 10}, {100, 10}, {100, 100}}, {255, 0, 0}});
    ASSERT_TRUE(renderPdf({a4, a3}, folder / "out.pdf"));
    const auto pages = pdfPages(folder / "out.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].widthPt, 210 * kPtPerMm, 0.01);
    EXPECT_NEAR(pages[0].heightPt, 297 * kPtPerMm, 0.01);
    EXPECT_NEAR(pages[1].widthPt, 420 * kPtPerMm, 0.01);
    EXPECT_NEAR(pages[1].heightPt, 297 * kPtPerMm, 0.01);
    // y points up: the triangle sits in the lower-left of the page.
    Raster second(folder / "out.pdf", 2, 30);
    EXPECT_TRUE(second.at(80, 30).red());
    EXPECT_FALSE(second.at(80, 260).ink());
}

TEST(PlotBackEnd, ChineseTextIsWrittenAsText) {
    TempFolder folder;
    PlotPage page = blankPage(210, 297);
    page.texts.push_back({"图框 A-01", {20, 200}, 10, 0, {0, 0, 0}});
    ASSERT_TRUE(renderPdf({page}, folder / "text.pdf"));
    EXPECT_NE(pdfText(folder / "text.pdf").find("图框 A-01"), std::string::npos);
    Raster raster(folder / "text.pdf", 1, 50);
    EXPECT_GT(raster.inkCount(20, 198, 80, 212), 0);
    EXPECT_EQ(raster.inkCount(0, 0, 210, 190), 0);
}

// A stray giant text (tens of metres on the paper) is more than the font machinery takes as a
// text: it is drawn from its outlines, and the texts of later pages are still written.
TEST(PlotBackEnd, GiantTextsAreDrawnAndLeaveLaterTextsWritten) {
    TempFolder folder;
    PlotPage giant = blankPage(210, 297);
    giant.texts.push_back({"■", {-20000, -16000}, 30000, 0, {0, 0, 0}});
    PlotPage stretched = blankPage(210, 297);
    stretched.texts.push_back({"■", {-27000, -1000}, 2000, 0, {0, 0, 0}});
    stretched.texts.back().widthFactor = 20;
    for (const PlotPage& page : {giant, stretched}) {
        EXPECT_TRUE(pageRenders(page));
        ASSERT_TRUE(renderPdf({page}, folder / "giant.pdf"));
        EXPECT_TRUE(Raster(folder / "giant.pdf", 1, 20).at(105, 150).black());
    }
    PlotPage normal = blankPage(210, 297);
    normal.texts.push_back({"图框 A-01", {20, 200}, 10, 0, {0, 0, 0}});
    ASSERT_TRUE(renderPdf({normal}, folder / "text.pdf"));
    EXPECT_NE(pdfText(folder / "text.pdf").find("图框 A-01"), std::string::npos);
}

TEST(PlotBackEnd, FailedWriteLeavesNothingBehind) {
    TempFolder folder;
    const PlotPage page = blankPage(210, 297);
    EXPECT_FALSE(renderPdf({page}, folder / "missing" / "out.pdf"));
    EXPECT_FALSE(renderPdf({}, folder / "empty.pdf"));
    EXPECT_FALSE(renderPdf({blankPage(0, 297)}, folder / "flat.pdf"));
    // A target that cannot be replaced keeps what it was.
    std::filesystem::create_directory(folder / "taken.pdf");
    EXPECT_FALSE(renderPdf({page}, folder / "taken.pdf"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.pdf"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// ---- front end ----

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

// The thickness of the ink across a horizontal line, in mm: the ink's area between x0 and x1
// (and y0..y1) over that length.
double bandMm(const Raster& raster, int dpi, double x0, double x1, double y0, double y1) {
    const double mmPerPixel = 25.4 / dpi;
    return raster.inkCount(x0, y0, x1, y1) * mmPerPixel * mmPerPixel / (x1 - x0);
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

TEST(PlotFrontEnd, TextsInsideTheWindowAreWrittenOutsideNot) {
    TempFolder folder;
    Scene scene;
    scene.text(scene.model(), EntityType::Text, "图号 %%c50", {10, 10}, 5);
    scene.text(scene.model(), EntityType::MText, "{\\fSimSun;第一行}\\P第二行", {10, 80}, 5);
    scene.text(scene.model(), EntityType::Text, "OUTSIDE", {500, 10}, 5);
    const auto pdf =
        plotToPdf(scene, scene.modelLayout(), windowPlot(0, 0, 100, 100), folder / "text.pdf");
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("图号 Ø50"), std::string::npos) << text;
    EXPECT_NE(text.find("第一行"), std::string::npos) << text;
    EXPECT_NE(text.find("第二行"), std::string::npos) << text;
    EXPECT_EQ(text.find("OUTSIDE"), std::string::npos) << text;
    EXPECT_EQ(text.find("SimSun"), std::string::npos) << text;
}

// A text's height is its capitals' height on paper; its width factor narrows the line.
TEST(PlotFrontEnd, TextHeightAndWidthFactorAsDrawn) {
    TempFolder folder;
    Scene scene;
    scene.text(scene.model(), EntityType::Text, "HHHH", {10, 10}, 10);
    const Handle narrow = scene.text(scene.model(), EntityType::Text, "HHHH", {10, 50}, 10);
    scene.document().editEntity(narrow)->get<Text>()->widthFactor = 0.5;
    PlotSettings settings = windowPlot(0, 0, 100, 100);
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    Raster raster(plotToPdf(scene, scene.modelLayout(), settings, folder / "h.pdf"), 1, 200);
    // How far the ink reaches along x (or y) inside a box of the page.
    auto inkedSpan = [&](double x0, double y0, double x1, double y1, bool alongX) {
        double low = 1e9, high = -1e9;
        for (double x = x0; x < x1; x += 0.1)
            for (double y = y0; y < y1; y += 0.1)
                if (raster.at(x, y).ink()) {
                    low = std::min(low, alongX ? x : y);
                    high = std::max(high, alongX ? x : y);
                }
        return high - low;
    };
    const double wide = inkedSpan(0, 5, 100, 25, true), slim = inkedSpan(0, 45, 100, 65, true);
    EXPECT_NEAR(slim / wide, 0.5, 0.05) << wide << " " << slim;
    // From the baseline to the capitals' top.
    EXPECT_NEAR(inkedSpan(0, 0, 100, 30, false), 10, 0.5);
}

// A multiline text wraps at its reference width, Chinese between characters and Latin at
// spaces, and its attachment point holds the wrapped block: the ink on the page hangs from
// the point as attached and stays within the width.
TEST(PlotFrontEnd, MultilineTextWrapsAtItsWidthAndHangsFromItsAttachmentPoint) {
    struct Case {
        int attachment;
        const char* text;
        std::vector<std::string> lines;
    };
    const std::array<Case, 3> cases{{
        {1, "图纸目录设计说明施工图", {"图纸目录设", "计说明施工", "图"}},
        {5, "alpha beta gamma delta", {"alpha beta", "gamma", "delta"}},
        {9, "图纸目录设计说明施工图", {"图纸目录设", "计说明施工", "图"}},
    }};
    const double atX = 100, atY = 150, width = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment);
        TempFolder folder;
        Scene scene;
        const Handle h = scene.text(scene.model(), EntityType::MText, c.text, {atX, atY}, 5);
        MText& m = *scene.document().editEntity(h)->get<MText>();
        m.width = width;
        m.attachment = c.attachment;
        PlotSettings settings = windowPlot(0, 0, 210, 297);
        settings.useStandardScale = true;
        settings.standardScale = 16; // 1:1, the window's corner on the paper's
        settings.centerPlot = false;
        const PlotPage page =
            composePage({scene.document(), scene.modelLayout(), "a.dwg"}, settings);
        std::vector<std::string> lines;
        for (const PageText& t : page.texts)
            lines.push_back(t.text);
        EXPECT_EQ(lines, c.lines);
        ASSERT_TRUE(renderPdf({page}, folder / "wrap.pdf"));
        const Raster raster(folder / "wrap.pdf", 1, 300);
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (double x = atX - 60; x < atX + 60; x += 0.2)
            for (double y = atY - 40; y < atY + 40; y += 0.2)
                if (raster.at(x, y).ink())
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                    y1 = std::max(y1, y);
        EXPECT_LE(x1 - x0, width);
        const int column = (c.attachment - 1) % 3, row = (c.attachment - 1) / 3;
        const double across[3] = {x0, (x0 + x1) / 2, x1}, down[3] = {y1, (y0 + y1) / 2, y0};
        EXPECT_NEAR(across[column], atX, 1.5) << x0 << " " << x1;
        EXPECT_NEAR(down[row], atY, 1.5) << y0 << " " << y1;
    }
}

// The page of a window plot (0, 0)-(100, 100) of the model space of a drawing read from DXF.
PlotPage plotOfModel(const std::string& dxf) {
    const Document d = parseDxf(dxf);
    return composePage({d, *d.modelLayout(), "a.dwg"}, windowPlot(0, 0, 100, 100));
}

// Texts of a drawing in its code page (GBK here, a Latin degree byte there) and with the
// escapes DXF writes reach the PDF as the characters they are.
TEST(PlotFrontEnd, TextsInTheDrawingsCodePagePlotAsTheirCharacters) {
    TempFolder folder;
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n9\n$DWGCODEPAGE\n3\nANSI_936\n"
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
        "0\nTEXT\n8\n0\n10\n10\n20\n10\n30\n0\n40\n5\n1\n\xCD\xBC\xBA\xC5 \\U+00B0^J\n"
        "0\nENDSEC\n0\nEOF\n";
    const PlotPage page = plotOfModel(dxf);
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(page.texts[0].text, "图号 ° ");
    ASSERT_TRUE(renderPdf({page}, folder / "codepage.pdf"));
    EXPECT_NE(pdfText(folder / "codepage.pdf").find("图号 °"), std::string::npos);
}

// A style with a Chinese big font or the GB2312 character set holds GB2312 bytes in a drawing
// whose code page is Latin: its texts plot as Chinese in the CJK font, a Latin style's as Latin.
TEST(PlotFrontEnd, ChineseStylesPlotTheirCharactersInADrawingOfALatinCodePage) {
    struct Case {
        const char* style;      // the STYLE record's own groups
        const char* entity;     // the text entity's type and its text groups
        const char* raw;        // the text's bytes
        const char* characters; // what the page shows
    };
    const std::array<Case, 7> cases{{
        {"2\nHZ\n3\ntxt.shx\n4\ngbcbig.shx\n", "TEXT\n1", "\xCD\xBC\xBA\xC5", "图号"},
        {"2\nHT\n3\ntxt.shx\n4\nHZTXT.SHX\n", "MTEXT\n1", "\xB1\xC8\xC0\xFD", "比例"},
        {"2\nTT\n3\nsimsun.ttf\n4\n\n1001\nACAD\n1000\nSimSun\n1071\n34304\n", "TEXT\n1",
         "\xC9\xF3\xBA\xCB", "审核"},
        {"2\nTRAD\n3\ntxt.shx\n4\nchineset.shx\n", "TEXT\n1", "\xB9\xCF\xB8\xB9", "圖號"},
        {"2\nTTTRAD\n3\nmingliu.ttc\n4\n\n1001\nACAD\n1000\nMingLiU\n1071\n34816\n", "TEXT\n1",
         "\xBC\x66\xAE\xD6", "審核"},
        {"2\nLATIN\n3\ntxt.shx\n4\n\n", "TEXT\n1",
         "20\xB0"
         "C",
         "20°C"},
        {"2\nTTLATIN\n3\narial.ttf\n1001\nACAD\n1000\nArial\n1071\n34\n", "TEXT\n1", "\xE9t\xE9",
         "été"},
    }};
    std::string styles, entities;
    double y = 10;
    for (const Case& c : cases) {
        styles += std::string("0\nSTYLE\n") + c.style + "70\n0\n40\n0\n";
        const std::string style = c.style;
        const std::string name = style.substr(2, style.find('\n', 2) - 2);
        entities += std::string("0\n") + c.entity + "\n" + c.raw + "\n7\n" + name +
                    "\n8\n0\n10\n10\n20\n" + std::to_string(y) + "\n30\n0\n40\n5\n";
        y += 15;
    }
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n9\n$DWGCODEPAGE\n3\nANSI_1252\n"
        "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n" +
        styles + "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
        "0\nENDSEC\n0\nEOF\n";
    const PlotPage page = plotOfModel(dxf);
    TempFolder folder;
    ASSERT_TRUE(renderPdf({page}, folder / "styles.pdf"));
    const std::string shown = pdfText(folder / "styles.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const auto text = std::find_if(page.texts.begin(), page.texts.end(),
                                       [&](const PageText& t) { return t.text == c.characters; });
        ASSERT_NE(text, page.texts.end());
        EXPECT_EQ(text->font, morvane::platform::CjkFont);
        EXPECT_NE(shown.find(c.characters), std::string::npos) << shown;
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

// ---- hatches and drawing order ----

// The settings of a 1:1 plot of A4 in millimetres: drawing units are paper millimetres.
PlotSettings fullSizeA4() {
    PlotSettings settings = windowPlot(0, 0, 210, 297);
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    return settings;
}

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

Document readEntities(const std::string& entities) {
    return drawing::parseDxf("0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
}

PlotPage composeFullSize(const Document& d) {
    return composePage({d, *d.modelLayout(), "hatch.dxf"}, fullSizeA4());
}

// The entities plotted full size to pdf, seen at 100 dpi.
Raster plottedFullSize(const std::string& entities, const std::filesystem::path& pdf) {
    EXPECT_TRUE(renderPdf({composeFullSize(readEntities(entities))}, pdf));
    return Raster(pdf, 1, 100);
}

// ANSI31 as files carry it: lines at 45 degrees, 3.175 apart.
const std::string kAnsi31 = "75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n"
                            "53\n45\n43\n0\n44\n0\n45\n-2.245064\n46\n2.245064\n79\n0\n98\n0\n";

// How far a page point lies from the nearest piece of a point path (closed: its last point
// joined to its first).
double distanceToPath(const std::vector<PagePoint>& path, bool closed, const PagePoint& p) {
    double nearest = 1e9;
    const std::size_t pieces =
        closed ? path.size() : path.size() - std::min<std::size_t>(1, path.size());
    for (std::size_t k = 0; k < pieces; ++k) {
        const PagePoint a = path[k], b = path[(k + 1) % path.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double t =
            l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return nearest;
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

// A drawing of the given header variables and entities.
Document readDrawing(const std::string& header, const std::string& entities) {
    return drawing::parseDxf("0\nSECTION\n2\nHEADER\n" + header +
                             "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
                             "0\nENDSEC\n0\nEOF\n");
}

std::string pointGroups(double x, double y) {
    return "0\nPOINT\n8\n0\n370\n50\n100\nAcDbPoint\n10\n" + std::to_string(x) + "\n20\n" +
           std::to_string(y) + "\n30\n0\n";
}

// Points are drawn by the drawing's point mode and size, and a drawing of points alone has
// extents to plot: one point, or points in a row.
TEST(PlotKinds, PointsDrawByThePointModeAndSizeAndHaveExtents) {
    struct Case {
        const char* what;
        int mode;
        double size;
        std::vector<std::pair<double, double>> points;
        std::size_t lines, arcs;
        double halfMm; // the figure's half size on the paper (window 0..200 square on A3)
    };
    const Case cases[] = {
        {"a dot", 0, 0, {{100, 100}}, 1, 0, 0},
        {"nothing", 1, 0, {{100, 100}}, 0, 0, 0},
        {"crosses of size 10", 2, 10, {{100, 100}, {150, 100}}, 4, 0, 5 * 297 / 200.0},
        {"X and circle, 10 % of the view", 35, -10, {{100, 100}}, 2, 1, 10 * 297 / 200.0},
        {"tick and square, 5 % of the view", 68, 0, {{100, 100}}, 2, 0, 5 * 297 / 200.0},
    };
    for (const Case& c : cases) {
        std::string entities;
        for (auto [x, y] : c.points)
            entities += pointGroups(x, y);
        const Document d = readDrawing("9\n$PDMODE\n70\n" + std::to_string(c.mode) +
                                           "\n9\n$PDSIZE\n40\n" + std::to_string(c.size) + "\n",
                                       entities);
        const PlotPage page =
            composePage({d, *d.modelLayout(), "a.dxf"}, windowPlot(0, 0, 200, 200, kA3));
        const Document saved = drawing::parseDxf(drawing::formatDxf(d));
        EXPECT_EQ(saved.pdmode, c.mode) << c.what;
        EXPECT_EQ(saved.pdsize, c.size) << c.what;
        EXPECT_EQ(page.polylines.size(), c.lines) << c.what;
        EXPECT_EQ(page.arcs.size(), c.arcs) << c.what;
        // The window fills the page's width (297 mm for 200 units), centred up and down.
        const PagePoint centre{148.5, 210};
        double reach = 0;
        for (const PagePolyline& line : page.polylines)
            for (const PagePoint& p : line.points)
                if (std::abs(p.x - centre.x) < 30) // the first point's figure
                    reach = std::max({reach, std::abs(p.x - centre.x), std::abs(p.y - centre.y)});
        for (const PageArc& arc : page.arcs)
            reach = std::max(reach, arc.radius);
        EXPECT_NEAR(reach, c.halfMm, 1e-6) << c.what;
    }
    // A point alone, and points in a row, plot by their extents onto a page with ink.
    for (const std::string& entities :
         {pointGroups(30, 40), pointGroups(0, 0) + pointGroups(50, 0) + pointGroups(100, 0)}) {
        TempFolder folder;
        const Document d = readDrawing("9\n$PDMODE\n70\n0\n", entities);
        PlotSettings settings = windowPlot(0, 0, 1, 1);
        settings.plotType = PlotType::Extents;
        settings.plotWithLineweights = true;
        ASSERT_TRUE(
            renderPdf({composePage({d, *d.modelLayout(), "a.dxf"}, settings)}, folder / "p.pdf"));
        const Raster raster(folder / "p.pdf", 1, 200);
        EXPECT_GT(raster.inkTotal(), 0) << entities;
        EXPECT_GT(raster.inkCount(100, 143, 110, 154), 0) << entities; // one in the middle
    }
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

// What the drawing draws later covers what it drew earlier, whatever the kinds: a red solid
// over a black line, and a black line over a red solid.
TEST(PlotDrawOrder, LaterCoversEarlier) {
    TempFolder folder;
    Scene scene;
    scene.line(scene.model(), {10, 150}, {100, 150});
    scene.solid(scene.model(), 30, 140, 80, 160, "0", 1);
    scene.solid(scene.model(), 120, 140, 170, 160, "0", 1);
    scene.line(scene.model(), {110, 150}, {200, 150});
    const auto pdf = plotToPdf(scene, scene.modelLayout(), fullSizeA4(), folder / "order.pdf");
    Raster raster(pdf, 1, 100);
    EXPECT_TRUE(raster.at(55, 150).red());
    EXPECT_TRUE(raster.at(20, 150).black());
    EXPECT_TRUE(raster.at(145, 150).black());
    EXPECT_TRUE(raster.at(145, 145).red());
}

// A kind drawn from parts: its by-block parts take its layer's colour, a part of its own colour
// keeps it, the parts come in their order, and its box is theirs.
TEST(PlotDrawOrder, PartsOfACompoundKindDrawInOrderWithItsLayer) {
    TempFolder folder;
    Scene scene;
    scene.layer("RED", 1);
    Parts parts;
    for (Geometry geometry : std::initializer_list<Geometry>{
             Line{{10, 150}, {100, 150}},
             Solid{{{Vec3{30, 140}, Vec3{80, 140}, Vec3{30, 160}, Vec3{80, 160}}}},
             Solid{{{Vec3{30, 90}, Vec3{100, 90}, Vec3{30, 110}, Vec3{100, 110}}}}}) {
        Entity part;
        part.color = kColorByBlock;
        part.geometry = std::move(geometry);
        parts.entities.push_back(std::move(part));
    }
    parts.entities[0].color = 7; // black on paper, covered by the red solid drawn after it
    const Handle compound = scene.add(scene.model(), std::move(parts), "RED");
    const Box box = drawing::boundingBox(scene.document(), *scene.document().entity(compound));
    EXPECT_EQ(box.min.x, 10);
    EXPECT_EQ(box.min.y, 90);
    EXPECT_EQ(box.max.x, 100);
    EXPECT_EQ(box.max.y, 160);
    const auto pdf = plotToPdf(scene, scene.modelLayout(), fullSizeA4(), folder / "parts.pdf");
    Raster raster(pdf, 1, 100);
    EXPECT_TRUE(raster.at(20, 150).black());
    EXPECT_TRUE(raster.at(55, 150).red());
    EXPECT_TRUE(raster.at(55, 100).red());
}

// Blocks nested 8 deep, each inserting the one below 10 times: 10^8 lines on one page. The
// page fails as a whole, once it has visited what a page may, and without holding the shapes
// it visited.
TEST(PlotBudget, APageOfFanningInsertsFailsClearlyAndQuickly) {
    Scene scene;
    scene.line(scene.block("B0"), {0, 0}, {1, 1});
    for (int level = 1; level <= 8; ++level) {
        Handle block = scene.block("B" + std::to_string(level));
        for (int k = 0; k < 10; ++k)
            scene.insert(block, "B" + std::to_string(level - 1), {k * 0.1, 0});
    }
    scene.insert(scene.model(), "B8", {0, 0});
    scene.rectangle(scene.model(), 0, 0, 2, 2);
    DeviceRegistry devices;
    auto recorder = std::make_shared<RecordingDevice>("pdfFactory Pro");
    devices.add(recorder);
    PlotSettings settings = windowPlot(0, 0, 2, 2);
    settings.configName = "pdfFactory Pro";

    long visited = 0;
    EXPECT_EQ(plotLayout({scene.document(), scene.modelLayout(), "bomb.dwg"}, settings, devices,
                         &visited),
              PlotResult::PageTooLarge);
    // It gave up at the budget: a millionth of the lines, not all of them.
    EXPECT_LE(visited, PageVisitBudget + 1);
    EXPECT_TRUE(recorder->pages().empty());
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 500 * 1024) << "peak kilobytes";

    bool overBudget = false;
    const PlotPage page =
        composePage({scene.document(), scene.modelLayout(), "bomb.dwg"}, settings, &overBudget);
    EXPECT_TRUE(overBudget);
    EXPECT_TRUE(page.polylines.empty());
}

// ---- linetypes ----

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

// ---- kinds drawn through what the file holds for them ----

// A drawing of `blocks` (each "name", then its entities) and `entities` in model space, after
// the `tables` given.
Document readDrawing(const std::vector<std::pair<std::string, std::string>>& blocks,
                     const std::string& entities, const std::string& tables = "") {
    std::string dxf = tables + "0\nSECTION\n2\nBLOCKS\n";
    for (const auto& [name, content] : blocks)
        dxf += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n1\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" +
               content + "0\nENDBLK\n8\n0\n";
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    return drawing::parseDxf(dxf);
}

std::string lineGroups(double x0, double y0, double x1, double y1) {
    return "0\nLINE\n8\n0\n10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) +
           "\n30\n0\n11\n" + std::to_string(x1) + "\n21\n" + std::to_string(y1) + "\n31\n0\n";
}

// A table draws its anonymous block at its insertion point; an arc dimension its picture; a
// leader its line through its vertices.
TEST(PlotKinds, TablesDimensionsAndLeadersAreDrawn) {
    const Document d = readDrawing(
        {{"*T1", lineGroups(0, 0, 50, 0) + lineGroups(0, 10, 50, 10)},
         {"*D1", lineGroups(100, 100, 150, 100)}},
        "0\nACAD_TABLE\n8\n0\n100\nAcDbBlockReference\n2\n*T1\n10\n20\n20\n30\n30\n0\n"
        "100\nAcDbTable\n280\n0\n342\n0\n343\n0\n11\n1\n21\n0\n31\n0\n91\n2\n92\n1\n"
        "0\nARC_DIMENSION\n8\n0\n100\nAcDbDimension\n2\n*D1\n10\n0\n20\n0\n30\n0\n70\n5\n"
        "0\nLEADER\n8\n0\n100\nAcDbLeader\n3\nStandard\n71\n1\n76\n3\n"
        "10\n150\n20\n200\n30\n0\n10\n160\n20\n210\n30\n0\n10\n180\n20\n210\n30\n0\n");
    const PlotPage page = composeFullSize(d);
    std::vector<std::array<double, 4>> lines;
    for (const PagePolyline& l : page.polylines)
        lines.push_back(
            {l.points.front().x, l.points.front().y, l.points.back().x, l.points.back().y});
    EXPECT_THAT(lines, ::testing::UnorderedElementsAre(std::array<double, 4>{20, 30, 70, 30},
                                                       std::array<double, 4>{20, 40, 70, 40},
                                                       std::array<double, 4>{100, 100, 150, 100},
                                                       std::array<double, 4>{150, 200, 180, 210}));
    // The leader's arrowhead: a filled arrow of the default size 2.5 with its point at the
    // first vertex, lying along the first segment.
    ASSERT_EQ(page.fills.size(), 1u);
    const auto [x0, y0, x1, y1] = boxOf(page.fills[0]);
    EXPECT_NEAR(x0, 150, 1e-6);
    EXPECT_NEAR(y0, 200, 1e-6);
    EXPECT_GT(x1, 151.5);
    EXPECT_LT(x1, 152.5);
    EXPECT_GT(y1, 201.5);
    EXPECT_LT(y1, 202.5);
}

// A leader with its arrowhead off (71 = 0) draws only its line.
TEST(PlotKinds, LeadersWithoutArrowheadsDrawTheirLineOnly) {
    const PlotPage page =
        composeFullSize(readEntities("0\nLEADER\n8\n0\n100\nAcDbLeader\n3\nStandard\n71\n0\n76\n2\n"
                                     "10\n150\n20\n200\n30\n0\n10\n160\n20\n210\n30\n0\n"));
    EXPECT_EQ(page.polylines.size(), 1u);
    EXPECT_TRUE(page.fills.empty());
}

// A wipeout paints the paper over what was drawn before it, and what comes after it shows.
TEST(PlotKinds, WipeoutMasksWhatLiesUnderIt) {
    TempFolder folder;
    // A 40 x 20 wipeout at (80, 140), its boundary the picture's whole square.
    const std::string wipeout =
        "0\nWIPEOUT\n8\n0\n100\nAcDbWipeout\n90\n0\n10\n80\n20\n140\n30\n0\n"
        "11\n40\n21\n0\n31\n0\n12\n0\n22\n20\n32\n0\n13\n1\n23\n1\n"
        "70\n7\n280\n1\n71\n2\n91\n5\n14\n-0.5\n24\n0.5\n14\n0.5\n24\n0.5\n"
        "14\n0.5\n24\n-0.5\n14\n-0.5\n24\n-0.5\n14\n-0.5\n24\n0.5\n";
    const Document d =
        readEntities(lineGroups(20, 150, 190, 150) + wipeout + lineGroups(100, 100, 100, 200));
    ASSERT_TRUE(renderPdf({composeFullSize(d)}, folder / "wipeout.pdf"));
    Raster raster(folder / "wipeout.pdf", 1, 100);
    EXPECT_GT(raster.inkCount(40, 148, 60, 152), 0);
    EXPECT_GT(raster.inkCount(140, 148, 160, 152), 0);
    EXPECT_EQ(raster.inkCount(82, 148, 98, 152), 0);
    EXPECT_EQ(raster.inkCount(102, 148, 118, 152), 0);
    EXPECT_GT(raster.inkCount(98, 145, 102, 155), 0); // the line drawn after the wipeout
}

// A raster image plots as the frame of its picture: its four edges, nothing inside.
TEST(PlotKinds, ImageDrawsTheFrameOfItsPicture) {
    TempFolder folder;
    // 100 x 50 pixels of 0.4 x 0.4 at (80, 140): a 40 x 20 frame.
    const Raster raster =
        plottedFullSize("0\nIMAGE\n8\n0\n100\nAcDbRasterImage\n90\n0\n10\n80\n20\n140\n30\n0\n"
                        "11\n0.4\n21\n0\n31\n0\n12\n0\n22\n0.4\n32\n0\n13\n100\n23\n50\n70\n1\n",
                        folder / "image.pdf");
    const std::array<std::array<int, 4>, 4> edges = {{{85, 138, 115, 142}, // bottom
                                                      {85, 158, 115, 162}, // top
                                                      {78, 143, 82, 157},  // left
                                                      {118, 143, 122, 157}}};
    for (const auto& [x0, y0, x1, y1] : edges)
        EXPECT_GT(raster.inkCount(x0, y0, x1, y1), 0) << x0 << "," << y0;
    EXPECT_EQ(raster.inkCount(83, 143, 117, 157), 0);
}

// A shape plots as a square of its size at its insertion point, turned with it.
TEST(PlotKinds, ShapeDrawsASquareOfItsSize) {
    TempFolder folder;
    const Raster raster = plottedFullSize(
        "0\nSHAPE\n8\n0\n100\nAcDbShape\n10\n80\n20\n140\n30\n0\n40\n20\n2\nBOX\n"
        "0\nSHAPE\n8\n0\n100\nAcDbShape\n10\n150\n20\n140\n30\n0\n40\n20\n2\nBOX\n50\n90\n",
        folder / "shape.pdf");
    // Each square's four edges: the plain one from (80, 140), the turned one to the left of
    // (150, 140).
    const std::array<std::array<int, 4>, 8> edges = {{{85, 138, 95, 142},
                                                      {85, 158, 95, 162},
                                                      {78, 145, 82, 155},
                                                      {98, 145, 102, 155},
                                                      {135, 138, 145, 142},
                                                      {135, 158, 145, 162},
                                                      {128, 145, 132, 155},
                                                      {148, 145, 152, 155}}};
    for (const auto& [x0, y0, x1, y1] : edges)
        EXPECT_GT(raster.inkCount(x0, y0, x1, y1), 0) << x0 << "," << y0;
    EXPECT_EQ(raster.inkCount(83, 143, 97, 157), 0);
    EXPECT_EQ(raster.inkCount(133, 143, 147, 157), 0);
    EXPECT_EQ(raster.inkCount(153, 143, 167, 157), 0); // not unturned
}

// A tolerance plots its text, compartments split by bars, inside a box.
TEST(PlotKinds, ToleranceDrawsItsTextInABox) {
    TempFolder folder;
    const Raster raster =
        plottedFullSize("0\nTOLERANCE\n8\n0\n100\nAcDbFcf\n3\nStandard\n"
                        "10\n80\n20\n140\n30\n0\n1\nPOS%%v0.1%%vA\n11\n1\n21\n0\n31\n0\n",
                        folder / "tolerance.pdf");
    EXPECT_NE(pdfText(folder / "tolerance.pdf").find("POS|0.1|A"), std::string::npos);
    EXPECT_GT(raster.inkCount(77, 136, 80, 144), 0); // the box's left edge, before the text
    EXPECT_GT(raster.inkCount(82, 136, 88, 138), 0); // its bottom edge
    EXPECT_GT(raster.inkCount(82, 142, 88, 144), 0); // its top edge
    EXPECT_EQ(raster.inkCount(60, 130, 76, 150), 0); // nothing before it
}

// A proxy entity plots its graphics: the red polyline and circle where they lie, its text
// written there.
TEST(PlotKinds, ProxyEntityPlotsItsGraphics) {
    TempFolder folder;
    const Raster raster =
        plottedFullSize("0\nACAD_PROXY_ENTITY\n8\n0\n100\nAcDbProxyEntity\n90\n498\n" +
                            tests::proxyGraphicsGroups(tests::smallPicture()),
                        folder / "proxy.pdf");
    auto redNear = [&](double x, double y) { // within half a millimetre
        for (double dx = -0.5; dx <= 0.5; dx += 0.1)
            for (double dy = -0.5; dy <= 0.5; dy += 0.1)
                if (raster.at(x + dx, y + dy).red())
                    return true;
        return false;
    };
    EXPECT_TRUE(redNear(50, 150));                     // the polyline's first leg
    EXPECT_TRUE(redNear(80, 165));                     // its second
    EXPECT_GT(raster.inkCount(159, 158, 161, 162), 0); // the circle's right side
    EXPECT_GT(raster.inkCount(148, 149, 152, 151), 0); // its bottom
    EXPECT_EQ(raster.inkCount(144, 154, 156, 166), 0);
    EXPECT_GT(raster.inkCount(40, 100, 55, 106), 0); // the text
    EXPECT_EQ(raster.inkCount(20, 152, 78, 180), 0); // nothing else
    EXPECT_NE(pdfText(folder / "proxy.pdf").find("DOOR"), std::string::npos);
}

// The walls, doors and windows of an architecture add-on, kept as proxy entities, plot on
// their own: the page holds their lines and the windows' labels.
TEST(PlotKinds, ArchitectureProxiesPlotWithoutTheRestOfTheDrawing) {
    TempFolder folder;
    Document d = drawing::readDxf(std::filesystem::path(MORVANE_CORPUS_DIR) / "dxf" /
                                  "lrd_2013_gh109_1.dxf");
    std::vector<Handle>& model = d.blockByHandle(d.modelLayout()->block)->entities;
    std::erase_if(model, [&](Handle h) { return d.entity(h)->readAs != ReadAs::Proxy; });
    ASSERT_GE(model.size(), 20u);
    Box box;
    for (Handle h : model)
        box.merge(drawing::boundingBox(d, *d.entity(h)));
    ASSERT_FALSE(box.empty());
    const PlotSettings settings = windowPlot(box.min.x, box.min.y, box.max.x, box.max.y, kA3);
    ASSERT_TRUE(
        renderPdf({composePage({d, *d.modelLayout(), "plan.dxf"}, settings)}, folder / "plan.pdf"));
    EXPECT_GT(Raster(folder / "plan.pdf", 1, 100).inkTotal(), 2000);
    EXPECT_NE(pdfText(folder / "plan.pdf").find("M0921"), std::string::npos);
}

// A multileader whose leader lines start at `starts` and end at its landing (100, 150), which
// goes on 8 to the right; its arrowheads are 12 long, the arrowhead block it names is not in the
// drawing. `content`: the text or block groups of its context.
std::string multiLeaderGroups(const std::vector<std::array<double, 2>>& starts,
                              const std::string& content) {
    std::string g = "0\nMULTILEADER\n8\n0\n100\nAcDbEntity\n100\nAcDbMLeader\n270\n2\n"
                    "300\nCONTEXT_DATA{\n40\n1\n140\n12\n" +
                    content +
                    "302\nLEADER{\n290\n1\n291\n1\n10\n100\n20\n150\n30\n0\n"
                    "11\n1\n21\n0\n31\n0\n40\n8\n";
    for (auto [x, y] : starts)
        g += "304\nLEADER_LINE{\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
             "\n30\n0\n91\n0\n305\n}\n";
    return g + "303\n}\n301\n}\n170\n1\n290\n1\n291\n1\n41\n8\n342\n2FF\n42\n12\n";
}

// A multileader plots each leader line up to the landing and the landing line on from there,
// a filled arrowhead at the start of each line pointing along it, and its text in place.
TEST(PlotKinds, MultileaderDrawsItsLeadersArrowheadsAndText) {
    TempFolder folder;
    const auto pdf = folder / "multileader.pdf";
    const std::array<std::array<double, 2>, 2> starts = {{{60, 120}, {60, 190}}};
    const Raster raster = plottedFullSize(
        multiLeaderGroups({starts.begin(), starts.end()},
                          "290\n1\n304\nNOTE\n12\n110\n22\n152.5\n32\n0\n13\n1\n23\n0\n33\n0\n"
                          "41\n5\n43\n0\n171\n1\n"),
        pdf);
    auto inked = [&](double x, double y) {
        return raster.inkCount(x - 0.2, y - 0.2, x + 0.2, y + 0.2) > 0;
    };
    for (const auto& [x, y] : starts) {
        SCOPED_TRACE(y);
        // `along` the line from its start, `aside` of it.
        const double length = std::hypot(100 - x, 150 - y);
        const double ux = (100 - x) / length, uy = (150 - y) / length;
        auto at = [&](double along, double aside) {
            return inked(x + ux * along - uy * aside, y + uy * along + ux * aside);
        };
        EXPECT_TRUE(at(length - 1, 0)); // the line reaches the landing
        EXPECT_TRUE(at(9, 0.9));        // the arrowhead is filled on either side of the line
        EXPECT_TRUE(at(9, -0.9));
        EXPECT_FALSE(at(20, 0.9)); // and ends 12 from the start
    }
    EXPECT_TRUE(inked(104, 150)); // the landing line
    EXPECT_FALSE(inked(109, 150));
    EXPECT_NE(pdfTextIn(pdf, 108, 145, 140, 155).find("NOTE"), std::string::npos);
    EXPECT_EQ(pdfTextIn(pdf, 108, 155, 140, 170).find("NOTE"), std::string::npos);
}

// A multileader of block content shows the block its record names where the file places it,
// scaled, in the colour it gives the block.
TEST(PlotKinds, MultileaderShowsItsBlock) {
    TempFolder folder;
    const std::string square =
        "0\nSOLID\n8\n0\n62\n0\n10\n-5\n20\n-5\n30\n0\n11\n5\n21\n-5\n31\n0\n"
        "12\n-5\n22\n5\n32\n0\n13\n5\n23\n5\n33\n0\n";
    const Document d = readDrawing(
        {{"TAG", square}},
        multiLeaderGroups({{60, 120}}, "290\n0\n296\n1\n341\n1F0\n15\n120\n25\n150\n35\n0\n"
                                       "16\n2\n26\n2\n36\n2\n46\n0\n93\n-1023410175\n"),
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n5\n1F0\n2\nTAG\n"
        "0\nENDTAB\n0\nENDSEC\n");
    ASSERT_TRUE(renderPdf({composeFullSize(d)}, folder / "block.pdf"));
    Raster raster(folder / "block.pdf", 1, 100);
    EXPECT_TRUE(raster.at(120, 150).red()); // colour index 1
    EXPECT_TRUE(raster.at(128, 157).red()); // twice the block's size
    EXPECT_EQ(raster.inkCount(131, 140, 140, 160), 0);
}

// A multiline of three elements round a corner, in a style with fill and square caps: each
// element's stroke at its offset (the parameters carry the scale of 2), in its colour, the
// corner on the miter, the caps across the ends, the fill under them all.
TEST(PlotKinds, MultilinesDrawTheirStylesElementsCapsAndFill) {
    TempFolder folder;
    const double m = std::sqrt(0.5), d = 3 / m; // along the corner's miter to 3 off the axis
    const std::string styles =
        tests::mlineStyleGroups("40", "WALL", 1 | 16 | 256, 3, {{1.5, 1}, {0, 256}, {-1.5, 5}});
    const std::string mline =
        tests::mlineGroups("40", "WALL", 2, 1, 1,
                           {{20, 100, 1, 0, 0, 1, {{3, 0}, {0, 0}, {-3, 0}}},
                            {120, 100, 0, 1, -m, m, {{d, 0}, {0, 0}, {-d, 0}}},
                            {120, 200, 0, 1, -1, 0, {{3, 0}, {0, 0}, {-3, 0}}}});
    const PlotPage page = composeFullSize(drawing::parseDxf(tests::mlineDrawing(mline, styles)));
    using Points = std::vector<std::pair<double, double>>;
    std::vector<std::pair<Points, Rgb>> strokes;
    for (const PagePolyline& l : page.polylines) {
        strokes.emplace_back(Points{}, l.colour);
        for (const PagePoint& p : l.points)
            strokes.back().first.emplace_back(std::round(p.x * 100) / 100,
                                              std::round(p.y * 100) / 100);
    }
    const Rgb red{255, 0, 0}, black{0, 0, 0}, blue{0, 0, 255};
    EXPECT_EQ(strokes,
              (std::vector<std::pair<Points, Rgb>>{{{{20, 103}, {117, 103}, {117, 200}}, red},
                                                   {{{20, 100}, {120, 100}, {120, 200}}, black},
                                                   {{{20, 97}, {123, 97}, {123, 200}}, blue},
                                                   {{{20, 103}, {20, 97}}, black},
                                                   {{{117, 200}, {123, 200}}, black}}));
    ASSERT_EQ(page.fills.size(), 1u);
    EXPECT_EQ(page.fills[0].colour, (Rgb{0, 255, 0}));
    ASSERT_TRUE(renderPdf({page}, folder / "mline.pdf"));
    Raster raster(folder / "mline.pdf", 1, 100);
    for (auto [x, y] : {std::pair{60.0, 101.5}, {60.0, 98.5}, {121.5, 150.0}, {118.5, 150.0}})
        EXPECT_TRUE(raster.at(x, y).g > 200 && raster.at(x, y).r < 80) << x << " " << y; // green
    auto strokeBetween = [&](double x, double y0, double y1, auto colour) {
        for (double y = y0; y <= y1; y += 0.1)
            if ((raster.at(x, y).*colour)())
                return true;
        return false;
    };
    EXPECT_TRUE(strokeBetween(60, 102.5, 103.5, &Pixel::red));
    EXPECT_TRUE(strokeBetween(60, 99.5, 100.5, &Pixel::black));
    EXPECT_EQ(raster.inkCount(30, 104, 110, 190), 0); // inside the corner, clear of it
    EXPECT_EQ(raster.inkCount(30, 0, 110, 96), 0);
}

// A text is clipped by its box, not its anchor: one that starts on the window's edge shows,
// one wholly outside does not.
TEST(PlotKinds, TextStartingOnTheWindowEdgeShows) {
    TempFolder folder;
    Scene scene;
    scene.rectangle(scene.model(), 0, 0, 100, 100);
    scene.text(scene.model(), EntityType::Text, "EDGE", {0, 50}, 5);
    Text right;
    right.text = "RIGHT";
    right.position = right.alignPoint = {100, 20};
    right.height = 5;
    right.hAlign = 2; // right-aligned, ending on the right edge
    scene.add(scene.model(), right);
    scene.text(scene.model(), EntityType::Text, "BEYOND", {130, 50}, 5);
    for (int rotation : {0, 1}) {
        PlotSettings settings = windowPlot(0, 0, 100, 100, kA4, rotation);
        const std::string text =
            pdfText(plotToPdf(scene, scene.modelLayout(), settings, folder / "edge.pdf"));
        EXPECT_NE(text.find("EDGE"), std::string::npos) << rotation;
        EXPECT_NE(text.find("RIGHT"), std::string::npos) << rotation;
        EXPECT_EQ(text.find("BEYOND"), std::string::npos) << rotation;
    }
}

// Aligned (72 = 3) and fitted (72 = 5) texts run from their first point to their second and
// no further: the aligned one grows whole, the fitted one keeps its height.
TEST(PlotKinds, AlignedAndFittedTextsEndAtTheirSecondPoint) {
    TempFolder folder;
    Scene scene;
    struct Case {
        int hAlign;
        double y, endX;
    };
    const Case cases[] = {{3, 200, 190}, {5, 100, 60}};
    for (const Case& c : cases) {
        Text t;
        t.text = "ABCDEF";
        t.position = {20, c.y};
        t.alignPoint = {c.endX, c.y};
        t.height = 5;
        t.hAlign = c.hAlign;
        scene.add(scene.model(), t);
    }
    const auto pdf = plotToPdf(scene, scene.modelLayout(), fullSizeA4(), folder / "fit.pdf");
    Raster raster(pdf, 1, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hAlign);
        EXPECT_GT(raster.inkCount(c.endX - 4, c.y - 2, c.endX, c.y + 30), 0);
        EXPECT_EQ(raster.inkCount(c.endX + 1, c.y - 2, 210, c.y + 30), 0);
    }
    // Six letters along 170 mm: the aligned text grows far above its 5 mm; the fitted one, six
    // letters along 40 mm, stays 5 mm high.
    EXPECT_GT(raster.inkCount(20, 215, 190, 240), 0);
    EXPECT_EQ(raster.inkCount(0, 106, 210, 140), 0);
}

// ---- text metrics ----

// A text style for the scene's texts: its width factor and oblique angle.
void textStyle(Scene& scene, const std::string& name, double widthFactor, double oblique = 0) {
    TextStyle style;
    style.name = name;
    style.font = "txt.shx";
    style.bigFont = "gbcbig.shx";
    style.widthFactor = widthFactor;
    style.oblique = oblique;
    scene.document().textStyles.push_back(style);
}

Handle mtext(Scene& scene, const std::string& content, Vec3 at, double height, double width,
             const std::string& style = {}, int attachment = 1) {
    const Handle h = scene.text(scene.model(), EntityType::MText, content, at, height);
    MText& m = *scene.document().editEntity(h)->get<MText>();
    m.width = width;
    m.style = style;
    m.attachment = attachment;
    return h;
}

// A multiline text draws in its style's width factor, which "\W" changes inline (to a value
// or by a factor), and wraps by the width it is drawn in: ideographs of 5 mm are 6.8 mm wide
// in the CJK font at width factor 1.
TEST(PlotTexts, MultilineTextsTakeTheirStylesWidthFactorAndInlineWidths) {
    struct Case {
        const char* text;
        double ems; // the ideographs' advance along the row
    };
    const std::array<Case, 4> cases{{
        {"图纸目录", 4 * 0.7},
        {"{\\W0.5;图纸}目录", 2 * 0.5 + 2 * 0.7},
        {"图纸\\W1.5x;目录", 2 * 0.7 + 2 * 1.05},
        {"图纸目录设计说明", 8 * 0.7}, // fits its 40 mm in one row at 0.7, not at 1
    }};
    TempFolder folder;
    Scene scene;
    textStyle(scene, "HZ", 0.7);
    for (std::size_t i = 0; i < cases.size(); ++i)
        mtext(scene, cases[i].text, {20, 280 - 20.0 * i}, 5, 40, "HZ");
    const PlotPage page =
        composePage({scene.document(), scene.modelLayout(), "a.dwg"}, fullSizeA4());
    std::vector<std::string> rows;
    for (const PageText& t : page.texts)
        if (t.position.y < 225)
            rows.push_back(t.text);
    EXPECT_THAT(rows, ::testing::ElementsAre("图纸目录设计说明"));
    ASSERT_TRUE(renderPdf({page}, folder / "width.pdf"));
    const Raster raster(folder / "width.pdf", 1, 300);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        const double top = 280 - 20.0 * i;
        const InkBox ink = raster.inkBox(0, top - 12, 210, top + 3);
        // The glyphs' side bearings keep the ink a little inside the advance.
        EXPECT_NEAR(ink.width(), cases[i].ems * 6.8, 0.8);
        EXPECT_NEAR(ink.x0, 20, 0.5);
    }
}

// Each paragraph of a multiline text lies in the column its attachment point gives, placed
// by its own alignment and indents: ten ideographs of 6.8 mm wrap in a column of 60 mm into
// rows of eight and two.
TEST(PlotTexts, ParagraphsAreAlignedAndIndentedInTheirColumn) {
    enum Edge { Left, Centre, Right };
    struct Row {
        Edge edge;
        double at;
    };
    struct Case {
        const char* text;
        int attachment;
        double width;
        std::vector<Row> rows;
    };
    const double x = 30;
    const std::array<Case, 9> cases{{
        {"图纸目录设计说明施工", 1, 60, {{Left, x}, {Left, x}}},
        {"\\pxqc;图纸目录设计说明施工", 1, 60, {{Centre, x + 30}, {Centre, x + 30}}},
        {"\\pxqr;图纸目录设计说明施工", 1, 60, {{Right, x + 60}, {Right, x + 60}}},
        // A left indent of a height, the first row another two in: six then four ideographs.
        {"\\pxi2,l1;图纸目录设计说明施工", 1, 60, {{Left, x + 15}, {Left, x + 5}}},
        // Top centre: the column is centred on the point, and so are its rows.
        {"图纸目录设计说明施工", 2, 60, {{Centre, x}, {Centre, x}}},
        // A code holds for the paragraphs after its own; braces keep it to themselves.
        {"\\pxqc;图纸\\P目录", 1, 60, {{Centre, x + 30}, {Centre, x + 30}}},
        {"{\\pxqc;图纸}\\P目录", 1, 60, {{Centre, x + 30}, {Left, x}}},
        // "*" takes a code back to its default; spaces ending a row take no room.
        {"\\pxqr;图纸 \\P\\pq*;目录", 1, 60, {{Right, x + 60}, {Left, x}}},
        // A justified row reaches both edges at its spaces; the paragraph's last row does not.
        {"\\pxqj;HHHH HHHH HHHH", 1, 45, {{Right, x + 45}, {Left, x}}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempFolder folder;
        Scene scene;
        const double top = 200;
        mtext(scene, c.text, {x, top}, 5, c.width, {}, c.attachment);
        const auto pdf = plotToPdf(scene, scene.modelLayout(), fullSizeA4(), folder / "p.pdf");
        const Raster raster(pdf, 1, 300);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const double capLine = top - i * 1.66 * 5;
            const InkBox ink = raster.inkBox(0, capLine - 6, 210, capLine + 1.5);
            ASSERT_FALSE(ink.empty());
            const double seen = c.rows[i].edge == Left    ? ink.x0
                                : c.rows[i].edge == Right ? ink.x1
                                                          : (ink.x0 + ink.x1) / 2;
            // Ink starts and ends a side bearing (up to about 0.15 em) inside the advance.
            EXPECT_NEAR(seen, c.rows[i].at, c.rows[i].edge == Centre ? 0.6 : 1.1)
                << ink.x0 << " " << ink.x1;
        }
        EXPECT_EQ(raster.inkCount(0, 0, 210, top - c.rows.size() * 1.66 * 5), 0);
    }
}

// A text's box, which extents and selections take, holds the ink it plots and hardly more:
// lines of Latin and Chinese, narrowed, slanted, turned, multiline and attribute texts.
TEST(PlotTexts, TextBoxesHoldTheirInkTightly) {
    struct Case {
        const char* what;
        Entity entity;
    };
    auto text = [](const char* s, double widthFactor, double oblique, double rotation) {
        Text t;
        t.text = s;
        t.position = t.alignPoint = {40, 150};
        t.height = 10;
        t.widthFactor = widthFactor;
        t.oblique = oblique;
        t.rotation = rotation;
        Entity e;
        e.geometry = t;
        return e;
    };
    auto multiline = [](const char* s, const char* style, int attachment) {
        MText m;
        m.text = s;
        m.position = {100, 150};
        m.height = 8;
        m.attachment = attachment;
        m.style = style;
        Entity e;
        e.geometry = m;
        return e;
    };
    Entity withAttribute;
    {
        Insert insert;
        insert.block = "EMPTY";
        TaggedText a;
        a.text = "图号 A-01";
        a.position = a.alignPoint = {30, 100};
        a.height = 8;
        insert.attributes.push_back(a);
        withAttribute.geometry = insert;
    }
    std::vector<Case> cases;
    cases.push_back({"Latin", text("WAVE Type 1", 1, 0, 0)});
    cases.push_back({"Chinese", text("图纸目录", 1, 0, 0)});
    cases.push_back({"narrowed", text("图纸 AB", 0.7, 0, 0)});
    cases.push_back({"slanted", text("HILL 图", 1, 25, 0)});
    cases.push_back({"turned", text("图纸目录", 1, 0, 90)});
    cases.push_back({"multiline", multiline("\\pxqc;设计说明\\P图纸目录设计", "HZ", 5)});
    cases.push_back({"attribute", withAttribute});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Scene scene;
        textStyle(scene, "HZ", 0.7);
        scene.block("EMPTY");
        c.entity.layer = "0";
        scene.add(scene.model(), c.entity);
        const Entity& placed = *scene.document().entity(scene.document().modelSpace()->entities[0]);
        const Box box = boundingBox(scene.document(), placed);
        const auto pdf = plotToPdf(scene, scene.modelLayout(), fullSizeA4(), folder / "box.pdf");
        const InkBox ink = Raster(pdf, 1, 300).inkBox(0, 0, 210, 297);
        ASSERT_FALSE(ink.empty());
        // The rasteriser's edge pixels and its hinting, two pixels at most.
        const double pixels = 2 * 25.4 / 300;
        EXPECT_LE(box.min.x, ink.x0 + pixels);
        EXPECT_LE(box.min.y, ink.y0 + pixels);
        EXPECT_GE(box.max.x, ink.x1 - pixels);
        EXPECT_GE(box.max.y, ink.y1 - pixels);
        // Side bearings, the capital height above lower-case letters and a slant's corners
        // are all it adds: a third of the height at most.
        EXPECT_LT((box.max.x - box.min.x) - ink.width(), 3.5) << ink.width();
        EXPECT_LT((box.max.y - box.min.y) - ink.height(), 3.5) << ink.height();
    }
}

// An extents plot ("范围") fits the drawing with its texts as they are drawn: a text running
// out of a frame ends inside the page, as long against the frame as in a plot at full size.
TEST(PlotTexts, AnExtentsPlotHoldsTheWholeTextAtThePageEdge) {
    TempFolder folder;
    Scene scene;
    scene.rectangle(scene.model(), 0, 0, 100, 100);
    scene.text(scene.model(), EntityType::Text, "图框WWW", {70, 50}, 10);
    // The frame's ink and the text's ink, the text found right of the frame's right edge.
    auto spans = [](const Raster& raster, double frameRight) {
        const InkBox all = raster.inkBox(-1, -1, 1e4, 1e4);
        const InkBox text = raster.inkBox(frameRight + 1, -1, 1e4, 1e4);
        return std::pair{frameRight - all.x0, text.x1 - all.x0};
    };
    PlotSettings full = windowPlot(-10, -10, 200, 287);
    full.useStandardScale = true;
    full.standardScale = 16;
    full.centerPlot = false;
    const Raster atFullSize(plotToPdf(scene, scene.modelLayout(), full, folder / "full.pdf"), 1,
                            200);
    const auto [frameFull, textFull] = spans(atFullSize, 110);
    EXPECT_NEAR(frameFull, 100, 0.5);
    EXPECT_GT(textFull, 125); // Latin capitals wider than the former estimate too

    PlotSettings extents = windowPlot(0, 0, 0, 0);
    extents.plotType = PlotType::Extents;
    const PlotPage page = composePage({scene.document(), scene.modelLayout(), "a.dwg"}, extents);
    ASSERT_EQ(page.polylines.size(), 1u);
    double frameRight = 0;
    for (const PagePoint& p : page.polylines[0].points)
        frameRight = std::max(frameRight, p.x);
    ASSERT_TRUE(renderPdf({page}, folder / "extents.pdf"));
    const Raster fitted(folder / "extents.pdf", 1, 200);
    const auto [frameFit, textFit] = spans(fitted, frameRight);
    const double scale = frameFit / frameFull;
    EXPECT_NEAR(textFit / scale, textFull, 0.8);
    // The text reaches the page's right edge, and no further.
    const InkBox text = fitted.inkBox(frameRight + 1, -1, 1e4, 1e4);
    EXPECT_GT(text.x1, 210 - 2);
    EXPECT_LT(text.x1, 210);
}

// Texts slant by their oblique angle (a TEXT by its own group 51, a multiline text by its
// style's and "\Q"), upright strokes leaning right for a positive angle; a TEXT without
// group 51 stands upright whatever its style says, as the entity's angle defaults to 0.
TEST(PlotTexts, ObliqueTextsLeanByTheirAngle) {
    struct Case {
        const char* entity; // the entity's groups after its type
        double y;           // its baseline
        double angle;
    };
    const std::array<Case, 5> cases{{
        {"TEXT\n8\n0\n10\n20\n20\n20\n40\n20\n1\nIII\n51\n30\n", 20, 30},
        {"TEXT\n8\n0\n10\n20\n20\n60\n40\n20\n1\nIII\n", 60, 0},
        {"TEXT\n8\n0\n7\nSLANT\n10\n20\n20\n100\n40\n20\n1\nIII\n", 100, 0},
        {"MTEXT\n8\n0\n7\nSLANT\n10\n20\n20\n160\n40\n20\n71\n1\n1\nIII\n", 140, 20},
        {"MTEXT\n8\n0\n10\n20\n20\n200\n40\n20\n71\n1\n1\n\\Q-15;III\n", 180, -15},
    }};
    std::string entities;
    for (const Case& c : cases)
        entities += std::string("0\n") + c.entity;
    const std::string dxf = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n"
                            "0\nSTYLE\n2\nSLANT\n70\n0\n40\n0\n41\n1\n50\n20\n3\ntxt.shx\n"
                            "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                            entities + "0\nENDSEC\n0\nEOF\n";
    const Document d = parseDxf(dxf);
    const PlotPage page = composePage({d, *d.modelLayout(), "a.dwg"}, fullSizeA4());
    TempFolder folder;
    ASSERT_TRUE(renderPdf({page}, folder / "oblique.pdf"));
    const Raster raster(folder / "oblique.pdf", 1, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        // The strokes' middle low in the capitals and high in them.
        const InkBox low = raster.inkBox(0, c.y + 2, 210, c.y + 4);
        const InkBox high = raster.inkBox(0, c.y + 16, 210, c.y + 18);
        ASSERT_FALSE(low.empty() || high.empty());
        const double lean = ((high.x0 + high.x1) - (low.x0 + low.x1)) / 2 / 14;
        EXPECT_NEAR(lean, std::tan(c.angle * std::numbers::pi / 180), 0.03);
    }
}

// ---- devices ----

TEST(PlotDevices, RegistryListsBuiltInDevicesThenSystemPrinters) {
    DeviceRegistry devices;
    auto recorder = std::make_shared<RecordingDevice>("pdfFactory Pro");
    devices.add(recorder);
    devices.setSystemPrinters(
        [] {
            return std::vector<std::string>{"HP-1", "pdfFactory Pro"};
        },
        "/tmp");
    EXPECT_EQ(devices.names(), (std::vector<std::string>{"pdfFactory Pro", "HP-1"}));
    EXPECT_EQ(devices.find("pdfFactory Pro"), recorder);
    EXPECT_NE(devices.find("HP-1"), nullptr);
    EXPECT_EQ(devices.find("hp-1"), nullptr);
    EXPECT_EQ(devices.find("None"), nullptr);

    Scene scene;
    scene.line(scene.model(), {0, 0}, {10, 10});
    PlotSettings settings = windowPlot(0, 0, 10, 10);
    settings.configName = "pdfFactory Pro";
    EXPECT_EQ(plotLayout({scene.document(), scene.modelLayout(), "plan.dwg"}, settings, devices),
              PlotResult::Plotted);
    ASSERT_EQ(recorder->pages().size(), 1u);
    EXPECT_EQ(recorder->pages()[0].drawingName, "plan.dwg");
    settings.configName = "Nobody";
    EXPECT_EQ(plotLayout({scene.document(), scene.modelLayout(), "plan.dwg"}, settings, devices),
              PlotResult::UnknownDevice);
}

// The printer name goes to the print command as one argument, whatever it holds.
TEST(PlotDevices, SystemPrinterGetsAPdfThroughAnArgumentVector) {
    TempFolder folder;
    const auto command = folder / "fake lp";
    std::ofstream(command) << "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                           << (folder / "args.txt").string() << "\"\n"
                           << "cp \"$3\" \"" << (folder / "sent.pdf").string() << "\"\n";
    std::filesystem::permissions(command, std::filesystem::perms::owner_all);
    const std::string printer = "Office; touch pwned";
    SystemPrinterDevice device(printer, folder / "spool", command.string());
    PlotPage page = blankPage(297, 210);
    EXPECT_TRUE(device.plot(page));
    std::ifstream args(folder / "args.txt");
    std::string dash, name, file;
    std::getline(args, dash), std::getline(args, name), std::getline(args, file);
    EXPECT_EQ(dash, "-d");
    EXPECT_EQ(name, printer);
    const auto pages = pdfPages(folder / "sent.pdf");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].widthPt, 297 * kPtPerMm, 0.01);
    EXPECT_FALSE(std::filesystem::exists(file)); // the spool copy is gone
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    SystemPrinterDevice missing("Office", folder / "spool", (folder / "no-such-lp").string());
    EXPECT_FALSE(missing.plot(page));
}

} // namespace
} // namespace morvane::testing
