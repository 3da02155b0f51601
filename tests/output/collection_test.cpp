// One drawing's PDF taken from the built-in printer's auto-save folder to its target.
#include "output_harness.h"

#include "app/form6.h"
#include "output/pdf_collection.h"
#include "output/windows.h"
#include "pdf_probe.h"

#include "support/named_rows.h"
#include "support/rows.h"

#include <gmock/gmock.h>

namespace morvane::output::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using tests::rows;

// Beside the drawing, the chosen folder plays no part, as the first row shows by passing one. Only
// the last extension is replaced, so plan.v2.DXF becomes plan.v2.pdf, and a folder that already
// ends in a slash gets no second one.
TEST(OutputCollection, TargetNames) {
    struct Case {
        const char* name;
        std::string drawing;
        PdfMode mode;
        std::string folder;
        std::string target;
    };
    for (const Case& c : std::vector<Case>{
             {"next to the drawing, a folder chosen before", "/job/a.dwg", PdfMode::NextToDrawing,
              "/out", "/job/a.pdf"},
             {"next to the drawing, dots in the name", "/job/plan.v2.DXF", PdfMode::NextToDrawing,
              "", "/job/plan.v2.pdf"},
             {"next to the drawing, no extension", "/job/drawing", PdfMode::NextToDrawing, "",
              "/job/drawing.pdf"},
             {"chosen folder", "/job/a.dwg", PdfMode::ChosenFolder, "/out", "/out/a.pdf"},
             {"chosen folder ending in a slash", "/job/a.dwg", PdfMode::ChosenFolder, "/out/",
              "/out/a.pdf"},
             {"chosen folder the root", "/job/a.dwg", PdfMode::ChosenFolder, "/", "/a.pdf"},
             // No folder chosen: no target, rather than a PDF in the root.
             {"no folder chosen", "/job/a.dwg", PdfMode::ChosenFolder, "", ""},
         })
        EXPECT_EQ(TargetPdfPath(c.drawing, c.mode, c.folder), c.target)
            << c.name << ": " << c.drawing << " in " << c.folder;
}

TEST(OutputCollection, OneSavedFileReplacesTheDrawingsPdf) {
    OutputHarness app;
    app::Form1& f = app.form1();
    f.cadmulu.userClick();
    const std::string drawing = app.drawing("plan.dwg");
    // Not a readable PDF, so finding three pages at this path afterwards proves that the file was
    // replaced.
    writeBytes(app.jobFolder() / "plan.pdf", "an older PDF");
    app.plotToPrinter("plan.dwg", 3);
    // Drops what start-up and plotting recorded, so that the boxes counted below come from the
    // collection alone.
    app.responder.clearRecords();
    std::int64_t started = app.clock.tickCount();

    // The index 0 is the slot in which the converted file's name and sheet count are stored,
    // checked below.
    EXPECT_TRUE(CollectDrawingPdf(*app.program, 0, drawing, 3, PrinterPause::Notice));

    EXPECT_EQ(morvane::testing::pdfPages(app.jobFolder() / "plan.pdf").size(), 3u);
    EXPECT_THAT(app.autoSaved(), IsEmpty());
    EXPECT_EQ(app.platform.windows.findByTitle("pdfFactory pro"), 0);
    Form11& report = app.program->form11();
    EXPECT_THAT(rows(report.List1), ElementsAre(drawing));
    EXPECT_THAT(rows(report.List2), ElementsAre("3"));
    EXPECT_EQ(app.program->ConvertedFileNames[0], drawing);
    EXPECT_EQ(app.program->ConvertedSheetCounts[0], "3");
    // The notice with its countdown, and the wait for the printer; the printer is done at
    // once when its window is closed, so the settling wait ends there.
    ASSERT_EQ(app.responder.boxes().size(), 1u);
    EXPECT_THAT(app.responder.boxes()[0].text, StartsWith("正在连接CAD或PDF虚拟打印机"));
    // Measured on the harness's clock in milliseconds: at least 5 seconds for the notice, and
    // under 7 because the settling wait ends early.
    EXPECT_GE(app.clock.tickCount() - started, 5000);
    EXPECT_LT(app.clock.tickCount() - started, 7000);
    EXPECT_EQ(f.Text5.text(), "100");
    EXPECT_FALSE(f.Timer2.enabled());
}

struct NothingCollected {
    const char* name;
    hosts::pdfprinter::PrinterSwitches switches;
    std::string said; // after the drawing's path in its report row
    // GoogleTest finds this through the argument's type and prints the row's name; without it a
    // failure would show the struct's raw bytes.
    friend void PrintTo(const NothingCollected& row, std::ostream* out) { *out << row.name; }
};

class OutputCollectionNothing : public ::testing::TestWithParam<NothingCollected> {};

