// The output modes: what each leaves in the destination label, the chosen folder and the
// PDF printer's auto-save folder.
#include "app_harness.h"

namespace morvane::app::testing {
namespace {

class AppOutputModes : public ::testing::Test {
  protected:
    void SetUp() override { app.start(); }

    // Files the PDF printer left in its auto-save folder, listed as a run lists them.
    void leaveFiles(int count) {
        for (int n = 0; n < count; ++n)
            writeBytes(app.driveFile("pdftemp/autosave/job" + std::to_string(n) + ".pdf"), "%PDF");
        // File1 holds the folder's content as of its last refresh, so files written afterwards
        // have to be read in before a mode change can work on them.
        app.form1().File1.refresh();
    }
    int filesLeft() {
        int n = 0;
        for ([[maybe_unused]] const auto& entry :
             fs::directory_iterator(app.driveFile("pdftemp/autosave")))
            ++n;
        return n;
    }

    AppHarness app;
};

TEST_F(AppOutputModes, EachModeEmptiesTheAutoSaveFolderByItsSweeps) {
    struct Case {
        const char* mode;
        int left; // of eight files
    };
    for (Case c :
         {Case{"onemulu", 1}, Case{"cadmulu", 0}, Case{"pdfdelete", 0}, Case{"onepdf", 8}}) {
        SCOPED_TRACE(c.mode);
        Form1& f = app.form1();
        // Starts each case from the same mode, and does so before the files are written, so that
        // the click cannot affect the eight being counted.
        f.onepdf.userClick();
        leaveFiles(8);
        // The chosen-folder mode asks for a folder when clicked. Cancelling keeps the case to its
        // effect on the auto-save folder.
        app.responder.answerFolder(std::nullopt);
        // The deletion is run through its handler, while the other names are those of option
        // buttons on the form and are clicked as a user would.
        if (std::string(c.mode) == "pdfdelete")
            f.pdfdelete_Click();
        else
            static_cast<ui::OptionButton*>(f.find(c.mode))->userClick();
        EXPECT_EQ(filesLeft(), c.left);
        for (const auto& entry : fs::directory_iterator(app.driveFile("pdftemp/autosave")))
            fs::remove(entry.path());
        f.File1.refresh();
    }
}

TEST_F(AppOutputModes, TheChosenFolderModeAsksForItsFolder) {
    Form1& f = app.form1();
    // With no earlier folder to fall back on, the label ends at its arrow and the stored folder
    // stays empty.
    app.responder.answerFolder(std::nullopt); // cancelled before any folder was chosen
    f.onemulu.userClick();
    EXPECT_EQ(f.outpath.caption(), "PDF输出->");
    EXPECT_EQ(app.program->PdfOutputFolder, "");

    f.cadmulu.userClick();
    EXPECT_EQ(f.outpath.caption(), "PDF输出->与CAD同目录(文件夹)");
    EXPECT_TRUE(f.zongheng.value());
    EXPECT_TRUE(f.watch.enabled());
    // The trailing slash is removed before the folder is stored and shown: "/srv/pdf/" becomes
    // "/srv/pdf".
    app.responder.answerFolder("/srv/pdf/");
    f.onemulu.userClick();
    // One dialog was the cancelled one and one is this; the click on the CAD folder mode in
    // between asked for nothing.
    ASSERT_EQ(app.responder.folderDialogs().size(), 2u);
    EXPECT_EQ(app.responder.folderDialogs().back().prompt, "请选择PDF文件保存目录");
    EXPECT_EQ(app.program->PdfOutputFolder, "/srv/pdf");
    EXPECT_EQ(f.outpath.caption(), "PDF输出->/srv/pdf");

    // Saving by hand fixes the orientation choice: both other options are disabled, zongxiang is
    // selected, and watching is switched off.
    f.onepdf.userClick();
    EXPECT_EQ(f.outpath.caption(), "PDF输出->手工保存");
    EXPECT_FALSE(f.hengxiang.enabled());
    EXPECT_FALSE(f.zongheng.enabled());
    EXPECT_TRUE(f.zongxiang.value());
    EXPECT_FALSE(f.watch.enabled());
}

TEST(AppOutputModesRestored, ARestoredFolderModeDoesNotAskUntilAnotherModeWasPicked) {
    AppHarness app;
    std::vector<std::string> lines(100);
    lines[0] = "pdfFactory Pro";
    // Of these three stored mode flags only the last is True, and it restores onemulu.
    lines[23] = "False";
    lines[24] = "False";
    lines[25] = "True";
    lines[26] = lines[29] = "/srv/kept";
    lines[30] = "PDF输出->/srv/kept";
    // The configuration must be written before the start, since it is start-up that restores the
    // mode, the folder and the label from it.
    app.writeConfig(lines);
    app.start();
    Form1& f = app.form1();
    EXPECT_TRUE(f.onemulu.value());
    EXPECT_EQ(f.outpath.caption(), "PDF输出->/srv/kept");
    EXPECT_EQ(app.program->OutputModeChosen, 0);
    EXPECT_TRUE(app.responder.folderDialogs().empty());

    // Leaving the restored mode and coming back is a real choice by the user, so this time the
    // folder is asked for, exactly once, and replaces the kept one.
    f.cadmulu.userClick();
    app.responder.answerFolder("/srv/new");
    f.onemulu.userClick();
    EXPECT_EQ(app.responder.folderDialogs().size(), 1u);
    EXPECT_EQ(f.outpath.caption(), "PDF输出->/srv/new");
}

} // namespace
} // namespace morvane::app::testing
