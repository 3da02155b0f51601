// The back end: pages drawn into PDF files.

#include "plot_test_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace morvane::testing {
namespace {

TEST(PlotBackEnd, OnePdfPagePerPlotPageAtItsSize) {
    TempFolder folder;
    PlotPage a4 = blankPage(210, 297);
    a4.polylines.push_back({{{10, 10}, {200, 287}}, false, 0.5, {0, 0, 0}});
    PlotPage a3 = blankPage(420, 297);
    a3.fills.push_back({{{10, 10}, {100, 10}, {100, 100}}, {255, 0, 0}});
    ASSERT_TRUE(renderPdf({a4, a3}, folder / "out.pdf"));
    const auto pages = pdfPages(folder / "out.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].widthPt, 210 * kPtPerMm, 0.01);
    EXPECT_NEAR(pages[0].heightPt, 297 * kPtPerMm, 0.01);
    EXPECT_NEAR(pages[1].widthPt, 420 * kPtPerMm, 0.01);
    EXPECT_NEAR(pages[1].heightPt, 297 * kPtPerMm, 0.01);
    // y points up: the triangle sits in the lower-left of the page.
    Raster second(folder / "out.pdf", 2, 30);
    EXPECT_TRUE(second.at(80, 30).red());
    EXPECT_FALSE(second.at(80, 260).ink());
}

TEST(PlotBackEnd, ChineseTextIsWrittenAsText) {
    TempFolder folder;
    PlotPage page = blankPage(210, 297);
    page.texts.push_back({"图框 A-01", {20, 200}, 10, 0, {0, 0, 0}});
    ASSERT_TRUE(renderPdf({page}, folder / "text.pdf"));
    EXPECT_NE(pdfText(folder / "text.pdf").find("图框 A-01"), std::string::npos);
    Raster raster(folder / "text.pdf", 1, 50);
    EXPECT_GT(raster.inkCount(20, 198, 80, 212), 0);
    EXPECT_EQ(raster.inkCount(0, 0, 210, 190), 0);
}

// A stray giant text (tens of metres on the paper) is more than the font machinery takes as a
// text: it is drawn from its outlines, and the texts of later pages are still written.
TEST(PlotBackEnd, GiantTextsAreDrawnAndLeaveLaterTextsWritten) {
    TempFolder folder;
    PlotPage giant = blankPage(210, 297);
    giant.texts.push_back({"■", {-20000, -16000}, 30000, 0, {0, 0, 0}});
    PlotPage stretched = blankPage(210, 297);
    stretched.texts.push_back({"■", {-27000, -1000}, 2000, 0, {0, 0, 0}});
    stretched.texts.back().widthFactor = 20;
    for (const auto& [name, page] :
         {std::pair{"giant", giant}, std::pair{"stretched", stretched}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(pageRenders(page));
        ASSERT_TRUE(renderPdf({page}, folder / "giant.pdf"));
        EXPECT_TRUE(Raster(folder / "giant.pdf", 1, 20).at(105, 150).black());
    }
    PlotPage normal = blankPage(210, 297);
    normal.texts.push_back({"图框 A-01", {20, 200}, 10, 0, {0, 0, 0}});
    ASSERT_TRUE(renderPdf({normal}, folder / "text.pdf"));
    EXPECT_NE(pdfText(folder / "text.pdf").find("图框 A-01"), std::string::npos);
}

TEST(PlotBackEnd, FailedWriteLeavesNothingBehind) {
    TempFolder folder;
    const PlotPage page = blankPage(210, 297);
    EXPECT_FALSE(renderPdf({page}, folder / "missing" / "out.pdf"));
    EXPECT_FALSE(renderPdf({}, folder / "empty.pdf"));
    EXPECT_FALSE(renderPdf({blankPage(0, 297)}, folder / "flat.pdf"));
    // A target that cannot be replaced keeps what it was.
    std::filesystem::create_directory(folder / "taken.pdf");
    EXPECT_FALSE(renderPdf({page}, folder / "taken.pdf"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.pdf"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

} // namespace
} // namespace morvane::testing
