// The OK run up to the frames that become sheets, as a user sees it: which frames each layout
// pass keeps on the run's frame layer, for each plot space and scan speed; the drawings left as
// they were; the progress window's texts; and the drawings that do not open.
#include "run_harness.h"

#include "app/program.h"
#include "output/report.h"
#include "output/windows.h"
#include "support/named_rows.h"
#include "titleblocks/choice_dialogs.h"
#include "titleblocks/form4.h"

#include <gmock/gmock.h>

#include <map>
#include <sstream>

namespace morvane::runs::batch::testing {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsSubsetOf;

// Model space with the frames a drawing set holds: two side by side, a small one inside the
// first, a repeat of the second, a title strip sharing the first's bottom and right edges, a
// frame of four separate lines, and a title block inserted as a block reference.
DxfBuilder frameSet() {
    DxfBuilder b;
    b.layer("TK");
    b.rect(0, 0, 420, 297, "TK");
    b.rect(500, 0, 920, 297, "TK");
    b.rect(50, 50, 150, 100, "TK");
    b.rect(500, 0, 920, 297, "TK");
    b.rect(220, 0, 420, 60, "TK");
    b.line(1000, 0, 1420, 0, "TK");
    b.line(1000, 0, 1000, 297, "TK");
    b.line(1420, 0, 1420, 297, "TK");
    b.line(1000, 297, 1420, 297, "TK");
    b.block("A3").rect(0, 0, 420, 297, "TK");
    b.text(300, 20, 10, "title", "0");
    b.model().insert("A3", 1500, 0);
    for (int k = 0; k < 4; ++k)
        b.text(100 + 500 * k, 150, 20, "S" + std::to_string(k));
    return b;
}

const std::vector<Frame> frameSetKept = {
    {0, 0, 420, 297}, {500, 0, 920, 297}, {1000, 0, 1420, 297}, {1500, 0, 1920, 297}};

TEST(BatchFrames, ModelSpaceKeepsOneFramePerSheetAtEverySpeed) {
    for (int speed : {1, 2, 3}) {
        SCOPED_TRACE(speed);
        RunHarness h;
        DxfBuilder b = frameSet();
        h.list({h.save(b, "set.dxf")});
        h.form1().Sd1.setValue(speed);
        h.form1().modelprint.setValue(true);
        h.watchPasses(1);
        h.pressOk();
        EXPECT_EQ(h.passes().size(), 1u);
        if (h.passes().size() != 1u)
            continue;
        EXPECT_EQ(h.passes()[0].layout, "Model");
        EXPECT_THAT(h.passes()[0].frames, ElementsAreArray(frameSetKept));
        EXPECT_THAT(h.passes()[0].question, HasSubstr("当前文件识别-4-页"));
        EXPECT_EQ(h.printer->pages().size(), 4u);
    }
}

// Frames in model space and in two paper layouts, whose collection order is not their tab
// order; the first layout's frame is drawn as four lines.
DxfBuilder layoutSet() {
    DxfBuilder b;
    b.layer("TK");
    b.rect(0, 0, 420, 297, "TK");
    b.layout("Second", 2).rect(10, 10, 287, 200, "TK");
    b.rect(300, 10, 577, 200, "TK");
    b.layout("First", 1).line(0, 0, 400, 0, "TK");
    b.line(0, 0, 0, 280, "TK");
    b.line(400, 0, 400, 280, "TK");
    b.line(0, 280, 400, 280, "TK");
    return b;
}

TEST(BatchFrames, EachPlotSpaceWalksItsLayoutsInTabOrderWithTheirOwnFrames) {
    struct Case {
        const char* option;
        std::vector<std::string> layouts;
    };
    const Frame model{0, 0, 420, 297}, first{0, 0, 400, 280}; // first: of its four lines
    const std::vector<Frame> second = {{10, 10, 287, 200}, {300, 10, 577, 200}};
    for (int speed : {1, 2, 3})
        for (const Case& c :
             {Case{"modelprint", {"Model"}}, Case{"layoutprint", {"First", "Second"}},
              Case{"modellayoutprint", {"Model", "First", "Second"}}}) {
            SCOPED_TRACE(std::string(c.option) + " at speed " + std::to_string(speed));
            RunHarness h;
            DxfBuilder b = layoutSet();
            h.list({h.save(b, "layouts.dxf")});
            h.form1().Sd1.setValue(speed);
            static_cast<ui::OptionButton*>(h.form1().find(c.option))->setValue(true);
            h.watchPasses(static_cast<int>(c.layouts.size()));
            h.pressOk();
            EXPECT_EQ(h.passes().size(), c.layouts.size());
            if (h.passes().size() != c.layouts.size())
                continue;
            for (std::size_t k = 0; k < c.layouts.size(); ++k) {
                const PassSeen& pass = h.passes()[k];
                EXPECT_EQ(pass.layout, c.layouts[k]);
                const std::vector<Frame> expected = pass.layout == "Model"   ? std::vector{model}
                                                    : pass.layout == "First" ? std::vector{first}
                                                                             : second;
                EXPECT_THAT(pass.frames, ElementsAreArray(expected));
                // The earlier layouts' passes were taken back.
                EXPECT_EQ(pass.elsewhere, 0);
            }
        }
}

// Without "中规则" frames that overlap are both kept (with it both go); a candidate of another
// layout still never becomes a sheet of this one.
TEST(BatchFrames, WithoutTheMiddleRuleOnlyRepeatsGoAndOtherLayoutsStayOut) {
    RunHarness h;
    DxfBuilder b;
    b.layer("TK");
    b.layout("First", 1).rect(0, 0, 200, 100, "TK");
    b.rect(150, 50, 350, 150, "TK");
    b.layout("Second", 2).rect(0, 0, 297, 210, "TK");
    h.list({h.save(b, "rules.dxf")});
    h.form1().layoutprint.setValue(true);
    h.form1().gao.setValue(true);
    h.watchPasses(2);
    h.pressOk();
    ASSERT_EQ(h.passes().size(), 2u);
    EXPECT_THAT(h.passes()[0].frames, ElementsAre(Frame{0, 0, 200, 100}, Frame{150, 50, 350, 150}));
    EXPECT_THAT(h.passes()[0].question, HasSubstr("当前文件识别-2-页"));
    EXPECT_THAT(h.passes()[1].frames, ElementsAre(Frame{0, 0, 297, 210}));
    EXPECT_THAT(h.passes()[1].question, HasSubstr("当前文件识别-1-页"));
}

// Two frames whose corners differ by halves are one sheet when the halves round to even, and
// two when they do not.
TEST(BatchFrames, CornersAreRoundedHalvesToEvenBeforeFramesAreCompared) {
    RunHarness h;
    DxfBuilder b;
    b.layer("TK");
    b.rect(2, 4, 422, 300, "TK");
    b.rect(2.5, 3.5, 422.5, 299.5, "TK"); // 2, 4, 422, 300
    b.rect(1000, 0, 1420, 297, "TK");
    b.rect(1000.5, 1.5, 1420.5, 297.5, "TK"); // 1000, 2, 1420, 298: another frame
    h.list({h.save(b, "halves.dxf")});
    h.form1().modelprint.setValue(true);
    h.form1().gao.setValue(true);
    h.watchPasses(1);
    h.pressOk();
    ASSERT_EQ(h.passes().size(), 1u);
    EXPECT_THAT(h.passes()[0].question, HasSubstr("当前文件识别-3-页"));
    EXPECT_EQ(h.passes()[0].frames.size(), 3u);
}

TEST(BatchLoop, DrawingsOpenBeforeTheRunStayOpenAndUnchangedOthersAreClosed) {
    RunHarness h;
    DxfBuilder a = layoutSet(), b = layoutSet();
    const std::string open = h.save(a, "open.dxf"), closed = h.save(b, "closed.dxf");
    const std::string closedBytes = app::testing::readBytes(closed);
    h.openBeforeRun(open);
    const std::vector<std::string> layersBefore = h.layers(open);
    std::map<hosts::cad::Handle, std::string> entityLayers;
    for (const hosts::cad::Entity& e : h.server->drawing(open)->entities)
        entityLayers[e.handle] = e.layer;
    h.openBeforeRun(h.programFile("Morvane.dwg").string()); // active when OK is pressed
    h.list({open, closed});
    h.form1().modellayoutprint.setValue(true);
    h.server->application()->SetVisible(false);
    h.pressOk();

    ASSERT_NE(h.server->drawing(open), nullptr);
    EXPECT_EQ(h.layers(open), layersBefore);
    for (const hosts::cad::Entity& e : h.server->drawing(open)->entities)
        EXPECT_EQ(e.layer, entityLayers[e.handle]) << e.handle;
    EXPECT_EQ(h.server->drawing(closed), nullptr);
    EXPECT_EQ(app::testing::readBytes(closed), closedBytes);
    EXPECT_EQ(h.journalCount("Close false " + closed), 1);
    EXPECT_EQ(h.journalCount("Close false " + open), 0);
    cad::ApplicationPtr cad = h.server->application();
    EXPECT_EQ(cad->ActiveDocument()->Name(), "Morvane.dwg");
    EXPECT_TRUE(cad->Visible());
    // Model, First and Second of each drawing, each taken back.
    EXPECT_EQ(h.journalCount("SendCommand undo\rm\r"), 6);
    EXPECT_EQ(h.journalCount("SendCommand undo\rb\r"), 6);
}

// The step texts of the progress window, in the order a user sees them.
TEST(BatchLoop, TheProgressWindowShowsEachStepOfTheFrameAnalysis) {
    RunHarness h;
    DxfBuilder b;
    b.line(0, 0, 420, 0);
    b.line(0, 0, 0, 297);
    b.line(420, 0, 420, 297);
    b.line(0, 297, 420, 297);
    b.rect(500, 0, 920, 297);
    b.rect(1000, 0, 1420, 297);
    const std::string path = h.save(b, "lines.dxf");
    h.list({path});
    h.form1().modelprint.setValue(true);
    output::Form5& progress = h.program->form5();
    std::vector<std::string> whileAsked;
    bool saveBarSeen = true;
    h.form1().onepdf.setValue(true);
    h.form1().pagecount1.setValue(1);
    h.responder.expectBox([&](ui::MessageBox&) {
        whileAsked = {progress.Label1.caption(), progress.Label5.caption(),
                      progress.Label3.caption()};
        saveBarSeen = progress.PBar3.reachable();
    });
    h.pressOk();
    std::vector<std::string> steps = h.stepTexts();
    const std::vector<std::string> analysis = {"图框分析(1/4)...",
                                               "图框分析(2/4)...",
                                               "图框分析(3/4)...",
                                               "当前文件图框分析处理进度(4/4)：0%",
                                               "当前文件图框分析处理进度(4/4)：33%",
                                               "当前文件图框分析处理进度(4/4)：66%",
                                               "当前文件图框分析处理进度(4/4)：100%"};
    auto first = std::find(steps.begin(), steps.end(), analysis[0]);
    ASSERT_NE(first, steps.end());
    EXPECT_THAT(std::vector<std::string>(first, first + analysis.size()),
                ElementsAreArray(analysis));
    EXPECT_THAT(whileAsked, ElementsAre("当前文件图框分析处理进度(4/4)：100%", "当前文件-->" + path,
                                        "Printing;Please wait ..."));
    // One large PDF: the window is too low to show the save bar.
    EXPECT_FALSE(saveBarSeen);
    EXPECT_EQ(h.form1().List3.list(h.form1().List3.listCount() - 1), "3 图框");
}

// "手工指定": the types and layers ticked in the title-block dialog decide what is scanned.
TEST(BatchFrames, TheTitleBlockDialogDecidesWhatIsAFrame) {
    struct Case {
        const char* what;
        std::vector<const char*> types; // the dialog's type boxes ticked
        std::vector<std::string> layers;
        std::vector<Frame> kept;
    };
    const Frame onTk{0, 0, 420, 297}, onOther{500, 0, 920, 297}, block{1000, 0, 1420, 297};
    const std::vector<Case> cases = {
        {"polylines on TK", {"juxing"}, {"TK"}, {onTk}},
        {"polylines on every layer", {"juxing"}, {}, {onTk, onOther}},
        {"polylines and blocks on TK", {"juxing", "tukuai"}, {"TK"}, {onTk, block}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunHarness h;
        DxfBuilder b;
        b.layer("TK").layer("OTHER");
        b.rect(0, 0, 420, 297, "TK");
        b.rect(500, 0, 920, 297, "OTHER");
        b.block("A3").rect(0, 0, 420, 297, "TK");
        b.model().insert("A3", 1000, 0, 1, 1, 0, "TK");
        h.list({h.save(b, "defined.dxf")});
        h.form1().modelprint.setValue(true);
        h.form1().tkzhiding.userClick();
        titleblocks::Form4& dialog = h.program->form4();
        for (const char* box : {"juxing", "tukuai", "sitiaoxian", "mianyu", "buzhidao"})
            static_cast<ui::CheckBox*>(dialog.find(box))->setValue(0);
        for (const char* box : c.types)
            static_cast<ui::CheckBox*>(dialog.find(box))->setValue(1);
        for (int row = 0; row < dialog.List1.listCount(); ++row)
            dialog.List1.setSelected(row, std::find(c.layers.begin(), c.layers.end(),
                                                    dialog.List1.list(row)) != c.layers.end());
        dialog.Command1_Click();
        h.watchPasses(1);
        h.pressOk();
        EXPECT_EQ(h.passes().size(), 1u);
        if (h.passes().size() != 1u)
            continue;
        EXPECT_THAT(h.passes()[0].frames, ElementsAreArray(c.kept));
    }
}

// "图框修正": texts are erased from the block definitions of the title blocks hit, so a title
// text standing out of its frame no longer widens the sheet.
TEST(BatchFrames, TitleBlockCorrectionTakesTextsOutOfFrameBlocks) {
    for (int correction : {0, 1}) {
        SCOPED_TRACE(correction ? "图框修正 ticked" : "图框修正 unticked");
        RunHarness h;
        DxfBuilder b;
        b.block("A3").rect(0, 0, 420, 297);
        b.text(380, 300, 20, "TITLE-OUTSIDE");
        b.rect(20, 20, 60, 60);
        b.model().insert("A3", 0, 0);
        h.list({h.save(b, "blocks.dxf")});
        h.form1().modelprint.setValue(true);
        h.form1().tkmodi.setValue(correction);
        h.watchPasses(1);
        h.pressOk();
        EXPECT_EQ(h.passes().size(), 1u);
        if (h.passes().size() != 1u)
            continue;
        EXPECT_EQ(h.passes()[0].frames.size(), 1u);
        if (h.passes()[0].frames.size() != 1u)
            continue;
        const Frame& frame = h.passes()[0].frames[0];
        if (correction)
            EXPECT_EQ(frame, (Frame{0, 0, 420, 297}));
        else
            EXPECT_GT(frame.y1, 300);
    }
}

// ---- Run start ------------------------------------------------------------------------------

TEST(BatchStart, AnEmptyListStopsAndASingleSheetSpaceHandsOverBeforeTheRunStarts) {
    RunHarness h;
    const std::string printLayer = h.frameLayer();
    h.list({});
    h.pressOk();
    EXPECT_THAT(h.boxTexts(), ElementsAre("没有选择需要打印的CAD文件，请选择..."));
    EXPECT_EQ(h.responder.boxes()[0].style, ui::mb::OkOnly | ui::mb::Information);

    DxfBuilder b = frameSet();
    h.list({h.save(b, "one.dxf")});
    h.form1().modelone.setValue(true);
    h.pressOk();
    EXPECT_EQ(h.frameLayer(), printLayer);
    EXPECT_FALSE(h.program->form5().visible());
    EXPECT_EQ(h.journalCount("SendCommand undo\rm\r"), 0);
}

TEST(BatchStart, TickedDrawingsArePlottedAloneEachRunWithItsOwnFrameLayer) {
    RunHarness h;
    std::vector<std::string> paths;
    for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) {
        DxfBuilder b;
        b.rect(0, 0, 420, 297);
        paths.push_back(h.save(b, name));
    }
    h.list(paths);
    h.form1().List2.setSelected(0, true);
    h.form1().List2.setSelected(2, true);
    h.form1().modelprint.setValue(true);
    h.pressOk();
    EXPECT_THAT(h.form1().List2.list(0), paths[0]);
    EXPECT_EQ(h.form1().List2.listCount(), 2);
    EXPECT_EQ(h.journalCount("Open " + paths[1]), 0);
    EXPECT_EQ(h.printer->pages().size(), 2u);
    const std::string first = h.frameLayer();
    EXPECT_THAT(first, ::testing::StartsWith("printok"));

    h.clock.advance(1000);
    h.pressOk();
    EXPECT_NE(h.frameLayer(), first);
}

// ---- Drawings that do not open, flat extents, too many lines, line-type scale ---------------

// Only the listed drawing is worked on: one that cannot be opened is reported with no sheet,
// and the drawing active meanwhile is neither plotted under its name nor closed.
TEST(BatchMended, ADrawingThatDoesNotOpenIsSkippedAndTheActiveOneIsLeftAlone) {
    RunHarness h;
    DxfBuilder other = frameSet(), good;
    good.rect(0, 0, 420, 297);
    const std::string otherPath = h.save(other, "other.dxf");
    const std::string goodPath = h.save(good, "good.dxf");
    const std::string missing = (h.driveFile("job") / "missing.dxf").string();
    const std::string damaged = (h.driveFile("job") / "damaged.dxf").string();
    app::testing::writeBytes(damaged, "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n");
    h.openBeforeRun(otherPath);
    h.list({missing, damaged, goodPath});
    h.form1().cadmulu.setValue(true);
    h.form1().modelprint.setValue(true);
    h.pressOk();

    output::Form11& report = h.program->form11();
    ASSERT_EQ(report.List2.listCount(), 3);
    EXPECT_EQ(report.List1.list(0), missing);
    EXPECT_EQ(report.List2.list(0), "0");
    EXPECT_EQ(report.List2.list(1), "0");
    EXPECT_EQ(report.List2.list(2), "1");
    EXPECT_EQ(h.program->ConvertedSheetCounts[1], "0");
    EXPECT_TRUE(fs::exists(h.driveFile("job/good.pdf")));
    EXPECT_FALSE(fs::exists(h.driveFile("job/missing.pdf")));
    EXPECT_FALSE(fs::exists(h.driveFile("job/damaged.pdf")));
    EXPECT_NE(h.server->drawing(otherPath), nullptr);
    EXPECT_EQ(h.journalCount("Close false " + otherPath), 0);
    EXPECT_EQ(h.program->form11().Label2.caption(), output::ReportFailureText);
}

// A file the CAD program refuses never comes: the run goes on with the next drawing at once,
// each refused file has its row "0", and the CAD program's log gives the time, path and reason.
TEST(BatchMended, RefusedDrawingsAreSkippedAtOnceWithTheirReasonsInTheLog) {
    RunHarness h;
    const fs::path log = h.platform.drive.toNative(
        "c:\\Users\\Morvane\\Application Data\\Autodesk\\CAD\\cad-server.log");
    h.server->setLogFile(log);
    DxfBuilder good;
    good.rect(0, 0, 420, 297);
    const std::string goodPath = h.save(good, "good.dxf");
    const std::string empty = (h.driveFile("job") / "empty.dxf").string();
    const std::string fake = (h.driveFile("job") / "fake.dwg").string();
    app::testing::writeBytes(empty, "");
    app::testing::writeBytes(fake, "AC101");
    h.list({empty, fake, goodPath});
    h.form1().cadmulu.setValue(true);
    h.form1().modelprint.setValue(true);
    const std::int64_t started = h.clock.tickCount();
    h.pressOk();

    // No wait for a drawing that cannot come (each had a minute).
    EXPECT_LT(h.clock.tickCount() - started, 10'000);
    output::Form11& report = h.program->form11();
    ASSERT_EQ(report.List2.listCount(), 3);
    EXPECT_EQ(report.List2.list(0), "0");
    EXPECT_EQ(report.List2.list(1), "0");
    EXPECT_EQ(report.List2.list(2), "1");
    EXPECT_TRUE(fs::exists(h.driveFile("job/good.pdf")));
    EXPECT_EQ(h.journalCount("ShellOpen " + empty) + h.journalCount("ShellOpen " + fake), 0);
    std::vector<std::string> lines;
    std::istringstream text(app::testing::readBytes(log));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0],
                ::testing::MatchesRegex("20[0-9-]+ [0-9:]+ .*empty\\.dxf: not opened: .+"));
    EXPECT_THAT(lines[1],
                ::testing::MatchesRegex("20[0-9-]+ [0-9:]+ .*fake\\.dwg: not opened: .+"));
}

