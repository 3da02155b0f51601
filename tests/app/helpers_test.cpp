// The process, path and window helpers the runs share.
#include "app_harness.h"

#include "app/helpers.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::ElementsAre;

class AppHelpers : public ::testing::Test {
  protected:
    // An in-process program of that name that notes its own end.
    void run(const std::string& name, int tag) {
        // The callback adds the tag when the process is ended, so the vector shows which processes
        // ended and in what order.
        app.platform.processes.registerProcess(name, [this, tag] { ended.push_back(tag); });
    }
    AppHarness app;
    std::vector<int> ended;
};

TEST_F(AppHelpers, KillEndsOneProcessPerCallIgnoringCase) {
    run("Tellwick.exe", 1);
    run("TELLWICK.EXE", 2);
    run("other.exe", 3);
    KillProcessByName(*app.program, "Tellwick.exe");
    EXPECT_THAT(ended, ElementsAre(1));
    KillProcessByName(*app.program, "Tellwick.exe");
    EXPECT_THAT(ended, ElementsAre(1, 2));
    // No matching process is left, and the call must simply do nothing: the tags stay 1, 2.
    KillProcessByName(*app.program, "Tellwick.exe");
    EXPECT_THAT(ended, ElementsAre(1, 2));
    EXPECT_TRUE(exitproc(*app.program, "other.exe"));
}

// Unlike ending a process, looking one up is sensitive to case, so a caller has to pass the name
// exactly as it is registered.
TEST_F(AppHelpers, ProcessLookupComparesNamesExactly) {
    run("ACAD.EXE", 1);
    EXPECT_FALSE(exitproc(*app.program, "acad.exe"));
    EXPECT_TRUE(exitproc(*app.program, "ACAD.EXE"));
}

TEST_F(AppHelpers, PathExistsForFilesAndFolders) {
    writeBytes(app.programFile("a.txt"), "x");
    fs::create_directories(app.driveFile("pdftemp/autosave"));
    struct Case {
        std::string path;
        bool exists;
    };
    // Files count as well as folders, Windows-style paths on drive c: are looked up in the
    // harness's drive folder, and an empty path does not exist.
    for (const Case& c : {Case{app.programFile("a.txt").string(), true},
                          Case{app.platform.programFolder.string(), true},
                          Case{"c:\\pdftemp\\autosave", true}, Case{"c:\\pdftemp\\gone", false},
                          Case{app.programFile("gone.txt").string(), false}, Case{"", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(folderExists(*app.program, c.path), c.exists);
    }
}

TEST_F(AppHelpers, EachCloseRemovalTakesTheItemThenLast) {
    ui::Form window(app.runtime, "Window", "Window", ui::Rect{0, 0, 3000, 2000});
    std::vector<std::string> menu = window.systemMenu();
    // Guards the steps below: back() needs an entry, and taking two away from a shorter menu could
    // wrap the unsigned size round.
    ASSERT_GE(menu.size(), 3u);
    EXPECT_EQ(menu.back(), "关闭");
    DisableCloseButton(window);
    EXPECT_FALSE(window.closeButtonEnabled());
    DisableCloseButton(window);
    // Two calls shorten the menu by two entries in all. A menu of "移动", a separator and "关闭" would
    // keep only "移动".
    menu.resize(menu.size() - 2);
    EXPECT_EQ(window.systemMenu(), menu);
}

} // namespace
} // namespace morvane::app::testing
