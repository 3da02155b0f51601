// The batch run from OK to its end as a user sees it: drawings with several title-block
// frames become one PDF per drawing, pages in the chosen order, each on its paper, turned by
// the rotation batch; the questions of the run, the report and the closing message.
#include "pdf_run_harness.h"

#include "app/program.h"
#include "hosts/cad/plot/plotter.h"
#include "output/report.h"
#include "output/windows.h"
#include "support/full_disk.h"
#include "titleblocks/choice_dialogs.h"
#include "titleblocks/part_sheets.h"

#include <gmock/gmock.h>

#include <functional>
#include <limits>
#include <optional>

namespace morvane::runs::batch::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Two drawings: landscape, portrait and landscape sheets in a row, and two portrait sheets.
TEST(BatchPdfRun, OnePdfPerDrawingWithItsSheetsTurnedBackByTheBatch) {
    PdfRun h;
    h.form1().zongheng.setValue(true);
    std::string a = h.drawing(
        {{0, 0, 297, 210, "A-1"}, {400, 0, 610, 297, "A-2"}, {700, 0, 997, 210, "A-3"}}, "a.dxf");
    std::string b = h.drawing({{0, 0, 210, 297, "B-1"}, {300, 0, 510, 297, "B-2"}}, "b.dxf");
    h.list({a, b});

    h.pressOk();
    h.platform.shell.waitForBatches();

    // Without the rotation tool the batch leaves the PDFs as the printer wrote them.
    EXPECT_THAT(pageViews(h.pdf("a.pdf")), ElementsAre(A4Portrait, A4Portrait, A4Portrait));
    EXPECT_THAT(pageViews(h.pdf("b.pdf")), ElementsAre(A4Portrait, A4Portrait));
    // Each page shows its own sheet and nothing of its neighbours.
    EXPECT_THAT(pageTexts(h.pdf("a.pdf")),
                ElementsAre("A-1MorvaneA-1", "A-2MorvaneA-2", "A-3MorvaneA-3"));
    EXPECT_THAT(pageTexts(h.pdf("b.pdf")), ElementsAre("B-1MorvaneB-1", "B-2MorvaneB-2"));
    EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre("p1,3", ""));

    h.runRotationBatch();

    // The batch turns exactly the pages of the sheets plotted turned, by -90 degrees.

    EXPECT_THAT(pageViews(h.pdf("a.pdf")), ElementsAre(A4TurnedBack, A4Portrait, A4TurnedBack));
    EXPECT_THAT(pageViews(h.pdf("b.pdf")), ElementsAre(A4Portrait, A4Portrait));
    EXPECT_THAT(pageTexts(h.pdf("a.pdf")),
                ElementsAre("A-1MorvaneA-1", "A-2MorvaneA-2", "A-3MorvaneA-3"));

    output::Form11& report = h.report();
    EXPECT_TRUE(report.visible());
    EXPECT_THAT(rows(report.List1), ElementsAre(a, b));
    EXPECT_THAT(rows(report.List2), ElementsAre("3", "2"));
    EXPECT_EQ(report.Label2.caption(), output::ReportSuccessText);
    EXPECT_EQ(report.Label1.caption(), "恭喜，转换完毕，请查看下面的转换报告，结果都为：success "
                                       "才正确，否则没有成功转换的文件需要重新转换");
    EXPECT_FALSE(h.program->form5().visible());
    EXPECT_EQ(h.form1().windowState(), ui::WindowState::Normal);
    EXPECT_EQ(h.program->form5().Label3.caption(), "Congratulations!Task accomplished");
}

// A drawing in a folder whose name holds line breaks: its PDF is made and kept as plotted, the
// batch runs nothing that the name spells, and the run's end names the PDF left unturned.
TEST(BatchPdfRun, AFolderNameNoBatchLineHoldsRunsNothingAndIsNamed) {
    PdfRun h;
    h.copyDataFile("rotate.exe");
    h.form1().zongheng.setValue(true);
    const fs::path hostile = h.driveFile("job") / "x\npath /usr/bin\ntouch pwned\nrem y";
    fs::create_directories(hostile);
    DxfBuilder b = sheetsDrawing({{0, 0, 297, 210, "A-1"}});
    const std::string a = (hostile / "a.dxf").string();
    b.save(a);
    h.list({a});

    h.pressOk();
    h.platform.shell.waitForBatches();

    EXPECT_THAT(pageViews(hostile / "a.pdf"), ElementsAre(A4Portrait));
    EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre("p1"));
    EXPECT_FALSE(fs::exists(h.programFile("pwned")));
    EXPECT_THAT(h.responder.boxTexts(),
                ::testing::Contains("以下PDF文件的路径含有换行、双引号或系统编码不支持的字符，页面"
                                    "没有旋转，请手工旋转：\r\n\r\n" +
                                    (hostile / "a.pdf").string()));
}

