// The steps of a layout pass once its frames are on the run's frame layer: the sheet set and
// its questions, the layer rules, the sheet order, and the plot of each sheet, each on a
// drawing opened in the built-in CAD server.
#include "step_harness.h"

#include "app/program.h"
#include "output/windows.h"
#include "titleblocks/choice_dialogs.h"
#include "titleblocks/part_sheets.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>

namespace morvane::runs::batch::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Corners are given as lower left, then upper right. framesDrawing takes width and height as plain
// differences, so a Box with swapped corners would give a negative text height.
struct Box {
    double x0, y0, x1, y1;
};

// Frames on the run's frame layer in model space, each with its name written inside.
DxfBuilder framesDrawing(const std::vector<Box>& frames) {
    DxfBuilder b;
    b.layer(FrameLayer);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const Box& f = frames[k];
        b.rect(f.x0, f.y0, f.x1, f.y1, FrameLayer);
        // The name carries the frame's position in the list, not its rank, so a test can tell
        // which frame landed on which page. For a 420 x 297 frame at the origin the text starts at
        // (105, 148.5) and is 29.7 high, well inside the frame.
        b.text(f.x0 + (f.x1 - f.x0) / 4, f.y0 + (f.y1 - f.y0) / 2, (f.y1 - f.y0) / 10,
               "S" + std::to_string(k));
    }
    return b;
}

// The names written inside the sheets the printer received, page by page.
std::vector<std::string> pageNames(const hosts::pdfprinter::PdfPrinter& printer) {
    std::vector<std::string> names;
    for (const auto& page : printer.pages())
        for (const auto& text : page.texts) {
            // Texts positioned beyond the page's own width or height are passed over, so a page is
            // named by what is visible on it. Without this, a neighbouring sheet's name reported
            // with the page would add an extra entry and upset the page by page comparison.
            bool onPage = text.position.x >= 0 && text.position.x <= page.widthMm &&
                          text.position.y >= 0 && text.position.y <= page.heightMm;
            // The leading S picks out the names framesDrawing writes. A new drawing for these
            // tests must not put another text starting with S inside a plotted frame.
            if (onPage && !text.text.empty() && text.text[0] == 'S')
                names.push_back(text.text);
        }
    return names;
}

// Lines are compared whole, so the expected text has to include the \r characters that end the
// parts of a command. A count of 0 can therefore also come from a mistyped line.
int journalCount(const hosts::cad::CadServer& server, const std::string& line) {
    const auto& j = server.journal();
    return static_cast<int>(std::count(j.begin(), j.end(), line));
}

// ---- Sheet set ------------------------------------------------------------------------------

TEST(BatchSheetSet, EveryFrameOnTheRunLayerIsASheet) {
    StepHarness h;
    DxfBuilder b = framesDrawing({{0, 0, 420, 297}, {500, 0, 920, 297}});
    b.rect(0, 400, 100, 500); // not on the frame layer
    h.open(b);

    // SheetSetSelection is the first step of the pass: it fills the selection set SS1 and
    // SheetCount, which SheetOrder and SheetPlotting build on in the later tests. Here it goes
    // through without a question, since no confirmation option is set.
    EXPECT_EQ(h.run->SheetSetSelection(), PassOutcome::Continue);
    EXPECT_EQ(h.run->SheetCount, 2);
    EXPECT_EQ(h.run->doc->SelectionSets()->Item("SS1")->Count(), 2);
    EXPECT_TRUE(h.responder.boxes().empty());
    EXPECT_TRUE(h.program->form5().visible());
}

