// Text metrics: styles, widths, paragraphs, the boxes of texts and their slant.

#include "plot_test_helpers.h"

#include "drawing/geometry.h"

#include <gmock/gmock.h>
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

} // namespace
} // namespace morvane::testing
