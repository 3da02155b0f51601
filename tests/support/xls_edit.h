#pragma once
// Changes whole numbers in an .xls workbook as a user who edits and saves it would, for the
// cells the workbook already holds as numbers (the program's qev.xls holds one in every cell
// of B2..B501 and in E9). The cell records of the worksheet are rewritten in place.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace morvane::testing {

namespace xls_detail {

inline std::uint16_t u16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}

// A whole number as an RK value: the integer shifted past its two flag bits.
inline void putRk(std::string& b, std::size_t at, int value) {
    const std::uint32_t rk = static_cast<std::uint32_t>(value) << 2 | 2;
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(rk >> (8 * i) & 0xFF);
}

} // namespace xls_detail

// Row and column count from 1 (cell B2: row 2, column 2).
inline void setWholeNumber(const std::filesystem::path& workbook, int row, int column, int value) {
    using namespace xls_detail;
    std::string b;
    {
        std::ifstream in(workbook, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const int r = row - 1, c = column - 1;
    bool done = false;
    for (std::size_t at = 0; at + 10 < b.size() && !done; ++at) {
        const std::uint16_t type = u16(b, at), size = u16(b, at + 2);
        if (u16(b, at + 4) != r || at + 4 + size > b.size())
            continue;
        if (type == 0x027E && size == 10 && u16(b, at + 6) == c) { // RK
            putRk(b, at + 10, value);
            done = true;
        } else if (type == 0x00BD && size >= 12 && (size - 6) % 6 == 0) { // MULRK
            const int first = u16(b, at + 6), last = u16(b, at + 4 + size - 2);
            if (last - first + 1 == (size - 6) / 6 && first <= c && c <= last) {
                putRk(b, at + 8 + 6 * (c - first) + 2, value);
                done = true;
            }
        }
    }
    ASSERT_TRUE(done) << "no number in row " << row << ", column " << column;
    std::ofstream(workbook, std::ios::binary | std::ios::trunc) << b;
}

} // namespace morvane::testing
