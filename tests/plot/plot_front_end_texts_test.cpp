// The front end: where texts go, how large, and their characters.

#include "plot_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace morvane::testing {
namespace {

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
        const char* name;
        int attachment;
        const char* text;
        std::vector<std::string> lines;
    };
    const std::array<Case, 3> cases{{
        {"Chinese from the top left",
         1,
         "图纸目录设计说明施工图",
         {"图纸目录设", "计说明施工", "图"}},
        {"Latin from the middle centre",
         5,
         "alpha beta gamma delta",
         {"alpha beta", "gamma", "delta"}},
        {"Chinese from the bottom right",
         9,
         "图纸目录设计说明施工图",
         {"图纸目录设", "计说明施工", "图"}},
    }};
    const double atX = 100, atY = 150, width = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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

} // namespace
} // namespace morvane::testing
