#pragma once
// The spreadsheet stand-in's reading side: cells of the first worksheet of an .xls (BIFF)
// workbook. Reading never writes the file. A spreadsheet program would save the workbook after
// such a read; nothing changes a cell, so leaving the file exactly as it was is that save.

#include "sheets/spreadsheet.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane::hosts::sheets {

class XlsWorkbook : public morvane::sheets::Cells {
  public:
    // Nullopt with a message when the file is missing or is no readable .xls workbook.
    static std::optional<XlsWorkbook> open(const std::filesystem::path& file,
                                           std::string* error = nullptr);

    // Rows and columns count from 1: cell B2 is row 2, column 2. A cell outside the worksheet
    // reads as an empty cell.
    // The text the cell holds; a number as it shows in the General format; empty: "".
    std::string text(int row, int column) const override;
    // Empty: 0; a number, or a text that reads as a number; nullopt for any other text.
    std::optional<double> number(int row, int column) const;
    // The number taken to the nearest whole number, a half to the even neighbour; nullopt when
    // the cell holds no number or the result lies outside -32768..32767.
    std::optional<std::int16_t> int16(int row, int column) const override;

  private:
    struct Handle;
    explicit XlsWorkbook(std::shared_ptr<const Handle> handle) : handle_(std::move(handle)) {}
    std::shared_ptr<const Handle> handle_;
};

} // namespace morvane::hosts::sheets