// A drawing that is merely slow (the program's open failed, the shell brings it) is waited
// for, with the progress window naming it, and plotted as soon as it is there.
TEST(BatchMended, ASlowDrawingIsWaitedForUntilItComes) {
    RunHarness h;
    DxfBuilder good;
    good.rect(0, 0, 420, 297);
    const std::string path = h.save(good, "slow.dxf");
    h.list({path});
    h.form1().cadmulu.setValue(true);
    h.form1().modelprint.setValue(true);
    h.server->failMemberCalls("Open", {1});
    std::vector<std::string> named;
    bool okOperableWhileWaiting = false, awaitedShown = false;
    h.recorderWatch([&](ui::Form& form) {
        if (form.name() != "Form5")
            return;
        named.push_back(h.program->form5().Label5.caption());
        if (h.program->form5().Label1.caption() == "当前文件打印进度：正在等待CAD打开文件...") {
            awaitedShown = true;
            okOperableWhileWaiting = okOperableWhileWaiting || h.form1().print.enabled();
        }
    });
    const std::int64_t slept = h.clock.slept();
    const int rounds = h.eventRounds();
    h.pressOk();

    EXPECT_EQ(h.journalCount("ShellOpen " + path), 1);
    EXPECT_EQ(h.program->form11().List2.list(0), "1");
    EXPECT_THAT(named, ::testing::Contains("当前文件-->" + path));
    // The windows work while the run waits, but no second run can start.
    EXPECT_TRUE(awaitedShown);
    EXPECT_FALSE(okOperableWhileWaiting);
    EXPECT_TRUE(h.form1().print.enabled());
    // The shell's open takes half a second; the wait ends with it.
    EXPECT_LT(h.clock.slept() - slept, hosts::cad::CadServer::kShellOpenDelayMs + 1500);
    const int slowRounds = h.eventRounds() - rounds;

    // The windows could repaint every few tens of milliseconds of that wait: the same run
    // of a drawing that opens at once has that many rounds less.
    const int fastStart = h.eventRounds();
    h.clock.advance(1000);
    h.pressOk();
    ASSERT_EQ(h.program->form11().List2.list(0), "1");
    EXPECT_GE(slowRounds - (h.eventRounds() - fastStart),
              hosts::cad::CadServer::kShellOpenDelayMs / platform::WaitCheckMs - 2);
}

