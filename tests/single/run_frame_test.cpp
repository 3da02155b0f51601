// What both single-sheet runs share: the output modes with their report or end box, the
// pruned drawing list, the progress window, drawings open before the run, a drawing that
// cannot be opened, and the confirmation of the first drawing.
#include "single_harness.h"

#include "support/named_rows.h"

namespace morvane::runs::single::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* LayoutReportCaption = "恭喜，转换完毕，请查看下面的转换报告，结果都卫："
                                            "success 才正确，否则没有成功转换的文件需要重新转换";
constexpr const char* ModelReportCaption = "恭喜，转换完毕，请查看下面的转换报告，结果都为："
                                           "success 才正确，否则没有成功转换的文件需要重新转换";
constexpr const char* DoneText = "恭喜，<打印>或<转换一个大的PDF文件>完毕";

// One page in model space and one paper-space layout, so that either run plots one page.
DxfBuilder onePage(const std::string& name) {
    DxfBuilder b;
    b.layer("TK", 3);
    drawSheet(b, {0, 0, 210, 297, name});
    b.layout("布局1", 1);
    drawSheet(b, {0, 0, 210, 297, name});
    return b;
}

enum class Mode { OnePdf, NextToDrawing, ChosenFolder };

struct OutputModeRow {
    const char* name;
    Space space;
    Mode mode;
    int progressHeight; // 0: the size the window had
    friend void PrintTo(const OutputModeRow& row, std::ostream* out) { *out << row.name; }
};

class SingleSheetOutputModes : public ::testing::TestWithParam<OutputModeRow> {};

TEST_P(SingleSheetOutputModes, EachOutputModeWithItsReportOrEndBox) {
    const OutputModeRow& c = GetParam();
    SingleRun h(c.space);
    const fs::path out = h.driveFile("out");
    fs::create_directories(out);
    if (c.mode == Mode::OnePdf)
        h.form1().onepdf.userClick();
    if (c.mode == Mode::ChosenFolder) {
        h.responder.answerFolder(out.string());
        h.form1().onemulu.userClick();
    }
    DxfBuilder a = onePage("A"), b = onePage("B"), x = onePage("X");
    const std::string pa = h.save(a, "a.dxf"), px = h.save(x, "x.dxf"), pb = h.save(b, "b.dxf");
    h.list({pa, px, pb});
    h.form1().List2.setSelected(0, true);
    h.form1().List2.setSelected(2, true);
    const ui::Rect progressBefore = h.program->form5().rect();

    h.pressOk();

    // Only the ticked drawings were plotted, and the unticked one has left the list.
    EXPECT_THAT(rows(h.form1().List2), ElementsAre(pa, pb));
    const ui::Rect progress = h.program->form5().rect();
    if (c.progressHeight) {
        EXPECT_EQ(progress.width, 5940 - output::Form5::FrameWidth);
        EXPECT_EQ(progress.height, c.progressHeight - output::Form5::FrameHeight);
    } else {
        EXPECT_EQ(progress.width, progressBefore.width);
        EXPECT_EQ(progress.height, progressBefore.height);
    }
    EXPECT_FALSE(h.program->form5().visible());
    EXPECT_EQ(h.form1().windowState(), ui::WindowState::Normal);
    output::Form11& report = h.report();
    if (c.mode == Mode::OnePdf) {
        EXPECT_EQ(h.responder.boxes().back().text, DoneText);
        EXPECT_EQ(h.printer->pages().size(), 2u);
        EXPECT_FALSE(report.visible());
        EXPECT_FALSE(fs::exists(h.programFile("rotatepdf.bat")));
        return;
    }
    const fs::path folder = c.mode == Mode::ChosenFolder ? out : h.driveFile("job");
    EXPECT_THAT(pageTexts(folder / "a.pdf"), ElementsAre("AMorvaneA"));
    EXPECT_THAT(pageTexts(folder / "b.pdf"), ElementsAre("BMorvaneB"));
    EXPECT_FALSE(fs::exists(folder / "x.pdf"));
    EXPECT_THAT(rows(h.program->rotatePdf().List1),
                ElementsAre((folder / "a.pdf").string(), (folder / "b.pdf").string()));
    EXPECT_TRUE(report.visible());
    EXPECT_THAT(rows(report.List1), ElementsAre(pa, pb));
    EXPECT_THAT(rows(report.List2), ElementsAre("1", "1"));
    EXPECT_EQ(report.Label1.caption(),
              c.space == Space::Layouts ? LayoutReportCaption : ModelReportCaption);
    EXPECT_EQ(report.Label2.caption(), output::ReportSuccessText);
    EXPECT_EQ(h.program->ConvertedSheetCounts[1], "1");
    EXPECT_TRUE(fs::exists(h.programFile("rotatepdf.bat")));
}

