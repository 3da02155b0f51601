// The OK click up to the head of the drawing loop: the companion, the drawings open in the
// CAD program, the current-drawing rule, the empty-list stop, the handover to the single-sheet
// runs, the run's frame layer, the progress window, the pruned list and the PDF names.
#include "runs/batch/batch_run.h"

#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/pdf_collection.h"
#include "output/print_progress.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "ui/runtime.h"

#include <chrono>
#include <ctime>
#include <string>

namespace morvane::runs::batch {

using app::skip;
using app::valueOr;

namespace {

constexpr int ProgressHeightOnePdf = 1515;
constexpr int ProgressHeight = 2115;
constexpr int ProgressWidth = 5190;
// An open-drawing row this short cannot be a drawing's full path.
constexpr std::size_t ShortestActivePath = 10;

std::size_t characterCount(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

void startCompanion(app::Program& program) {
    skip([&] { app::shellOpen(program, program.programFile(app::CompanionExe).string()); });
}

// Keeps the ticked entries when any is ticked; with none ticked every entry is plotted.
void pruneUnticked(ui::ListBox& list) {
    if (valueOr([&] { return list.selCount(); }, 0) == 0)
        return;
    for (int i = valueOr([&] { return list.listCount(); }, 0) - 1; i >= 0; --i)
        if (!valueOr([&] { return list.selected(i); }, true))
            skip([&] { list.removeItem(i); });
}

void planPdfNames(app::Program& program) {
    std::optional<output::PdfMode> mode = output::selectedPdfMode(program);
    if (!mode)
        return;
    app::Form1& f = program.form1();
    output::RotatePDF& names = program.rotatePdf();
    program.PdfsWrittenThisRun.clear();
    skip([&] { names.List1.clear(); });
    skip([&] { names.List2.clear(); });
    skip([&] { names.List1.refresh(); });
    skip([&] { names.List2.refresh(); });
    int count = valueOr([&] { return f.List2.listCount(); }, 0);
    for (int i = 0; i < count; ++i) {
        if (*mode == output::PdfMode::ChosenFolder)
            skip([&] { f.Timer2.setEnabled(false); });
        skip([&] {
            names.List1.addItem(
                output::TargetPdfPath(f.List2.list(i), *mode, program.PdfOutputFolder));
        });
    }
}

} // namespace

BatchRun::BatchRun(app::Program& program) : program_(program) {}

app::Form1& BatchRun::form1() const {
    return program_.form1();
}

// The date and time as digits only: the separators of a date-time text taken out.
std::string BatchRun::TimeStamp() const {
    std::time_t t = std::chrono::system_clock::to_time_t(program_.clock().now());
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

bool BatchRun::RunStart() {
    app::Program& program = program_;
    app::Form1& f = form1();
    ui::Runtime& runtime = program.runtime();

    if (f.xxbili.text().empty())
        f.xxb1.setValue(0);
    startCompanion(program);
    f.ListOpenDocuments();
    if (f.zhiding.value())
        f.quanzidong.setValue(true);
    program.form11().List2.clear();
    program.RefusedSheetCounts.fill(0);
    if (f.dqw.value() == 1 && f.openfile.listCount() > 0 &&
        characterCount(f.openfile.list(0)) > ShortestActivePath)
        f.ListActiveDrawing();
    if (f.List2.listCount() == 0) {
        runtime.msgBox("没有选择需要打印的CAD文件，请选择...", ui::mb::OkOnly | ui::mb::Information,
                       app::ProgramTitle);
        return false;
    }
    f.ListOpenDocuments();
    // Every run needs its PDF folder in the chosen-folder mode, and an empty printer in the
    // per-drawing modes.
    if (!output::ensurePdfOutputFolder(program))
        return false;
    if (output::selectedPdfMode(program) && !output::ensureEmptyPdfPrinter(program))
        return false;
    if (f.modelone.value()) {
        f.moxingd_Click();
        return false;
    }
    if (f.layoutone.value()) {
        f.bujud_Click();
        return false;
    }

    RunStamp = TimeStamp();
    RunFrameLayer = "printok" + RunStamp;
    f.Text2.setText(RunFrameLayer);
    return PrepareRun(ProgressWidth);
}

bool BatchRun::PrepareRun(std::optional<int> progressWidth) {
    app::Program& program = program_;
    app::Form1& f = form1();

    // From here on every step runs with errors ignored.
    output::Form5& progress = program.form5();
    skip([&] { progress.beginRun(); });
    skip([&] { progress.show(); });
    skip([&] { progress.PBar2.setValue(0); });
    skip([&] { progress.PBar2.setMax(f.List2.listCount()); });
    skip([&] { progress.PBar2.refresh(); });
    skip([&] { program.form11().hide(); });
    skip([&] { f.setWindowState(ui::WindowState::Minimized); });
    if (progressWidth)
        skip([&] {
            progress.setWindowSize(*progressWidth,
                                   f.onepdf.value() ? ProgressHeightOnePdf : ProgressHeight);
        });
    skip([&] { pruneUnticked(f.List2); });
    skip([&] { program.form11().List1.clear(); });
    planPdfNames(program);
    skip([&] { f.File1.refresh(); });
    skip([&] { f.pdfdelete_Click(); });
    skip([&] { progress.Label3.setCaption("Printing;Please wait ..."); });
    try {
        f.List2.setListIndex(0);
    } catch (const platform::ServiceError&) {
        program.runtime().msgBox("没有选择文件，请重新选择", ui::mb::OkOnly, app::ProgramTitle);
        return false;
    }
    return true;
}

void BatchRun::run() {
    if (!RunStart())
        return;
    const int count = valueOr([&] { return form1().List2.listCount(); }, 0);
    {
        // The run's waits let the windows work: no second run meanwhile.
        output::RunWaitLock lock(form1());
        for (DrawingIndex = 0; DrawingIndex < count; ++DrawingIndex)
            if (ProcessDrawing() != PassOutcome::Continue)
                return;
    }
    EndOfRun();
}

} // namespace morvane::runs::batch

namespace morvane::app {

void Form1::print_Click() {
    runs::batch::BatchRun(program).run();
}

} // namespace morvane::app