// The exact page lists and rotation lines: turned pages by number, a drawing without any.
TEST(BatchPdfRun, RotationBatchLinesFromThePageLists) {
    PdfRun h;
    h.form1().zongheng.setValue(true);
    std::string a = h.drawing({{0, 0, 210, 297, "A-1"}, {300, 0, 597, 210, "A-2"}}, "a.dxf");
    std::string b = h.drawing({{0, 0, 210, 297, "B-1"}}, "b.dxf");
    h.list({a, b});

    h.pressOk();

    // Two blocks of five lines; the drawing without a turned sheet turns nothing.
    const std::string job = h.driveFile("job").string();
    const std::string path = "path \"" + h.programFile("").string() + "\"\r\n";
    auto block = [&](const std::string& name, const std::string& switches) {
        const std::string pdf = "\"" + job + "/" + name + ".pdf\"";
        const std::string copy = "\"" + job + "/" + name + "xxxxx.pdf\"";
        return "@echo off\r\n" + path + "rotate.exe " + pdf + " " + copy + switches + "\r\n" +
               "if exist " + copy + " del " + pdf + "\r\n" + "if exist " + copy + " rename " +
               copy + " \"" + name + ".pdf\"\r\n";
    };
    EXPECT_EQ(app::testing::readBytes(h.programFile("rotatepdf.bat")),
              block("a", " /p2 /r-90") + block("b", " / /r0"));
    EXPECT_EQ(h.program->PdfOutputFolder, job + "/");
}

// "CAD文件转PDF文件，保存到指定目录", two copies of each sheet ("逐份打印"): copy after copy.
TEST(BatchPdfRun, CopiesIntoTheChosenFolder) {
    PdfRun h;
    const fs::path out = h.driveFile("out");
    fs::create_directories(out);
    h.responder.answerFolder(out.string());
    h.form1().onemulu.userClick();
    h.form1().fenshu.userPick(1);
    ASSERT_EQ(h.form1().fenshu.text(), "2");
    std::string a = h.drawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}}, "a.dxf");
    h.list({a});

    h.pressOk();

    EXPECT_THAT(pageTexts(out / "a.pdf"),
                ElementsAre("A-1MorvaneA-1", "A-2MorvaneA-2", "A-1MorvaneA-1", "A-2MorvaneA-2"));
    EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
    EXPECT_THAT(rows(h.program->rotatePdf().List1), ElementsAre((out / "a.pdf").string()));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("2"));
}

TEST(BatchPdfRun, SheetOrderRowsFirstAndColumnsFirst) {
    // Two rows of two sheets, listed in no particular order.
    const std::vector<Sheet> sheets{{500, 0, 710, 297, "LR"},
                                    {0, 400, 210, 697, "UL"},
                                    {0, 0, 210, 297, "LL"},
                                    {500, 400, 710, 697, "UR"}};
    struct Case {
        bool rowsFirst;
        std::vector<std::string> pages;
    };
    for (const Case& c :
         {Case{true, {"UL", "UR", "LL", "LR"}}, Case{false, {"UL", "LL", "UR", "LR"}}}) {
        PdfRun h;
        (c.rowsFirst ? h.form1().xhhl : h.form1().xlhh).userClick();
        h.list({h.drawing(sheets, "grid.dxf")});

        h.pressOk();

        std::vector<std::string> names;
        for (const std::string& text : pageTexts(h.pdf("grid.pdf")))
            names.push_back(text.substr(0, 2));
        EXPECT_THAT(names, ElementsAreArray(c.pages)) << (c.rowsFirst ? "rows" : "columns");
    }
}

// Ink of the frame's left edge: where the frame lands on the page.
int inkAlongX(const fs::path& pdf, double xMm) {
    morvane::testing::Raster page(pdf, 1, 100);
    return page.inkCount(xMm - 1, 60, xMm + 1, 200);
}

