// The sample drawings shipped for new users: still what the fixture builder writes, and a run
// over their folder as a new user starts one gives one PDF per drawing.
#include "pdf_views.h"
#include "run_harness.h"
#include "sample_drawings.h"

#include "app/program.h"
#include "output/report.h"
#include "output/windows.h"

#include <gmock/gmock.h>

namespace morvane::runs::batch::testing {
namespace {

using ::testing::ElementsAre;

TEST(BatchSamples, ShippedDrawingsAreTheBuildersOnes) {
    for (auto& [name, drawing] : sampleDrawings())
        EXPECT_EQ(app::testing::readBytes(fs::path(MORVANE_SAMPLES) / name), drawing.dxf())
            << name << ": run write_samples data/samples";
}

std::vector<std::string> sheetNames(const fs::path& pdf) {
    std::vector<std::string> names;
    for (const std::string& text : pageTexts(pdf))
        names.push_back(text.substr(0, text.find("Morvane")));
    return names;
}

// The user empties the list of the drawing start-up put there, ticks "DXF文件", adds the folder of
// the samples, chooses the PDFs next to the drawings and presses OK.
TEST(BatchSamples, RunOverTheSampleFolder) {
    RunHarness h;
    h.copyDataFile("rotate.exe");
    const fs::path job = h.driveFile("job");
    for (const auto& entry : fs::directory_iterator(MORVANE_SAMPLES))
        fs::copy_file(entry.path(), job / entry.path().filename());
    h.form1().dxffile.userClick();
    h.listFolder(job);
    h.form1().cadmulu.userClick();
    ASSERT_EQ(h.form1().List2.listCount(), 3);

    h.pressOk();
    h.platform.shell.waitForBatches();

    EXPECT_THAT(sheetNames(job / "plant-floor.pdf"), ElementsAre("P-01", "P-02", "P-03", "P-04"));
    EXPECT_THAT(sheetNames(job / "pump-details.pdf"), ElementsAre("D-01", "D-02", "D-03"));
    EXPECT_THAT(sheetNames(job / "site-layouts.pdf"), ElementsAre("S-01", "S-02"));
    EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre("p1,2,3,4", "p1,3", "p1,2"));
    std::vector<int> turns;
    for (const PageView& page : pageViews(job / "pump-details.pdf"))
        turns.push_back(page.rotate);
    EXPECT_THAT(turns, ElementsAre(270, 0, 270));
    EXPECT_THAT(rows(h.program->form11().List2), ElementsAre("4", "3", "2"));
    EXPECT_EQ(h.program->form11().Label2.caption(), output::ReportSuccessText);
}

// "布局多图" over the drawing with two paper-space layouts.
TEST(BatchSamples, LayoutsOfTheSiteDrawing) {
    RunHarness h;
    const fs::path job = h.driveFile("job");
    fs::copy_file(fs::path(MORVANE_SAMPLES) / "site-layouts.dxf", job / "site-layouts.dxf");
    h.form1().List2.clear();
    h.list({(job / "site-layouts.dxf").string()});
    h.form1().cadmulu.userClick();
    h.form1().layoutprint.userClick();

    h.pressOk();

    EXPECT_THAT(sheetNames(job / "site-layouts.pdf"), ElementsAre("L1-01", "L1-02", "L2-01"));
    EXPECT_THAT(rows(h.program->form11().List2), ElementsAre("3"));
}

} // namespace
} // namespace morvane::runs::batch::testing
