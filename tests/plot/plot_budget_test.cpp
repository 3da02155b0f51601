// The budget of a page: what one page may visit and hold before it fails as a whole.

#include "plot_test_helpers.h"

#include "hosts/cad/plot/devices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/resource.h>

namespace morvane::testing {
namespace {

// Blocks nested 8 deep, each inserting the one below 10 times: 10^8 lines on one page. The
// page fails as a whole, once it has visited what a page may, and without holding the shapes
// it visited.
TEST(PlotBudget, APageOfFanningInsertsFailsClearlyAndQuickly) {
    Scene scene;
    scene.line(scene.block("B0"), {0, 0}, {1, 1});
    for (int level = 1; level <= 8; ++level) {
        Handle block = scene.block("B" + std::to_string(level));
        for (int k = 0; k < 10; ++k)
            scene.insert(block, "B" + std::to_string(level - 1), {k * 0.1, 0});
    }
    scene.insert(scene.model(), "B8", {0, 0});
    scene.rectangle(scene.model(), 0, 0, 2, 2);
    DeviceRegistry devices;
    auto recorder = std::make_shared<RecordingDevice>("pdfFactory Pro");
    devices.add(recorder);
    PlotSettings settings = windowPlot(0, 0, 2, 2);
    settings.configName = "pdfFactory Pro";

    long visited = 0;
    EXPECT_EQ(plotLayout({scene.document(), scene.modelLayout(), "bomb.dwg"}, settings, devices,
                         &visited),
              PlotResult::PageTooLarge);
    // It gave up at the budget: a millionth of the lines, not all of them.
    EXPECT_LE(visited, PageVisitBudget + 1);
    EXPECT_TRUE(recorder->pages().empty());
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 500 * 1024) << "peak kilobytes";

    bool overBudget = false;
    const PlotPage page =
        composePage({scene.document(), scene.modelLayout(), "bomb.dwg"}, settings, &overBudget);
    EXPECT_TRUE(overBudget);
    EXPECT_TRUE(page.polylines.empty());
}

} // namespace
} // namespace morvane::testing
