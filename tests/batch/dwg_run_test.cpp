// A run over a folder of real DWG drawings as a new user starts one: "DWG文件" is ticked from
// the start, the folder is added, OK pressed, and each drawing gets its PDF with its sheets
// drawn on the pages.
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
    ASSERT_EQ(h.form1().dwgfile.value(), 1);
    ASSERT_EQ(h.form1().dxffile.value(), 0);
    h.form1().Command13.userClick();
    h.responder.answerFolder(job.string());
    h.form1().Command11.userClick();
    h.form1().cadmulu.userClick();
    ASSERT_EQ(h.form1().List2.listCount(), 2);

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
    EXPECT_EQ(h.program->form11().Label2.caption(), output::ReportSuccessText);
    for (const std::string& text : h.boxTexts())
        ADD_FAILURE() << "message: " << text;
}

} // namespace
} // namespace morvane::runs::batch::testing
