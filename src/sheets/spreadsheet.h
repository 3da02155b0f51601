#pragma once
// The spreadsheet program as Morvane calls it: a new workbook filled cell by cell and shown to
// the user, an existing workbook opened for the user to edit, and the cells of a saved workbook
// read back. The composition root hands the program one implementation.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::sheets {

// The first worksheet of a new workbook. Rows and columns count from 1: row 1, column 1 is
// cell A1. A second write to a cell replaces the first.
class Worksheet {
  public:
    virtual ~Worksheet() = default;
    virtual void setText(int row, int column, std::string utf8) = 0;
    virtual void setNumber(int row, int column, double value) = 0;
    // Fits the widths of columns first..last to the texts they show, as a column auto-fit
    // does.
    virtual void fitColumns(int first, int last) = 0;

    // Row 1: one title per column, from column A.
    void setHeaderRow(const std::vector<std::string>& titles) {
        for (std::size_t i = 0; i < titles.size(); ++i)
            setText(1, static_cast<int>(i) + 1, titles[i]);
    }
};

// The first worksheet of a saved workbook. A cell outside the worksheet reads as an empty cell.
class Cells {
  public:
    virtual ~Cells() = default;
    // The text the cell holds; a number as it shows in the General format; empty: "".
    virtual std::string text(int row, int column) const = 0;
    // The number taken to the nearest whole number, a half to the even neighbour; nullopt when
    // the cell holds no number or the result lies outside -32768..32767. Empty: 0.
    virtual std::optional<std::int16_t> int16(int row, int column) const = 0;
};

enum class Opened { Yes, FileMissing, NotStarted };

// What became of a new workbook: shown to the user; saved as `file` but not shown, for no
// program opens it; or not saved at all.
struct NewWorkbook {
    enum class Status { Shown, SavedOnly, NotSaved };
    Status status = Status::NotSaved;
    std::filesystem::path file;
};

class Spreadsheet {
  public:
    virtual ~Spreadsheet() = default;
    // A new workbook, filled by `fill`, saved and shown to the user.
    virtual NewWorkbook showNewWorkbook(const std::function<void(Worksheet&)>& fill) = 0;
    // Opens an existing workbook for the user to edit.
    virtual Opened openForEditing(const std::filesystem::path& file) = 0;
    // Nullptr with a message when the file is missing or is no workbook it can read.
    virtual std::unique_ptr<const Cells> readCells(const std::filesystem::path& file,
                                                   std::string* error = nullptr) = 0;
};

} // namespace morvane::sheets
