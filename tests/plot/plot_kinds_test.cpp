// Kinds drawn through what the file holds for them: points, tables, dimensions, leaders,
// wipeouts, images, shapes, tolerances, proxies, multileaders, multilines, texts on the edge.

#include "plot_test_helpers.h"

#include "drawing/geometry.h"
#include "support/mline_dxf.h"
#include "support/proxy_recording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace morvane::testing {
namespace {

// The entities plotted full size to pdf, seen at 100 dpi.
Raster plottedFullSize(const std::string& entities, const std::filesystem::path& pdf) {
    EXPECT_TRUE(renderPdf({composeFullSize(readEntities(entities))}, pdf));
    return Raster(pdf, 1, 100);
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
        const char* name;
        int hAlign;
        double y, endX;
    };
    const Case cases[] = {{"aligned", 3, 200, 190}, {"fitted", 5, 100, 60}};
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
        SCOPED_TRACE(c.name);
        EXPECT_GT(raster.inkCount(c.endX - 4, c.y - 2, c.endX, c.y + 30), 0);
        EXPECT_EQ(raster.inkCount(c.endX + 1, c.y - 2, 210, c.y + 30), 0);
    }
    // Six letters along 170 mm: the aligned text grows far above its 5 mm; the fitted one, six
    // letters along 40 mm, stays 5 mm high.
    EXPECT_GT(raster.inkCount(20, 215, 190, 240), 0);
    EXPECT_EQ(raster.inkCount(0, 106, 210, 140), 0);
}

} // namespace
} // namespace morvane::testing
