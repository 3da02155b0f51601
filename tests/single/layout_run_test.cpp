// "布局单图": each paper-space layout of a drawing as one page, in tab order, turned by the
// shape of its extents, at the chosen scale; with "选择打印布局" only the layouts chosen, by name.
#include "single_harness.h"

namespace morvane::runs::single::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Three layouts made out of tab order: C (tab 3, wide), A (tab 1, wide), B (tab 2, tall).
DxfBuilder threeLayouts() {
    DxfBuilder b;
    b.layer("TK", 3);
    drawSheet(b, {0, 0, 420, 297, "M"});
    b.layout("C", 3);
    drawSheet(b, {0, 0, 297, 210, "C"});
    b.layout("A", 1);
    drawSheet(b, {0, 0, 297, 210, "A"});
    b.layout("B", 2);
    drawSheet(b, {0, 0, 210, 297, "B"});
    return b;
}

TEST(LayoutRun, PagesInTabOrderTurnedByShapeAndTurnedBackByTheBatch) {
    struct Case {
        const char* name;
        std::vector<int> chosenRows; // empty: no layout choice
        std::vector<std::string> pages;
        std::string pageList;
        std::vector<PageView> afterBatch;
    };
    for (const Case& c : {
             Case{"every layout",
                  {},
                  {"AMorvaneA", "BMorvaneB", "CMorvaneC"},
                  "p1,3",
                  {A4TurnedBack, A4Portrait, A4TurnedBack}},
             // Rows 1 and 2 choose B and C: C is the second page.
             Case{"layouts chosen",
                  {1, 2},
                  {"BMorvaneB", "CMorvaneC"},
                  "p2",
                  {A4Portrait, A4TurnedBack}},
         }) {
        SCOPED_TRACE(c.name);
        SingleRun h(Space::Layouts);
        ASSERT_TRUE(h.form1().zongheng.value());
        DxfBuilder b = threeLayouts();
        const std::string path = h.save(b, "a.dxf");
        h.list({path});
        if (!c.chosenRows.empty())
            h.chooseLayouts({"A", "B", "C"}, c.chosenRows);

        h.pressOk();

        EXPECT_THAT(pageTexts(h.pdf("a.pdf")), ElementsAreArray(c.pages));
        EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre(c.pageList));
        EXPECT_THAT(rows(h.report().List2), ElementsAre(std::to_string(c.pages.size())));
        EXPECT_THAT(app::testing::readBytes(h.programFile("rotatepdf.bat")),
                    HasSubstr(" /" + c.pageList + " /r-90\r\n"));
        EXPECT_FALSE(h.isOpen(path));

        h.runRotationBatch();

        EXPECT_THAT(pageViews(h.pdf("a.pdf")), ElementsAreArray(c.afterBatch));
    }
}

// Tab orders 3, 5 and 9 (as other programs write them), listed out of order: each layout is
// one page, in the order of its tab.
TEST(LayoutRun, TabOrdersWithGapsGiveEveryLayoutItsPage) {
    SingleRun h(Space::Layouts);
    DxfBuilder b;
    b.layer("TK", 3);
    for (const auto& [name, tab] : {std::pair{"C", 9}, {"A", 3}, {"B", 5}}) {
        b.layout(name, tab);
        drawSheet(b, {0, 0, 210, 297, name});
    }
    h.list({h.save(b, "a.dxf")});

    h.pressOk();

    EXPECT_THAT(pageTexts(h.pdf("a.pdf")), ElementsAre("AMorvaneA", "BMorvaneB", "CMorvaneC"));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("3"));
}

// Where a 100 x 200 frame of a layout lands on A4 at each scale text: its left edge.
TEST(LayoutRun, ScaleTextsOnPaper) {
    struct Case {
        std::string scale;
        double leftEdgeMm;
    };
    for (const Case& c : {Case{"1:1", 55}, Case{"1:2", 80}, Case{"自定义比例", 92.5},
                          Case{"按图纸空间缩放", 30.75}}) {
        SingleRun h(Space::Layouts);
        h.form1().cboPlotScale.setText(c.scale);
        h.form1().txtNumerator.setText("1");
        h.form1().txtDenominator.setText("4");
        DxfBuilder b;
        b.layer("TK", 3);
        b.layout("布局1", 1);
        drawSheet(b, {1000, 1000, 1100, 1200, "F"});
        h.list({h.save(b, "f.dxf")});

        h.pressOk();

        ASSERT_THAT(pageViews(h.pdf("f.pdf")), ElementsAre(A4Portrait)) << c.scale;
        EXPECT_GT(inkAlongX(h.pdf("f.pdf"), c.leftEdgeMm), 20) << c.scale;
        EXPECT_EQ(inkAlongX(h.pdf("f.pdf"), c.leftEdgeMm - 4), 0) << c.scale;
    }
}

