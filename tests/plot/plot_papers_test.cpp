// The papers every device offers and the standard scales.

#include "plot_test_helpers.h"

#include "hosts/cad/plot/papers.h"

#include <gtest/gtest.h>

#include <utility>

namespace morvane::testing {
namespace {

// Compares paper lookups and standard scale ratios with fixed tables. One test goes from a local
// name to its paper and back through the canonical name, two walk the whole paper list, and the
// last turns scale numbers into ratios. The tests share no state of their own and can run in any
// order.
TEST(PlotPapers, LocalNamesFindTheirCanonicalPaper) {
    struct Case {
        const char* local;
        const char* canonical;
        double width, height;
    };
    const Case cases[] = {
        {"A4", kA4, 210, 297},
        {"A3", kA3, 297, 420},
        {"A1", "ISO_A1_(594.00_x_841.00_MM)", 594, 841},
        {"A0", "ISO_A0_(841.00_x_1189.00_MM)", 841, 1189},
        {"A10", "ISO_A10_(26.00_x_37.00_MM)", 26, 37},
        {"B5", "ISO_B5_(176.00_x_250.00_MM)", 176, 250},
        {"B1", "ISO_B1_(707.00_x_1000.00_MM)", 707, 1000},
        {"Letter", "ANSI_A_(8.50_x_11.00_Inches)", 215.9, 279.4},
        {"ANSI D", "ANSI_D_(22.00_x_34.00_Inches)", 558.8, 863.6},
    };
    for (const Case& c : cases) {
        const Paper* paper = findPaperByLocalName(c.local);
        EXPECT_NE(paper, nullptr) << c.local;
        // EXPECT_NE lets the test go on, so a missing paper must skip its row before the pointer
        // is dereferenced.
        if (paper == nullptr)
            continue;
        EXPECT_EQ(paper->canonicalName, c.canonical) << c.local;
        // Sizes are in millimetres even for papers named in inches: Letter is 8.5 x 25.4 = 215.9
        // wide.
        EXPECT_NEAR(paper->widthMm, c.width, 1e-9) << c.local;
        EXPECT_NEAR(paper->heightMm, c.height, 1e-9) << c.local;
        // Compares addresses: both lookups must return the same Paper object, not an equal copy.
        EXPECT_EQ(findPaperByCanonicalName(c.canonical), paper) << c.local;
    }
    // Local names are case-sensitive: "A4" is found, "a4" is not.
    EXPECT_EQ(findPaperByLocalName("a4"), nullptr);
}

TEST(PlotPapers, EveryLocalNameIsUnique) {
    const auto& papers = standardPapers();
    EXPECT_EQ(papers.size(), 11u + 11u + 6u);
    for (std::size_t i = 0; i < papers.size(); ++i)
        for (std::size_t j = i + 1; j < papers.size(); ++j)
            EXPECT_NE(papers[i].localName, papers[j].localName);
}

// The adaptive scale takes a paper's width for its shorter side.
TEST(PlotPapers, EveryPaperIsListedPortrait) {
    for (const Paper& paper : standardPapers())
        EXPECT_LE(paper.widthMm, paper.heightMm) << paper.canonicalName;
}

TEST(PlotScales, StandardScaleNumbers) {
    const std::pair<int, double> cases[] = {{16, 1},     {17, 0.5},      {18, 0.25}, {19, 0.125},
                                            {20, 0.1},   {21, 1.0 / 16}, {22, 0.05}, {23, 1.0 / 30},
                                            {24, 0.025}, {25, 0.02},     {26, 0.01}, {27, 2},
                                            {28, 4},     {29, 8},        {30, 10},   {31, 100}};
    // An empty result becomes -1, which matches no ratio here, so it fails the comparison instead
    // of throwing.
    for (auto [number, ratio] : cases)
        EXPECT_DOUBLE_EQ(standardScaleRatio(number).value_or(-1), ratio) << number;
    // 15 and 32 lie just outside the valid range of 16 to 31.
    for (int number : {0, 15, 32, -1})
        EXPECT_FALSE(standardScaleRatio(number)) << number;
}

} // namespace
} // namespace morvane::testing
