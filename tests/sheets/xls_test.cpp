// Reads the .xls fixtures and the program's workbooks through the stand-in.

#include "hosts/sheets/xls.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace morvane::hosts::sheets;

namespace {

const fs::path kFixtures = fs::path(MORVANE_TEST_DATA) / "sheets";
const fs::path kData = MORVANE_DATA_DIR;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    EXPECT_EQ(book->text(1, 200), "");
    EXPECT_EQ(book->int16(0, 1), std::optional<std::int16_t>(0));
}

TEST(SheetsXls, PartSheetChoiceTakesFlagsAndTheCountAsTheyStand) {
    const fs::path file = kFixtures / "choice.xls";
    const std::string before = bytesOf(file);
    const auto stamp = fs::last_write_time(file);

    std::string error;
    auto choice = readPartSheetChoice(file, &error);
    ASSERT_TRUE(choice) << error;
    for (int sheet = 1; sheet <= PartSheetChoice::kSheets; ++sheet) {
        // 1: a number, 2: a text "1", 3: 0.6 rounded; 10..20 are empty cells.
        bool chosen = sheet <= 3 || sheet == 150 || sheet >= 499;
        EXPECT_EQ(choice->flags[sheet], chosen ? 1 : 0) << "sheet " << sheet;
    }
    EXPECT_EQ(choice->count, 9); // E9, though six sheets are flagged

    // Reading stands for the unchanged save: the workbook is left exactly as it was.
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(fs::last_write_time(file), stamp);
}

TEST(SheetsXls, UnreadableChoiceGivesNoPartialResult) {
    const morvane::tests::TempFolder temp("sheets");
    const fs::path notWorkbook = temp / "not-a-workbook.xls";
    std::ofstream(notWorkbook) << "序号,文件名\n1,a.dwg\n";
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {kFixtures / "choice-text-flag.xls", "cell B8 "},
        {kFixtures / "choice-large-flag.xls", "cell B301 "},
        {notWorkbook, "cannot read the workbook"},
        {kFixtures / "missing.xls", "cannot read the workbook"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file.string());
        std::string error;
        EXPECT_FALSE(readPartSheetChoice(file, &error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(SheetsXls, ProgramWorkbooksAreReadable) {
    std::string error;
    auto choice = readPartSheetChoice(kData / "qev.xls", &error);
    ASSERT_TRUE(choice) << error;
    for (int sheet = 1; sheet <= PartSheetChoice::kSheets; ++sheet) {
        EXPECT_EQ(choice->flags[sheet], 0);
    }
    EXPECT_EQ(choice->count, 0);
    auto qev = XlsWorkbook::open(kData / "qev.xls");
    ASSERT_TRUE(qev);
    EXPECT_EQ(qev->text(1, 1), "图纸序号");
    EXPECT_EQ(qev->int16(501, 1), std::optional<std::int16_t>(500));

    auto mix = XlsWorkbook::open(kData / "modelmix.xls", &error);
    ASSERT_TRUE(mix) << error;
    EXPECT_EQ(mix->text(31, 1), "30");
    EXPECT_EQ(mix->text(31, 2), "A3");
}

} // namespace