// A drawing open before the run stays open, unchanged on disk, with the settings of the run in
// every layout; "自适应比例" leaves each layout the scale it had.
TEST(LayoutRun, DrawingOpenBeforeTheRunKeepsTheRunsSettings) {
    for (const std::string scale : {"1:50", "自适应比例"}) {
        SCOPED_TRACE(scale);
        SingleRun h(Space::Layouts);
        h.form1().cboPlotScale.setText(scale);
        DxfBuilder b = threeLayouts();
        const std::string path = h.save(b, "a.dxf");
        const std::string onDisk = app::testing::readBytes(path);
        h.openBeforeRun(path);
        for (const char* name : {"Model", "A", "B", "C"})
            h.openLayout(path, name)->SetStandardScale(16);
        h.list({path});

        h.pressOk();

        ASSERT_TRUE(h.isOpen(path));
        EXPECT_EQ(app::testing::readBytes(path), onDisk);
        EXPECT_EQ(pageTexts(h.pdf("a.pdf")).size(), 3u);
        for (const char* name : {"Model", "A", "B", "C"}) {
            cad::LayoutPtr l = h.openLayout(path, name);
            EXPECT_EQ(l->StandardScale(), scale == "1:50" ? 25 : 16) << name << " " << scale;
            EXPECT_EQ(l->ConfigName(), "pdfFactory Pro") << name;
            EXPECT_TRUE(l->CenterPlot()) << name;
        }
    }
}

// With the choice of the first two of five layouts the page count stops at two while the
// later tab positions are looked at.
TEST(LayoutRun, ProgressTextsCountTheChosenLayouts) {
    SingleRun h(Space::Layouts);
    DxfBuilder b;
    b.layer("TK", 3);
    for (int t = 1; t <= 5; ++t) {
        b.layout("L" + std::to_string(t), t);
        drawSheet(b, {0, 0, 210, 297, "L" + std::to_string(t)});
    }
    h.list({h.save(b, "five.dxf")});
    h.chooseLayouts({"L1", "L2", "L3", "L4", "L5"}, {0, 1});

    h.pressOk();

    EXPECT_THAT(pageTexts(h.pdf("five.pdf")), ElementsAre("L1MorvaneL1", "L2MorvaneL2"));
    EXPECT_THAT(h.stepTexts(), ElementsAre("当前文件打印进度：1/2－－(第1页/共需要列印2页）",
                                           "当前文件打印进度：2/2－－(第2页/共需要列印2页）"));
    EXPECT_EQ(h.program->form5().Label2.caption(), "总文件打印进度：1/1－－(第1个文件/共1个文件)");
    EXPECT_THAT(rows(h.report().List2), ElementsAre("2"));
}

// The layouts chosen from the first drawing are found by name in each drawing, wherever they
// stand in its tabs: a drawing that lacks them plots none, and counts only its own.
TEST(LayoutRun, ChosenLayoutsAreMatchedByNameInEveryDrawing) {
    SingleRun h(Space::Layouts);
    auto drawing = [&](const std::vector<std::string>& tabs, const std::string& name) {
        DxfBuilder b;
        b.layer("TK", 3);
        for (std::size_t t = 0; t < tabs.size(); ++t) {
            b.layout(tabs[t], static_cast<int>(t) + 1);
            drawSheet(b, {0, 0, 210, 297, tabs[t]});
        }
        return h.save(b, name);
    };
    const std::string a = drawing({"立面", "平面", "详图"}, "a.dxf");
    const std::string b = drawing({"平面", "剖面", "立面", "详图"}, "b.dxf");
    h.list({a, b});
    h.chooseLayouts({"立面", "平面", "详图"}, {0, 2});

    h.pressOk();

    EXPECT_THAT(pageTexts(h.pdf("a.pdf")), ElementsAre("立面Morvane立面", "详图Morvane详图"));
    EXPECT_THAT(pageTexts(h.pdf("b.pdf")), ElementsAre("立面Morvane立面", "详图Morvane详图"));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("2", "2"));
}

// A layout the CAD server refuses to plot is no page: the pages plotted go to a PDF whose name
// says it is unfinished, the row counts what it holds and the report does not say that all was
// converted.
TEST(LayoutRun, ALayoutTheServerRefusesIsNotCounted) {
    SingleRun h(Space::Layouts);
    DxfBuilder b = threeLayouts();
    h.list({h.save(b, "a.dxf")});
    h.server->failMemberCalls("PlotToDevice", {2});

    h.pressOk();

    EXPECT_THAT(pageTexts(h.pdf("a(未完成).pdf")), ElementsAre("AMorvaneA", "CMorvaneC"));
    EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("2"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
}

} // namespace
} // namespace morvane::runs::single::testing