TEST(BatchPdfRun, ScaleAndOffsetPlaceTheSheetOnThePaper) {
    struct Case {
        const char* name;
        bool offsets;
        double leftEdgeMm;
    };
    // A 100 x 200 frame drawn in millimetres, plotted 1:1 on A4: centred its left edge lies at
    // 55 mm; with the offsets 10 and 20 at 10 mm.
    for (const Case& c : {Case{"centred", false, 55}, Case{"offsets", true, 10}}) {
        SCOPED_TRACE(c.name);
        PdfRun h;
        h.form1().cboPlotScale.userPick(2);
        EXPECT_EQ(h.form1().cboPlotScale.text(), "1:1");
        if (h.form1().cboPlotScale.text() != "1:1")
            continue;
        if (c.offsets) {
            h.form1().pianyi.userClick();
            h.form1().offx.userType("10");
            h.form1().offy.userType("20");
        }
        h.list({h.drawing({{1000, 1000, 1100, 1200, "F"}}, "f.dxf")});

        h.pressOk();

        EXPECT_THAT(pageViews(h.pdf("f.pdf")), ElementsAre(A4Portrait)) << c.offsets;
        EXPECT_GT(inkAlongX(h.pdf("f.pdf"), c.leftEdgeMm), 50) << c.offsets;
        EXPECT_EQ(inkAlongX(h.pdf("f.pdf"), c.leftEdgeMm - 5), 0) << c.offsets;
    }
}

// "printX" never plots; the outer frames plot with "打印" only.
TEST(BatchPdfRun, LayerRulesOnPaper) {
    for (bool framesPrinted : {true, false}) {
        SCOPED_TRACE(framesPrinted ? "打印" : "不打印");
        PdfRun h;
        (framesPrinted ? h.form1().printlayeron : h.form1().printlayeroff).userClick();
        h.form1().cboPlotScale.userPick(2);
        DxfBuilder b = sheetsDrawing({{0, 0, 100, 200, "F"}});
        b.layer("printX");
        b.text(10, 170, 8, "HIDDEN", "printX");
        h.list({h.save(b, "f.dxf")});

        h.pressOk();

        EXPECT_THAT(pageTexts(h.pdf("f.pdf")), ElementsAre("FMorvaneF"));
        // Plotted 1:1 and centred, the frame's bottom edge runs 48.5 mm above the paper's.
        morvane::testing::Raster page(h.pdf("f.pdf"), 1, 100);
        int frameInk = page.inkCount(60, 47.5, 100, 49.5);
        if (framesPrinted)
            EXPECT_GT(frameInk, 50);
        else
            EXPECT_EQ(frameInk, 0);
    }
}

TEST(BatchPdfRun, PartPrintOverSeveralDrawings) {
    PdfRun h;
    std::string a = h.drawing(
        {{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}, {600, 0, 810, 297, "A-3"}}, "a.dxf");
    std::string b = h.drawing({{0, 0, 210, 297, "B-1"}, {300, 0, 510, 297, "B-2"}}, "b.dxf");
    h.list({a, b});
    // What the part-print dialog leaves when sheets 2 and 3 are chosen.
    h.form1().partprint.userClick();
    h.program->partprintform().hide();
    h.program->PartPrintFlags[2] = 1;
    h.program->PartPrintFlags[3] = 1;
    h.program->partprintform().Text1.setText("2");

    h.pressOk();

    EXPECT_THAT(pageTexts(h.pdf("a.pdf")), ElementsAre("A-2MorvaneA-2", "A-3MorvaneA-3"));
    EXPECT_THAT(pageTexts(h.pdf("b.pdf")), ElementsAre("B-2MorvaneB-2"));
    // Reported as converted although no first sheet was plotted; b.dxf has no third sheet, so
    // its PDF and its row hold one.
    EXPECT_THAT(rows(h.report().List2), ElementsAre("2", "1"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportSuccessText);
}

TEST(BatchPdfRun, SheetCountConfirmation) {
    for (int answer : {ui::mb::IdOk, ui::mb::IdCancel}) {
        SCOPED_TRACE(answer == ui::mb::IdOk ? "确定" : "取消");
        PdfRun h;
        h.list({h.drawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}}, "a.dxf")});
        h.form1().pagecount1.userClick();
        h.responder.expectBox(answer);

        h.pressOk();

        EXPECT_EQ(h.responder.boxes().at(0).text,
                  "当前文件识别-2-页\r\n\r\n是否继续打印\r\n\r\n如识别图框不正确，请调整速度重试");
        if (answer == ui::mb::IdOk) {
            EXPECT_EQ(pageViews(h.pdf("a.pdf")).size(), 2u);
        } else {
            EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
            EXPECT_FALSE(h.program->form5().visible());
            EXPECT_TRUE(h.form1().visible());
            EXPECT_THAT(rows(h.report().List2), IsEmpty());
        }
    }
}

