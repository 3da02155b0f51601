// The report window after a run: its verdict, the report command and the workbook export.
#include "output_harness.h"

#include "output/pdf_collection.h"
#include "output/report.h"
#include "output/windows.h"
#include "support/xlsx_cells.h"

#include "support/rows.h"

#include <gmock/gmock.h>

#include <map>

namespace morvane::output::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using tests::rows;

// Drives the report window through what feeds it and what the user does with it: the form's verify
// judges the rows, the watch command shows them again, and Command2 exports them to a workbook.
// Two lists run side by side, row by row: List1 holds the drawing paths and List2 the sheet counts
// as text. Some tests fill the lists by hand, others through the printer as a run would. The
// verdict depends on the main window's drawing list as well, so that list has to be set before
// verify is called.
void fillReport(Form11& report, const std::vector<std::string>& paths,
                const std::vector<std::string>& counts) {
    for (const std::string& path : paths)
        report.List1.addItem(path);
    for (const std::string& count : counts)
        report.List2.addItem(count);
}

// What verify may change in the window, taken as one value so that a test compares the whole look
// and not just the verdict text.
struct Look {
    bool successPicture;
    bool failurePicture;
    std::string verdict;
    std::string countLine;
    bool operator==(const Look&) const = default;
};

// Lets a failed comparison print readable values; the pictures appear as two digits, so "01" means
// only the failure picture shows.
std::ostream& operator<<(std::ostream& out, const Look& look) {
    return out << look.successPicture << look.failurePicture << " '" << look.verdict << "' '"
               << look.countLine << "'";
}

Look lookOf(Form11& report) {
    return {report.Image1.visible(), report.Image2.visible(), report.Label2.caption(),
            report.Label3.caption()};
}

// Before a verdict both pictures are visible and both texts empty, which sets this state apart
// from success and from failure.
const Look Fresh{true, true, "", ""};
const Look Failed{false, true, ReportFailureText, ""};

TEST(OutputReport, VerdictFollowsTheCounts) {
    struct Case {
        std::vector<std::string> counts;
        Look look;
    };
    // Success needs a number above zero in each row; one "0", empty or non-numeric count fails the
    // whole run. The line of success counts drawings, not sheets: 2, 1 and 5 sheets give 3.
    for (const Case& c : std::vector<Case>{
             {{"2", "1", "5"}, {true, false, ReportSuccessText, "共转换文件-3-个"}},
             {{"2", "0", "5"}, Failed},
             {{"2", "1", ""}, Failed},
             {{"0", "1", "1"}, Failed},
             {{"2", "x", "1"}, Failed},
         }) {
        // A new program for each case, because the look left by one verdict would carry over into
        // the next.
        OutputHarness app;
        app.listDrawings({"/job/a.dwg", "/job/b.dwg", "/job/c.dwg"});
        Form11& report = app.program->form11();
        fillReport(report, {"/job/a.dwg", "/job/b.dwg", "/job/c.dwg"}, c.counts);
        app.form1().verify();
        EXPECT_EQ(lookOf(report), c.look) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(report.List2.listCount(), 3);
    }
}

TEST(OutputReport, NothingToCheckLeavesTheLookAsItWas) {
    {
        OutputHarness app;
        // The "0" row would mean failure if it were judged. With no drawing listed verify returns
        // without a verdict, and the window keeps its first look.
        app.listDrawings({});
        fillReport(app.program->form11(), {"/job/a.dwg"}, {"0"});
        app.form1().verify();
        EXPECT_EQ(lookOf(app.program->form11()), Fresh);
    }
    {
        OutputHarness app; // drawings listed, no count rows
        app.listDrawings({"/job/a.dwg"});
        app.form1().verify();
        EXPECT_EQ(lookOf(app.program->form11()), Fresh);
    }
}

// Two drawings through the printer, with 3 and 2 sheets, as a run collects them.
void collectTwoDrawings(OutputHarness& app) {
    // The output mode is chosen first, as a user would before a run.
    app.form1().cadmulu.userClick();
    app.listDrawings({app.drawing("a.dwg"), app.drawing("b.dwg")});
    int index = 0;
    // The index passed on starts at 0 and follows the order of the listed drawings, so each PDF is
    // booked to its own row; the sheet counts 3 and 2 become the rows of List2.
    for (auto [name, sheets] : {std::pair{"a.dwg", 3}, std::pair{"b.dwg", 2}}) {
        app.plotToPrinter(name, sheets);
        // A failed assertion leaves only this helper, not the calling test, which therefore checks
        // the counts again itself.
        ASSERT_TRUE(CollectDrawingPdf(*app.program, index++, app.drawing(name), sheets,
                                      PrinterPause::Sleep));
    }
    app.form1().verify();
}

