// After each drawing: its PDF taken from the printer's auto-save folder (in the per-drawing
// PDF modes) and its page list of turned sheets. After the last drawing: the windows given
// back, the report or the closing message, the rotation batch and the report's verdict.

#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/pdf_collection.h"
#include "output/rotation_batch.h"
#include "output/windows.h"
#include "runs/batch/batch_run.h"
#include "ui/runtime.h"

#include <string>

namespace morvane::runs::batch {

using app::skip;

namespace {

// A drawing that plotted nothing gives the printer no job: it is reported as not converted.
void recordNothingPlotted(app::Program& program, int drawingIndex, const std::string& path) {
    skip([&] { program.form11().List1.addItem(path); });
    skip([&] { program.form11().List2.addItem("0"); });
    output::forgetPlannedPdf(program, drawingIndex);
    if (drawingIndex < 0 || drawingIndex >= static_cast<int>(program.ConvertedFileNames.size()))
        return;
    program.ConvertedFileNames[drawingIndex] = path;
    program.ConvertedSheetCounts[drawingIndex] = "0";
}

} // namespace

void BatchRun::DrawingPdfStep() {
    app::Program& p = program();
    // "布局多图" reports the pages of all layouts, the other spaces the last layout's sheets:
    // only what the device took.
    CollectPdf(form1().layoutprint.value() ? DrawingSheetTotal : LayoutSheetsTaken,
               output::PrinterPause::Sleep);
    output::recordRotationPageList(p, DrawingPageCount);
}

void BatchRun::CollectPdf(int sheets, output::PrinterPause pause) {
    app::Program& p = program();
    if (!output::selectedPdfMode(p))
        return;
    // A drawing with a sheet the device refused is not reported as converted.
    if (DrawingIndex >= 0 && DrawingIndex < static_cast<int>(p.RefusedSheetCounts.size()))
        p.RefusedSheetCounts[DrawingIndex] = DrawingSheetsRefused;
    if (DrawingPageCount == 0)
        recordNothingPlotted(p, DrawingIndex, DrawingPath);
    else
        output::CollectDrawingPdf(p, DrawingIndex, DrawingPath, sheets, pause);
}

void BatchRun::EndOfRun() {
    EndOfRun(ReportCaption, {RunDoneText, ui::mb::OkOnly | ui::mb::Information});
}

void BatchRun::EndOfRun(const std::string& reportCaption, const EndBox& endBox) {
    app::Program& p = program();
    app::Form1& f = form1();
    output::Form5& progress = p.form5();
    skip([&] { f.Dir1.refresh(); });
    skip([&] { f.File1.refresh(); });
    skip([&] { f.Dir1_Change(); });
    skip([&] { f.setWindowState(ui::WindowState::Normal); });
    skip([&] { progress.Label3.setCaption("Congratulations!Task accomplished"); });
    skip([&] { progress.hide(); });
    skip([&] { progress.Timer1.setEnabled(false); });

    const bool perDrawingPdf = output::selectedPdfMode(p).has_value();
    if (perDrawingPdf) {
        skip([&] { p.form11().Label1.setCaption(reportCaption); });
        skip([&] { p.form11().show(); });
    } else {
        skip([&] { f.show(); });
        p.runtime().msgBox(endBox.text, endBox.style, app::ProgramTitle);
    }
    skip([&] { output::WriteRotationBatch(p); });
    if (perDrawingPdf)
        skip([&] { f.verify(); });
    app::endCompanion(p);
}

} // namespace morvane::runs::batch
