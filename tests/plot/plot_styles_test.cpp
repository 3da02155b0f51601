// Plot style tables and the colours they put on the paper.

#include "plot_test_helpers.h"

#include "hosts/cad/plot/styles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morvane::testing {
namespace {

// Checks which files of a folder count as plot style tables and which colour an index gets on
// paper under a table's name. The first test fills a temporary folder; the second passes names
// only and creates no table file.
TEST(PlotStyles, TablesAreTheCtbFilesSorted) {
    TempFolder folder;
    for (const char* name :
         {"monochrome.ctb", "acad.ctb", "Grayscale.CTB", "screen.stb", "readme.txt"})
        std::ofstream(folder / name) << "table";
    // A directory must be left out even though its name ends in .ctb.
    std::filesystem::create_directory(folder / "old.ctb");
    // Extension and order both ignore case: by plain byte order "Grayscale.CTB" would come before
    // "acad.ctb".
    EXPECT_EQ(plotStyleTableNames(folder.path()),
              (std::vector<std::string>{"acad.ctb", "Grayscale.CTB", "monochrome.ctb"}));
    // A missing folder gives an empty list, not an exception.
    EXPECT_TRUE(plotStyleTableNames(folder / "missing").empty());
}

TEST(PlotStyles, ColourOnPaperByTable) {
    struct Case {
        int colour;
        const char* table;
        Rgb expected;
    };
    // Index 7 plots black even under acad.ctb, and Grayscale.ctb leaves index 3 pure green.
    const Case cases[] = {
        {1, "acad.ctb", {255, 0, 0}},      {1, "monochrome.ctb", {0, 0, 0}},
        {5, "Black_White.ctb", {0, 0, 0}}, {7, "acad.ctb", {0, 0, 0}},
        {3, "Grayscale.ctb", {0, 255, 0}}, {10, "acad.ctb", {255, 0, 0}},
        {11, "acad.ctb", {255, 128, 128}}, {30, "acad.ctb", {255, 128, 0}},
        {250, "acad.ctb", {51, 51, 51}},   {0, "acad.ctb", {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plottedColour(c.colour, c.table, true), c.expected) << c.colour << " " << c.table;
    // Without plot styles the table is not applied.
    EXPECT_EQ(plottedColour(1, "monochrome.ctb", false), (Rgb{255, 0, 0}));
}

} // namespace
} // namespace morvane::testing
