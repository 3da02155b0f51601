#pragma once
// One PDF per drawing: the name each drawing's PDF gets, and the step that takes the file the
// PDF printer saved into its auto-save folder once the drawing has been plotted and closed.

#include <optional>
#include <string>

namespace morvane::app {
class Program;
}

namespace morvane::output {

// The two per-drawing PDF modes of the main window.
enum class PdfMode {
    NextToDrawing, // "CAD文件转PDF文件，保存到原文件目录" (Form1.cadmulu)
    ChosenFolder,  // "CAD文件转PDF文件，保存到指定目录" (Form1.onemulu)
};

// The per-drawing mode selected now; nothing in the one-large-PDF mode.
std::optional<PdfMode> selectedPdfMode(app::Program& program);

// The target PDF of a drawing: next to it, or in `outputFolder` (PdfOutputFolder), under the
// drawing's name less its extension and ".pdf". Planning and copying use this one rule, so the
// rotation batch finds the file the copy wrote. In the chosen-folder mode without a folder
// there is no target: "".
std::string TargetPdfPath(const std::string& drawingPath, PdfMode mode,
                          const std::string& outputFolder);

// Before a run in the chosen-folder mode: when no folder was ever chosen, asks for one; when
// the user gives none, says so and returns false, and the run must not start. True in every
// other case.
bool ensurePdfOutputFolder(app::Program& program);

// How the step pauses before it watches the printer: the single-sheet runs show the timed
// notice; the batch run waits until the printer window shows the drawing's pages with no save
// under way, for at most 5000 ms.
enum class PrinterPause { Notice, Sleep };

// Whether the PDF printer is done with its job: its window is gone and every file of the
// auto-save folder is a whole PDF.
bool PdfPrinterFinished(app::Program& program);
// Waits until the printer is done (PdfPrinterFinished), for at most `boundMs`.
void waitForPrinterToFinish(app::Program& program, int boundMs);

// The per-drawing PDF step, in a per-drawing PDF mode (nothing otherwise): waits for the
// printer to report 100 percent (no time limit), closes its window (a missing window ends the
// program), waits until the printer is done (at most 2000 ms), and when the auto-save folder
// then holds exactly one file copies it to the drawing's target, replacing a file an earlier
// run left there but never one this run wrote: then the next free name "name(2).pdf",
// "name(3).pdf"... is taken. The pages of a drawing that failed (the printer said its save
// failed, or the device refused a sheet: RefusedSheetCounts) go beside the target as
// "name(未完成).pdf", so an earlier PDF of the drawing's name stays as it was. A file that
// cannot be copied is kept in c:\pdftemp. The report lists (Form11.List1, List2) and the tables
// ConvertedFileNames and ConvertedSheetCounts get the drawing with `sheetCount`, or with "0"
// when there was no single file, the save failed or the copy failed; its row says where the
// PDF went when that is not the planned name. The drawing's row of RotatePDF.List1 then names
// the file written beside the target, or nothing. The auto-save folder is emptied at the end.
// Returns whether the PDF was collected.
bool CollectDrawingPdf(app::Program& program, int drawingIndex, const std::string& drawingPath,
                       int sheetCount, PrinterPause pause);

// A drawing that gave the printer nothing: the rotation batch leaves whatever PDF its name has.
void forgetPlannedPdf(app::Program& program, int drawingIndex);

} // namespace morvane::output
