#pragma once
// The spreadsheet stand-in's reading side: cells of the first worksheet of an .xls (BIFF)
// workbook. Reading never writes the file. A spreadsheet program would save the workbook after
// such a read; nothing changes a cell, so leaving the file exactly as it was is that save.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane::hosts::sheets {

class XlsWorkbook {
  public:
    // Nullopt with a message when the file is missing or is no readable .xls workbook.
    static std::optional<XlsWorkbook> open(const std::filesystem::path& file,
                                           std::string* error = nullptr);

    // Rows and columns count from 1: cell B2 is row 2, column 2. A cell outside the worksheet
    // reads as an empty cell.
    // The text the cell holds; a number as it shows in the General format; empty: "".
    std::string text(int row, int column) const;
    // Empty: 0; a number, or a text that reads as a number; nullopt for any other text.
    std::optional<double> number(int row, int column) const;
    // The number taken to the nearest whole number, a half to the even neighbour; nullopt when
    // the cell holds no number or the result lies outside -32768..32767.
    std::optional<std::int16_t> int16(int row, int column) const;

  private:
    struct Handle;
    explicit XlsWorkbook(std::shared_ptr<const Handle> handle) : handle_(std::move(handle)) {}
    std::shared_ptr<const Handle> handle_;
};

// The part-print choice in qev.xls: on the first worksheet, B2..B501 the flags of sheets 1 to
// 500 and E9 the count of chosen sheets (taken as it stands, not counted from the flags).
struct PartSheetChoice {
    static constexpr int kSheets = 500;
    std::array<std::int16_t, kSheets + 1> flags{}; // flags[n]: sheet n; flags[0] unused
    std::int16_t count = 0;
};

// Nullopt with a message naming the first cell that holds no whole number in range, or why the
// workbook could not be read; no partial choice is returned.
std::optional<PartSheetChoice> readPartSheetChoice(const std::filesystem::path& file,
                                                   std::string* error = nullptr);

} // namespace morvane::hosts::sheets
