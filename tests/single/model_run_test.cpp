// "模型单图": the model extents of each drawing as one page, turned by their shape, with the
// adaptive scale, the offsets and the layer rules.
#include "single_harness.h"

namespace morvane::runs::single::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A model space of that size: one frame from the origin.
DxfBuilder modelOf(double width, double height) {
    DxfBuilder b;
    b.layer("TK", 3);
    drawSheet(b, {0, 0, width, height, "M"});
    return b;
}

TEST(ModelRun, TurnedByTheShapeOfTheExtents) {
    struct Case {
        const char* name;
        double width, height;
        std::string pageList;
        PageView afterBatch;
    };
    for (const Case& c : {Case{"landscape", 420, 297, "p1", A4TurnedBack},
                          Case{"portrait", 297, 420, "", A4Portrait}}) {
        SCOPED_TRACE(c.name);
        SingleRun h(Space::Model);
        DxfBuilder b = modelOf(c.width, c.height);
        h.list({h.save(b, "m.dxf")});

        h.pressOk();

        EXPECT_THAT(pageTexts(h.pdf("m.pdf")), ElementsAre("MMorvaneM")) << c.width;
        EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre(c.pageList)) << c.width;
        EXPECT_THAT(rows(h.report().List2), ElementsAre("1"));
        h.runRotationBatch();
        EXPECT_THAT(pageViews(h.pdf("m.pdf")), ElementsAre(c.afterBatch)) << c.width;
    }
}