// With no frame found the step asks, and the button decides between trying the same drawing again
// and ending the run early. Either way it must clean up behind itself, so most checks are shared
// by the two cases.
TEST(BatchSheetSet, NoFrameAsksRetryOrCancel) {
    struct Case {
        const char* name; // the button pressed
        int answer;
        PassOutcome outcome;
    };
    for (const Case& c : {Case{"重试", ui::mb::IdRetry, PassOutcome::RetryDrawing},
                          Case{"取消", ui::mb::IdCancel, PassOutcome::EndRunEarly}}) {
        SCOPED_TRACE(c.name);
        StepHarness h;
        DxfBuilder b;
        // A rectangle of sheet size, but drawn without naming the frame layer, so it must not be
        // taken for a frame.
        b.rect(0, 0, 420, 297);
        h.open(b);
        // Both values are set opposite to what is expected later: a leftover turned page that a
        // retry has to clear, and a hidden CAD window that the step has to bring up.
        h.program->RotatePages[1] = 1;
        h.run->acad->SetVisible(false);
        // The answer is queued before the step runs, because the box is answered while
        // SheetSetSelection is still executing.
        h.responder.expectBox(c.answer);

        EXPECT_EQ(h.run->SheetSetSelection(), c.outcome);

        EXPECT_EQ(h.responder.boxes().size(), 1u);
        // An ASSERT would leave the whole test function and drop the remaining case. The explicit
        // check skips just this case and still keeps boxes()[0] from being read when there is no
        // box.
        if (h.responder.boxes().size() != 1u)
            continue;
        const ui::BoxRecord& box = h.responder.boxes()[0];
        EXPECT_EQ(box.title, "Morvane");
        EXPECT_EQ(box.style, ui::mb::RetryCancel | ui::mb::Critical | ui::mb::DefaultButton2);
        EXPECT_THAT(box.text,
                    ::testing::StartsWith(
                        "请注意：\r\n\r\n1.图框没有被识别-->务必先手工干预完全打开CAD文件，"
                        "再点击《重试》\r\n\r\n2.解决办法请见软件使用说明7.4或咨询软件作者.QQ:"));
        EXPECT_TRUE(h.run->acad->Visible());
        // The step leaves no selection set in the drawing and sends one undo back to the mark, so
        // a second try starts from the state before the first.
        EXPECT_EQ(h.run->doc->SelectionSets()->Count(), 0);
        EXPECT_EQ(journalCount(*h.server, "SendCommand undo\rb\r"), 1);
        // A retried drawing numbers its pages from 1 again: no turned page of the first try.
        if (c.outcome == PassOutcome::RetryDrawing)
            EXPECT_EQ(h.program->RotatePages[1], 0);
    }
}

// Setting pagecount1 makes the step show the number of frames found and wait for a decision. OK
// carries on with the progress window shown; Cancel ends the run, takes the drawing back to its
// mark and removes the selection set.
TEST(BatchSheetSet, SheetCountConfirmation) {
    for (int answer : {ui::mb::IdOk, ui::mb::IdCancel}) {
        SCOPED_TRACE(answer == ui::mb::IdOk ? "确定" : "取消");
        StepHarness h;
        // Three small frames give the number 3 in the text checked below.
        h.open(framesDrawing({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}}));
        h.form1().pagecount1.setValue(1);
        h.responder.expectBox(answer);

        PassOutcome outcome = h.run->SheetSetSelection();

        EXPECT_EQ(h.responder.boxes().size(), 1u);
        if (h.responder.boxes().size() != 1u)
            continue;
        EXPECT_EQ(h.responder.boxes()[0].text,
                  "当前文件识别-3-页\r\n\r\n是否继续打印\r\n\r\n如识别图框不正确，请调整速度重试");
        EXPECT_EQ(h.responder.boxes()[0].style, ui::mb::OkCancel);
        if (answer == ui::mb::IdOk) {
            EXPECT_EQ(outcome, PassOutcome::Continue);
            EXPECT_TRUE(h.program->form5().visible());
        } else {
            EXPECT_EQ(outcome, PassOutcome::EndRun);
            EXPECT_FALSE(h.program->form5().visible());
            EXPECT_EQ(journalCount(*h.server, "SendCommand undo\rb\r"), 1);
            EXPECT_EQ(h.run->doc->SelectionSets()->Count(), 0);
        }
    }
}

// Takes the place of a user picking in the CAD window: it returns the handles a test put into
// picked, whatever document it is asked about. The test keeps its own shared pointer so that it
// can fill the list.
class ScriptedPick : public hosts::cad::PickProvider {
  public:
    std::vector<hosts::cad::Handle> picked;
    std::vector<hosts::cad::Handle> pick(const hosts::cad::Document&, hosts::cad::Handle) override {
        return picked;
    }
};

