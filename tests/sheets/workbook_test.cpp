// Writes report workbooks through the stand-in and reads the saved .xlsx back with unzip.

#include "hosts/sheets/text_width.h"
#include "hosts/sheets/workbook.h"
#include "support/temp_folder.h"
#include "support/xlsx_cells.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace morvane::hosts::sheets;
using morvane::testing::xlsxCells;
using morvane::testing::xlsxEntry;

namespace {

// Column number -> width stored in the worksheet.
std::map<int, double> columnWidthsOf(const fs::path& xlsx) {
    // A column missing from the result has no width of its own in the file, so callers can tell
    // fitted columns from unfitted ones by the map's size.
    std::map<int, double> widths;
    std::string sheet = xlsxEntry(xlsx, "xl/worksheets/sheet1.xml");
    // The pattern needs min, max and width to be the element's first attributes, in that order; an
    // element written otherwise is passed over without an error.
    std::regex col(R"re(<col min="(\d+)" max="(\d+)" width="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), col);
         it != std::sregex_iterator(); ++it) {
        // One element can cover a run of columns: min 2 and max 4 give columns 2, 3 and 4 the same
        // width.
        for (int c = std::stoi((*it)[1]); c <= std::stoi((*it)[2]); ++c) {
            widths[c] = std::stod((*it)[3]);
        }
    }
    return widths;
}

// Gives each test its own temporary folder and an opener that starts no program but notes the
// paths it is handed. temp_ must stay declared before folder_, since members are initialised in
// declaration order and folder_ is taken from temp_.
class SheetsWorkbook : public ::testing::Test {
  protected:
    Opener recordingOpener(bool succeeds) {
        // The path is noted before the result is returned, so a refused opening counts in opened_
        // too. The lambda holds this and must not outlive the fixture.
        return [this, succeeds](const fs::path& file) {
            opened_.push_back(file);
            return succeeds;
        };
    }
    std::vector<std::string> filesInFolder() const {
        // The directory's order is unspecified, so compare the names' count or sort them first.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    const morvane::tests::TempFolder temp_{"sheets"};
    const fs::path folder_ = temp_.path();
    std::vector<fs::path> opened_;
};

// The run report as the report window exports it: three drawings, the second not converted.
Workbook reportWorkbook() {
    Workbook book;
    book.setHeaderRow({"序号", "文件名", "识别图框数"});
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"D:\\图纸\\总图.dwg", "2"}, {"D:\\dwg\\plan-A1.dwg", "0"}, {"D:\\dwg\\b.dwg", ""}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row 1 holds the header and rows count from 1: i = 0 goes to row 2 and is numbered 1.
        int row = static_cast<int>(i) + 2;
        book.setNumber(row, 1, static_cast<double>(i + 1));
        book.setText(row, 2, rows[i].first);
        book.setText(row, 3, rows[i].second);
        // Both "0" and an empty count give the failure text; column 4 has no header.
        book.setText(row, 4, rows[i].second == "2" ? "成功转换" : "不成功");
    }
    book.fitColumns(1, 3);
    return book;
}

TEST_F(SheetsWorkbook, ReportIsSavedUnderANewNameAndOpened) {
    OpenResult result = saveAndOpen(reportWorkbook(), recordingOpener(true), folder_);
    ASSERT_TRUE(result.ok()) << result.error;
    // Equality with a single path shows that the opener ran exactly once, on the very file the
    // result names.
    ASSERT_EQ(opened_, std::vector<fs::path>{result.file});
    EXPECT_EQ(result.file.parent_path(), folder_);
    EXPECT_TRUE(
        std::regex_match(result.file.filename().string(), std::regex(R"(Morvane-\w{6}\.xlsx)")));

    const std::map<std::string, std::string> expected = {
        {"A1", "序号"},
        {"B1", "文件名"},
        {"C1", "识别图框数"},
        {"A2", "1"},
        {"B2", "D:\\图纸\\总图.dwg"},
        {"C2", "2"},
        {"D2", "成功转换"},
        {"A3", "2"},
        {"B3", "D:\\dwg\\plan-A1.dwg"},
        {"C3", "0"},
        {"D3", "不成功"},
        {"A4", "3"},
        {"B4", "D:\\dwg\\b.dwg"},
        {"D4", "不成功"},
    };
    // The whole map is compared, so a surplus cell fails as well. C4, written as an empty text,
    // and D1, never written, must both be absent.
    EXPECT_EQ(xlsxCells(result.file), expected);

    // A: "序号" 4 wide; B: the Latin path (18) is wider than the Chinese one (16);
    // C: "识别图框数" 10 wide; D is not fitted.
    const std::map<int, double> fitted = {{1, 5}, {2, 19}, {3, 11}};
    std::map<int, double> stored = columnWidthsOf(result.file);
    // This must stop the test on a mismatch: stored[column] below would otherwise insert a zero
    // for a missing column.
    ASSERT_EQ(stored.size(), fitted.size());
    for (const auto& [column, width] : fitted) {
        SCOPED_TRACE(column);
        // A fitted width is the widest text plus a margin of one: 4 + 1, 18 + 1 and 10 + 1. The
        // file may hold up to one unit more, but never less.
        EXPECT_EQ(reportWorkbook().columnWidth(column), width);
        EXPECT_GE(stored[column], width);
        EXPECT_LT(stored[column], width + 1);
    }
    EXPECT_EQ(reportWorkbook().columnWidth(4), Workbook::kStandardWidth);
}