// With the built-in hosts each wait of a run ends as soon as what it waits for is there: a
// drawing's run sleeps almost nothing.
TEST(BatchMended, ADrawingsRunSleepsAlmostNothingWithTheBuiltInHosts) {
    RunHarness h;
    std::vector<std::string> paths;
    for (int n = 0; n < 3; ++n) {
        DxfBuilder b = frameSet();
        paths.push_back(h.save(b, "set" + std::to_string(n) + ".dxf"));
    }
    h.list(paths);
    h.form1().cadmulu.setValue(true);
    h.form1().modelprint.setValue(true);
    const std::int64_t slept = h.clock.slept();
    const int registryWrites = h.platform.registry.fileWrites();
    h.pressOk();

    // Nothing of the registry changes in a run, so its file is not written.
    EXPECT_EQ(h.platform.registry.fileWrites(), registryWrites);
    ASSERT_EQ(h.program->form11().List2.listCount(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(h.program->form11().List2.list(n), "4");
    // The printer's save and Timer2's round of its watch are what is left.
    EXPECT_LT((h.clock.slept() - slept) / 3, 500);
}

// Extents without width or height give no grid: the first layout of a run at the slow speed
// still ends its scan, with one line along each edge of the extents each way.
TEST(BatchMended, FlatExtentsAreScannedAlongTheirEdgesOnly) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        RunHarness h;
        DxfBuilder b;
        vertical ? b.line(50, 0, 50, 300) : b.line(0, 50, 400, 50);
        h.list({h.save(b, "flat.dxf")});
        h.form1().Sd1.setValue(1);
        h.form1().modelprint.setValue(true);
        h.responder.expectBox(ui::mb::IdRetry); // the drawing again, then the run ends
        h.responder.expectBox(ui::mb::IdCancel);
        h.pressOk();
        EXPECT_EQ(h.journalCount("Select 1 p1p2"), 8);
        EXPECT_THAT(h.boxTexts(), ElementsAre(_, HasSubstr("1.图框没有被识别")));
    }
}

