#pragma once
// Reads a saved workbook back as a user would see it, through unzip: an entry of the .xlsx,
// and the cells of its first sheet.

#include "rotate/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace morvane::testing {

// The text of one entry of the workbook's zip.
inline std::string xlsxEntry(const std::filesystem::path& xlsx, const std::string& entry) {
    auto result = runChild({"unzip", "-p", xlsx.string(), entry});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

// Cell reference -> the value as a user sees it, shared strings resolved.
inline std::map<std::string, std::string> xlsxCells(const std::filesystem::path& xlsx) {
    std::vector<std::string> strings;
    std::string shared = xlsxEntry(xlsx, "xl/sharedStrings.xml");
    std::regex item(R"(<si><t[^>]*>([^<]*)</t></si>)");
    for (auto it = std::sregex_iterator(shared.begin(), shared.end(), item);
         it != std::sregex_iterator(); ++it)
        strings.push_back((*it)[1]);
    std::map<std::string, std::string> cells;
    std::string sheet = xlsxEntry(xlsx, "xl/worksheets/sheet1.xml");
    std::regex cell(R"re(<c r="([A-Z]+[0-9]+)"( t="s")?[^>]*><v>([^<]*)</v></c>)re");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell);
         it != std::sregex_iterator(); ++it) {
        std::string value = (*it)[3];
        cells[(*it)[1]] = (*it)[2].matched ? strings.at(std::stoul(value)) : value;
    }
    return cells;
}

} // namespace morvane::testing