TEST(OutputReport, ReportCommandShowsTheLastRunAgainWithTheSameCounts) {
    OutputHarness app;
    collectTwoDrawings(app);
    Form11& report = app.program->form11();
    const std::vector<std::string> paths = rows(report.List1);
    ASSERT_THAT(rows(report.List2), ElementsAre("3", "2"));
    const Look afterRun = lookOf(report);
    ASSERT_EQ(afterRun.countLine, "共转换文件-2-个");

    // While the report is still open: the same rows, not twice as many.
    report.show();
    // The command rebuilds the rows, so it has to empty the lists first; otherwise two drawings
    // would give four rows.
    app.form1().watch.userClick();
    EXPECT_THAT(rows(report.List1), ElementsAreArray(paths));
    EXPECT_THAT(rows(report.List2), ElementsAre("3", "2"));

    // After the user closed it: rebuilt with the same rows and verdict.
    report.userClose();
    // Closing empties the window's lists. The rows that come back below must therefore be kept
    // outside them.
    EXPECT_EQ(report.List1.listCount(), 0);
    app.form1().watch.userClick();
    EXPECT_TRUE(report.visible());
    EXPECT_THAT(rows(report.List1), ElementsAreArray(paths));
    EXPECT_THAT(rows(report.List2), ElementsAre("3", "2"));
    EXPECT_EQ(lookOf(report), afterRun);
}

TEST(OutputReport, ReportCommandBeforeAnyRunShowsEmptyRowsAsAFailure) {
    OutputHarness app;
    app.form1().cadmulu.userClick();
    app.listDrawings({"/job/a.dwg", "/job/b.dwg"});
    app.form1().watch.userClick();
    Form11& report = app.program->form11();
    // One empty row for each listed drawing. An empty count is judged like a failed drawing, hence
    // the failure look without any run.
    EXPECT_THAT(rows(report.List1), ElementsAre("", ""));
    EXPECT_THAT(rows(report.List2), ElementsAre("", ""));
    EXPECT_EQ(lookOf(report), Failed);
    // Centred on the screen.
    ui::Rect screen = app.responder.screen();
    // Compares doubled values to avoid halves; with an odd remainder the whole-number position can
    // be off by one, which the tolerance allows.
    EXPECT_NEAR(report.rect().left * 2 + report.rect().width, screen.width, 1);
    EXPECT_NEAR(report.rect().top * 2 + report.rect().height, screen.height, 1);
}

TEST(OutputReportExport, WorkbookHoldsTheHeaderTheRowsAndTheirVerdicts) {
    OutputHarness app;
    std::vector<fs::path> opened;
    // Stands in for the spreadsheet program: it records the file handed over and answers that it
    // was opened.
    app.platform.shell.registerHandler(".xlsx", [&](const fs::path& file) {
        opened.push_back(file);
        return true;
    });
    Form11& report = app.program->form11();
    const std::string longPath = "/job/项目/总平面布置图-第二版.dwg";
    fillReport(report, {"/job/a.dwg", longPath, "/job/c.dwg"}, {"2", "0", ""});
    report.show();
    report.Command2.userClick();

    ASSERT_EQ(opened.size(), 1u);
    // The workbook stays on disk after a successful export, so the test reads it first and removes
    // it afterwards.
    std::map<std::string, std::string> cells = morvane::testing::xlsxCells(opened[0]);
    fs::remove(opened[0]);
    // An empty count leaves no cell at all, so C4 is missing, while its verdict in D4 is still
    // written. The verdict column has no header, so D1 is missing too.
    EXPECT_EQ(cells, (std::map<std::string, std::string>{{"A1", "序号"},
                                                         {"B1", "文件名"},
                                                         {"C1", "识别图框数"},
                                                         {"A2", "1"},
                                                         {"B2", "/job/a.dwg"},
                                                         {"C2", "2"},
                                                         {"D2", "成功转换"},
                                                         {"A3", "2"},
                                                         {"B3", longPath},
                                                         {"C3", "0"},
                                                         {"D3", "不成功"},
                                                         {"A4", "3"},
                                                         {"B4", "/job/c.dwg"},
                                                         {"D4", "不成功"}}));
    EXPECT_TRUE(app.responder.boxes().empty() ||
                app.responder.boxes().back().text.find("Excel") == std::string::npos);
}

// No program opens .xlsx files: the workbook stays where it was written, and the box says
// where that is.
TEST(OutputReportExport, WithoutASpreadsheetProgramTheBoxNamesTheKeptWorkbook) {
    OutputHarness app;
    std::vector<fs::path> opened;
    app.platform.shell.registerHandler(".xlsx", [&](const fs::path& file) {
        opened.push_back(file);
        return false;
    });
    Form11& report = app.program->form11();
    fillReport(report, {"/job/a.dwg"}, {"1"});
    report.Command2.press();

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(app.responder.boxes().back().text,
              std::string(ReportSavedOnlyText) + "\r\n\r\n" + opened[0].string());
    ASSERT_TRUE(fs::exists(opened[0]));
    std::map<std::string, std::string> cells = morvane::testing::xlsxCells(opened[0]);
    fs::remove(opened[0]);
    EXPECT_EQ(cells.at("B2"), "/job/a.dwg");
    EXPECT_EQ(cells.at("D2"), "成功转换");
    EXPECT_EQ(report.List1.listCount(), 1);
}

} // namespace
} // namespace morvane::output::testing
