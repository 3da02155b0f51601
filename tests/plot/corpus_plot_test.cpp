// Every layout of every drawing of the shared corpus (drawings other programs wrote) plots its
// extents to a PDF that is written whole: no text, size or kind in a real drawing makes the
// page fail to render.

#include "drawing/dxf.h"
#include "hosts/cad/plot/plotter.h"
#include "hosts/cad/plot/render.h"
#include "pdf_probe.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace morvane::hosts::cad::plot {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusDrawings() {
    std::vector<fs::path> drawings;
    const fs::path folder = fs::path(MORVANE_CORPUS_DIR) / "dxf";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (const auto ext = entry.path().extension(); ext == ".dxf" || ext == ".DXF")
            drawings.push_back(entry.path());
    std::sort(drawings.begin(), drawings.end());
    return drawings;
}

TEST(PlotCorpus, EveryLayoutOfEveryDrawingRendersToAWholePdf) {
    const std::vector<fs::path> drawings = corpusDrawings();
    ASSERT_FALSE(drawings.empty()) << "no corpus at " << MORVANE_CORPUS_DIR;
    morvane::tests::TempFolder folder;
    PlotSettings settings;
    settings.canonicalMediaName = "ISO_A3_(297.00_x_420.00_MM)";
    settings.plotType = PlotType::Extents;
    settings.centerPlot = true;
    int plotted = 0;
    for (const fs::path& file : drawings) {
        Document d;
        try {
            d = drawing::readDxf(file);
        } catch (const std::exception&) {
            continue; // refused to open: the drawing library's tests say which and why
        }
        std::vector<PlotPage> pages;
        for (const Layout& layout : d.layouts)
            pages.push_back(composePage({d, layout, file.filename().string()}, settings));
        const fs::path pdf = folder / (file.stem().string() + ".pdf");
        EXPECT_TRUE(renderPdf(pages, pdf)) << file;
        EXPECT_EQ(morvane::testing::pdfPages(pdf).size(), pages.size()) << file;
        ++plotted;
    }
    EXPECT_GE(plotted, 60);
}

} // namespace
} // namespace morvane::hosts::cad::plot