// Paper-space layouts, each with its own sheets.
DxfBuilder layoutsDrawing(const std::vector<std::vector<Sheet>>& layouts) {
    DxfBuilder b;
    b.layer("TK", 3);
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        b.layout("布局" + std::to_string(k + 1), static_cast<int>(k + 1));
        for (const Sheet& s : layouts[k])
            drawSheet(b, s);
    }
    return b;
}

// The user mends the drawing in the CAD program, then answers Retry: the drawing is done
// again from its first layout, its pages numbered and turned afresh.
TEST(BatchPdfRun, NoFrameRetryAfterTheUserMendedTheDrawing) {
    PdfRun h;
    h.form1().zongheng.setValue(true);
    h.form1().layoutprint.userClick();
    DxfBuilder b = layoutsDrawing({{{0, 0, 297, 210, "L1-A"}, {400, 0, 610, 297, "L1-B"}}, {}});
    std::string path = h.save(b, "a.dxf");
    h.list({path});
    h.responder.expectBox([&](ui::MessageBox& box) {
        cad::DocumentPtr doc = h.server->application()->ActiveDocument();
        // A portrait sheet left of the others in the first layout, one in the second.
        auto first = doc->Layouts()->Item("布局1")->Block();
        first->AddLightWeightPolyline({-300, 0, -90, 0, -90, 297, -300, 297, -300, 0});
        auto second = doc->Layouts()->Item("布局2")->Block();
        second->AddLightWeightPolyline({0, 0, 210, 0, 210, 297, 0, 297, 0, 0});
        box.press(ui::mb::IdRetry);
    });

    h.pressOk();

    ASSERT_EQ(h.responder.boxes().size(), 1u);
    EXPECT_THAT(h.responder.boxes()[0].text, HasSubstr("1.图框没有被识别"));
    EXPECT_THAT(pageViews(h.pdf("a.pdf")),
                ElementsAre(A4Portrait, A4Portrait, A4Portrait, A4Portrait));
    // Only the retry's pages, and of them only the second is turned: the first try's pages
    // and its turned page 1 are forgotten.
    EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre("p2"));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("4"));
}

TEST(BatchPdfRun, NoFrameCancelEndsTheRun) {
    PdfRun h;
    std::string empty = h.save(*std::make_unique<DxfBuilder>(), "empty.dxf");
    std::string later = h.drawing({{0, 0, 210, 297, "B-1"}}, "b.dxf");
    h.list({empty, later});
    h.responder.expectBox(ui::mb::IdCancel);

    h.pressOk();

    ASSERT_EQ(h.responder.boxes().size(), 1u);
    EXPECT_EQ(h.responder.boxes()[0].style,
              ui::mb::RetryCancel | ui::mb::Critical | ui::mb::DefaultButton2);
    EXPECT_FALSE(fs::exists(h.pdf("b.pdf")));
    EXPECT_TRUE(h.program->form5().visible());
    EXPECT_EQ(h.form1().windowState(), ui::WindowState::Minimized);
    EXPECT_FALSE(h.report().visible());
}

// "布局多图": the report counts the sheets of every layout.
TEST(BatchPdfRun, LayoutSpaceReportsTheSheetsOfAllLayouts) {
    PdfRun h;
    h.form1().layoutprint.userClick();
    DxfBuilder b = layoutsDrawing(
        {{{0, 0, 210, 297, "L1-A"}, {300, 0, 510, 297, "L1-B"}, {600, 0, 810, 297, "L1-C"}},
         {{0, 0, 210, 297, "L2-A"}, {300, 0, 510, 297, "L2-B"}}});
    h.list({h.save(b, "a.dxf")});

    h.pressOk();

    EXPECT_EQ(pageViews(h.pdf("a.pdf")).size(), 5u);
    EXPECT_THAT(rows(h.report().List2), ElementsAre("5"));
}

