// The sheet set SS1 of a layout pass: every frame on the run's frame layer, or the frames the
// user picks for a part print of one drawing; the no-frame question, the sheet-count
// confirmation, and the rebuild of corrected block frames as plain rectangles.

#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/sheet_steps.h"
#include "output/pdf_collection.h"
#include "output/print_progress.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "runs/batch/batch_run.h"
#include "titleblocks/choice_dialogs.h"
#include "ui/runtime.h"

#include <algorithm>
#include <string>
#include <vector>

namespace morvane::runs::batch {

using app::metOrFailed;
using app::need;
using app::skip;
using app::valueOr;
namespace steps = frames::sheet_steps;

namespace {

constexpr const char* MakerContactNumber = "800012345";
constexpr int NoFrameSweeps = 101;
constexpr int ConfirmCancelSweeps = 10;
constexpr int RebuildColour = 3;
constexpr int RebuildTableFrames = 500;
// The longest the printer may take to finish a job that is thrown away.
constexpr int DiscardSettleMs = 2000;

std::string noFrameText() {
    return std::string(
               "请注意：\r\n\r\n1.图框没有被识别-->务必先手工干预完全打开CAD文件，再点击《重试》"
               "\r\n\r\n2.解决办法请见软件使用说明7.4或咨询软件作者.QQ:") +
           MakerContactNumber;
}

std::string confirmText(int sheets) {
    return "当前文件识别-" + std::to_string(sheets) +
           "-页\r\n\r\n是否继续打印\r\n\r\n如识别图框不正确，请调整速度重试";
}

void startCompanion(app::Program& program) {
    skip([&] { app::shellOpen(program, program.programFile(app::CompanionExe).string()); });
}

} // namespace

// The sheets a failed try sent to the PDF printer would open the drawing's PDF ahead of the
// retry's: the printer's job is ended and the file it saved thrown away. A printer, or the
// one large PDF of every drawing, cannot take pages back.
void BatchRun::DiscardDrawingPages() {
    app::Program& p = program();
    if (DrawingPageCount > 0 && output::selectedPdfMode(p)) {
        output::ClosePdfPrinterWindow(p);
        output::waitForPrinterToFinish(p, DiscardSettleMs);
        skip([&] { p.form1().pdfdelete_Click(); });
    }
    std::fill(p.RotatePages.begin() + 1, p.RotatePages.end(), 0);
}

PassOutcome BatchRun::SheetSetSelection() {
    app::Form1& f = form1();
    ui::Runtime& runtime = program().runtime();
    if (!doc)
        return PassOutcome::EndRunEarly;
    cad::SelectionSetPtr ss1 = steps::freshSet(*doc, "SS1");
    // Of this layout only: the others' entities are no sheets of this pass.
    const std::vector<int> codes{-4, 8, 410, -4};
    const std::vector<std::string> values{"<And",
                                          valueOr([&] { return f.Text2.text(); }, std::string()),
                                          steps::layoutFilterValue(LayoutName), "And>"};

    bool pickOnScreen = f.partprint.value() && f.List2.listCount() == 1;
    if (!pickOnScreen) {
        skip([&] { need(ss1).Select(cad::acSelectionSetAll, {}, {}, codes, values); });
    } else {
        app::endCompanion(program());
        runtime.msgBox("请在CAD中选择需要打印的区域", ui::mb::OkOnly | ui::mb::Information,
                       app::ProgramTitle);
        skip([&] { need(ss1).SelectOnScreen(codes, values); });
        startCompanion(program());
    }
    SheetCount = valueOr([&] { return need(ss1).Count(); }, 0);

    if (SheetCount == 0) {
        steps::undoBack(*doc);
        skip([&] { need(acad).SetVisible(true); });
        for (int n = 0; n < NoFrameSweeps; ++n)
            steps::deleteWorkSets(*doc);
        int answer = runtime.msgBox(noFrameText(),
                                    ui::mb::RetryCancel | ui::mb::Critical | ui::mb::DefaultButton2,
                                    app::ProgramTitle);
        if (answer != ui::mb::IdRetry)
            return PassOutcome::EndRunEarly;
        // The drawing is plotted again from page 1: its turned pages start afresh too.
        DiscardDrawingPages();
        return PassOutcome::RetryDrawing;
    }

    if (f.pagecount1.value() == 1) {
        int answer = runtime.msgBox(confirmText(SheetCount), ui::mb::OkCancel, app::ProgramTitle);
        if (answer == ui::mb::IdCancel) {
            for (int n = 0; n < ConfirmCancelSweeps; ++n) {
                app::KillProcessByName(program(), app::CompanionExe);
                steps::deleteWorkSets(*doc);
            }
            skip([&] { program().form5().hide(); });
            skip([&] { f.show(); });
            steps::undoBack(*doc);
            return PassOutcome::EndRun;
        }
    }

    skip([&] { program().form5().show(); });
    skip([&] { program().form5().Timer1.setEnabled(true); });
    if (BlockFrameCorrection == 1)
        FrameRectangleRebuild();
    return PassOutcome::Continue;
}

// Corrected block frames are redrawn as rectangles on a frozen layer of their own, so that
// the plot windows come from the frames' outlines and the rectangles themselves do not plot.
void BatchRun::FrameRectangleRebuild() {
    cad::Document& d = need(doc);
    const std::string layoutName = valueOr([&] { return need(layout).Name(); }, std::string());
    const int frames = std::min(SheetCount, RebuildTableFrames);
    std::vector<std::vector<double>> outlines(frames, std::vector<double>(10, 0.0));
    cad::SelectionSetPtr ss1 =
        valueOr([&] { return d.SelectionSets()->Item("SS1"); }, cad::SelectionSetPtr());
    for (int k = 0; k < frames; ++k) {
        skip([&] {
            cad::EntityPtr member = need(ss1).Item(k);
            if (!steps::onLayout(d, need(member), layoutName))
                return;
            cad::Point3 lo, hi;
            member->GetBoundingBox(lo, hi);
            outlines[k] = {lo.x, lo.y, hi.x, lo.y, hi.x, hi.y, lo.x, hi.y, lo.x, lo.y};
        });
    }

    steps::deleteSet(d, "SS1");
    steps::undoBack(d);
    // Without a mark the rebuilt frames could not be taken back: none is made.
    if (!steps::undoMark(d))
        return;
    const std::string rebuildLayer = "Hobrant" + RunStamp;
    skip([&] { d.Layers()->Add(rebuildLayer); });
    const bool modelSpace = metOrFailed([&] { return need(layout).TabOrder() == 0; });
    for (const std::vector<double>& outline : outlines) {
        skip([&] {
            cad::BlockPtr space = modelSpace ? d.ModelSpace() : d.PaperSpace();
            cad::EntityPtr rectangle = need(space).AddLightWeightPolyline(outline);
            skip([&] { need(rectangle).SetLayer(rebuildLayer); });
            skip([&] { need(d.Layers()->Item(rebuildLayer)).SetFreeze(true); });
            skip([&] { need(rectangle).SetColor(RebuildColour); });
        });
    }

    cad::SelectionSetPtr rebuilt = steps::freshSet(d, "SS1");
    skip([&] {
        need(rebuilt).Select(cad::acSelectionSetAll, {}, {}, std::vector<int>{8},
                             std::vector<std::string>{rebuildLayer});
    });
}

} // namespace morvane::runs::batch