// Part print with a single drawing in List2 asks for a pick on the screen. The pick is still
// filtered by layer: of the three handles returned, two are frames and elsewhere is not, which
// leaves SheetCount at 2. The second frame is on the right layer but was not picked.
TEST(BatchSheetSet, PartPrintOfOneDrawingTakesThePickedFramesOnly) {
    StepHarness h;
    DxfBuilder b;
    b.layer(FrameLayer);
    auto first = b.rect(0, 0, 420, 297, FrameLayer);
    b.rect(500, 0, 920, 297, FrameLayer);
    auto third = b.rect(1000, 0, 1420, 297, FrameLayer);
    auto elsewhere = b.rect(0, 400, 100, 500);
    h.open(b);
    auto pick = std::make_shared<ScriptedPick>();
    pick->picked = {first, third, elsewhere};
    h.server->setPickProvider(pick);
    // The length of List2 matters: with two drawings listed, part print goes by marked sheet
    // numbers instead, as PartPrintOverSeveralDrawingsPlotsTheMarkedRanks shows.
    h.form1().List2.addItem(h.run->DrawingPath);
    h.form1().partprint.setValue(true);

    EXPECT_EQ(h.run->SheetSetSelection(), PassOutcome::Continue);

    EXPECT_EQ(h.run->SheetCount, 2);
    ASSERT_EQ(h.responder.boxes().size(), 1u);
    EXPECT_EQ(h.responder.boxes()[0].text, "请在CAD中选择需要打印的区域");
    EXPECT_EQ(h.responder.boxes()[0].style, ui::mb::OkOnly | ui::mb::Information);
    EXPECT_EQ(journalCount(*h.server, "SelectOnScreen SS1"), 1);
}

// The on-screen pick failing inside the step that ignores the pick's errors: either as the
// CAD program fails a call, or as a fault of the program itself (an index past an end).
struct PickFailure {
    const char* name;
    // Chooses how the pick fails: true installs FaultyPick, which throws a C++ exception, and
    // false makes the CAD server fail the SelectOnScreen call.
    bool programFault;
    int exitCode;
    std::string lastBox;
    // GoogleTest finds this function by argument-dependent lookup and prints the case name in
    // place of the raw bytes of the struct.
    friend void PrintTo(const PickFailure& c, std::ostream* out) { *out << c.name; }
};

class FaultyPick : public hosts::cad::PickProvider {
  public:
    std::vector<hosts::cad::Handle> pick(const hosts::cad::Document&, hosts::cad::Handle) override {
        // A standard exception, not a CAD error, so the step's error skipping must let it through.
        // Its message comes back in the last box of the ProgramFault case.
        throw std::out_of_range("picked item 3 of 2");
    }
};

// Adds nothing to the base class; it binds the parameter type and gives TEST_P and the
// instantiation a common suite name.
class BatchPickFailure : public ::testing::TestWithParam<PickFailure> {};

// A failed CAD call counts as an empty pick: the step goes on, finds no frame and shows the usual
// box about unrecognised frames. A program fault leaves the step at once and ends the program with
// FaultExitCode, and config.dat must stay as it was.
TEST_P(BatchPickFailure, OnlyTheCadFailureIsSkippedAndAFaultEndsTheProgramKeepingTheSettings) {
    const PickFailure& c = GetParam();
    StepHarness h;
    DxfBuilder b;
    b.layer(FrameLayer);
    b.rect(0, 0, 420, 297, FrameLayer);
    h.open(b);
    h.writeConfig({"False", "True", "A3"});
    // Read before the run, so that the comparison at the end notices a settings file that was
    // rewritten on the way out.
    const std::string saved = app::testing::readBytes(h.programFile("config.dat"));
    if (c.programFault)
        h.server->setPickProvider(std::make_shared<FaultyPick>());
    else
        h.server->failMember("SelectOnScreen");
    h.form1().List2.addItem(h.run->DrawingPath);
    h.form1().partprint.setValue(true);

    // Set after SheetSetSelection returns, so it stays false when an exception leaves the step.
    // That separates a step that finished from one that was cut short, which the exit code alone
    // would not show.
    bool stepEnded = false;
    int exitCode = app::runUntilEnd(h.runtime, [&] {
        h.run->SheetSetSelection();
        stepEnded = true;
    });

    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(stepEnded, !c.programFault);
    EXPECT_THAT(h.boxTexts(), ElementsAre("请在CAD中选择需要打印的区域", c.lastBox));
    // The mask keeps the icon part of the style. The two final boxes may differ in their buttons,
    // and just the critical icon is common to both.
    EXPECT_EQ(h.responder.boxes().back().style & 0xF0, ui::mb::Critical);
    EXPECT_EQ(app::testing::readBytes(h.programFile("config.dat")), saved);
}

