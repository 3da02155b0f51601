// The frame both single-sheet runs share: the companion started, the layout choice read, the
// batch run's set-up, one pass per listed drawing (opened or activated, plotted, its page list,
// closed unless it was open before, its PDF collected) and the batch run's end.
#include "runs/single/single_run.h"

#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/pdf_collection.h"
#include "output/print_progress.h"
#include "output/rotation_batch.h"
#include "ui/runtime.h"

#include <algorithm>
#include <string>

namespace morvane::runs::single {

using app::skip;
using app::valueOr;

namespace {

// The model run widens the progress window; the layout run leaves it as it is.
constexpr int ModelProgressWidth = 5940;
// The end sentences of the report window (the layout run's reads as the program has always
// shown it).
constexpr const char* LayoutReportCaption = "恭喜，转换完毕，请查看下面的转换报告，结果都卫："
                                            "success 才正确，否则没有成功转换的文件需要重新转换";
// Drawings named in the end box, at most.
constexpr std::size_t NamedDrawings = 10;

} // namespace

SingleSheetRun::SingleSheetRun(app::Program& program, SheetSpace space)
    : program_(program), space_(space), steps_(program) {}

app::Form1& SingleSheetRun::form1() const {
    return program_.form1();
}

void SingleSheetRun::run() {
    app::Program& p = program_;
    skip([&] { app::shellOpen(p, p.programFile(app::CompanionExe).string()); });
    const std::optional<int> progressWidth =
        space_ == SheetSpace::Model ? std::optional<int>(ModelProgressWidth) : std::nullopt;
    if (!steps_.PrepareRun(progressWidth))
        return;
    const int count = valueOr([&] { return form1().List2.listCount(); }, 0);
    {
        // The run's waits let the windows work: no second run meanwhile.
        output::RunWaitLock lock(form1());
        for (steps_.DrawingIndex = 0; steps_.DrawingIndex < count; ++steps_.DrawingIndex)
            ProcessDrawing();
    }
    steps_.EndOfRun(space_ == SheetSpace::Layouts ? LayoutReportCaption : batch::ReportCaption,
                    EndBoxOfRun());
}

void SingleSheetRun::ProcessDrawing() {
    app::Program& p = program_;
    batch::BatchRun& s = steps_;
    const int rows = valueOr([&] { return form1().List2.listCount(); }, 0);
    const bool last = s.DrawingIndex == rows - 1;

    s.BeginDrawing();
    // Filled from files or folders, the first drawing may still be loading its fonts: the user
    // says when it is fully open.
    const bool confirmFirst = s.DrawingIndex == 0 && p.UseOpenDrawings == app::ListFromFiles;
    const bool opened = s.OpenListedDrawing(confirmFirst);
    int pageListEnd = 1;
    if (opened && space_ == SheetSpace::Layouts) {
        pageListEnd = valueOr([&] { return app::need(s.doc->Layouts()).Count(); }, 0);
        LayoutPlotting();
    } else if (opened) {
        ModelPlotting();
    }
    output::recordRotationPageList(p, pageListEnd);
    if (opened)
        s.CloseListedDrawing();
    if (last)
        s.GiveCadBack();
    if (space_ == SheetSpace::Model)
        p.CurrentSheetCount = 1;
    // The report counts the pages the device took, which is what the PDF holds.
    s.CollectPdf(s.DrawingPageCount, output::PrinterPause::Notice);

    SheetsPlotted += s.DrawingPageCount;
    if (s.DrawingPageCount == 0)
        DrawingsWithoutSheets.push_back(s.DrawingPath);
}

// In the print and one-large-PDF modes the box says what was not plotted, so that a run
// that plotted nothing is not taken for a success.
batch::EndBox SingleSheetRun::EndBoxOfRun() const {
    constexpr int Warning = ui::mb::OkOnly | ui::mb::Exclamation;
    if (SheetsPlotted == 0)
        return {"没有打印出任何图纸，请检查所选的CAD文件能否打开、有无可打印的内容", Warning};
    if (DrawingsWithoutSheets.empty())
        return {batch::RunDoneText, ui::mb::OkOnly | ui::mb::Information};
    std::string text = "<打印>或<转换一个大的PDF文件>完毕，但以下" +
                       std::to_string(DrawingsWithoutSheets.size()) + "个文件没有打印出图纸：";
    const std::size_t named = std::min(DrawingsWithoutSheets.size(), NamedDrawings);
    for (std::size_t i = 0; i < named; ++i)
        text += "\r\n" + DrawingsWithoutSheets[i];
    if (named < DrawingsWithoutSheets.size())
        text += "\r\n……";
    return {text, Warning};
}

} // namespace morvane::runs::single

namespace morvane::app {

void Form1::bujud_Click() {
    runs::single::SingleSheetRun(program, runs::single::SheetSpace::Layouts).run();
}

void Form1::moxingd_Click() {
    runs::single::SingleSheetRun(program, runs::single::SheetSpace::Model).run();
}

} // namespace morvane::app
