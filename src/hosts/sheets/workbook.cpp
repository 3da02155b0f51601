/*
 * Holds a sheet's cells and column widths in memory, writes them out as .xlsx, and hands workbook
 * files to an opener. Cells are keyed by row and column from 1 and nothing touches the disk until
 * save, which turns both maps into library calls. saveAndOpen reserves a unique file name, saves
 * there and then opens it, while openForEditing only checks that the file exists; both finish in
 * the same open helper, so a failed opener is reported alike.
 */
#include "hosts/sheets/workbook.h"

#include "hosts/sheets/text_width.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace morvane::hosts::sheets {
namespace fs = std::filesystem;

void Workbook::setText(int row, int column, std::string utf8) {
    if (row >= 1 && column >= 1) {
        // A later write to the same cell replaces the earlier one, even if one is text and the
        // other a number.
        cells_[{row, column}] = std::move(utf8);
    }
}

void Workbook::setNumber(int row, int column, double value) {
    if (row >= 1 && column >= 1) {
        cells_[{row, column}] = value;
    }
}

// A number shows in the General format: up to ten significant digits, no trailing zeros.
std::string Workbook::shownText(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", std::get<double>(value));
    return buffer;
}

void Workbook::fitColumns(int first, int last) {
    for (int column = std::max(first, 1); column <= last; ++column) {
        // -1 means no cell was found, which differs from a cell with empty text: that one measures
        // 0 and gives a width of 1.
        int widest = -1;
        for (const auto& [at, value] : cells_) {
            if (at.second == column) {
                widest = std::max(widest, displayWidth(shownText(value)));
            }
        }
        if (widest < 0) {
            // Drops the width of an earlier fit, so the column goes back to the standard 8.43.
            widths_.erase(column);
            continue;
        }
        // One unit of margin keeps the text clear of the cell border.
        widths_[column] = std::min<double>(widest + 1, kMaxWidth);
    }
}

double Workbook::columnWidth(int column) const {
    auto it = widths_.find(column);
    return it == widths_.end() ? kStandardWidth : it->second;
}

bool Workbook::save(const fs::path& file, std::string* error) const {
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    if (!sheet) {
        if (error) {
            *error = "cannot create the workbook " + file.string();
        }
        return false;
    }
    for (const auto& [at, value] : cells_) {
        // The library counts rows and columns from 0, so cell (1, 1) here becomes (0, 0) there.
        auto row = static_cast<lxw_row_t>(at.first - 1);
        auto column = static_cast<lxw_col_t>(at.second - 1);
        if (const auto* text = std::get_if<std::string>(&value)) {
            worksheet_write_string(sheet, row, column, text->c_str(), nullptr);
        } else {
            worksheet_write_number(sheet, row, column, std::get<double>(value), nullptr);
        }
    }
    for (const auto& [column, width] : widths_) {
        auto index = static_cast<lxw_col_t>(column - 1);
        worksheet_set_column(sheet, index, index, width, nullptr);
    }
    // The file is written here and the workbook freed, so a full disk or an unwritable path shows
    // up only in this result.
    lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error) {
            *error = std::string(lxw_strerror(result)) + ": " + file.string();
        }
        return false;
    }
    return true;
}

namespace {

OpenResult failure(OpenResult::Status status, const fs::path& file, std::string error) {
    return {status, file, std::move(error)};
}

OpenResult open(const fs::path& file, const Opener& opener) {
    // Calling an empty std::function would throw, so a missing opener is tested first and counts
    // as one that failed.
    if (!opener || !opener(file)) {
        return failure(OpenResult::Status::OpenerFailed, file, "cannot open " + file.string());
    }
    return {OpenResult::Status::Opened, file, {}};
}

} // namespace

OpenResult saveAndOpen(const Workbook& workbook, const Opener& opener, const fs::path& folder) {
    std::error_code ignored;
    std::string pattern = (fs::absolute(folder, ignored) / "Morvane-XXXXXX.xlsx").string();
    // The 5 is the length of ".xlsx", which must stay behind the six X's. The call replaces them
    // in place and creates the file, so pattern then holds the real name.
    int fd = mkstemps(pattern.data(), 5);
    if (fd < 0) {
        return failure(OpenResult::Status::SaveFailed, folder,
                       "cannot create a file in " + folder.string());
    }
    // Only the reserved name is needed; save opens the file again by its path.
    close(fd);
    fs::path file = pattern;
    std::string error;
    if (!workbook.save(file, &error)) {
        // The file has existed since its name was reserved, so a failed save has to remove it.
        fs::remove(file, ignored);
        return failure(OpenResult::Status::SaveFailed, file, error);
    }
    return open(file, opener);
}

OpenResult openForEditing(const fs::path& file, const Opener& opener) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(file, ignored);
    // A directory also counts as missing, and the opener is not called for it.
    if (!fs::is_regular_file(absolute, ignored)) {
        return failure(OpenResult::Status::FileMissing, absolute,
                       "no workbook " + absolute.string());
    }
    return open(absolute, opener);
}

} // namespace morvane::hosts::sheets