// Two files are as useless as none, since nothing tells which one belongs to the drawing. Either
// way the call returns false, still adds a report row with the reason and a count of "0", and
// leaves the earlier PDF alone.
TEST_P(OutputCollectionNothing, NoFileOrTwoFilesRecordZeroAndCopyNothing) {
    const NothingCollected& c = GetParam();
    OutputHarness app;
    app.form1().onemulu.userClick();
    // Set directly, so the target is plan.pdf in the job folder whatever the folder dialog
    // answered to the click.
    app.program->PdfOutputFolder = app.jobFolder().string();
    writeBytes(app.jobFolder() / "plan.pdf", "an older PDF");
    app.printer->setSwitches(c.switches);
    app.plotToPrinter("plan.dwg");
    app.responder.clearRecords();

    EXPECT_FALSE(
        CollectDrawingPdf(*app.program, 4, app.drawing("plan.dwg"), 1, PrinterPause::Sleep));
    EXPECT_EQ(readBytes(app.jobFolder() / "plan.pdf"), "an older PDF");
    EXPECT_THAT(rows(app.program->form11().List2), ElementsAre("0"));
    EXPECT_THAT(
        rows(app.program->form11().List1),
        ElementsAre(app.drawing("plan.dwg") + "------>" + c.said + "，原有的plan.pdf没有改动"));
    EXPECT_EQ(app.program->ConvertedSheetCounts[4], "0");
    // The two files are cleared away as well, so they are not there when the next drawing is
    // collected.
    EXPECT_THAT(app.autoSaved(), IsEmpty());
    // The batch run's fixed pause shows no notice.
    EXPECT_TRUE(app.responder.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    , OutputCollectionNothing,
    ::testing::Values(
        NothingCollected{
            "none", {.saveNothing = true}, "PDF虚拟打印机没有保存出PDF文件，没有保存任何页"},
        NothingCollected{"two",
                         {.saveTwoFiles = true},
                         "PDF虚拟打印机保存出2个文件，无法确定这个文件的PDF，没有保存任何页"}),
    tests::RowName());

// The batch run's waits for the printer end once it has taken the job and once it is done
// after its window closed; a printer that does not get there is given each wait's whole time.
struct PrinterWait {
    const char* name;
    // The number of sheets the collection is told to expect. The test always plots two, so 3
    // stands for a page the printer never received.
    int pagesSent;
    bool unfinishedFile; // a PDF still being written in the auto-save folder
    // Milliseconds slept during the collection: atLeast is included in the range, below is not.
    std::int64_t atLeast, below;
    friend void PrintTo(const PrinterWait& row, std::ostream* out) { *out << row.name; }
};

class OutputCollectionWait : public ::testing::TestWithParam<PrinterWait> {};

TEST_P(OutputCollectionWait, PrinterWaitsEndWhenThePrinterIsDoneAndLastTheirTimeOtherwise) {
    const PrinterWait& c = GetParam();
    OutputHarness app;
    app.form1().cadmulu.userClick();
    app.plotToPrinter("plan.dwg", 2);
    if (c.unfinishedFile)
        writeBytes(app.autoSaveFolder() / "other.pdf", "%PDF-1.4\n1 0 obj\n");
    // Taken after plotting, so that only the collection's own waits are measured.
    const std::int64_t slept = app.clock.slept();

    // The result is ignored because the rows are about time; that one report row was written is
    // checked at the end.
    CollectDrawingPdf(*app.program, 0, app.drawing("plan.dwg"), c.pagesSent, PrinterPause::Sleep);

    EXPECT_GE(app.clock.slept() - slept, c.atLeast);
    EXPECT_LT(app.clock.slept() - slept, c.below);
    EXPECT_EQ(rows(app.program->form11().List2).size(), 1u);
}

constexpr std::int64_t kSave = hosts::pdfprinter::kSaveMs;
// The 500 ms above each lower bound leave room for polling. With both pages taken, the wait is the
// printer's save time alone; a missing third page costs the full 5000 ms, and the unfinished file
// adds 2000 ms to the save time.
INSTANTIATE_TEST_SUITE_P(
    , OutputCollectionWait,
    ::testing::Values(PrinterWait{"done", 2, false, kSave, kSave + 500},
                      PrinterWait{"a page not taken", 3, false, 5000, 5000 + 500},
                      PrinterWait{"a file not complete", 2, true, kSave + 2000, kSave + 2500}),
    tests::RowName());

// The PDF leaves the auto-save folder before the copy to the target is tried. When that copy
// fails, the two plotted pages are still in pdftemp under the drawing's name, although the report
// counts 0 sheets.
TEST(OutputCollection, FailedCopyRecordsZeroAndKeepsThePdf) {
    OutputHarness app;
    app.form1().cadmulu.userClick();
    // The drawing's folder has gone, so its PDF cannot be written there.
    const std::string drawing = (app.jobFolder() / "gone" / "plan.dwg").string();
    app.plotToPrinter("plan.dwg", 2);

    EXPECT_FALSE(CollectDrawingPdf(*app.program, 0, drawing, 2, PrinterPause::Sleep));

    EXPECT_THAT(rows(app.program->form11().List2), ElementsAre("0"));
    EXPECT_THAT(app.autoSaved(), IsEmpty());
    EXPECT_EQ(morvane::testing::pdfPages(app.driveFile("pdftemp/plan.pdf")).size(), 2u);
}

TEST(OutputCollection, PrinterClosedByHandEndsTheProgram) {
    OutputHarness app;
    app.form1().cadmulu.userClick();
    app.program->form6().Option2.setValue(true);
    app.plotToPrinter("plan.dwg");
    // The first slow-mode notice after the wait: the user closes the printer meanwhile.
    app.responder.expectBoxRuns();
    // The expectations are met in order: the first box runs its course, and the second ends the
    // printer's process while it is showing.
    app.responder.expectBox(
        [&](ui::MessageBox&) { app.platform.processes.killFirst("fppdis3a.exe"); });

    // A lost printer ends the whole program by exception rather than returning false, so no report
    // row is written for the drawing.
    EXPECT_THROW(
        CollectDrawingPdf(*app.program, 0, app.drawing("plan.dwg"), 1, PrinterPause::Notice),
        ui::EndProgram);
    EXPECT_THAT(app.responder.boxes().back().text, StartsWith("pdfFactory沒有打開"));
    EXPECT_EQ(app.program->form11().List1.listCount(), 0);
}

// No output mode button is clicked here, which leaves the program in the mode of one large PDF.
// False then means there was nothing to collect, not a failure: the printer's window stays open
// with the job, and no row is reported.
TEST(OutputCollection, OneLargePdfModeCollectsNothing) {
    OutputHarness app;
    app.plotToPrinter("plan.dwg");
    app.responder.clearRecords();

    EXPECT_FALSE(
        CollectDrawingPdf(*app.program, 0, app.drawing("plan.dwg"), 1, PrinterPause::Notice));
    EXPECT_TRUE(app.responder.boxes().empty());
    EXPECT_NE(app.platform.windows.findByTitle("pdfFactory pro"), 0);
    EXPECT_EQ(app.program->form11().List2.listCount(), 0);
}

TEST(OutputCollection, ChosenFolderModeWithoutAFolderAsksBeforeTheRun) {
    OutputHarness app;
    app::Form1& f = app.form1();
    // An empty answer stands for a cancelled dialog. It has to be in place before the click, which
    // asks for the folder.
    app.responder.answerFolder(std::nullopt);
    f.onemulu.userClick();
    ASSERT_EQ(app.program->PdfOutputFolder, "");

    // The second cancelled dialog is the one ensurePdfOutputFolder opens itself; it must return
    // false so that no run starts without a target.
    app.responder.answerFolder(std::nullopt);
    EXPECT_FALSE(ensurePdfOutputFolder(*app.program));
    EXPECT_EQ(app.responder.boxes().back().text, "没有选择PDF文件保存目录，请选择...");

    const std::string out = app.jobFolder().string();
    app.responder.answerFolder(out);
    EXPECT_TRUE(ensurePdfOutputFolder(*app.program));
    EXPECT_EQ(app.program->PdfOutputFolder, out);
    EXPECT_EQ(f.outpath.caption(), "PDF输出->" + out);
    // Once chosen, the folder is not asked for again.
    std::size_t asked = app.responder.folderDialogs().size();
    EXPECT_TRUE(ensurePdfOutputFolder(*app.program));
    EXPECT_EQ(app.responder.folderDialogs().size(), asked);
}

} // namespace
} // namespace morvane::output::testing

namespace morvane::output::testing {
namespace {

TEST(OutputModes, DestinationLabelOpensNothingButAFolder) {
    OutputHarness app;
    std::vector<fs::path> opened;
    // Records an attempt to open a PDF, so an empty list at the end means the click started
    // nothing.
    app.platform.shell.registerHandler(".pdf", [&](const fs::path& file) {
        opened.push_back(file);
        return true;
    });
    app.responder.answerFolder(app.jobFolder().string());
    app.form1().onemulu.userClick();
    const fs::path file = app.jobFolder() / "a.pdf";
    // The file really exists, so the label's refusal cannot be put down to a missing path.
    writeBytes(file, "%PDF");
    // A caption restored from the settings file that names a file, not a folder.
    app.form1().outpath.setCaption("PDF输出->" + file.string());
    app.form1().outpath.userClick();
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace morvane::output::testing
