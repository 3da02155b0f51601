/*
 * Reads single cells of an .xls workbook through FreeXL as text, a double or a 16-bit integer.
 * open() selects worksheet 0 before any read, because the reads name no sheet. text() and number()
 * both go through readCell(), which folds FreeXL's cell types into empty, number or text; int16()
 * adds rounding and a range check to number(). Copies of a workbook share one handle, closed when
 * the last copy goes.
 */
#include "hosts/sheets/xls.h"

#include <freexl.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace morvane::hosts::sheets {
namespace fs = std::filesystem;

struct XlsWorkbook::Handle {
    const void* xls = nullptr;
    ~Handle() {
        if (xls) {
            freexl_close(xls);
        }
    }
};

namespace {

void setError(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
}

struct Cell {
    enum class Kind { Empty, Number, Text } kind = Kind::Empty;
    double number = 0;
    std::string text;
};

Cell readCell(const void* xls, int row, int column) {
    FreeXL_CellValue value;
    // FreeXL counts from 0, so B2 is asked for as row 1, column 1. Values below 1 are refused
    // first, since less one they would wrap to large unsigned numbers.
    if (row < 1 || column < 1 ||
        freexl_get_cell_value(xls, static_cast<unsigned int>(row - 1),
                              static_cast<unsigned short>(column - 1), &value) != FREEXL_OK) {
        return {};
    }
    switch (value.type) {
    case FREEXL_CELL_INT:
        return {Cell::Kind::Number, static_cast<double>(value.value.int_value), {}};
    case FREEXL_CELL_DOUBLE:
        return {Cell::Kind::Number, value.value.double_value, {}};
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    // FreeXL hands dates and times over as text, so number() gives nullopt for "2020-01-05":
    // parsing stops at the first hyphen.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return {Cell::Kind::Text, 0, value.value.text_value ? value.value.text_value : ""};
    default:
        return {};
    }
}

std::optional<double> parseNumber(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // from_chars takes no leading plus sign: " +12.5 " is cut down to "12.5".
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12 kg" is refused; isfinite turns away "inf" and "nan",
    // which from_chars accepts.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double roundHalfToEven(double value) {
    // floor keeps the fraction from 0 up to 1 below zero too: -2.5 gives -3 and 0.5, and as -3 is
    // odd the result is -2.
    double below = std::floor(value);
    double fraction = value - below;
    if (fraction != 0.5) {
        return fraction < 0.5 ? below : below + 1;
    }
    return std::fmod(below, 2) == 0 ? below : below + 1;
}

} // namespace

std::optional<XlsWorkbook> XlsWorkbook::open(const fs::path& file, std::string* error) {
    auto handle = std::make_shared<Handle>();
    int result = freexl_open(file.c_str(), &handle->xls);
    if (result != FREEXL_OK) {
        // The handle's destructor closes what freexl set up, as it asks even on failure.
        setError(error, "cannot read the workbook " + file.string() + " (freexl error " +
                            std::to_string(result) + ")");
        return std::nullopt;
    }
    if (freexl_select_active_worksheet(handle->xls, 0) != FREEXL_OK) {
        setError(error, "the workbook " + file.string() + " has no worksheet");
        return std::nullopt;
    }
    return XlsWorkbook(std::move(handle));
}

std::string XlsWorkbook::text(int row, int column) const {
    Cell cell = readCell(handle_->xls, row, column);
    if (cell.kind != Cell::Kind::Number) {
        return cell.text;
    }
    char buffer[32];
    // Ten significant digits hide binary noise: 0.1 + 0.2 shows as "0.3", and 12.0 as "12".
    std::snprintf(buffer, sizeof buffer, "%.10g", cell.number);
    return buffer;
}

std::optional<double> XlsWorkbook::number(int row, int column) const {
    Cell cell = readCell(handle_->xls, row, column);
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return 0.0;
    case Cell::Kind::Number:
        return cell.number;
    case Cell::Kind::Text:
        return parseNumber(cell.text);
    }
    return std::nullopt;
}

std::optional<std::int16_t> XlsWorkbook::int16(int row, int column) const {
    std::optional<double> value = number(row, column);
    if (!value) {
        return std::nullopt;
    }
    double whole = roundHalfToEven(*value);
    // Tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768 and fails.
    if (whole < -32768 || whole > 32767) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(whole);
}

} // namespace morvane::hosts::sheets