TEST_F(SheetsWorkbook, EmptyReportHasTheHeaderAlone) {
    Workbook book;
    book.setHeaderRow({"序号", "文件名", "识别图框数"});
    book.fitColumns(1, 3);
    OpenResult result = saveAndOpen(book, recordingOpener(true), folder_);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(xlsxCells(result.file), (std::map<std::string, std::string>{
                                          {"A1", "序号"}, {"B1", "文件名"}, {"C1", "识别图框数"}}));
    // With no data rows the header sets the width: three ideographs count 6, plus 1.
    EXPECT_EQ(book.columnWidth(2), 7);
}

TEST_F(SheetsWorkbook, LaterWritesReplaceAndLongTextsAreCapped) {
    Workbook book;
    book.setText(2, 1, "a longer text");
    book.setNumber(2, 1, 12.25);
    book.setText(3, 2, std::string(300, 'x'));
    // There is no row 0; the write must leave no cell, which the count of two below (A2 and B3)
    // confirms.
    book.setText(0, 1, "ignored");
    book.fitColumns(1, 2);
    EXPECT_EQ(book.columnWidth(1), 6); // "12.25" and a margin; the replaced text counts no more
    EXPECT_EQ(book.columnWidth(2), Workbook::kMaxWidth);
    ASSERT_TRUE(book.save(folder_ / "book.xlsx"));
    auto cells = xlsxCells(folder_ / "book.xlsx");
    EXPECT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells["A2"], "12.25");
}

TEST_F(SheetsWorkbook, AFailedSaveLeavesNoFileBehindAnUnopenedWorkbookStays) {
    // The opener cannot start: the saved workbook stays, for the user to find.
    OpenResult unopened = saveAndOpen(reportWorkbook(), recordingOpener(false), folder_);
    EXPECT_EQ(unopened.status, OpenResult::Status::OpenerFailed);
    // The opener was called and refused, as opposed to never being reached.
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(filesInFolder().size(), 1u);
    EXPECT_TRUE(fs::exists(unopened.file));
    EXPECT_EQ(xlsxCells(unopened.file).at("A1"), "序号");
    // Emptying the folder lets the last count in this test stand for the workbook of the run
    // without an opener alone.
    fs::remove(unopened.file);

    // No folder to save in: nothing is opened.
    OpenResult unsaved =
        saveAndOpen(reportWorkbook(), recordingOpener(true), folder_ / "missing folder");
    EXPECT_EQ(unsaved.status, OpenResult::Status::SaveFailed);
    EXPECT_NE(unsaved.error, "");
    // Still the one call from the first part: a failed save must return before the opener is used.
    EXPECT_EQ(opened_.size(), 1u);

    // A default-constructed opener is reported like one that fails, and the workbook is saved all
    // the same.
    OpenResult noOpener = saveAndOpen(reportWorkbook(), Opener{}, folder_);
    EXPECT_EQ(noOpener.status, OpenResult::Status::OpenerFailed);
    EXPECT_EQ(filesInFolder().size(), 1u);
}

TEST_F(SheetsWorkbook, ExistingWorkbookOpensForEditing) {
    OpenResult opened =
        openForEditing(fs::path(MORVANE_DATA_DIR) / "qev.xls", recordingOpener(true));
    EXPECT_TRUE(opened.ok());
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(opened_[0].is_absolute());
    EXPECT_EQ(opened_[0].filename(), "qev.xls");

    // The file is looked for before the opener is called, so opened_ does not grow.
    OpenResult missing = openForEditing(folder_ / "modelmix.xls", recordingOpener(true));
    EXPECT_EQ(missing.status, OpenResult::Status::FileMissing);
    EXPECT_EQ(opened_.size(), 1u);

    // The same file name does exist in the data folder, so here the status comes from the opener's
    // refusal.
    OpenResult refused =
        openForEditing(fs::path(MORVANE_DATA_DIR) / "modelmix.xls", recordingOpener(false));
    EXPECT_EQ(refused.status, OpenResult::Status::OpenerFailed);
}

TEST(SheetsTextWidth, WideCharactersCountDouble) {
    struct Case {
        const char* name;
        std::string text;
        int width;
    };
    // Width is counted per character, not per byte: "A1图纸.dwg" is 2 + 4 + 4 = 10. Bytes that form
    // no whole character count one each, so the two bytes of the cut-off sequence give 2. The
    // literal after the invalid byte is split because a hex escape would otherwise take the "a" as
    // another digit.
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"Latin", "abc", 3},
        {"ideographs", "图纸", 4},
        {"mixed", "A1图纸.dwg", 10},
        {"CJK punctuation", "，。", 4},
        {"full-width Latin", "ＡＢ", 4},
        {"half-width katakana", "\xef\xbd\xb1", 1},
        {"Hangul", "한글", 4},
        {"accented Latin", "é", 1},
        {"invalid byte",
         "\xff"
         "a",
         2},
        {"cut-off sequence", "\xe5\x9b", 2},
        {"ideograph beyond the basic plane", "\xf0\xa0\x80\x80", 2},
    };
    for (const auto& [name, text, width] : cases) {
        EXPECT_EQ(displayWidth(text), width) << name;
    }
}

} // namespace