// The instantiation prefix is left empty, and the lambda uses the case name as the test name.
// GoogleTest accepts only letters, digits and underscores there, and the names must differ from
// each other.
INSTANTIATE_TEST_SUITE_P(
    , BatchPickFailure,
    ::testing::Values(
        PickFailure{"CadCallFails", false, 0,
                    "请注意：\r\n\r\n1.图框没有被识别-->务必先手工干预完全打开CAD文件，再点击《重"
                    "试》\r\n\r\n2.解决办法请见软件使用说明7.4或咨询软件作者.QQ:800012345"},
        PickFailure{"ProgramFault", true, app::FaultExitCode,
                    "程序内部错误，即将退出，本次的设置未保存：\r\npicked item 3 of 2"}),
    [](const ::testing::TestParamInfo<PickFailure>& info) { return info.param.name; });

// A frame that is a block reference is replaced by a plain rectangle with the same extents on a
// layer of its own. The block measures 420 x 297 and is inserted at (1000, 2000) unscaled and
// unturned, so the rectangle has to reach from there to (1420, 2297).
TEST(BatchSheetSet, CorrectedBlockFramesAreRebuiltAsFrozenRectangles) {
    StepHarness h;
    DxfBuilder b;
    b.layer(FrameLayer);
    b.block("TK").rect(0, 0, 420, 297);
    b.text(10, 10, 5, "TITLE");
    b.model().insert("TK", 1000, 2000, 1, 1, 0, FrameLayer);
    h.open(b);
    h.run->BlockFrameCorrection = 1;

    EXPECT_EQ(h.run->SheetSetSelection(), PassOutcome::Continue);

    auto ss1 = h.run->doc->SelectionSets()->Item("SS1");
    // SS1 must now hold the new rectangle in place of the block reference, because the later steps
    // take their sheets from this set.
    ASSERT_EQ(ss1->Count(), 1);
    auto rectangle = ss1->Item(0);
    const std::string rebuildLayer = "Hobrant20261227120000";
    EXPECT_EQ(rectangle->Layer(), rebuildLayer);
    EXPECT_EQ(rectangle->Color(), 3);
    EXPECT_TRUE(h.layer(rebuildLayer)->Freeze());
    cad::Point3 lo, hi;
    rectangle->GetBoundingBox(lo, hi);
    EXPECT_EQ(lo, (cad::Point3{1000, 2000, 0}));
    EXPECT_EQ(hi, (cad::Point3{1420, 2297, 0}));
    // Back to the pass's mark, and a new mark for the rectangles.
    EXPECT_EQ(journalCount(*h.server, "SendCommand undo\rb\r"), 1);
    EXPECT_EQ(journalCount(*h.server, "SendCommand undo\rm\r"), 1);
}

// ---- Layer rules ----------------------------------------------------------------------------

TEST(BatchLayerRules, PlotFlagsOfTheLayers) {
    // The same drawing is run with the frame layer printed and not printed. The other expectations
    // do not depend on that option, so they are checked both times.
    for (bool printed : {true, false}) {
        SCOPED_TRACE(printed ? "打印" : "不打印");
        StepHarness h;
        DxfBuilder b;
        // printX2 differs from printX by one character and must stay plottable, which shows that
        // the rule for printX compares the whole name and not just its beginning.
        for (const char* name : {"printX", "printX2", "keep", "drop1", "drop2", FrameLayer})
            b.layer(name);
        h.open(b);
        ui::ListBox& choice = h.program->form2().List1;
        // The layer choice acts on the layers listed here: the selected row, keep, stays plottable
        // and the unselected ones are switched off. printX2 and 0 are not in the list and are left
        // alone.
        for (const char* row : {"keep", "drop1", "drop2", FrameLayer})
            choice.addItem(row);
        choice.setSelected(0, true);
        h.form1().Check3.setValue(1);
        (printed ? h.form1().printlayeron : h.form1().printlayeroff).setValue(true);

        h.run->LayerPlotRules();

        EXPECT_FALSE(h.layer("printX")->Plottable());
        EXPECT_TRUE(h.layer("printX2")->Plottable());
        EXPECT_TRUE(h.layer("keep")->Plottable());
        EXPECT_FALSE(h.layer("drop1")->Plottable());
        EXPECT_FALSE(h.layer("drop2")->Plottable());
        EXPECT_TRUE(h.layer("0")->Plottable());
        // "打印" outranks the layer choice for the frame layer.
        EXPECT_EQ(h.layer(FrameLayer)->Plottable(), printed) << printed;
    }
}

// ---- Sheet order ----------------------------------------------------------------------------