INSTANTIATE_TEST_SUITE_P(
    , SingleSheetOutputModes,
    ::testing::Values(
        OutputModeRow{"layouts one PDF", Space::Layouts, Mode::OnePdf, 0},
        OutputModeRow{"layouts next to the drawing", Space::Layouts, Mode::NextToDrawing, 0},
        OutputModeRow{"layouts chosen folder", Space::Layouts, Mode::ChosenFolder, 0},
        OutputModeRow{"model one PDF", Space::Model, Mode::OnePdf, 1515},
        OutputModeRow{"model next to the drawing", Space::Model, Mode::NextToDrawing, 2115},
        OutputModeRow{"model chosen folder", Space::Model, Mode::ChosenFolder, 2115}),
    tests::RowName());

// A drawing that cannot be opened is skipped after about a minute with its row "0"; in the
// print and one-large-PDF modes the end box says what was not plotted.
struct UnopenedRow {
    const char* name;
    Space space;
    Mode mode;
    bool withGoodDrawing;
    std::string endBox; // one-large-PDF mode
    friend void PrintTo(const UnopenedRow& row, std::ostream* out) { *out << row.name; }
};

class SingleSheetUnopened : public ::testing::TestWithParam<UnopenedRow> {};

TEST_P(SingleSheetUnopened, DrawingThatCannotBeOpenedIsSkipped) {
    const UnopenedRow& c = GetParam();
    const std::string missingName = "missing.dxf";
    SingleRun h(c.space);
    if (c.mode == Mode::OnePdf)
        h.form1().onepdf.userClick();
    const std::string missing = h.driveFile("job").string() + "/" + missingName;
    DxfBuilder b = onePage("B");
    std::vector<std::string> listed{missing};
    if (c.withGoodDrawing)
        listed.push_back(h.save(b, "b.dxf"));
    h.list(listed);
    const std::int64_t started = h.clock.tickCount();

    h.pressOk();

    EXPECT_LT(h.clock.tickCount() - started, 120000);
    if (c.mode == Mode::OnePdf) {
        const ui::BoxRecord& last = h.responder.boxes().back();
        std::string expected = c.endBox;
        if (c.withGoodDrawing)
            expected += missing;
        EXPECT_EQ(last.text, expected);
        EXPECT_EQ(last.style, ui::mb::OkOnly | ui::mb::Exclamation);
        EXPECT_EQ(h.printer->pages().size(), c.withGoodDrawing ? 1u : 0u);
        return;
    }
    EXPECT_THAT(rows(h.report().List1), ElementsAre(missing, listed[1]));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("0", "1"));
    EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre("", ""));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
    EXPECT_THAT(pageTexts(h.pdf("b.pdf")), ElementsAre("BMorvaneB"));
}

INSTANTIATE_TEST_SUITE_P(
    , SingleSheetUnopened,
    ::testing::Values(
        UnopenedRow{"model next to the drawing", Space::Model, Mode::NextToDrawing, true, ""},
        UnopenedRow{"layouts next to the drawing", Space::Layouts, Mode::NextToDrawing, true, ""},
        UnopenedRow{"model one PDF", Space::Model, Mode::OnePdf, true,
                    "<打印>或<转换一个大的PDF文件>完毕，但以下1个文件没有打印出图纸：\r\n"},
        UnopenedRow{"layouts one PDF, nothing plotted", Space::Layouts, Mode::OnePdf, false,
                    "没有打印出任何图纸，请检查所选的CAD文件能否打开、有无可打印的内容"}),
    tests::RowName());

// A drawing open before the run stays open and unchanged on disk; the others are closed, and
// the drawing that was active is active again.
TEST(SingleSheetRuns, DrawingsOpenBeforeTheRunStayOpen) {
    for (Space space : {Space::Layouts, Space::Model}) {
        SCOPED_TRACE(space == Space::Layouts ? "layouts" : "model");
        SingleRun h(space);
        DxfBuilder a = onePage("A"), b = onePage("B");
        const std::string pa = h.save(a, "a.dxf"), pb = h.save(b, "b.dxf");
        const std::string aOnDisk = app::testing::readBytes(pa);
        h.openBeforeRun(pa);
        h.list({pa, pb});

        h.pressOk();

        EXPECT_TRUE(h.isOpen(pa));
        EXPECT_FALSE(h.isOpen(pb));
        EXPECT_EQ(app::testing::readBytes(pa), aOnDisk);
        cad::DocumentPtr active = h.server->application()->ActiveDocument();
        EXPECT_EQ(platform::joinPath(active->Path(), active->Name()), pa);
        EXPECT_TRUE(h.server->application()->Visible());
        EXPECT_THAT(rows(h.report().List2), ElementsAre("1", "1"));
    }
}