// Tab orders as other programs write them (with gaps, repeated, out of the layouts' order):
// every layout is plotted, ranked by its tab order and then by its place in the drawing.
TEST(BatchPdfRun, LayoutSpacePlotsEveryLayoutWhateverItsTabOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> layouts; // as the drawing lists them
        std::vector<std::string> pages;
    };
    for (const Case& c : {
             Case{"gaps, out of order",
                  {{"C", 9}, {"A", 3}, {"B", 5}},
                  {"AMorvaneA", "BMorvaneB", "CMorvaneC"}},
             Case{"a repeated tab order",
                  {{"A", 4}, {"B", 4}, {"C", 2}},
                  {"CMorvaneC", "AMorvaneA", "BMorvaneB"}},
         }) {
        SCOPED_TRACE(c.name);
        PdfRun h;
        h.form1().layoutprint.userClick();
        DxfBuilder b;
        b.layer("TK", 3);
        for (const auto& [name, tab] : c.layouts) {
            b.layout(name, tab);
            drawSheet(b, {0, 0, 210, 297, name});
        }
        h.list({h.save(b, "a.dxf")});

        h.pressOk();

        EXPECT_THAT(pageTexts(h.pdf("a.pdf")), ElementsAreArray(c.pages));
        EXPECT_THAT(rows(h.report().List2), ElementsAre("3"));
        EXPECT_EQ(h.report().Label2.caption(), output::ReportSuccessText);
    }
}

// A drawing whose layout choice matches nothing plots nothing: the printer gets no job, so
// the run does not wait for it, and the drawing is reported as not converted.
TEST(BatchPdfRun, DrawingThatPlotsNothingIsReportedWithoutWaiting) {
    PdfRun h;
    h.form1().layoutprint.userClick();
    h.form1().layselect.setValue(1);
    h.program->laysel().hide();
    h.program->laysel().List2.clear();
    h.program->laysel().List2.addItem("没有这个布局");
    DxfBuilder b = layoutsDrawing({{{0, 0, 210, 297, "L1-A"}}});
    std::string path = h.save(b, "a.dxf");
    h.list({path});
    const std::int64_t started = h.clock.tickCount();

    h.pressOk();

    EXPECT_LT(h.clock.tickCount() - started, 60000);
    EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("0"));
    EXPECT_EQ(h.program->ConvertedSheetCounts[0], "0");
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
}

// The CAD server refuses one sheet's plot: the pages plotted go to a PDF whose name says it is
// unfinished, its row counts the sheets that PDF holds, and the report does not say that all
// was converted.
TEST(BatchPdfRun, ASheetTheServerRefusesIsNotCounted) {
    PdfRun h;
    std::string a = h.drawing(
        {{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}, {600, 0, 810, 297, "A-3"}}, "a.dxf");
    std::string b = h.drawing({{0, 0, 210, 297, "B-1"}}, "b.dxf");
    h.list({a, b});
    h.server->failMemberCalls("PlotToDevice", {2});

    h.pressOk();

    EXPECT_THAT(pageTexts(h.pdf("a(未完成).pdf")), ElementsAre("A-1MorvaneA-1", "A-3MorvaneA-3"));
    EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("2", "1"));
    EXPECT_THAT(h.program->ConvertedSheetCounts, ::testing::Contains("2"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);

    // The report shown again from the run's tables keeps that verdict.
    h.report().hide();
    h.form1().watch.userClick();
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
}

// Extents that cannot be read would leave the scan to guess where the sheets lie: the drawing
// is skipped, the user told, and its row says it was not converted.
TEST(BatchPdfRun, UnreadableExtentsSkipTheDrawing) {
    PdfRun h;
    std::vector<Sheet> six;
    for (int k = 0; k < 6; ++k)
        six.push_back({k * 300.0, (k % 2) * 400.0, k * 300.0 + 210, (k % 2) * 400.0 + 297,
                       "S-" + std::to_string(k)});
    std::string a = h.drawing(six, "a.dxf");
    h.list({a});
    h.server->failMember("GetVariable");

    h.pressOk();

    EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
    EXPECT_TRUE(h.printer->pages().empty());
    EXPECT_THAT(rows(h.report().List2), ElementsAre("0"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
    EXPECT_THAT(
        h.responder.boxTexts(),
        ::testing::Contains("无法读取CAD文件的图形范围，图框无法识别，该文件没有打印或转换："
                            "\r\n\r\n" +
                            a));
}

// A shape with an infinite or undefined coordinate has no place on any sheet: the extents and
// the scan leave it out, and the sheets are found as without it.
TEST(BatchPdfRun, AShapeWithoutFiniteCoordinatesIsLeftOut) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(DxfBuilder&)> add;
    };
    for (const Case& c : std::vector<Case>{
             {"a line to infinity", [&](DxfBuilder& b) { b.line(0, 0, inf, 0); }},
             {"a line from minus infinity", [&](DxfBuilder& b) { b.line(-inf, -inf, 10, 10); }},
             {"an undefined end", [&](DxfBuilder& b) { b.line(5, 5, nan, 5); }},
             {"a circle of infinite radius", [&](DxfBuilder& b) { b.circle(5, 5, inf); }},
             {"a circle about an undefined centre", [&](DxfBuilder& b) { b.circle(nan, 5, 1); }},
         }) {
        SCOPED_TRACE(c.what);
        PdfRun h;
        DxfBuilder b = sheetsDrawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}});
        c.add(b);
        h.list({h.save(b, "a.dxf")});

        h.pressOk();

        EXPECT_THAT(pageTexts(h.pdf("a.pdf")), ElementsAre("A-1MorvaneA-1", "A-2MorvaneA-2"));
        EXPECT_THAT(rows(h.report().List2), ElementsAre("2"));
    }
}

