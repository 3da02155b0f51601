#pragma once
// The spreadsheet stand-in as the program sees it: new workbooks are saved as .xlsx and handed
// to the desktop's opener (the platform's shell), existing ones are opened the same way, and .xls
// workbooks are read.

#include "hosts/sheets/workbook.h"
#include "sheets/spreadsheet.h"

#include <filesystem>

namespace morvane::platform {
class Shell;
}
namespace morvane::hosts::sheets {

class SpreadsheetStandIn : public morvane::sheets::Spreadsheet {
  public:
    // New workbooks are saved in `folder` before they are opened.
    explicit SpreadsheetStandIn(platform::Shell& shell, std::filesystem::path folder =
                                                            std::filesystem::temp_directory_path());

    morvane::sheets::NewWorkbook
    showNewWorkbook(const std::function<void(morvane::sheets::Worksheet&)>& fill) override;
    morvane::sheets::Opened openForEditing(const std::filesystem::path& file) override;
    std::unique_ptr<const morvane::sheets::Cells> readCells(const std::filesystem::path& file,
                                                            std::string* error = nullptr) override;

  private:
    Opener opener_;
    std::filesystem::path folder_;
};

} // namespace morvane::hosts::sheets