TEST(BatchSheetOrder, RanksRowsFirstAndColumnsFirst) {
    struct Case {
        const char* what;
        std::vector<Box> frames;
        // Expected ranks stand in the order of frames, not in reading order. In the first case
        // frame 0 at (500, 0) is the middle of the lower row: rows first it follows the three
        // upper sheets and the one to its left, so it is 5; columns first it follows the left
        // column and the sheet above it, so it is 4.
        std::vector<int> rowsFirst;
        std::vector<int> columnsFirst;
    };
    // The tolerance cases hinge on one unit. The lowest frame is 50 high: lower edges at 0 and 49
    // form one row, while 0 and 50 form two, and the higher one comes first. Frames that share a
    // rank use up the following number, so the ranks run 1, 1, 3.
    const std::vector<Case> cases{
        {"two rows of three, listed out of order",
         {{500, 0, 920, 297},
          {0, 400, 420, 697},
          {1000, 400, 1420, 697},
          {0, 0, 420, 297},
          {500, 400, 920, 697},
          {1000, 0, 1420, 297}},
         {5, 1, 3, 4, 2, 6},
         {4, 1, 5, 2, 3, 6}},
        {"lower edges closer than the lowest frame's height share a row",
         {{0, 0, 100, 50}, {200, 49, 300, 400}},
         {1, 2},
         {1, 2}},
        {"a difference of exactly that height is another row",
         {{0, 0, 100, 50}, {200, 50, 300, 400}},
         {2, 1},
         {1, 2}},
        {"equal left edges in one row share a rank",
         {{0, 0, 100, 50}, {0, 10, 80, 60}, {200, 0, 300, 50}},
         {1, 1, 3},
         {2, 1, 3}},
        {"one frame", {{0, 0, 10, 10}}, {1}, {1}},
    };
    for (const Case& c : cases) {
        for (bool rows : {true, false}) {
            // A new harness for each order, since SheetSetSelection and SheetOrder leave their
            // results in the run and in the drawing.
            StepHarness h;
            DxfBuilder b = framesDrawing(c.frames);
            // A tiny frame in paper space is no sheet of this layout: it changes neither
            // tolerances nor ranks here, and is not selected.
            b.layout("Layout1", 1).rect(0, 0, 1, 1, FrameLayer);
            h.open(b);
            (rows ? h.form1().xhhl : h.form1().xlhh).setValue(true);
            const PassOutcome outcome = h.run->SheetSetSelection();
            EXPECT_EQ(outcome, PassOutcome::Continue) << c.what;
            if (outcome != PassOutcome::Continue)
                continue;

            h.run->SheetOrder();

            const std::vector<int> onModel = h.ranks();
            // The reason text is added to each failure because one test function runs all the
            // cases in both orders.
            EXPECT_THAT(onModel, ElementsAreArray(rows ? c.rowsFirst : c.columnsFirst))
                << c.what << (rows ? ", rows first" : ", columns first");
            for (const SheetExtent& sheet : h.run->SheetExtents)
                EXPECT_TRUE(sheet.onLayout) << c.what;
        }
    }
}

// ---- Sheet plotting -------------------------------------------------------------------------

TEST(BatchSheetPlotting, CopiesInRankOrderWithTheJobEndText) {
    // The frames are listed out of order, so S1 at x = 0 comes first, then S2 and S0. Two copies
    // repeat the whole set and not each sheet: S1, S2, S0 and again S1, S2, S0.
    StepHarness h;
    h.open(framesDrawing({{1000, 0, 1420, 297}, {0, 0, 420, 297}, {500, 0, 920, 297}}));
    h.form1().xhhl.setValue(true);
    h.form1().fenshu.setText("2");
    h.form1().List2.addItem(h.run->DrawingPath);
    h.run->SheetSetSelection();
    h.run->SheetOrder();

    h.run->SheetPlotting();

    EXPECT_THAT(pageNames(*h.printer), ElementsAre("S1", "S2", "S0", "S1", "S2", "S0"));
    // The two drawing totals count printed pages, 3 sheets times 2 copies. CurrentSheetCount and
    // the progress caption count sheets without their copies, hence 3.
    EXPECT_EQ(h.run->DrawingPageCount, 6);
    EXPECT_EQ(h.run->DrawingSheetTotal, 6);
    EXPECT_EQ(h.program->CurrentSheetCount, 3);
    EXPECT_EQ(journalCount(*h.server, "SendCommand Morvane-Enjoy-Print-Job\r"), 20);
    EXPECT_EQ(h.form1().Text7.text(), "111");
    output::Form5& progress = h.program->form5();
    EXPECT_EQ(progress.Label1.caption(), "当前文件打印进度：第3页/Model->共需要打印3页");
    EXPECT_EQ(progress.Label2.caption(), "总文件打印进度：第1个文件/共1个文件)");
    EXPECT_EQ(progress.Label5.caption(), "当前文件-->" + h.run->DrawingPath);
}