// One far-away coordinate (as damaged files carry) stretches the extents beyond any sheet:
// the drawing is skipped with its reason, and the run goes on with the next drawing.
TEST(BatchPdfRun, ExtentsReachingTooFarSkipTheDrawingWithTheirReason) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
    };
    for (const Case& c :
         {Case{"a line to y = 1e20", 0, 0, 0, 1e20}, Case{"a line to 1e300", 0, 0, 1e300, 1e300},
          Case{"extents wider than a double holds", -1.7e308, 0, 1.7e308, 0}}) {
        SCOPED_TRACE(c.what);
        PdfRun h;
        DxfBuilder b = sheetsDrawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}});
        b.line(c.x1, c.y1, c.x2, c.y2);
        const std::string far = h.save(b, "far.dxf");
        h.list({far, h.drawing({{0, 0, 210, 297, "B-1"}}, "b.dxf")});

        h.pressOk();

        EXPECT_FALSE(fs::exists(h.pdf("far.pdf")));
        EXPECT_THAT(pageTexts(h.pdf("b.pdf")), ElementsAre("B-1MorvaneB-1"));
        EXPECT_THAT(rows(h.report().List2), ElementsAre("0", "1"));
        EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
        EXPECT_THAT(h.responder.boxTexts(),
                    ::testing::Contains("CAD文件的图形范围过大（有图元的坐标超出可以识别的范围），"
                                        "图框无法识别，该文件没有打印或转换：\r\n\r\n" +
                                        far));
    }
}

// Extents a billion times taller than wide make the finest grid far finer than a ten-thousandth
// of them: each pass still takes one line per ten-thousandth at most, and the sheets are found.
TEST(BatchPdfRun, TheScanTakesOneLinePerCellAtMostWhateverTheExtents) {
    for (int speed : {1, 2, 3}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        PdfRun h;
        h.form1().Sd1.setValue(speed);
        DxfBuilder b = sheetsDrawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}});
        b.line(0, 0, 0, 1e12);
        h.list({h.save(b, "tall.dxf")});

        h.pressOk();

        const auto& journal = h.server->journal();
        const auto scanLines = std::count_if(journal.begin(), journal.end(), [](const auto& line) {
            return line.starts_with("Select ") && line.ends_with(" p1p2");
        });
        const int passes = speed == 1 ? 1 : 2;
        EXPECT_LE(scanLines, passes * 2 * 10001);
        EXPECT_THAT(pageTexts(h.pdf("tall.pdf")), ElementsAre("A-1MorvaneA-1", "A-2MorvaneA-2"));
        EXPECT_THAT(rows(h.report().List2), ElementsAre("2"));
    }
}

// The CAD program fails selection-set calls of the scan, once or throughout: a scan line it
// did not take may have hidden a frame, so the drawing is not reported as converted.
TEST(BatchPdfRun, AScanLineLostToAFailedCallFailsTheDrawing) {
    struct Case {
        const char* what;
        std::function<void(hosts::cad::CadServer&)> fail;
    };
    for (const Case& c : {
             Case{"one Add of the scan", [](auto& s) { s.failMemberCalls("Add", {9}); }},
             Case{"Adds now and then",
                  [](auto& s) {
                      s.failMemberCalls("Add", {12, 20, 31});
                  }},
             Case{"every Delete", [](auto& s) { s.failMember("Delete"); }},
         }) {
        SCOPED_TRACE(c.what);
        PdfRun h;
        h.list({h.drawing({{0, 0, 210, 297, "A-1"},
                           {300, 0, 510, 297, "A-2"},
                           {0, 400, 210, 697, "A-3"},
                           {300, 400, 510, 697, "A-4"}},
                          "a.dxf")});
        c.fail(*h.server);

        h.pressOk();

        EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
        EXPECT_GT(h.program->RefusedSheetCounts[0], 0);
    }
}