// Whichever command of a layout pass the CAD program fails, a drawing open before the run
// keeps its layers and its entities on theirs.
TEST(BatchMended, AFailedCommandStillTakesTheLayoutPassBack) {
    for (int failing = 1; failing <= 12; ++failing) {
        SCOPED_TRACE(failing);
        RunHarness h;
        DxfBuilder a = layoutSet();
        const std::string open = h.save(a, "open.dxf");
        h.openBeforeRun(open);
        const std::vector<std::string> layersBefore = h.layers(open);
        std::map<hosts::cad::Handle, std::string> entityLayers;
        for (const hosts::cad::Entity& e : h.server->drawing(open)->entities)
            entityLayers[e.handle] = e.layer;
        h.list({open});
        h.form1().modellayoutprint.setValue(true);
        h.server->failMemberCalls("SendCommand", {failing});
        h.pressOk();

        ASSERT_NE(h.server->drawing(open), nullptr);
        EXPECT_EQ(h.layers(open), layersBefore);
        for (const hosts::cad::Entity& e : h.server->drawing(open)->entities)
            EXPECT_EQ(e.layer, entityLayers[e.handle]) << e.handle;
    }
}

// More than 20000 lines ask first; Cancel ends the run with the drawing taken back to where the
// layout pass began, Retry goes on.
struct TooManyLinesAnswer {
    const char* name;
    int answer;
    friend void PrintTo(const TooManyLinesAnswer& row, std::ostream* out) { *out << row.name; }
};

