#include "output/report.h"

#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/windows.h"
#include "sheets/spreadsheet.h"
#include "ui/runtime.h"

#include <algorithm>
#include <charconv>

namespace morvane::output {

namespace {

std::string trimBlanks(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    // Text of blanks alone must leave here, because substr throws when it starts at npos.
    // Otherwise " 12 " has its first digit at 1 and its last at 2, which gives length 2.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void showVerdict(Form11& report, bool success) {
    // Both images occupy the same rectangle, so exactly one of them may be visible.
    report.Image1.setVisible(success);
    report.Image2.setVisible(!success);
    report.Label2.setCaption(success ? ReportSuccessText : ReportFailureText);
}

} // namespace

std::optional<double> reportCount(const std::string& text) {
    std::string number = trimBlanks(text);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars stops at the first character it cannot use, so the end must be checked too: "3"
    // gives 3, while "3x" stops after the digit and gives nothing.
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

bool rowConverted(const std::string& count, int row, const std::array<int, 1001>& refused) {
    std::optional<double> sheets = reportCount(count);
    // The range tests must come before the lookup. A row outside 0 to 1000 has no refusal entry,
    // and its count alone decides.
    bool whole = row < 0 || row >= static_cast<int>(refused.size()) || refused[row] == 0;
    return sheets && *sheets >= 1 && whole;
}

void fillReportSheet(sheets::Worksheet& book, Form11& report,
                     const std::array<int, 1001>& refused) {
    book.setHeaderRow({"序号", "文件名", "识别图框数"});
    int rows = app::valueOr([&] { return report.List1.listCount(); }, 0);
    for (int i = 0; i < rows; ++i) {
        // Sheet row 1 holds the header, so list index 0 goes to row 2 and is numbered 1.
        const int row = i + 2;
        book.setNumber(row, 1, i + 1);
        std::string path = app::valueOr([&] { return report.List1.list(i); }, std::string());
        std::string count = app::valueOr([&] { return report.List2.list(i); }, std::string());
        book.setText(row, 2, path);
        book.setText(row, 3, count);
        book.setText(row, 4, rowConverted(count, i, refused) ? "成功转换" : "不成功");
    }
    book.fitColumns(1, 3);
}

// A workbook that no program opens stays where it was saved, and the box names it.
void Form11::Command2_Click() {
    sheets::NewWorkbook book =
        program_.spreadsheet().showNewWorkbook([this](sheets::Worksheet& sheet) {
            fillReportSheet(sheet, *this, program_.RefusedSheetCounts);
        });
    if (book.status == sheets::NewWorkbook::Status::SavedOnly)
        runtime().msgBox(std::string(ReportSavedOnlyText) + "\r\n\r\n" + book.file.string(),
                         ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
    else if (book.status == sheets::NewWorkbook::Status::NotSaved)
        runtime().msgBox("无法启动Excel，PDF转换报告没有导出。",
                         ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
}

} // namespace morvane::output

namespace morvane::app {

// The verdict stops at the first row that is no count of at least 1. A failed report leaves
// the count line empty: a number there would read as files converted.
void Form1::verify() {
    if (List2.listCount() == 0)
        return;
    output::Form11& report = program.form11();
    int rows = valueOr([&] { return report.List2.listCount(); }, 0);
    if (rows == 0)
        return;
    for (int i = 0; i < rows; ++i) {
        std::string count = valueOr([&] { return report.List2.list(i); }, std::string());
        if (!output::rowConverted(count, i, program.RefusedSheetCounts)) {
            skip([&] { output::showVerdict(report, false); });
            skip([&] { report.Label3.setCaption(""); });
            return;
        }
    }
    skip([&] { output::showVerdict(report, true); });
    skip([&] {
        report.Label3.setCaption("共转换文件-" + std::to_string(report.List1.listCount()) + "-个");
    });
}

void Form1::watch_Click() {
    output::Form11& report = program.form11();
    report.List1.clear();
    report.List2.clear();
    // The tables hold the first 1001 drawings of the list.
    int rows = std::min(List2.listCount(), static_cast<int>(program.ConvertedFileNames.size()));
    for (int i = 0; i < rows; ++i) {
        report.List1.addItem(program.ConvertedFileNames[i]);
        report.List2.addItem(program.ConvertedSheetCounts[i]);
    }
    verify();
    report.show(ui::ShowMode::Modeless);
}

} // namespace morvane::app
