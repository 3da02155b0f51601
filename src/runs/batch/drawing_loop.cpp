// One entry of the drawing list: open or activate the drawing, walk its layouts in tab order
// within the chosen plot space, prepare each layout pass and take its changes back afterwards,
// close the drawing when the run opened it, and give the CAD program back after the last one.
#include "runs/batch/batch_run.h"

#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/sheet_steps.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "titleblocks/choice_dialogs.h"
#include "ui/runtime.h"

#include <charconv>
#include <cmath>
#include <string>

namespace morvane::runs::batch {

using app::metOrFailed;
using app::need;
using app::skip;
using app::valueOr;

using app::findDocument;

namespace {

constexpr int AttachRetryMs = 1000;
constexpr int OpenCheckMs = 1000;
// How long a listed drawing may take to appear and load before the run skips it.
constexpr int OpenChecks = 60;
constexpr int DocumentSearchPasses = 4;
constexpr int CleanUpRounds = 11;
const std::string UnreadableExtentsText =
    "无法读取CAD文件的图形范围，图框无法识别，该文件没有打印或转换：\r\n\r\n";
constexpr const char* AwaitedDrawingText = "当前文件打印进度：正在等待CAD打开文件...";
constexpr const char* FirstDrawingConfirmation =
    "请确认第一个CAD文件已经完全打开再点击<确定>\r\n"
    "有时因为字体不全、显示代理等原因导致CAD不能自动完全打开";

// The running CAD program; waits for it without a limit, as the run cannot go on without it.
cad::ApplicationPtr attach(platform::Clock& clock) {
    for (;;) {
        auto app = app::attachOnce();
        if (app)
            return app;
        platform::waitUntil(clock, AttachRetryMs, [] { return app::attachOnce() != nullptr; });
    }
}

// The comparison is exact, letter case included. A list whose count cannot be read is treated as
// empty.
bool listed(ui::ListBox& list, const std::string& text) {
    int count = valueOr([&] { return list.listCount(); }, 0);
    for (int i = 0; i < count; ++i)
        if (valueOr([&] { return list.list(i); }, std::string()) == text)
            return true;
    return false;
}

// A number as the line-type scale command takes it: the shortest text that reads back equal.
std::string numberText(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough and ec needs no
    // check.
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

// The text of the line-type scale box as a positive number; nothing otherwise.
std::optional<double> lineTypeScale(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data() + first, text.data() + last + 1, value);
    // The number must fill everything between the outer spaces: " 2.5 " gives 2.5, while "2.5x"
    // stops at the x and gives nothing. from_chars also reads "inf" and "nan", which isfinite
    // turns away.
    if (ec != std::errc() || end != text.data() + last + 1 || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

PassOutcome BatchRun::ProcessDrawing() {
    app::Form1& f = form1();

    // The canonical paper name at the index of the shown one.
    int papers = valueOr([&] { return f.cboPaperSize.listCount(); }, 0);
    for (int i = 0; i < papers; ++i)
        skip([&] {
            if (f.cboPaperSize.list(i) == f.cboPaperSize.text()) {
                f.cboPaperSize.setListIndex(i);
                f.userpaper.setListIndex(i);
            }
        });
    BeginDrawing();
    const bool last = DrawingIndex == valueOr([&] { return f.List2.listCount(); }, 0) - 1;
    for (;;) {
        if (!OpenListedDrawing()) {
            // Skipped: nothing plotted, so its PDF step reports it as not converted.
            if (last)
                GiveCadBack();
            DrawingPdfStep();
            return PassOutcome::Continue;
        }
        PassOutcome outcome = LayoutPasses();
        if (outcome == PassOutcome::RetryDrawing)
            continue;
        if (outcome == PassOutcome::EndRunEarly || outcome == PassOutcome::EndRunEarlyHideProgress)
            EndRunEarly(outcome == PassOutcome::EndRunEarlyHideProgress);
        if (outcome != PassOutcome::Continue)
            return outcome;
        break;
    }
    CloseListedDrawing();
    if (last)
        GiveCadBack();
    DrawingPdfStep();
    return PassOutcome::Continue;
}

void BatchRun::BeginDrawing() {
    app::Form1& f = form1();
    // Entry 0 is left alone, so RotatePages must hold at least one entry for begin() + 1 to be
    // valid.
    std::fill(program_.RotatePages.begin() + 1, program_.RotatePages.end(), 0);
    skip([&] { f.pdfdelete_Click(); });
    skip([&] { f.List2.setListIndex(DrawingIndex); });
    // Reset here and not in OpenListedDrawing: on a retry the drawing is found already open, and
    // the run must still know that it opened it.
    OpenedByRun = false;
    DrawingSheetsRefused = 0;
}

bool BatchRun::OpenListedDrawing(bool confirmFirst) {
    app::Program& program = program_;
    app::Form1& f = form1();
    platform::Clock& clock = program.clock();

    DrawingPath = valueOr([&] { return f.List2.list(DrawingIndex); }, std::string());
    DrawingPageCount = 0;
    doc = nullptr;

    acad = attach(clock);
    cad::DocumentPtr found;
    for (int pass = 0; pass < DocumentSearchPasses; ++pass) {
        found = findDocument(*acad, DrawingPath);
        if (found)
            skip([&] { found->Activate(); });
    }
    bool refused = false;
    if (!found && !DrawingPath.empty()) {
        OpenedByRun = true;
        // The shell only when the program's open fails: a second open arriving after the
        // drawing was closed would leave it open again.
        refused = app::openDrawing(program, acad, DrawingPath) == app::DrawingOpen::Refused;
    }
    skip([&] { program.form5().PBar3.setValue(0); });
    skip([&] { program.form5().PBar3.refresh(); });
    // A file the CAD program cannot read never comes: the run goes on with the next drawing
    // (the program's log gives the reason).
    if (refused)
        return false;

    // Only the document of the listed path is worked on: another drawing that happens to be
    // active is never plotted or closed in its place.
    for (int check = 0; check < OpenChecks; ++check) {
        acad = attach(clock);
        WasOpen = listed(f.openfile, DrawingPath);
        if (cad::DocumentPtr document = findDocument(*acad, DrawingPath)) {
            skip([&] { document->Activate(); });
            if (confirmFirst)
                program.runtime().msgBox(FirstDrawingConfirmation,
                                         ui::mb::OkOnly | ui::mb::Information, app::ProgramTitle);
            if (valueOr([&] { return need(document->Layouts()).Count(); }, 0) > 0) {
                doc = document;
                return true;
            }
        }
        if (check == 0)
            ShowDrawingAwaited();
        platform::waitUntil(clock, OpenCheckMs, [&] { return app::drawingReady(DrawingPath); });
    }
    return false;
}

// While the run waits for a drawing to open, the progress window names it.
void BatchRun::ShowDrawingAwaited() {
    output::Form5& progress = program_.form5();
    const int drawings = valueOr([&] { return form1().List2.listCount(); }, 0);
    skip([&] { progress.Label5.setCaption("当前文件-->" + DrawingPath); });
    skip([&] { progress.Label1.setCaption(AwaitedDrawingText); });
    skip([&] {
        progress.Label2.setCaption("总文件打印进度：第" + std::to_string(DrawingIndex + 1) +
                                   "个文件/共" + std::to_string(drawings) + "个文件)");
    });
    skip([&] { progress.Label1.refresh(); });
    skip([&] { progress.Label2.refresh(); });
    skip([&] { progress.Label5.refresh(); });
}

PassOutcome BatchRun::LayoutPasses() {
    app::Form1& f = form1();
    int layoutCount = valueOr([&] { return need(doc->Layouts()).Count(); }, 0);
    FirstTabOrder = 0;
    // With -1 the loop below does not run, so a drawing with no plot space chosen gets no pass.
    // For four layouts, model space included, the ranges are 0 to 0 for the model, 1 to 3 for
    // layouts and 0 to 3 for both.
    LastTabOrder = -1;
    if (f.modelprint.value()) {
        LastTabOrder = 0;
    } else if (f.layoutprint.value()) {
        FirstTabOrder = 1;
        LastTabOrder = layoutCount - 1;
    } else if (f.modellayoutprint.value()) {
        LastTabOrder = layoutCount - 1;
    }
    // Zeroed on each entry, so a retried drawing does not count the sheets of its earlier attempt
    // again.
    DrawingSheetTotal = 0;
    LayoutSheetsTaken = 0;
    DrawingSheetsRefused = 0;

    for (int t = FirstTabOrder; t <= LastTabOrder; ++t) {
        layout = LayoutOfTab(t, layoutCount);
        // When PrepareLayout fails there is no undo mark to go back to, so CleanUpLayout must not
        // run for that layout.
        if (!layout || !PrepareLayout())
            continue;
        PassOutcome outcome = LayoutPass();
        // Giving up is turned into Continue after the clean-up, so ProcessDrawing still closes the
        // drawing and runs its PDF step. Layouts not yet reached are left out.
        if (outcome == PassOutcome::SkipDrawing) {
            CleanUpLayout();
            SkipUnscannableDrawing();
            return PassOutcome::Continue;
        }
        if (outcome != PassOutcome::Continue)
            return outcome;
        CleanUpLayout();
    }
    return PassOutcome::Continue;
}

cad::LayoutPtr BatchRun::LayoutOfTab(int tabOrder, int layoutCount) {
    titleblocks::laysel& choice = program_.laysel();
    const bool chosenOnly = form1().layselect.value() == 1;
    cad::LayoutsPtr layouts = valueOr([&] { return need(doc).Layouts(); }, cad::LayoutsPtr());
    // The position in the collection need not be the tab order, so each layout is asked for its
    // own.
    for (int d = 0; d < layoutCount; ++d) {
        cad::LayoutPtr item = valueOr([&] { return need(layouts).Item(d); }, cad::LayoutPtr());
        if (!item || !metOrFailed([&] { return item->TabOrder() == tabOrder; }))
            continue;
        if (chosenOnly && !metOrFailed([&] { return listed(choice.List2, item->Name()); }))
            continue;
        return item;
    }
    return nullptr;
}

bool BatchRun::PrepareLayout() {
    app::Form1& f = form1();
    cad::Document& d = *doc;
    skip([&] { d.SetActiveLayout(layout); });
    plot = valueOr([&] { return d.Plot(); }, cad::PlotPtr());
    LayoutName = valueOr([&] { return layout->Name(); }, std::string());
    LayoutTabOrder = valueOr([&] { return layout->TabOrder(); }, 0);
    skip([&] { d.SetVariable("BACKGROUNDPLOT", std::int32_t{0}); });
    skip([&] { d.SendCommand("_zoom\re\r"); });
    skip([&] { d.SendCommand("ucs\rw\r"); });
    if (!frames::sheet_steps::undoMark(d))
        return false;
    if (f.xxb1.value() == 1)
        if (std::optional<double> scale = lineTypeScale(f.xxbili.text()))
            skip([&] { d.SendCommand("lts\r" + numberText(*scale) + "\r"); });

    cad::LayersPtr layers = valueOr([&] { return d.Layers(); }, cad::LayersPtr());
    skip([&] { need(layers).Add("printok100"); });
    skip([&] { need(layers).Add("printok101"); });
    LayoutStampLayer = TimeStamp();
    skip([&] { need(layers).Add(LayoutStampLayer); });
    skip([&] { need(layers).Add(f.Text2.text()); });
    skip([&] { need(need(layers).Item(LayoutStampLayer)).SetFreeze(true); });
    return true;
}

// The order is fixed, as each step works on the result of the one before: scan hits and line-pair
// rectangles become candidates in SS2, the kept frames become the sheets of SS1, and these are
// ranked before they are plotted.
PassOutcome BatchRun::LayoutPass() {
    if (!TitleBlockScan())
        return PassOutcome::SkipDrawing;
    if (PassOutcome outcome = LinePairRectangles(); outcome != PassOutcome::Continue)
        return outcome;
    CandidateFrames();
    FrameEliminationPass();
    if (PassOutcome outcome = SheetSetSelection(); outcome != PassOutcome::Continue)
        return outcome;
    LayerPlotRules();
    SheetOrder();
    SheetPlotting();
    return PassOutcome::Continue;
}

void BatchRun::SkipUnscannableDrawing() {
    DiscardDrawingPages();
    DrawingPageCount = DrawingSheetTotal = LayoutSheetsTaken = DrawingSheetsRefused = 0;
    program_.runtime().msgBox((ScanRefusal.empty() ? UnreadableExtentsText : ScanRefusal) +
                                  DrawingPath,
                              ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
}

void BatchRun::CleanUpLayout() {
    for (int round = 0; round < CleanUpRounds; ++round)
        frames::sheet_steps::deleteWorkSets(*doc);
    SS2 = nullptr;
    frames::sheet_steps::undoBack(*doc);
}

void BatchRun::CloseListedDrawing() {
    WasOpen = listed(form1().openfile, DrawingPath);
    if (OpenedByRun && !WasOpen)
        skip([&] { need(doc).Close(false, DrawingPath); });
}

void BatchRun::GiveCadBack() {
    platform::Clock& clock = program_.clock();
    acad = app::attachOnce();
    // A program that does not answer is given its time before the run leaves it.
    if (!acad) {
        platform::waitUntil(clock, 2 * AttachRetryMs, [] { return false; });
        return;
    }
    app::Form1& f = form1();
    std::string first = valueOr([&] { return f.openfile.list(0); }, std::string());
    if (!first.empty())
        if (cad::DocumentPtr document = findDocument(*acad, first))
            skip([&] { document->Activate(); });
    skip([&] { acad->SetVisible(true); });
}

// Touches only the companion and the progress window; an open drawing and the CAD program stay as
// they are.
void BatchRun::EndRunEarly(bool hideProgress) {
    skip([&] { app::endCompanion(program_); });
    if (hideProgress)
        skip([&] { program_.form5().hide(); });
}

} // namespace morvane::runs::batch