// A sheet holding blocks nested 8 deep, each inserting the one below 10 times, would put 10^8
// lines on its page: that page fails as a whole at the page's budget, the other sheet is plotted,
// and the report does not call the drawing converted.
TEST(BatchPdfRun, ASheetTooLargeForAPageFailsAndIsNotCounted) {
    PdfRun h;
    DxfBuilder b = sheetsDrawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}});
    b.block("B0").line(0, 0, 1, 1);
    for (int level = 1; level <= 8; ++level)
        for (int k = 0; k < 10; ++k)
            b.block("B" + std::to_string(level))
                .insert("B" + std::to_string(level - 1), k * 0.1, 0);
    b.model().insert("B8", 350, 100);
    h.list({h.save(b, "a.dxf")});

    h.pressOk();

    // The CAD program gave the page up once it had visited what a page may.
    const auto& journal = h.server->journal();
    const auto refused = std::find_if(journal.begin(), journal.end(), [](const auto& line) {
        return line.starts_with("PageTooLarge Model ");
    });
    ASSERT_NE(refused, journal.end());
    EXPECT_LE(std::stol(refused->substr(std::string("PageTooLarge Model ").size())),
              hosts::cad::plot::PageVisitBudget + 1);
    EXPECT_THAT(pageTexts(h.pdf("a(未完成).pdf")), ElementsAre("A-1MorvaneA-1"));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("1"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
}

// The disk fills up while the printer saves: the PDF of an earlier run stays whole, nothing is
// left half written, and the report says the drawing was not converted.
TEST(BatchPdfRun, AFullDiskKeepsTheEarlierPdfAndReportsNothingConverted) {
    PdfRun h;
    std::string a = h.drawing({{0, 0, 210, 297, "A-1"}}, "a.dxf");
    h.list({a});
    app::testing::writeBytes(h.pdf("a.pdf"), "the PDF of an earlier run");
    {
        morvane::testing::FullDisk full(2048);
        h.pressOk();
    }
    EXPECT_EQ(app::testing::readBytes(h.pdf("a.pdf")), "the PDF of an earlier run");
    EXPECT_THAT(platform::listFiles(h.driveFile("job"), "*.*"), ElementsAre("a.dxf", "a.pdf"));
    EXPECT_EQ(std::distance(fs::directory_iterator(h.driveFile("job")), fs::directory_iterator()),
              2);
    EXPECT_THAT(rows(h.report().List2), ElementsAre("0"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
}

// The printer cannot render the second sheet's page (a drawing that passes the scan holds
// nothing the renderer refuses, so the printer is told to): it refuses that page, the drawing is
// not reported as converted, and the page that did render is kept under a name that says it is
// unfinished, not claimed.
TEST(BatchPdfRun, APageThatCannotBeRenderedIsNeverReportedAsSaved) {
    PdfRun h;
    hosts::pdfprinter::PrinterSwitches refuseSecond;
    refuseSecond.refusedPage = 2;
    h.printer->setSwitches(refuseSecond);
    h.list({h.drawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}}, "a.dxf")});
    h.pressOk();
    EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("0"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
    EXPECT_THAT(pageTexts(h.pdf("a(未完成).pdf")), ElementsAre("A-1MorvaneA-1"));
}

// A text 1e300 high reaches too far for the scan: nothing of the drawing goes to the printer,
// the drawing is not reported as converted, and the user is told why.
TEST(BatchPdfRun, ATextReachingTooFarSkipsTheDrawing) {
    PdfRun h;
    DxfBuilder b = sheetsDrawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}});
    b.text(320, 20, 1e300, "A-2 broken");
    h.list({h.save(b, "a.dxf")});
    h.pressOk();
    EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("0"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
    EXPECT_FALSE(fs::exists(h.driveFile("pdftemp") / "a.pdf"));
    EXPECT_TRUE(h.printer->pages().empty());
    EXPECT_THAT(h.responder.boxTexts(),
                ::testing::Contains(::testing::HasSubstr("CAD文件的图形范围过大")));
    EXPECT_FALSE(fs::exists(h.pdf("a(未完成).pdf")));
}

