/*
 * Connects the program's spreadsheet interface to the workbook functions of this namespace and
 * translates their results into the interface's own. A new workbook is filled by the caller's
 * function, then saved and opened; an existing one is only opened, through the same opener_; an
 * .xls is read into cells.
 */
#include "hosts/sheets/spreadsheet.h"

#include "hosts/sheets/xls.h"
#include "platform/shell.h"

#include <utility>

namespace morvane::hosts::sheets {

// The opener keeps a reference to the shell, so the shell must outlive this object.
SpreadsheetStandIn::SpreadsheetStandIn(platform::Shell& shell, std::filesystem::path folder)
    : opener_([&shell](const std::filesystem::path& file) { return shell.open(file.string()); }),
      folder_(std::move(folder)) {}

morvane::sheets::NewWorkbook
SpreadsheetStandIn::showNewWorkbook(const std::function<void(morvane::sheets::Worksheet&)>& fill) {
    using Shown = morvane::sheets::NewWorkbook::Status;
    Workbook book;
    fill(book);
    OpenResult result = saveAndOpen(book, opener_, folder_);
    switch (result.status) {
    case OpenResult::Status::Opened:
        return {Shown::Shown, result.file};
    case OpenResult::Status::OpenerFailed:
        return {Shown::SavedOnly, result.file};
    // A failed save leaves no file behind, so no path is returned.
    default:
        return {Shown::NotSaved, {}};
    }
}

morvane::sheets::Opened SpreadsheetStandIn::openForEditing(const std::filesystem::path& file) {
    // The qualified name picks the free function; unqualified, it would find this member.
    switch (sheets::openForEditing(file, opener_).status) {
    case OpenResult::Status::Opened:
        return morvane::sheets::Opened::Yes;
    case OpenResult::Status::FileMissing:
        return morvane::sheets::Opened::FileMissing;
    default:
        return morvane::sheets::Opened::NotStarted;
    }
}

std::unique_ptr<const morvane::sheets::Cells>
SpreadsheetStandIn::readCells(const std::filesystem::path& file, std::string* error) {
    std::optional<XlsWorkbook> book = XlsWorkbook::open(file, error);
    if (!book)
        return nullptr;
    return std::make_unique<XlsWorkbook>(std::move(*book));
}

} // namespace morvane::hosts::sheets
