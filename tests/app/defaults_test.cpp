// "默认设置" and "上一次打印设置": exactly one of the pair stays ticked, and the defaults put
// every setting back however often they run.
#include "app_harness.h"

#include "titleblocks/form4.h"

namespace morvane::app::testing {
namespace {

// The tests start the program from a saved settings file, tick or untick moren and syc as a user
// would, and read the controls back. Counts noted right after start-up serve as the baseline for
// what the defaults may change. The last test follows the values through exit into the file, by
// the same zero-based line positions the fixture wrote.
class AppDefaults : public ::testing::Test {
  protected:
    // The file must exist before start(), which restores from it, and the counts need the lists
    // start() fills. Clearing the records last leaves only the boxes that a test's own clicks
    // cause.
    void SetUp() override {
        // A saved file with settings far from the defaults.
        std::vector<std::string> lines(100);
        // Entries not set here are written as empty lines, so every later setting keeps its
        // position among the 100.
        lines[0] = "pdfFactory Pro";
        lines[6] = "250";    // denominator
        lines[7] = "5";      // copies
        lines[16] = "False"; // modelprint
        lines[17] = "True";  // layoutprint
        lines[25] = "True";  // onemulu
        lines[30] = "PDF输出->/srv/pdf";
        lines[32] = "1"; // pagecount1
        lines[33] = "3"; // slider
        app.writeConfig(lines);
        app.start();
        menuItems = app.form1().systemMenu().size();
        papers = app.form1().cboPaperSize.listCount();
        app.responder.clearRecords();
    }

    // Must hold after one run or several: the list counts would grow if a run added rows without
    // emptying the list first.
    void expectDefaults() {
        Form1& f = app.form1();
        EXPECT_EQ(f.moren.value(), 1);
        EXPECT_EQ(f.syc.value(), 0);
        EXPECT_EQ(f.Combo1.text(), "pdfFactory Pro");
        EXPECT_EQ(f.txtDenominator.text(), "");
        EXPECT_EQ(f.fenshu.listCount(), 30);
        EXPECT_EQ(f.fenshu.text(), "1");
        EXPECT_EQ(f.cboPlotScale.listCount(), 19);
        EXPECT_EQ(f.cboPlotScale.text(), "按图纸空间缩放");
        EXPECT_EQ(f.cboPaperSize.listCount(), papers);
        EXPECT_EQ(f.userpaper.listCount(), papers);
        EXPECT_EQ(f.cboPaperSize.text(), "A4");
        EXPECT_TRUE(f.modelprint.value());
        EXPECT_TRUE(f.onepdf.value());
        EXPECT_FALSE(f.onemulu.value());
        EXPECT_EQ(f.outpath.caption(), "PDF输出->手工保存");
        EXPECT_EQ(f.pagecount1.value(), 0);
        EXPECT_TRUE(f.tkauto.value());
        EXPECT_EQ(app.program->StartupDone, StartupFinished);
        EXPECT_EQ(app.program->DeviceEventsOn, DeviceEventsActedOn);
        // The slider keeps the restored position: the defaults ask for one beyond its range.
        EXPECT_EQ(f.Sd1.value(), 3);
        // No connection notice, no folder browser.
        EXPECT_TRUE(app.boxTexts().empty());
        EXPECT_TRUE(app.responder.folderDialogs().empty());
    }

    AppHarness app;
    // System menu size before the defaults have run; each run takes one entry away.
    std::size_t menuItems = 0;
    int papers = 0;
};

TEST_F(AppDefaults, StartUpRestoredTheSavedSettings) {
    Form1& f = app.form1();
    EXPECT_EQ(f.syc.value(), 1);
    EXPECT_EQ(f.moren.value(), 0);
    EXPECT_TRUE(f.closeButtonEnabled());
    EXPECT_EQ(f.fenshu.text(), "5");
    EXPECT_TRUE(f.layoutprint.value());
    EXPECT_TRUE(f.onemulu.value());
    EXPECT_EQ(f.outpath.caption(), "PDF输出->/srv/pdf");
    EXPECT_EQ(f.Frame17.caption(), "调速器：快");
    EXPECT_TRUE(f.zs.value());
}

TEST_F(AppDefaults, TickingTheDefaultsUnticksTheRestoreAndAppliesThemOnce) {
    app.form1().moren.userClick();
    expectDefaults();
    // The window's Close command is gone; only "退出" closes it.
    EXPECT_EQ(app.form1().systemMenu().size(), menuItems - 1);
    EXPECT_FALSE(app.form1().closeButtonEnabled());
}

// The first click runs the defaults once and the second twice more, so 1 + 2 = 3 menu entries are
// gone.
TEST_F(AppDefaults, UntickingTheDefaultsByHandTicksThemAgainAndAppliesThemTwice) {
    app.form1().moren.userClick();
    app.form1().moren.userClick();
    expectDefaults();
    EXPECT_EQ(app.form1().systemMenu().size(), menuItems - 3);
}

// The copies go from 5 to 1 and back to 5, so the restore must apply the saved values again, not
// just move the tick.
TEST_F(AppDefaults, TickingTheRestoreAfterTheDefaultsBringsTheSavedSettingsBack) {
    app.form1().moren.userClick();
    app.form1().syc.userClick();
    Form1& f = app.form1();
    EXPECT_EQ(f.syc.value(), 1);
    EXPECT_EQ(f.moren.value(), 0);
    EXPECT_EQ(f.fenshu.text(), "5");
    EXPECT_TRUE(f.layoutprint.value());
    EXPECT_TRUE(f.onemulu.value());
    EXPECT_EQ(f.outpath.caption(), "PDF输出->/srv/pdf");
}

TEST_F(AppDefaults, ExitAfterTheDefaultsSavesThem) {
    app.form1().moren.userClick();
    app.quit();
    std::vector<std::string> lines = app.configLines();
    // Stops the test on a short file, where the indexing below would run past the end.
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[7], "1");
    EXPECT_EQ(lines[16], "True");
    EXPECT_EQ(lines[23], "True");
    EXPECT_EQ(lines[25], "False");
    EXPECT_EQ(lines[30], "PDF输出->手工保存");
}

} // namespace
} // namespace morvane::app::testing
