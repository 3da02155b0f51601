#pragma once
// The run report: the check that turns the report rows into a verdict (Form1::verify), the
// command that rebuilds the report from the per-drawing tables (Form1::watch_Click, declared
// in form1.h) and the export of the report into a new workbook (Form11's "导出Excel").

#include <array>
#include <optional>
#include <string>

namespace morvane::sheets {
class Worksheet;
}
namespace morvane::output {

class Form11;

// Verdict texts of the report window.
inline constexpr const char* ReportSuccessText = "恭喜，全部转换成功！";
inline constexpr const char* ReportFailureText =
    "抱歉的通知您，CAD文件没有全部成功转换为PDF文件，没有转换成功的需要重新转换";

// The box of an export whose workbook was saved but no program opens it; the workbook's path
// follows.
inline constexpr const char* ReportSavedOnlyText =
    "无法启动Excel打开PDF转换报告，报告已经导出为以下文件：";

// A report count read as a decimal number; nothing when the text is no number (empty
// included).
std::optional<double> reportCount(const std::string& text);

// Whether a report row stands for a drawing converted whole: a count of at least 1, and no
// sheet of row `row`'s drawing refused by the device (`refused`, by drawing).
bool rowConverted(const std::string& count, int row, const std::array<int, 1001>& refused);

// The report as a worksheet: the header row, one row per drawing with its number, path, count
// and verdict, and columns A to C fitted to their texts.
void fillReportSheet(sheets::Worksheet& book, Form11& report, const std::array<int, 1001>& refused);

} // namespace morvane::output
