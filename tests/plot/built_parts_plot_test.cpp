// Kinds drawn from their own record where their picture block is missing or lacks part of
// them: dimensions from their definition points and dimension style, tables' borders and
// backgrounds from their cells. Checked on the PDF by the words pdftotext finds and where
// they stand, by its pixels, and by the ends of the lines the page draws.

#include "pdf_probe.h"

#include "drawing/dxf.h"
#include "hosts/cad/plot/plotter.h"
#include "hosts/cad/plot/render.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace morvane::testing {
namespace {

using namespace morvane::hosts::cad::plot;
using tests::TempFolder;

struct Plotted {
    PlotPage page;
    std::vector<PdfWord> words;
};

// The entities (after a header and tables) plotted at full size on A4: drawing units are
// millimetres on the paper, from its lower-left corner.
Plotted plotted(const std::string& entities, const std::string& before = "") {
    const drawing::Document d =
        drawing::parseDxf(before + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
    PlotSettings s;
    s.configName = "Recorder";
    s.canonicalMediaName = "ISO_A4_(210.00_x_297.00_MM)";
    s.styleSheet = "acad.ctb";
    s.plotType = PlotType::Window;
    s.windowLowerLeft = {0, 0};
    s.windowUpperRight = {210, 297};
    s.useStandardScale = true;
    s.standardScale = 16;
    Plotted out{composePage({d, *d.modelLayout(), "dimensions.dxf"}, s), {}};
    TempFolder folder;
    EXPECT_TRUE(renderPdf({out.page}, folder / "dimensions.pdf"));
    out.words = pdfWords(folder / "dimensions.pdf");
    return out;
}

std::string xyz(int code, double x, double y) {
    return std::to_string(code) + "\n" + std::to_string(x) + "\n" + std::to_string(code + 10) +
           "\n" + std::to_string(y) + "\n" + std::to_string(code + 20) + "\n0\n";
}

// A DIMENSION of type `type` without a block: `points` are its groups from 10 on.
std::string dimension(int type, const std::string& points, const std::string& more = "") {
    return "0\nDIMENSION\n8\n0\n100\nAcDbEntity\n100\nAcDbDimension\n" + points + "70\n" +
           std::to_string(type) + "\n" + more;
}

// The words pdftotext finds within 8 mm of (x, y), one after another, with the box round
// them all (pdftotext may split a turned text into several words, in either order).
PdfWord textNear(const Plotted& p, double x, double y) {
    PdfWord all{"", 1e9, 1e9, -1e9, -1e9};
    for (const PdfWord& w : p.words)
        if (std::hypot(w.midX() - x, w.midY() - y) < 8) {
            all.text += w.text;
            all = {all.text, std::min(all.x0, w.x0), std::min(all.y0, w.y0), std::max(all.x1, w.x1),
                   std::max(all.y1, w.y1)};
        }
    return all;
}

// Where the text stands that reads `text` near (x, y).
PdfWord word(const Plotted& p, const std::string& text, double x, double y) {
    const PdfWord w = textNear(p, x, y);
    std::string found = w.text, wanted = text;
    std::sort(found.begin(), found.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(found, wanted) << w.text << " for " << text;
    return w;
}

// Whether the page draws a straight line from a to b (either way), within 0.05 mm.
bool drawsLine(const Plotted& p, double ax, double ay, double bx, double by) {
    auto near = [](const PagePoint& q, double x, double y) {
        return std::hypot(q.x - x, q.y - y) < 0.05;
    };
    for (const PagePolyline& l : p.page.polylines)
        if (l.points.size() == 2 && ((near(l.points[0], ax, ay) && near(l.points[1], bx, by)) ||
                                     (near(l.points[0], bx, by) && near(l.points[1], ax, ay))))
            return true;
    return false;
}

// Whether a filled arrowhead has its point at (x, y).
bool arrowAt(const Plotted& p, double x, double y) {
    for (const PageFill& f : p.page.fills)
        for (const PagePoint& q : f.points)
            if (std::hypot(q.x - x, q.y - y) < 0.05)
                return true;
    return false;
}

// The text's middle within `within` of (x, y): a turned text's words only roughly box it.
void expectWordAt(const Plotted& p, const std::string& text, double x, double y,
                  double within = 0.8) {
    const PdfWord w = word(p, text, x, y);
    EXPECT_NEAR(w.midX(), x, within) << text;
    EXPECT_NEAR(w.midY(), y, within) << text;
}

// A horizontal dimension of 60 between (20, 50) and (80, 50), its line at y = 70, in the
// metric defaults: extension lines from 0.625 off the points to 1.25 past the line, the line
// between the backs of arrowheads 2.5 long whose points touch the extension lines, the text
// 2.5 high above the line by the gap of 0.625.
TEST(PlotDimensions, RotatedDimensionDrawsItsExtensionLinesArrowsAndTextAbove) {
    const Plotted p =
        plotted(dimension(0, xyz(10, 80, 70) + xyz(13, 20, 50) + xyz(14, 80, 50), "50\n0\n"));
    EXPECT_TRUE(drawsLine(p, 20, 50.625, 20, 71.25));
    EXPECT_TRUE(drawsLine(p, 80, 50.625, 80, 71.25));
    EXPECT_TRUE(drawsLine(p, 22.5, 70, 77.5, 70));
    EXPECT_TRUE(arrowAt(p, 20, 70));
    EXPECT_TRUE(arrowAt(p, 80, 70));
    expectWordAt(p, "60", 50, 70 + 0.625 + 1.25);
}

// An aligned dimension runs parallel to its points, its text along it; a rotated one at 90
// degrees reads from the bottom up. The dimension's overrides (DSTYLE) centre the text on the
// line (DIMTAD 0), which is broken round it, give one decimal (DIMDEC 1, DIMZIN 0) and a
// suffix (DIMPOST).
TEST(PlotDimensions, AlignedAndOverriddenDimensionsPlaceTheirText) {
    const std::string overrides = "1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n77\n1070\n0\n"
                                  "1070\n271\n1070\n1\n1070\n78\n1070\n0\n1070\n3\n1000\n<>mm\n"
                                  "1002\n}\n";
    const Plotted p = plotted(dimension(1, xyz(10, 134, 88) + xyz(13, 100, 50) + xyz(14, 140, 80)) +
                              dimension(0, xyz(10, 10, 140) + xyz(13, 20, 100) + xyz(14, 20, 140),
                                        "50\n90\n" + overrides));
    // Aligned: 50 long along (0.8, 0.6), its line 10 to the left; the text above it.
    EXPECT_TRUE(
        drawsLine(p, 100 - 0.6 * 0.625, 50 + 0.8 * 0.625, 100 - 0.6 * 11.25, 50 + 0.8 * 11.25));
    const double ax = 120 - 0.6 * 11.875, ay = 65 + 0.8 * 11.875;
    expectWordAt(p, "50", ax, ay);
    // Rotated at 90: the line at x = 10 from 100 to 140, open round the text in its middle.
    expectWordAt(p, "40.0mm", 10, 120);
    EXPECT_TRUE(drawsLine(p, 20 - 0.625, 100, 10 - 1.25, 100));
    bool crossesText = false, reachesArrow = false;
    for (const PagePolyline& l : p.page.polylines)
        if (l.points.size() == 2 && std::abs(l.points[0].x - 10) < 1e-6 &&
            std::abs(l.points[1].x - 10) < 1e-6) {
            const double lo = std::min(l.points[0].y, l.points[1].y);
            const double hi = std::max(l.points[0].y, l.points[1].y);
            crossesText = crossesText || (lo < 120 && hi > 120);
            reachesArrow = reachesArrow || std::abs(lo - 102.5) < 1e-6;
        }
    EXPECT_FALSE(crossesText);
    EXPECT_TRUE(reachesArrow);
}

// A radius of 20 at 45 degrees whose text fits inside stands in the middle of the radius,
// above the line from the centre to the arrowhead on the curve, which points out. A diameter
// whose text the user put outside (at 11) has its line across with an arrowhead at either end
// (DIMTOFL) and a leader from the curve on under its text; "%%c" reads as the diameter sign.
TEST(PlotDimensions, RadiusAndDiameterDrawTheirLineAndTextInsideOrOut) {
    const double c = std::cos(std::numbers::pi / 4);
    const Plotted p =
        plotted(dimension(4, xyz(10, 60, 200) + xyz(15, 60 + 20 * c, 200 + 20 * c)) +
                dimension(3 | 128, xyz(10, 100, 250) + xyz(11, 175, 251.875) + xyz(15, 160, 250)));
    EXPECT_TRUE(arrowAt(p, 60 + 20 * c, 200 + 20 * c));
    EXPECT_TRUE(drawsLine(p, 60, 200, 60 + 17.5 * c, 200 + 17.5 * c));
    expectWordAt(p, "R20", 60 + 10 * c - 1.875 * c, 200 + 10 * c + 1.875 * c, 1.5);
    EXPECT_TRUE(arrowAt(p, 160, 250));
    EXPECT_TRUE(arrowAt(p, 100, 250));
    EXPECT_TRUE(drawsLine(p, 102.5, 250, 157.5, 250));
    expectWordAt(p, "\u00d860", 175, 251.875);
    bool leader = false;
    for (const PagePolyline& l : p.page.polylines)
        leader = leader || (l.points.size() == 2 && std::abs(l.points[0].x - 160) < 1e-6 &&
                            std::abs(l.points[0].y - 250) < 1e-6 && l.points[1].x > 177);
    EXPECT_TRUE(leader);
}

// An angle of 60 degrees between two lines from (100, 100), its arc of radius 30 through the
// point given at 30 degrees; the same angle from three points. The text stands in the
// middle of the arc, the extension lines run from the ends of the legs out past the arc.
TEST(PlotDimensions, AngularDimensionsDrawTheirArcBetweenTheLegs) {
    const double c = 0.5, s = std::sqrt(3.0) / 2;
    const Plotted p = plotted(
        dimension(2, xyz(10, 120, 100) + xyz(13, 100 + 20 * c, 100 + 20 * s) + xyz(14, 100, 100) +
                         xyz(15, 100, 100) + xyz(16, 100 + 30 * s, 100 + 30 * c)) +
        dimension(5, xyz(10, 130 + 30 * s, 200 + 30 * c) + xyz(13, 140, 200) +
                         xyz(14, 130 + 10 * c, 200 + 10 * s) + xyz(15, 130, 200)));
    for (const auto& [name, x, y] : {std::tuple{"between two lines", 100.0, 100.0},
                                     std::tuple{"by three points", 130.0, 200.0}}) {
        SCOPED_TRACE(name);
        int arcs = 0;
        for (const PageArc& a : p.page.arcs)
            if (std::hypot(a.centre.x - x, a.centre.y - y) < 1e-6) {
                EXPECT_NEAR(a.radius, 30, 1e-6);
                ++arcs;
            }
        EXPECT_GE(arcs, 1);
        EXPECT_TRUE(arrowAt(p, x + 30, y));
        EXPECT_TRUE(arrowAt(p, x + 30 * c, y + 30 * s));
        // The legs end 20 (10 for the three points) from the vertex: the extension lines.
        const double leg = y == 100 ? 20 : 10;
        EXPECT_TRUE(drawsLine(p, x + leg + 0.625, y, x + 31.25, y));
        EXPECT_TRUE(drawsLine(p, x + (leg + 0.625) * c, y + (leg + 0.625) * s, x + 31.25 * c,
                              y + 31.25 * s));
    }
    // Each text in the middle of its arc, above it (outwards).
    for (const auto& [x, y] : {std::pair{100.0, 100.0}, std::pair{130.0, 200.0}})
        expectWordAt(p, "60\u00b0", x + 31.875 * s, y + 31.875 * c);
}

// An ordinate dimension along X of a feature 45 from its origin: its leader from the feature
// up, a jog, and on to the end given, where its text starts, read from the bottom up.
TEST(PlotDimensions, OrdinateDimensionLeadsFromTheFeatureToItsText) {
    const Plotted p =
        plotted(dimension(6 | 64, xyz(10, 20, 20) + xyz(13, 65, 40) + xyz(14, 70, 80)));
    EXPECT_TRUE(drawsLine(p, 65, 40.625, 65, 70));
    EXPECT_TRUE(drawsLine(p, 65, 70, 70, 75));
    const PdfWord w = word(p, "45", 68, 83);
    EXPECT_GT(w.y0, 80);
    EXPECT_LT(w.y0, 82);
    EXPECT_NEAR(w.midX(), 70 - 1.875, 0.8);
}

// The style the dimension names, with a picture block that is there but empty: the style's
// scale (DIMSCALE 2) doubles arrowheads, text and offsets, and its ticks (DIMTSZ) replace the
// arrowheads. A dimension whose block is there keeps drawing that.
TEST(PlotDimensions, StyleScalesTheDimensionAndABlockKeepsItsPicture) {
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n0\nDIMSTYLE\n105\n30\n2\nBIG\n70\n0\n"
        "40\n2\n142\n1\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\n*D1\n70\n1\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n"
        "0\nBLOCK\n8\n0\n2\n*D2\n70\n1\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n250\n30\n0\n"
        "11\n5\n21\n250\n31\n0\n0\nENDBLK\n0\nENDSEC\n";
    const Plotted p =
        plotted("0\nDIMENSION\n8\n0\n2\n*D1\n3\nBIG\n" + xyz(10, 80, 70) + xyz(13, 20, 50) +
                    xyz(14, 80, 50) + "70\n0\n" + "0\nDIMENSION\n8\n0\n2\n*D2\n" +
                    xyz(10, 80, 170) + xyz(13, 20, 150) + xyz(14, 80, 150) + "70\n0\n",
                tables);
    EXPECT_TRUE(drawsLine(p, 20, 51.25, 20, 72.5));
    EXPECT_TRUE(drawsLine(p, 18, 68, 22, 72)); // a tick twice DIMTSZ each way, scaled
    EXPECT_TRUE(p.page.fills.empty());
    expectWordAt(p, "60", 50, 70 + 1.25 + 2.5);
    EXPECT_TRUE(drawsLine(p, 0, 250, 5, 250));
    EXPECT_FALSE(drawsLine(p, 20, 150.625, 20, 171.25));
}

// Arrowheads by the style's DIMBLK: the drawing's block of that name, inserted at the tip at
// the arrow size and turned along the line (here by the dimension's own override, a handle
// to its block record), else the standard shape of that name (open: two strokes).
TEST(PlotDimensions, ArrowheadsAreTheStylesBlocksOrTheirStandardShapes) {
    const std::string before =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n5\n1F0\n2\n"
        "ARR\n0\nENDTAB\n0\nTABLE\n2\nDIMSTYLE\n0\nDIMSTYLE\n105\n30\n2\nOPENS\n70\n0\n"
        "5\n_OPEN\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nARR\n"
        "70\n0\n" +
        xyz(10, 0, 0) + "0\nLINE\n8\n0\n" + xyz(10, 0, 0) + xyz(11, -1, 1) +
        "0\nENDBLK\n0\nENDSEC\n";
    const std::string byBlock =
        "1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n342\n1005\n1F0\n1002\n}\n";
    const Plotted p =
        plotted("0\nDIMENSION\n8\n0\n3\nOPENS\n" + xyz(10, 80, 70) + xyz(13, 20, 50) +
                    xyz(14, 80, 50) + "70\n0\n" +
                    dimension(0, xyz(10, 80, 170) + xyz(13, 20, 150) + xyz(14, 80, 150), byBlock),
                before);
    const double w = 2.5 * std::tan(18.924644 / 2 * std::numbers::pi / 180);
    EXPECT_TRUE(drawsLine(p, 22.5, 70 + w, 20, 70));
    EXPECT_TRUE(drawsLine(p, 20, 70, 22.5, 70 - w));
    EXPECT_TRUE(drawsLine(p, 22.5, 70, 77.5, 70));
    // The block's stroke from its origin to (-1, 1), at the tip of each end, turned outwards.
    EXPECT_TRUE(drawsLine(p, 80, 170, 77.5, 172.5));
    EXPECT_TRUE(drawsLine(p, 20, 170, 22.5, 167.5));
}

// A table of two rows (10 and 8 high) and three columns (30, 40 and 20 wide) from (10, 250),
// whose block holds its text only: its borders come from its cells. The title cell spans the
// three columns (no borders inside it), the first cell below is filled red, the second hides
// its right border.
TEST(PlotTables, BordersAndBackgroundsComeFromTheCellsWhereTheBlockHasNone) {
    const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\n*T1\n70\n1\n" +
                               xyz(10, 0, 0) + "0\nMTEXT\n8\n0\n" + xyz(10, 45, -5) +
                               "40\n2.5\n71\n5\n1\nTITLE\n0\nENDBLK\n0\nENDSEC\n";
    const std::string value = "301\nCELL_VALUE\n93\n6\n90\n4\n1\nTITLE\n94\n0\n300\n\n"
                              "302\nTITLE\n304\nACVALUE_END\n";
    const Plotted p =
        plotted("0\nACAD_TABLE\n8\n0\n100\nAcDbEntity\n100\nAcDbBlockReference\n2\n*T1\n" +
                    xyz(10, 10, 250) + "100\nAcDbTable\n" + xyz(11, 1, 0) +
                    "91\n2\n92\n3\n141\n10\n141\n8\n142\n30\n142\n40\n142\n20\n" +
                    "171\n1\n175\n3\n176\n1\n" + value + "171\n1\n173\n1\n171\n1\n173\n1\n" +
                    "171\n1\n283\n1\n63\n1\n171\n1\n285\n0\n171\n1\n",
                blocks);
    for (double y : {250.0, 240.0, 232.0}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(drawsLine(p, 10, y, 40, y));
        EXPECT_TRUE(drawsLine(p, 40, y, 80, y));
        EXPECT_TRUE(drawsLine(p, 80, y, 100, y));
    }
    for (double x : {10.0, 100.0}) {
        EXPECT_TRUE(drawsLine(p, x, 250, x, 240));
        EXPECT_TRUE(drawsLine(p, x, 240, x, 232));
    }
    EXPECT_FALSE(drawsLine(p, 40, 250, 40, 240)); // inside the title
    EXPECT_FALSE(drawsLine(p, 80, 250, 80, 240));
    EXPECT_TRUE(drawsLine(p, 40, 240, 40, 232));
    EXPECT_FALSE(drawsLine(p, 80, 240, 80, 232)); // hidden by the cell on its left
    expectWordAt(p, "TITLE", 55, 245);
    TempFolder folder;
    ASSERT_TRUE(renderPdf({p.page}, folder / "table.pdf"));
    const Raster raster(folder / "table.pdf", 1, 100);
    EXPECT_TRUE(raster.at(25, 236).red());
    EXPECT_FALSE(raster.at(60, 236).red());
    EXPECT_FALSE(raster.at(55, 247).red());
}

// A table whose style hides the borders of its cells (284 to 289 off) stays without them.
TEST(PlotTables, AStyleWithoutBordersKeepsTheGridUndrawn) {
    const std::string style = "0\nSECTION\n2\nOBJECTS\n0\nTABLESTYLE\n5\n2A0\n100\n"
                              "AcDbTableStyle\n284\n0\n285\n0\n286\n0\n287\n0\n288\n0\n"
                              "289\n0\n0\nENDSEC\n";
    const Plotted p =
        plotted("0\nACAD_TABLE\n8\n0\n100\nAcDbBlockReference\n2\n*T9\n" + xyz(10, 10, 250) +
                    "100\nAcDbTable\n342\n2A0\n" + "141\n10\n142\n30\n171\n1\n283\n1\n63\n1\n",
                style);
    EXPECT_TRUE(p.page.polylines.empty());
    ASSERT_EQ(p.page.fills.size(), 1u);
}

} // namespace
} // namespace morvane::testing