// Drawings added through "添加文件": the user confirms that the first one has opened fully;
// drawings taken from those open in the CAD program need no confirmation.
TEST(SingleSheetRuns, FirstDrawingConfirmation) {
    const std::string confirmation = "请确认第一个CAD文件已经完全打开再点击<确定>\r\n"
                                     "有时因为字体不全、显示代理等原因导致CAD不能自动完全打开";
    for (bool addedAsFiles : {true, false}) {
        SCOPED_TRACE(addedAsFiles ? "added as files" : "taken from the open drawings");
        SingleRun h(Space::Model);
        DxfBuilder a = onePage("A"), b = onePage("B");
        const std::string pa = h.save(a, "a.dxf"), pb = h.save(b, "b.dxf");
        if (addedAsFiles) {
            h.responder.answerOpenFile({pa, pb});
            h.form1().Command12.userClick();
        } else {
            h.list({pa, pb});
        }
        h.responder.clearRecords();

        h.pressOk();

        EXPECT_EQ(h.boxesWithText(confirmation), addedAsFiles ? 1 : 0);
        EXPECT_THAT(rows(h.report().List2), ElementsAre("1", "1"));
    }
}

} // namespace
} // namespace morvane::runs::single::testing

namespace morvane::runs::single::testing {
namespace {

// A layout run and then a model run over a drawing that stays open: the model run's page is
// the model space, not the layout the layout run plotted last.
TEST(SingleSheetRuns, ModelRunAfterALayoutRunOnADrawingLeftOpen) {
    SingleRun h(Space::Layouts);
    DxfBuilder b;
    b.layer("TK", 3);
    drawSheet(b, {0, 0, 210, 297, "M"});
    b.layout("布局1", 1);
    drawSheet(b, {0, 0, 210, 297, "L"});
    const std::string path = h.save(b, "a.dxf");
    h.openBeforeRun(path);
    h.list({path});
    h.pressOk();
    ASSERT_THAT(pageTexts(h.pdf("a.pdf")), ElementsAre("LMorvaneL"));

    h.form1().modelone.userClick();
    h.pressOk();

    EXPECT_THAT(pageTexts(h.pdf("a.pdf")), ElementsAre("MMorvaneM"));
}

// Each run's progress window comes on the screen with that run's lines, not with those the
// run before left; the model run's wider window stays whole on the screen.
TEST(SingleSheetRuns, TheProgressWindowStartsAfreshAndStaysOnTheScreen) {
    SingleRun h(Space::Model);
    DxfBuilder a = onePage("A"), b = onePage("B"), c = onePage("C");
    const std::string pa = h.save(a, "a.dxf"), pb = h.save(b, "b.dxf"), pc = h.save(c, "c.dxf");
    h.form1().modelprint.userClick(); // the batch run first
    h.list({pa, pb});
    h.pressOk();
    output::Form5& progress = h.program->form5();
    ASSERT_EQ(progress.Label2.caption(), "总文件打印进度：第2个文件/共2个文件)");
    ASSERT_NE(progress.Label1.caption(), "");

    h.form1().modelone.userClick();
    h.list({pc});
    h.progressShown().clear();
    h.pressOk();

    ASSERT_FALSE(h.progressShown().empty());
    EXPECT_EQ(h.progressShown().front().drawingLine, "");
    EXPECT_EQ(h.progressShown().front().overallLine, "");
    EXPECT_EQ(progress.Label2.caption(), "总文件打印进度：第1个文件/共1个文件)");
    EXPECT_THAT(pageTexts(h.pdf("c.pdf")), ElementsAre("CMorvaneC"));
    const ui::Rect screen = h.responder.screen();
    const ui::Rect place = progress.rect();
    EXPECT_EQ(place.width + output::Form5::FrameWidth, 5940);
    EXPECT_EQ(place.left + place.width + output::Form5::FrameWidth, screen.left + screen.width);
    EXPECT_GE(place.left, screen.left);
    EXPECT_LE(place.top + place.height + output::Form5::FrameHeight, screen.top + screen.height);
}

} // namespace
} // namespace morvane::runs::single::testing