class BatchMendedTooManyLines : public ::testing::TestWithParam<TooManyLinesAnswer> {};

TEST_P(BatchMendedTooManyLines, CancelAtTooManyLinesLeavesTheDrawingAsItWas) {
    const TooManyLinesAnswer& c = GetParam();
    RunHarness h;
    DxfBuilder b;
    b.layer("TK");
    b.layer("printok100");
    b.rect(0, 0, 420, 297, "TK");
    for (int k = 0; k < 20001; ++k)
        b.line(k, 0, k, 10, "printok100");
    b.layout("Layout1", 1);
    const std::string path = h.save(b, "dense.dxf");
    h.openBeforeRun(path);
    const std::vector<std::string> layersBefore = h.layers(path);
    h.list({path});
    h.form1().modelprint.setValue(true);
    h.responder.expectBox(c.answer);
    h.pressOk();

    EXPECT_GE(h.responder.boxes().size(), 1u);
    if (h.responder.boxes().size() < 1u)
        return;
    const ui::BoxRecord& box = h.responder.boxes()[0];
    EXPECT_EQ(box.title, "Fennory");
    EXPECT_EQ(box.style, ui::mb::RetryCancel | ui::mb::Critical | ui::mb::DefaultButton2);
    EXPECT_THAT(box.text, ::testing::StartsWith("请注意：需要打印的CAD文件图元过多；"));
    const hosts::cad::Document& drawing = *h.server->drawing(path);
    EXPECT_EQ(h.layers(path), layersBefore);
    for (const hosts::cad::Entity& e : drawing.entities)
        EXPECT_TRUE(e.layer == "TK" || e.layer == "printok100") << e.layer;
    if (c.answer == ui::mb::IdCancel) {
        EXPECT_FALSE(h.program->form5().visible());
        EXPECT_EQ(h.printer->pages().size(), 0u);
    } else {
        EXPECT_EQ(h.printer->pages().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(, BatchMendedTooManyLines,
                         ::testing::Values(TooManyLinesAnswer{"cancel", ui::mb::IdCancel},
                                           TooManyLinesAnswer{"retry", ui::mb::IdRetry}),
                         tests::RowName());

TEST(BatchMended, TheLineTypeScaleIsSentOnlyAsAPositiveNumber) {
    struct Case {
        const char* text;
        const char* sent; // nullptr: no lts command
    };
    for (Case c : {Case{"0.03", "lts\r0.03\r"}, Case{" 2 ", "lts\r2\r"}, Case{"0", nullptr},
                   Case{"-1", nullptr}, Case{"abc", nullptr}, Case{"", nullptr}}) {
        SCOPED_TRACE("\"" + std::string(c.text) + "\"");
        RunHarness h;
        DxfBuilder b;
        b.rect(0, 0, 420, 297);
        h.list({h.save(b, "lts.dxf")});
        h.form1().modelprint.setValue(true);
        h.form1().xxb1.setValue(1);
        h.form1().xxbili.setText(c.text);
        h.pressOk();
        int sent = 0;
        for (const std::string& line : h.server->journal())
            sent += line.rfind("SendCommand lts", 0) == 0;
        EXPECT_EQ(sent, c.sent ? 1 : 0);
        if (c.sent)
            EXPECT_EQ(h.journalCount(std::string("SendCommand ") + c.sent), 1);
        EXPECT_EQ(h.form1().xxb1.value(), *c.text ? 1 : 0);
    }
}

} // namespace
} // namespace morvane::runs::batch::testing