// "自适应比例": A4 and A3 fit the height in whole units, other A sizes the shorter side. A
// denominator of 0 is refused by the CAD program and the layout keeps its scale, as it does on
// a paper other than A0 to A4 before any A-size drawing.
TEST(ModelRun, AdaptiveScaleByPaper) {
    struct Case {
        const char* name;
        std::string paper;
        double width, height;
        std::optional<double> denominator; // nothing: the earlier scale 1:1 stays
    };
    for (const Case& c : {
             Case{"A4 by the height", "A4", 2000, 2970, 14},
             Case{"A3 by the height", "A3", 2000, 2970, 10},
             Case{"A4 by the height, wider than high", "A4", 4200, 2970, 14},
             Case{"A2 by the shorter side", "A2", 1500, 2970, 1500.0 / 420},
             Case{"A4 with a denominator of 0", "A4", 100, 150, std::nullopt},
             Case{"no A size", "Letter", 2000, 2970, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        SingleRun h(Space::Model);
        h.pickPaper(c.paper);
        h.form1().cboPlotScale.setText("自适应比例");
        DxfBuilder b = modelOf(c.width, c.height);
        const std::string path = h.save(b, "m.dxf");
        h.openBeforeRun(path);
        h.openLayout(path, "Model")->SetStandardScale(16);
        h.list({path});

        h.pressOk();

        cad::LayoutPtr model = h.openLayout(path, "Model");
        ASSERT_TRUE(model);
        EXPECT_EQ(model->UseStandardScale(), !c.denominator) << c.paper << " " << c.height;
        if (c.denominator) {
            double numerator = 0, denominator = 0;
            model->GetCustomScale(numerator, denominator);
            EXPECT_DOUBLE_EQ(numerator, 1) << c.paper;
            EXPECT_DOUBLE_EQ(denominator, *c.denominator) << c.paper << " " << c.height;
        } else {
            EXPECT_EQ(model->StandardScale(), 16) << c.paper;
        }
        EXPECT_THAT(rows(h.report().List2), ElementsAre("1")) << c.paper;
    }
}

// The adaptive scale is measured on the PDF too: 2970 high on A4 at 1 to 14 is 212 mm high.
TEST(ModelRun, AdaptiveScaleOnPaper) {
    SingleRun h(Space::Model);
    h.pickPaper("A4");
    h.form1().cboPlotScale.setText("自适应比例");
    DxfBuilder b = modelOf(1400, 2970);
    h.list({h.save(b, "m.dxf")});

    h.pressOk();

    // 1400 / 14 = 100 mm wide, centred: the left edge at 55 mm.
    EXPECT_GT(inkAlongX(h.pdf("m.pdf"), 55, 60, 240), 50);
    EXPECT_EQ(inkAlongX(h.pdf("m.pdf"), 51, 60, 240), 0);
}

// "偏移量" with X "5" and Y "abc" puts the sheet at (5, 0); unticked it is centred.
TEST(ModelRun, OffsetsOrCentred) {
    struct Case {
        const char* name;
        bool offsets;
        double leftEdgeMm;
    };
    for (const Case& c : {Case{"centred", false, 55}, Case{"offsets", true, 5}}) {
        SCOPED_TRACE(c.name);
        SingleRun h(Space::Model);
        h.form1().cboPlotScale.setText("1:1");
        if (c.offsets) {
            h.form1().pianyi.userClick();
            h.form1().offx.userType("5");
            h.form1().offy.userType("abc");
        }
        DxfBuilder b = modelOf(100, 200);
        const std::string path = h.save(b, "m.dxf");
        h.openBeforeRun(path);
        h.list({path});

        h.pressOk();

        cad::LayoutPtr model = h.openLayout(path, "Model");
        EXPECT_EQ(model->CenterPlot(), !c.offsets);
        if (c.offsets) {
            EXPECT_EQ(model->PlotOrigin().x, 5);
            EXPECT_EQ(model->PlotOrigin().y, 0);
        }
        EXPECT_GT(inkAlongX(h.pdf("m.pdf"), c.leftEdgeMm), 50) << c.offsets;
        EXPECT_EQ(inkAlongX(h.pdf("m.pdf"), c.leftEdgeMm - 4), 0) << c.offsets;
        // The frame's top edge: 200 mm above the paper's bottom at the offsets, centred
        // 248.5 mm.
        morvane::testing::Raster page(h.pdf("m.pdf"), 1, 100);
        const double top = c.offsets ? 200 : 248.5;
        EXPECT_GT(page.inkCount(20, top - 1, 90, top + 1), 50) << c.offsets;
    }
}

// "printX" is frozen and never plots; the print layer "print" plots with "打印" only; a layer
// that differs from it in letter case always plots.
TEST(ModelRun, LayerRules) {
    for (bool printLayerPlotted : {true, false}) {
        SCOPED_TRACE(printLayerPlotted ? "打印" : "不打印");
        SingleRun h(Space::Model);
        (printLayerPlotted ? h.form1().printlayeron : h.form1().printlayeroff).userClick();
        ASSERT_EQ(h.form1().Text2.text(), "print");
        DxfBuilder b = modelOf(210, 297);
        b.layer("printX");
        b.layer("print");
        b.layer("Print");
        b.text(20, 250, 8, "HIDDEN", "printX");
        b.text(20, 230, 8, "FRAMES", "print");
        b.text(20, 210, 8, "OTHER", "Print");
        const std::string path = h.save(b, "m.dxf");
        h.openBeforeRun(path);
        h.list({path});

        h.pressOk();

        const std::string text = pageTexts(h.pdf("m.pdf")).at(0);
        EXPECT_EQ(text.find("HIDDEN"), std::string::npos);
        EXPECT_EQ(text.find("FRAMES") != std::string::npos, printLayerPlotted);
        EXPECT_NE(text.find("OTHER"), std::string::npos);
        const hosts::cad::Document* drawing = h.server->drawing(path);
        ASSERT_TRUE(drawing);
        for (const auto& layer : drawing->layers)
            if (layer.name == "printX")
                EXPECT_TRUE(layer.frozen);
    }
}

// With "选择打印布局" the model space plots only when the choice names it; otherwise the drawing
// gets no page, no wait for the printer, the row "0" and an empty page list.
TEST(ModelRun, LayoutChoiceWithoutTheModel) {
    for (const std::string chosen : {"Model", "布局1"}) {
        // Ticked while "布局单图" was chosen, the box keeps its tick under "模型单图".
        SingleRun h(Space::Layouts);
        h.form1().layselect.setValue(1);
        h.form1().modelone.userClick();
        ASSERT_EQ(h.form1().layselect.value(), 1);
        h.program->laysel().hide();
        h.program->laysel().List2.clear();
        h.program->laysel().List2.addItem(chosen);
        DxfBuilder b = modelOf(210, 297);
        h.list({h.save(b, "m.dxf")});
        const std::int64_t started = h.clock.tickCount();

        h.pressOk();

        const bool plotted = chosen == "Model";
        EXPECT_EQ(fs::exists(h.pdf("m.pdf")), plotted) << chosen;
        EXPECT_THAT(rows(h.report().List2), ElementsAre(plotted ? "1" : "0")) << chosen;
        EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre(""));
        if (!plotted)
            EXPECT_LT(h.clock.tickCount() - started, 10000);
    }
}

} // namespace
} // namespace morvane::runs::single::testing
