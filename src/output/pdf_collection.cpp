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
// Added to the name of a PDF that holds only part of its drawing.
constexpr const char* UnfinishedSuffix = "(未完成)";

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

// Longer file names than the file system holds (in bytes) cannot be written at all.
constexpr std::size_t LongestFileName = 255;
constexpr const char* NameTooLongText = "文件名太长，无法保存PDF文件：";

bool nameTooLong(const std::string& path) {
    return platform::fileName(path).size() > LongestFileName;
}

// The name a PDF of this run is written under: `path`, unless an earlier drawing of the run
// wrote that file; then the first of "name(2).pdf", "name(3).pdf"... that none wrote. A file
// left by an earlier run is replaced.
std::string freeName(app::Program& program, const std::string& path) {
    if (!program.PdfsWrittenThisRun.count(path))
        return path;
    const std::string stem =
        platform::folderPart(path) + platform::stripExtension(platform::fileName(path));
    for (int n = 2;; ++n) {
        std::string candidate = stem + "(" + std::to_string(n) + ").pdf";
        if (!program.PdfsWrittenThisRun.count(candidate))
            return candidate;
    }
}

// A PDF that could not be copied must not go with the next emptying of the auto-save folder;
// where it went, or "" when it could not be kept either.
std::string keepUncopiedPdf(app::Program& program, const fs::path& source) {
    const fs::path folder = program.platform().drive.toNative(KeptPdfFolder);
    const std::string kept = freeName(program, (folder / source.filename()).string());
    std::error_code failed;
    fs::rename(source, kept, failed);
    if (failed)
        return {};
    program.PdfsWrittenThisRun.insert(kept);
    return kept;
}

// The one file the printer saved, as the file list shows it; empty when it shows none.
fs::path savedPdf(app::Form1& form1) {
    app::skip([&] { form1.File1.refresh(); });
    return app::valueOr(
        [&] { return fs::path(platform::joinPath(form1.Dir1.path(), form1.File1.list(0))); },
        fs::path());
}

// Where a drawing's PDF went, as its report row and its rotation block name it.
struct PlacedPdf {
    std::string file;    // the file written; "" when none was
    bool beside = false; // `file` is beside the target, not kept in c:\pdftemp
    std::string note;    // appended to the report row; "" when the PDF is where it was planned
};

// A whole PDF goes to the drawing's target (the next free name when an earlier drawing of the
// run wrote that); the pages of a drawing that failed go beside it as "name(未完成).pdf", and
// an earlier PDF of the drawing's name stays as it was. A file that cannot be written there is
// kept in c:\pdftemp.
PlacedPdf placeSavedPdf(app::Program& program, PdfMode mode, const std::string& drawingPath,
                        bool failed) {
    const fs::path source = savedPdf(program.form1());
    if (source.empty())
        return {};
    const std::string target = TargetPdfPath(drawingPath, mode, program.PdfOutputFolder);
    std::string wanted = target;
    if (failed && !target.empty())
        wanted = platform::folderPart(target) +
                 platform::stripExtension(platform::fileName(target)) + UnfinishedSuffix + ".pdf";
    const std::string file = wanted.empty() ? wanted : freeName(program, wanted);
    const bool fits = !nameTooLong(file);
    if (fits && copyReplacing(source, file)) {
        program.PdfsWrittenThisRun.insert(file);
        PlacedPdf placed{file, true, {}};
        std::error_code ignored;
        if (failed) {
            placed.note = "没有全部转换，已转换的页保存为" + platform::fileName(file);
            if (fs::exists(target, ignored))
                placed.note += "，原有的" + platform::fileName(target) + "没有改动";
        } else if (file != target) {
            placed.note = "同名的PDF文件已经由本次转换的另一个文件生成，这个文件的PDF保存为" +
                          platform::fileName(file);
        }
        return placed;
    }
    const std::string kept = keepUncopiedPdf(program, source);
    std::string note = fits ? "PDF文件无法保存到" + platform::folderPart(file)
                            : std::string(NameTooLongText) + platform::fileName(file);
    if (!kept.empty())
        note += "，已保存在" + kept;
    return {kept, false, note};
}

// The printer left no file, or several that cannot tell which is the drawing's: no page of the
// drawing is kept, and a PDF an earlier run left under its name is not touched.
std::string nothingKeptNote(int savedFiles, const std::string& target) {
    std::string note = savedFiles == 0 ? "PDF虚拟打印机没有保存出PDF文件，没有保存任何页"
                                       : "PDF虚拟打印机保存出" + std::to_string(savedFiles) +
                                             "个文件，无法确定这个文件的PDF，没有保存任何页";
    std::error_code ignored;
    if (!target.empty() && fs::exists(target, ignored))
        note += "，原有的" + platform::fileName(target) + "没有改动";
    return note;
}

// One row in each report list and the drawing's entries of the report tables, which
// "查看PDF转换报告" shows again: the same count in both.
void recordDrawing(app::Program& program, int drawingIndex, const std::string& row,
                   int sheetCount) {
    Form11& report = program.form11();
    const std::string count = std::to_string(sheetCount);
    app::skip([&] { report.List1.addItem(row); });
    app::skip([&] { report.List2.addItem(count); });
    if (drawingIndex < 0 || drawingIndex >= static_cast<int>(program.ConvertedFileNames.size()))
        return;
    program.ConvertedFileNames[drawingIndex] = row;
    program.ConvertedSheetCounts[drawingIndex] = count;
}

// The rotation batch turns the pages of the file the drawing's PDF went to, and nothing when
// none was written: a PDF left by an earlier run keeps its pages as they are.
void replanRotation(app::Program& program, int drawingIndex, const std::string& file) {
    RotatePDF& names = program.rotatePdf();
    if (drawingIndex < 0 ||
        drawingIndex >= app::valueOr([&] { return names.List1.listCount(); }, 0))
        return;
    if (app::valueOr([&] { return names.List1.list(drawingIndex); }, file) != file)
        app::skip([&] { names.List1.setList(drawingIndex, file); });
}

bool refusedSheets(app::Program& program, int drawingIndex) {
    return drawingIndex >= 0 &&
           drawingIndex < static_cast<int>(program.RefusedSheetCounts.size()) &&
           program.RefusedSheetCounts[drawingIndex] > 0;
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
    const int saved = savedFileCount(form1);
    PlacedPdf placed;
    const std::string target = TargetPdfPath(drawingPath, *mode, program.PdfOutputFolder);
    if (saved == 1)
        placed = placeSavedPdf(program, *mode, drawingPath,
                               saveFailed || refusedSheets(program, drawingIndex));
    else if (nameTooLong(target))
        placed.note = NameTooLongText + platform::fileName(target);
    else
        placed.note = nothingKeptNote(saved, target);
    // A drawing with a refused sheet keeps the count of the pages written; its row reads as a
    // failure all the same.
    const bool collected = !saveFailed && placed.beside;
    recordDrawing(program, drawingIndex,
                  placed.note.empty() ? drawingPath : drawingPath + "------>" + placed.note,
                  collected ? sheetCount : 0);
    replanRotation(program, drawingIndex, placed.beside ? placed.file : std::string());
    app::skip([&] { form1.pdfdelete_Click(); });
    app::skip([&] { form1.File1.refresh(); });
    return collected;
}

void forgetPlannedPdf(app::Program& program, int drawingIndex) {
    replanRotation(program, drawingIndex, "");
}

} // namespace morvane::output
