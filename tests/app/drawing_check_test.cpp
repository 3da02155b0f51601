// The drawing check through the built-in CAD server: drawings that open are counted and closed
// again, an empty one is put to the user in the "Fennory" question, and drawings the user had
// open before the check stay open.
#include "app_harness.h"

#include "support/dxf_builder.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::ElementsAre;

const std::string Done = "所选CAD文件全部校验完毕，请开始打印&PDF";

std::string question(const std::string& file) {
    return "文件：" + file +
           "\r\n\r\n处理建议：\r\n\r\n1.因为字体原因请手工干预完全打开CAD文件后点击 "
           "《重试》;CAD已经打开，点击《重试》\r\n\r\n2.非字体原因请手工干预打开CAD文件后点击 "
           "《忽略》；如CAD一点没有打开，也无其他提示，点《忽略》\r\n\r\n3.退出程序请点击 《终止》";
}

class AppDrawingCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        app.start();
        // Start-up listed the template drawing, the active one.
        app.form1().List2.clear();
        app.responder.clearRecords();
    }

    std::string drawing(const std::string& name, bool withEntities) {
        drawing::DxfBuilder builder;
        if (withEntities)
            builder.rect(0, 0, 420, 297);
        std::string path = (folder.path() / name).string();
        builder.save(path);
        return path;
    }
    void list(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            app.form1().List2.addItem(path);
            app.form1().List2.setSelected(app.form1().List2.listCount() - 1, true);
        }
    }
    std::vector<std::string> openNow() {
        std::vector<std::string> names;
        cad::DocumentsPtr documents = app.server->application()->Documents();
        for (int i = 0; i < documents->Count(); ++i)
            names.push_back(documents->Item(i)->Name());
        return names;
    }
    int journalCount(const std::string& prefix) {
        int n = 0;
        for (const std::string& line : app.server->journal())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    void check() {
        app.server->clearJournal();
        start = app.clock.tickCount();
        app.form1().Command14.press();
    }
    std::int64_t shownAfter(std::size_t box) {
        return app.responder.boxes().at(box).shownAt - start;
    }

    AppHarness app;
    TempFolder folder;
    std::int64_t start = 0;
};

TEST_F(AppDrawingCheck, OpensCountsAndClosesOnlyTheDrawingsItOpened) {
    std::string a = drawing("a.dxf", true), b = drawing("b.dxf", true), c = drawing("c.dxf", true);
    // The user's own drawing, open before the check and listed too.
    app.server->application()->Documents()->Open(b);
    list({a, b, c});

    check();

    EXPECT_THAT(app.boxTexts(), ElementsAre(Done));
    EXPECT_EQ(app.responder.boxes()[0].title, "Morvane");
    EXPECT_EQ(app.responder.boxes()[0].style, ui::mb::OkOnly);
    EXPECT_EQ(journalCount("ShellOpen"), 3);
    EXPECT_EQ(journalCount("Close false"), 2);
    EXPECT_THAT(openNow(), ElementsAre("Morvane.dwg", "b.dxf"));
    EXPECT_EQ(app.form1().List2.selCount(), 3);
    EXPECT_EQ(app.form1().List2.listIndex(), 2);
    EXPECT_TRUE(app.form1().visible());
}

TEST_F(AppDrawingCheck, WithTheCadProgramRunningADrawingIsRequestedFiveTimes) {
    app.platform.processes.registerProcess("acad.exe");
    list({drawing("a.dxf", true)});
    check();
    EXPECT_EQ(journalCount("ShellOpen"), 5);
    EXPECT_THAT(app.boxTexts(), ElementsAre(Done));
    EXPECT_THAT(openNow(), ElementsAre("Morvane.dwg"));
}

TEST_F(AppDrawingCheck, AnEmptyListEndsAtOnce) {
    check();
    EXPECT_THAT(app.boxTexts(), ElementsAre(Done));
    EXPECT_EQ(app.clock.tickCount(), start);
}

TEST_F(AppDrawingCheck, AnEmptyDrawingIsPutToTheUser) {
    std::string empty = drawing("empty.dxf", false), full = drawing("full.dxf", true);
    list({empty, full});
    app.responder.expectBox(ui::mb::IdRetry);
    app.responder.expectBox(ui::mb::IdIgnore);
    app.responder.expectBox(ui::mb::IdRetry);

    check();

    ASSERT_EQ(app.responder.boxes().size(), 4u);
    const ui::BoxRecord& first = app.responder.boxes()[0];
    EXPECT_EQ(first.title, "Fennory");
    EXPECT_EQ(first.text, question(empty));
    EXPECT_EQ(first.style, 322);
    // Ten attempts one second apart, then eight more after the retry.
    EXPECT_EQ(shownAfter(0), 10000);
    EXPECT_EQ(shownAfter(1) - shownAfter(0), 8000);
    // The next drawing goes on with the attempts counted so far: it is asked about after its
    // first count, taken before the CAD server has opened it.
    EXPECT_EQ(app.responder.boxes()[2].text, question(full));
    EXPECT_EQ(shownAfter(2) - shownAfter(1), 1000);
    EXPECT_EQ(app.responder.boxes()[3].text, Done);
    // Skipped, and unticked; at the end the check closed both drawings it had opened.
    EXPECT_FALSE(app.form1().List2.selected(0));
    EXPECT_TRUE(app.form1().List2.selected(1));
    EXPECT_THAT(openNow(), ElementsAre("Morvane.dwg"));
}

TEST_F(AppDrawingCheck, IgnoreOnTheLastOrAbortEndsWithoutClosing) {
    for (int answer : {ui::mb::IdIgnore, ui::mb::IdAbort}) {
        SCOPED_TRACE(answer == ui::mb::IdIgnore ? "Ignore" : "Abort");
        app.form1().List2.clear();
        app.responder.clearRecords();
        std::string full = drawing("full.dxf", true);
        std::string empty = drawing("empty" + std::to_string(answer) + ".dxf", false);
        list({full, empty});
        app.responder.expectBox(answer);

        check();

        EXPECT_EQ(app.responder.boxes().size(), 1u);
        if (app.responder.boxes().size() != 1u)
            continue;
        EXPECT_EQ(app.responder.boxes()[0].text, question(empty));
        // The empty drawing did open, and stays open.
        EXPECT_THAT(openNow(),
                    ElementsAre("Morvane.dwg", "empty" + std::to_string(answer) + ".dxf"));
        EXPECT_EQ(app.form1().List2.selected(1), answer != ui::mb::IdIgnore);
        app.server->application()->Documents()->Item(1)->Close(false);
    }
}

TEST_F(AppDrawingCheck, ALeftoverSelectionSetDoesNotMakeADrawingEmpty) {
    std::string a = drawing("a.dxf", true);
    app.server->application()->Documents()->Open(a)->SelectionSets()->Add("ObjSS");
    list({a});
    check();
    EXPECT_THAT(app.boxTexts(), ElementsAre(Done));
}

} // namespace
} // namespace morvane::app::testing
