#include "output/pdf_collection.h"

#include "app/form1.h"
#include "app/form6.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/print_progress.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "ui/runtime.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace morvane::output {

namespace fs = std::filesystem;

namespace {

// The longest the batch run waits for the printer to take a drawing's job before watching it,
// and for its saved file once its window is asked to close: the whole time for a printer that
// does not show when it is done.
constexpr int BatchPauseMs = 5000;
constexpr int SettleMs = 2000;
// A PDF's end-of-file marker lies within its last bytes.
constexpr std::streamoff PdfTrailerBytes = 1024;
constexpr int ListingRereads = 5;
// Above the auto-save folder, which is emptied around every drawing.
constexpr const char* KeptPdfFolder = "c:\\pdftemp";

void pauseBeforeWatching(app::Program& program, PrinterPause pause, int pages) {
    if (pause == PrinterPause::Notice)
        program.form1().ShowDelayNotice();
    else
        platform::waitUntil(program.clock(), BatchPauseMs,
                            [&] { return PdfPrinterHoldsJob(program, pages); });
}

void waitForPrinter(app::Program& program, PrinterPause pause, int pages) {
    app::Form1& form1 = program.form1();
    pauseBeforeWatching(program, pause, pages);
    app::skip([&] { form1.Timer2.setEnabled(true); });
    app::skip([&] { form1.StartProgressScan(); });
    if (program.form6().Option2.value()) {
        form1.ShowDelayNotice();
        form1.ShowDelayNotice();
    }
}

// Whether the file ends as a whole PDF does: a file still being written does not.
bool completePdf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    const std::streamoff tail = std::min(size, PdfTrailerBytes);
    std::string end(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(end.data(), tail);
    return in && end.find("%%EOF") != std::string::npos;
}

// The number of files the auto-save folder holds once the listing has been re-read.
int savedFileCount(app::Form1& form1) {
    for (int n = 0; n < ListingRereads; ++n) {
        app::skip([&] { form1.Dir1.refresh(); });
        app::skip([&] { form1.File1.refresh(); });
    }
    return app::valueOr([&] { return form1.File1.listCount(); }, 0);
}

// Copies through a temporary file beside the target, so a failed copy keeps an older PDF.
bool copyReplacing(const fs::path& source, const std::string& target) {
    if (target.empty())
        return false;
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return false;
    return platform::writeFileAtomically(target, bytes);
}

// A PDF that could not be copied must not go with the next emptying of the auto-save folder.
void keepUncopiedPdf(app::Program& program, const fs::path& source) {
    fs::path kept = program.platform().drive.toNative(KeptPdfFolder) / source.filename();
    std::error_code ignored;
    fs::rename(source, kept, ignored);
}

// The one file the printer saved, as the file list shows it; empty when it shows none.
fs::path savedPdf(app::Form1& form1) {
    app::skip([&] { form1.File1.refresh(); });
    return app::valueOr(
        [&] { return fs::path(platform::joinPath(form1.Dir1.path(), form1.File1.list(0))); },
        fs::path());
}

// The one saved file to the drawing's target; false when the copy failed.
bool copySavedPdf(app::Program& program, PdfMode mode, const std::string& drawingPath) {
    const fs::path source = savedPdf(program.form1());
    if (source.empty())
        return false;
    if (copyReplacing(source, TargetPdfPath(drawingPath, mode, program.PdfOutputFolder)))
        return true;
    keepUncopiedPdf(program, source);
    return false;
}

// One row in each report list and the drawing's entries of the report tables, which
// "查看PDF转换报告" shows again: the same count in both.
void recordDrawing(app::Program& program, int drawingIndex, const std::string& drawingPath,
                   int sheetCount) {
    Form11& report = program.form11();
    const std::string count = std::to_string(sheetCount);
    app::skip([&] { report.List1.addItem(drawingPath); });
    app::skip([&] { report.List2.addItem(count); });
    if (drawingIndex < 0 || drawingIndex >= static_cast<int>(program.ConvertedFileNames.size()))
        return;
    program.ConvertedFileNames[drawingIndex] = drawingPath;
    program.ConvertedSheetCounts[drawingIndex] = count;
}

} // namespace

bool PdfPrinterFinished(app::Program& program) {
    if (!PdfPrinterWindowGone(program))
        return false;
    app::Form1& form1 = program.form1();
    app::skip([&] { form1.File1.refresh(); });
    const int files = app::valueOr([&] { return form1.File1.listCount(); }, 0);
    for (int i = 0; i < files; ++i)
        if (!app::valueOr(
                [&] {
                    return completePdf(platform::joinPath(form1.Dir1.path(), form1.File1.list(i)));
                },
                false))
            return false;
    return true;
}

void waitForPrinterToFinish(app::Program& program, int boundMs) {
    platform::waitUntil(program.clock(), boundMs, [&] { return PdfPrinterFinished(program); });
}

std::optional<PdfMode> selectedPdfMode(app::Program& program) {
    app::Form1& form1 = program.form1();
    if (form1.cadmulu.value())
        return PdfMode::NextToDrawing;
    if (form1.onemulu.value())
        return PdfMode::ChosenFolder;
    return std::nullopt;
}

std::string TargetPdfPath(const std::string& drawingPath, PdfMode mode,
                          const std::string& outputFolder) {
    std::string pdfName = platform::stripExtension(platform::fileName(drawingPath)) + ".pdf";
    if (mode == PdfMode::NextToDrawing)
        return platform::folderPart(drawingPath) + pdfName;
    if (outputFolder.empty())
        return {};
    return platform::joinPath(outputFolder, pdfName);
}

bool ensurePdfOutputFolder(app::Program& program) {
    app::Form1& form1 = program.form1();
    if (!form1.onemulu.value() || !program.PdfOutputFolder.empty())
        return true;
    std::string folder = form1.BrowseForFolder("请选择PDF文件保存目录");
    if (!folder.empty()) {
        form1.outpath.setCaption("PDF输出->" + folder);
        return true;
    }
    program.runtime().msgBox("没有选择PDF文件保存目录，请选择...",
                             ui::mb::OkOnly | ui::mb::Information, app::ProgramTitle);
    return false;
}

bool CollectDrawingPdf(app::Program& program, int drawingIndex, const std::string& drawingPath,
                       int sheetCount, PrinterPause pause) {
    std::optional<PdfMode> mode = selectedPdfMode(program);
    if (!mode)
        return false;
    app::Form1& form1 = program.form1();
    waitForPrinter(program, pause, sheetCount);
    const bool saveFailed = PdfPrinterSaveFailed(program);
    ClosePdfPrinterWindow(program);
    waitForPrinterToFinish(program, SettleMs);
    // Two files cannot tell which is the drawing's: neither is copied. A file the printer saved
    // without every page is not the drawing's PDF either; the pages it holds are kept.
    const bool single = savedFileCount(form1) == 1;
    if (single && saveFailed)
        if (const fs::path partial = savedPdf(form1); !partial.empty())
            keepUncopiedPdf(program, partial);
    bool collected = single && !saveFailed && copySavedPdf(program, *mode, drawingPath);
    recordDrawing(program, drawingIndex, drawingPath, collected ? sheetCount : 0);
    app::skip([&] { form1.pdfdelete_Click(); });
    app::skip([&] { form1.File1.refresh(); });
    return collected;
}

} // namespace morvane::output