TEST(BatchSheetPlotting, LandscapeSheetsAreTurnedAndRecorded) {
    StepHarness h;
    // Portrait, landscape, square, landscape: left to right.
    h.open(framesDrawing(
        {{0, 0, 210, 297}, {300, 0, 597, 210}, {700, 0, 900, 200}, {1000, 0, 1297, 210}}));
    h.form1().xhhl.setValue(true);
    h.run->SheetSetSelection();
    h.run->SheetOrder();

    h.run->SheetPlotting();

    ASSERT_EQ(h.printer->pages().size(), 4u);
    // RotatePages is indexed by page number from 1 and holds the number itself for a turned page,
    // otherwise 0. Entries 1 to 5 are copied: pages 2 and 4 are wider than high and recorded, the
    // square page 3 is not, and entry 5 past the last page must stay 0.
    std::vector<int> turned(h.program->RotatePages.begin() + 1, h.program->RotatePages.begin() + 6);
    EXPECT_THAT(turned, ElementsAre(0, 2, 0, 4, 0));
    // A4 is a portrait paper and every page keeps its size: a turned sheet lies turned on it.
    const auto& pages = h.printer->pages();
    EXPECT_LT(pages[0].widthMm, pages[0].heightMm);
    EXPECT_LT(pages[1].widthMm, pages[1].heightMm);
    EXPECT_LT(pages[2].widthMm, pages[2].heightMm);
    EXPECT_LT(pages[3].widthMm, pages[3].heightMm);
}

// A frame without area is no page: the pages after it keep their numbers.
TEST(BatchSheetPlotting, FlatFrameIsNeitherPlottedNorCounted) {
    StepHarness h;
    DxfBuilder b = framesDrawing({{300, 0, 597, 210}, {700, 0, 997, 210}});
    // A vertical line on the frame layer has height but no width. It is selected and ranked like a
    // frame, and being leftmost it takes rank 1.
    b.line(0, 0, 0, 200, FrameLayer);
    h.open(b);
    h.form1().xhhl.setValue(true);
    h.run->SheetSetSelection();
    h.run->SheetOrder();
    // Confirms that the flat frame really comes first; otherwise the page numbers below would
    // prove nothing.
    ASSERT_EQ(h.ranks(), (std::vector<int>{2, 3, 1}));

    h.run->SheetPlotting();

    EXPECT_EQ(h.printer->pages().size(), 2u);
    EXPECT_EQ(h.run->DrawingPageCount, 2);
    // Ranks 2 and 3 become pages 1 and 2. Both sheets are landscape, so both are recorded as
    // turned, under their page numbers and not their ranks.
    EXPECT_EQ(h.program->RotatePages[1], 1);
    EXPECT_EQ(h.program->RotatePages[2], 2);
    EXPECT_EQ(h.program->RotatePages[3], 0);
}

// A sheet the device did not take is no page: nothing turned is recorded for it, so the PDF
// step does not wait for a printer that got nothing.
TEST(BatchSheetPlotting, RefusedPlotIsNoPage) {
    StepHarness h;
    // A landscape sheet on purpose: had it been counted as a page, RotatePages[1] would be 1.
    h.open(framesDrawing({{0, 0, 297, 210}}));
    h.form1().xhhl.setValue(true);
    h.run->SheetSetSelection();
    h.run->SheetOrder();
    // Made to fail after selection and ordering, so that the plot call itself is what goes wrong.
    h.server->failMember("PlotToDevice");

    h.run->SheetPlotting();

    EXPECT_TRUE(h.printer->pages().empty());
    EXPECT_EQ(h.run->DrawingPageCount, 0);
    EXPECT_EQ(h.run->DrawingSheetTotal, 0);
    EXPECT_EQ(h.program->RotatePages[1], 0);
    EXPECT_EQ(journalCount(*h.server, "SendCommand Morvane-Enjoy-Print-Job\r"), 0);
}

