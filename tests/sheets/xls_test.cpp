// Reads the .xls fixtures and the program's workbooks through the stand-in.

#include "hosts/sheets/xls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace morvane::hosts::sheets;

namespace {

const fs::path kFixtures = fs::path(MORVANE_TEST_DATA) / "sheets";
const fs::path kData = MORVANE_DATA_DIR;

// An empty number means that the text is not numeric; an empty whole means that, or a value
// outside 16 bits.
struct CellCase {
    int row;
    std::string text;
    std::optional<double> number;
    std::optional<std::int16_t> whole;
};

TEST(SheetsXls, CellsOfTheFirstWorksheet) {
    std::string error;
    auto book = XlsWorkbook::open(kFixtures / "cells.xls", &error);
    ASSERT_TRUE(book) << error;
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. The range is
    // applied to the rounded value, so -32768.4 fits as -32768, while 32767.5 becomes 32768 and
    // gives nothing. Blanks around a number and a plus sign are accepted, and an empty cell is ""
    // as text but 0 as a number.
    const std::vector<CellCase> cases = {
        {1, "1", 1, 1}, // the second worksheet holds 999 here
        {2, "2.5", 2.5, 2},
        {3, "3.5", 3.5, 4},
        {4, "-2.5", -2.5, -2},
        {5, "12", 12, 12},
        {6, " 7 ", 7, 7},
        {7, "abc", std::nullopt, std::nullopt},
        {8, "40000", 40000, std::nullopt},
        {9, "-32768.4", -32768.4, -32768},
        {10, "32767.5", 32767.5, std::nullopt},
        {11, "图纸", std::nullopt, std::nullopt},
        {12, "", 0, 0},
        {13, "1e+20", 1e20, std::nullopt},
        {14, "+3", 3, 3},
        {15, "0.5", 0.5, 0},
        {1000, "", 0, 0}, // beyond the used rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        EXPECT_EQ(book->text(c.row, 1), c.text);
        EXPECT_EQ(book->number(c.row, 1), c.number);
        EXPECT_EQ(book->int16(c.row, 1), c.whole);
    }
    // A column beyond the used ones and row 0 read as empty cells and are not errors.
    EXPECT_EQ(book->text(1, 200), "");
    EXPECT_EQ(book->int16(0, 1), std::optional<std::int16_t>(0));
}

TEST(SheetsXls, ProgramWorkbooksAreReadable) {
    std::string error;
    auto qev = XlsWorkbook::open(kData / "qev.xls");
    ASSERT_TRUE(qev);
    EXPECT_EQ(qev->text(1, 1), "图纸序号");
    // The title takes row 1, so number 500 stands in row 501.
    EXPECT_EQ(qev->int16(501, 1), std::optional<std::int16_t>(500));

    auto mix = XlsWorkbook::open(kData / "modelmix.xls", &error);
    ASSERT_TRUE(mix) << error;
    // Shifted by the title row in the same way: entry 30 is in row 31.
    EXPECT_EQ(mix->text(31, 1), "30");
    EXPECT_EQ(mix->text(31, 2), "A3");
}

} // namespace
