// A run over a folder of real DWG drawings as a new user starts one: "DWG文件" is ticked from
// the start, the folder is added, OK pressed, and each drawing gets its PDF with its sheets
// drawn on the pages; a damaged one among them is reported as not converted.
#include "pdf_views.h"
#include "run_harness.h"

#include "app/program.h"
#include "output/report.h"
#include "output/windows.h"

#include <gmock/gmock.h>

namespace morvane::runs::batch::testing {
namespace {

const fs::path kCorpus = fs::path(MORVANE_CORPUS_DIR) / "dwg";

TEST(BatchDwgRun, AFolderOfDwgDrawingsBecomesPdfsWithTheirSheetsDrawn) {
    ASSERT_TRUE(fs::is_directory(kCorpus))
        << "the drawing corpus is missing: " << kCorpus
        << " (shared/ beside the source tree, or cmake -DMORVANE_CORPUS_DIR=...)";
    RunHarness h;
    const fs::path job = h.driveFile("job");
    // The oldest and the newest version the converter reads (R14 and 2018).
    const std::vector<std::string> drawings{"ldw_r14_v", "acs_sample_AC1032"};
    for (const std::string& name : drawings)
        fs::copy_file(kCorpus / (name + ".dwg"), job / (name + ".dwg"));
    // A drawing with bytes changed inside a checksummed section.
    std::string damaged = app::testing::readBytes(kCorpus / "ldw_2018_Line.dwg");
    for (std::size_t k = 0x1000; k < 0x1010; ++k)
        damaged[k] = static_cast<char>(damaged[k] ^ 0x5a);
    app::testing::writeBytes(job / "damaged.dwg", damaged);
    ASSERT_EQ(h.form1().dwgfile.value(), 1);
    ASSERT_EQ(h.form1().dxffile.value(), 0);
    h.listFolder(job);
    h.form1().cadmulu.userClick();
    ASSERT_EQ(h.form1().List2.listCount(), 3);

    h.pressOk();

    for (const std::string& name : drawings) {
        const fs::path pdf = job / (name + ".pdf");
        const int pages = static_cast<int>(pageViews(pdf).size());
        EXPECT_GT(pages, 0) << name;
        for (int page = 1; page <= pages; ++page) {
            const morvane::testing::Raster raster(pdf, page, 50);
            ASSERT_TRUE(raster.valid()) << name << " page " << page;
            EXPECT_GT(raster.inkTotal(), 100) << name << " page " << page;
        }
    }
    EXPECT_FALSE(fs::exists(job / "damaged.pdf"));
    const output::Form11& report = h.program->form11();
    ASSERT_EQ(report.List1.listCount(), 3);
    for (int row = 0; row < report.List1.listCount(); ++row)
        EXPECT_EQ(report.List2.list(row) == "0",
                  report.List1.list(row) == (job / "damaged.dwg").string())
            << report.List1.list(row);
    EXPECT_EQ(report.Label2.caption(), output::ReportFailureText);
    for (const std::string& text : h.boxTexts())
        ADD_FAILURE() << "message: " << text;
}

} // namespace
} // namespace morvane::runs::batch::testing