TEST(BatchSheetPlotting, PartPrintOverSeveralDrawingsPlotsTheMarkedRanks) {
    StepHarness h;
    std::vector<Box> frames;
    // Six equal sheets in one row, 500 apart, so frame k gets rank k + 1.
    for (int k = 0; k < 6; ++k)
        frames.push_back({k * 500.0, 0, k * 500.0 + 420, 297});
    h.open(framesDrawing(frames));
    h.form1().xhhl.setValue(true);
    h.form1().List2.addItem("/job/a.dxf");
    h.form1().List2.addItem("/job/b.dxf");
    h.form1().partprint.setValue(true);
    h.program->partprintform().hide();
    // The flags are indexed by rank. Ranks 2 and 5 are the frames named S1 and S4, and Text1 is
    // set to the number of marks.
    h.program->PartPrintFlags[2] = 1;
    h.program->PartPrintFlags[5] = 1;
    h.program->partprintform().Text1.setText("2");
    h.run->SheetSetSelection();
    h.run->SheetOrder();

    h.run->SheetPlotting();

    EXPECT_THAT(pageNames(*h.printer), ElementsAre("S1", "S4"));
    EXPECT_EQ(h.program->CurrentSheetCount, 2);
    // Without sheet 1 the drawing still reports what it plotted.
    EXPECT_EQ(h.run->DrawingSheetTotal, 2);
    EXPECT_EQ(journalCount(*h.server, "SendCommand Morvane-Enjoy-Print-Job\r"), 0);
}

TEST(BatchSheetPlotting, WithoutAReadingOrderNothingIsPlotted) {
    StepHarness h;
    h.open(framesDrawing({{0, 0, 420, 297}}));
    // With neither reading order chosen SheetOrder gives no usable rank: the single frame ends at
    // 5000 instead of 1, and SheetPlotting finds no sheet to plot.
    h.form1().xhhl.setValue(false);
    h.form1().xlhh.setValue(false);
    h.run->SheetSetSelection();
    h.run->SheetOrder();

    h.run->SheetPlotting();

    EXPECT_TRUE(h.printer->pages().empty());
    EXPECT_EQ(h.ranks(), (std::vector<int>{5000}));
    EXPECT_EQ(h.program->form5().Label2.caption(), "总文件打印进度：第1个文件/共0个文件)");
}

TEST(BatchSheetPlotting, OffsetsAndTheOuterFrameOption) {
    for (bool offsets : {true, false}) {
        SCOPED_TRACE(offsets ? "offsets" : "centred");
        StepHarness h;
        h.open(framesDrawing({{100, 200, 310, 497}}));
        h.form1().xhhl.setValue(true);
        h.form1().printlayeroff.setValue(true);
        // Without pianyi the plot must be centred; with it the origin comes from the two text
        // fields, and a negative offset is accepted.
        if (offsets) {
            h.form1().pianyi.setValue(1);
            h.form1().offx.setText("10");
            h.form1().offy.setText("-5");
        }
        h.run->SheetSetSelection();
        h.run->SheetOrder();

        h.run->SheetPlotting();

        cad::Layout& l = *h.run->layout;
        EXPECT_EQ(l.CenterPlot(), !offsets);
        if (offsets)
            EXPECT_EQ(l.PlotOrigin(), (cad::Point3{10, -5, 0}));
        cad::Point3 lo, hi;
        l.GetWindowToPlot(lo, hi);
        // The plot window is drawn in on each side by a millionth of the frame's width or height,
        // so the frame's own lines fall just outside it. For the width of 210 that is 0.00021: the
        // window runs from 100.00021 to 309.99979.
        EXPECT_DOUBLE_EQ(lo.x, 100 + 210 / 1e6);
        EXPECT_DOUBLE_EQ(lo.y, 200 + 297 / 1e6);
        EXPECT_DOUBLE_EQ(hi.x, 310 - 210 / 1e6);
        EXPECT_DOUBLE_EQ(hi.y, 497 - 297 / 1e6);
        EXPECT_EQ(l.PlotType(), 4);
        EXPECT_EQ(h.printer->pages().size(), 1u);
    }
}

