#pragma once
// The spreadsheet stand-in's writing side: a workbook of one worksheet, saved as a real .xlsx
// under a new unique name and handed to the desktop's opener, as a spreadsheet program would
// show a new, unsaved workbook to the user.

#include "sheets/spreadsheet.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace morvane::hosts::sheets {

// Opens a file with the desktop's program for it (the platform's shell); false when nothing
// could be started. Tests pass one that records the call.
using Opener = std::function<bool(const std::filesystem::path&)>;

class Workbook : public morvane::sheets::Worksheet {
  public:
    // Rows or columns below 1 are ignored.
    void setText(int row, int column, std::string utf8) override;
    void setNumber(int row, int column, double value) override;
    // A column without cells keeps the standard width.
    void fitColumns(int first, int last) override;

    // Width in character units; the standard width when the column was not fitted.
    double columnWidth(int column) const;
    static constexpr double kStandardWidth = 8.43;
    static constexpr double kMaxWidth = 255;

    // Writes the .xlsx; false with a message when the file could not be written. A cell the
    // format cannot hold (a text over 32767 characters) is left empty, the rest is written.
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;

  private:
    using Value = std::variant<double, std::string>;
    static std::string shownText(const Value& value);
    std::map<std::pair<int, int>, Value> cells_; // (row, column)
    std::map<int, double> widths_;
};

struct OpenResult {
    enum class Status { Opened, SaveFailed, FileMissing, OpenerFailed };
    Status status = Status::OpenerFailed;
    std::filesystem::path file; // the file handed to the opener
    std::string error;
    bool ok() const { return status == Status::Opened; }
};

// Saves the workbook as a new file "Morvane-XXXXXX.xlsx" (a unique name) in `folder` and opens
// it. A workbook that no program opens stays saved (OpenerFailed, with its file), so the
// caller can tell the user where it is; a save that failed leaves no file behind.
OpenResult
saveAndOpen(const Workbook& workbook, const Opener& opener,
            const std::filesystem::path& folder = std::filesystem::temp_directory_path());

// Opens an existing workbook (qev.xls, modelmix.xls) for the user to edit.
OpenResult openForEditing(const std::filesystem::path& file, const Opener& opener);

} // namespace morvane::hosts::sheets