// Pages that a one-large-PDF run left in the printer never open the next per-drawing run's
// first PDF: the user saves them first, discards them, or does not start.
TEST(BatchPdfRun, APerDrawingRunStartsOnlyWithAnEmptyPrinter) {
    struct Case {
        const char* what;
        int answer;
        bool saveChosen; // the user picks a file in the printer's save dialog
        bool runs;       // the run goes on
    };
    for (const Case& c : {Case{"save first", ui::mb::IdYes, true, true},
                          Case{"save first, then cancel the save", ui::mb::IdYes, false, false},
                          Case{"discard", ui::mb::IdNo, false, true},
                          Case{"do not start", ui::mb::IdCancel, false, false}}) {
        SCOPED_TRACE(c.what);
        PdfRun h;
        h.form1().onepdf.userClick();
        h.list({h.drawing({{0, 0, 210, 297, "A-1"}}, "a.dxf")});
        h.pressOk();
        ASSERT_EQ(h.printer->pages().size(), 1u);
        const fs::path big = h.driveFile("job") / "一个大的.pdf";
        h.printer->setSaveChooser([&]() -> std::optional<fs::path> {
            return c.saveChosen ? std::optional<fs::path>(big) : std::nullopt;
        });

        h.form1().cadmulu.userClick();
        h.list({h.drawing({{0, 0, 210, 297, "B-1"}}, "b.dxf")});
        h.responder.clearRecords();
        h.responder.expectBox(c.answer);
        h.pressOk();

        ASSERT_FALSE(h.responder.boxes().empty());
        const ui::BoxRecord& asked = h.responder.boxes().front();
        EXPECT_EQ(asked.text, "PDF虚拟打印机中还有上次打印留下的-1-页没有保存，开始打印后这些页会"
                              "并入第一个文件的PDF。\r\n\r\n《先保存》在pdfFactory窗口中保存这"
                              "些页，再开始打印；\r\n《放弃》丢弃这些页，开始打印；\r\n《不打印》"
                              "不开始打印。");
        EXPECT_EQ(asked.buttons.at(ui::mb::IdYes), "先保存");
        EXPECT_EQ(asked.buttons.at(ui::mb::IdNo), "放弃");
        EXPECT_EQ(asked.buttons.at(ui::mb::IdCancel), "不打印");
        EXPECT_EQ(asked.answer, c.answer);
        if (c.saveChosen)
            EXPECT_THAT(pageTexts(big), ElementsAre("A-1MorvaneA-1"));
        if (c.runs) {
            EXPECT_THAT(pageTexts(h.pdf("b.pdf")), ElementsAre("B-1MorvaneB-1"));
            EXPECT_THAT(rows(h.report().List2), ElementsAre("1"));
        } else {
            EXPECT_FALSE(fs::exists(h.pdf("b.pdf")));
            EXPECT_EQ(h.printer->pages().size(), 1u); // nothing lost
        }
    }
}

// One large PDF (or a printer): the sheets stay with the device and the run says it is done.
TEST(BatchPdfRun, OneLargePdfEndsWithTheClosingMessage) {
    PdfRun h;
    h.form1().onepdf.userClick();
    h.list({h.drawing({{0, 0, 210, 297, "A-1"}, {300, 0, 510, 297, "A-2"}}, "a.dxf"),
            h.drawing({{0, 0, 210, 297, "B-1"}}, "b.dxf")});

    h.pressOk();

    ASSERT_FALSE(h.responder.boxes().empty());
    const ui::BoxRecord& last = h.responder.boxes().back();
    EXPECT_EQ(last.text, "恭喜，<打印>或<转换一个大的PDF文件>完毕");
    EXPECT_EQ(last.style, ui::mb::OkOnly | ui::mb::Information);
    EXPECT_EQ(last.title, "Morvane");
    EXPECT_EQ(h.printer->pages().size(), 3u);
    EXPECT_FALSE(fs::exists(h.pdf("a.pdf")));
    EXPECT_FALSE(fs::exists(h.programFile("rotatepdf.bat")));
    EXPECT_FALSE(h.report().visible());
}

} // namespace
} // namespace morvane::runs::batch::testing