// The paper is found from the leading digits of the shorter side, whatever the drawing's scale:
// 297, 2970 and 29.7 all lead to A3. The cases also cover both orientations.
TEST(BatchSheetPlotting, AutomaticPaperFromTheFramesShorterSide) {
    struct Case {
        const char* name;
        Box frame;
        std::string paper;
        double pageShortMm;
    };
    for (const Case& c : std::vector<Case>{
             {"A3 landscape", {0, 0, 420, 297}, "A3", 297},
             {"ten times A3, portrait", {0, 0, 2970, 4200}, "A3", 297},
             {"a tenth of A3, portrait", {0, 0, 29.7, 42}, "A3", 297},
             {"A0", {0, 0, 841, 1189}, "A0", 841},
             {"A1", {0, 0, 594, 841}, "A1", 594},
             {"A2", {0, 0, 420, 594}, "A2", 420},
             {"A4", {0, 0, 210, 297}, "A4", 210},
             // No A-size paper starts with 30: the paper stays.
             {"no A size", {0, 0, 300, 400}, "A4", 210},
         }) {
        SCOPED_TRACE(c.name);
        StepHarness h;
        h.open(framesDrawing({c.frame}));
        h.form1().xhhl.setValue(true);
        h.form1().autotukuang.setValue(1);
        h.run->SheetSetSelection();
        h.run->SheetOrder();

        h.run->SheetPlotting();

        EXPECT_EQ(h.form1().cboPaperSize.text(), c.paper) << c.frame.x1;
        EXPECT_EQ(h.printer->pages().size(), 1u);
        if (h.printer->pages().size() != 1u)
            continue;
        const auto& page = h.printer->pages()[0];
        // The shorter page side is compared, so the check does not depend on whether the page is
        // upright or lying.
        EXPECT_NEAR(std::min(page.widthMm, page.heightMm), c.pageShortMm, 0.01) << c.frame.x1;
    }
}

TEST(BatchSheetPlotting, ScaleChoices) {
    struct Case {
        std::string choice;
        std::string paper;
        bool standard;
        int standardScale;
        // Looked at just for the custom scales; in the standard rows it is an unused 0.
        double denominator;
    };
    for (const Case& c : std::vector<Case>{
             {"按图纸空间缩放", "A4", true, 0, 0},
             {"1:1", "A4", true, 16, 0},
             {"1:50", "A4", true, 25, 0},
             {"10:1", "A4", true, 30, 0},
             {"100:1", "A4", true, 31, 0},
             {"自定义比例", "A4", false, 0, 50},
             {"自适应比例", "A3", false, 0, 10},
             // Not an A-size paper before any A-size sheet: no scale is set.
             {"自适应比例", "B5", true, 21, 0},
             {"1:3", "A4", true, 21, 0},
         }) {
        SCOPED_TRACE(c.choice + " on " + c.paper);
        StepHarness h;
        h.open(framesDrawing({{0, 0, 4200, 2970}}));
        // A known starting value. The rows expecting 21 are the choices that must leave the scale
        // untouched, and the others have to replace it.
        h.run->layout->SetStandardScale(21);
        h.form1().txtNumerator.setText("1");
        h.form1().txtDenominator.setText("50");
        h.form1().cboPlotScale.setText(c.choice);
        h.form1().cboPaperSize.setText(c.paper);

        // The argument is the sheet's shorter side. On A3 the adaptive choice divides it by the
        // paper's shorter side, 2970 / 297 = 10, which gives a scale of 1:10.
        h.run->PlotScaleChoice(2970);

        cad::Layout& l = *h.run->layout;
        EXPECT_EQ(l.UseStandardScale(), c.standard) << c.choice << " " << c.paper;
        if (c.standard) {
            EXPECT_EQ(l.StandardScale(), c.standardScale) << c.choice;
        } else {
            double numerator = 0, denominator = 0;
            l.GetCustomScale(numerator, denominator);
            EXPECT_DOUBLE_EQ(numerator, 1) << c.choice;
            EXPECT_DOUBLE_EQ(denominator, c.denominator) << c.choice;
        }
    }
}

// The adaptive scale of an A-size sheet holds for the sheets after it on other papers.
TEST(BatchSheetPlotting, AdaptiveScaleIsKeptForLaterPapers) {
    StepHarness h;
    h.open(framesDrawing({{0, 0, 4200, 2970}}));
    h.form1().cboPlotScale.setText("自适应比例");
    h.form1().cboPaperSize.setText("A3");
    h.run->PlotScaleChoice(2970);
    h.form1().cboPaperSize.setText("B5");
    // Puts the layout back on a standard scale between the two calls, so the second call has to
    // set the kept custom scale again and cannot pass on what the first one left in the layout.
    h.run->layout->SetStandardScale(16);

    // The shorter side is now 500, yet the denominator stays 10: for B5 nothing is computed and
    // the value from the A3 sheet is used.
    h.run->PlotScaleChoice(500);

    double numerator = 0, denominator = 0;
    h.run->layout->GetCustomScale(numerator, denominator);
    EXPECT_FALSE(h.run->layout->UseStandardScale());
    EXPECT_DOUBLE_EQ(denominator, 10);
}

} // namespace
} // namespace morvane::runs::batch::testing
