// The drawing list: the folder fill, the file fill, drops, duplicates, editing and the boxes
// that only make sense for a single drawing; and the fills from the drawings open in the CAD
// server, the active one first.
#include "app_harness.h"

#include "support/dxf_builder.h"
#include "support/rows.h"
#include "titleblocks/form4.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Runs each test against a started program whose drawing list is empty and whose dialog records
// are blank, so counts and indexes of dialogs start from the test's own actions.
class AppList : public ::testing::Test {
  protected:
    void SetUp() override {
        app.start();
        // Start-up listed the template drawing, the active one.
        app.form1().List2.clear();
        app.responder.clearRecords();
        // The trailing slash lets a test write an expected entry as root plus a relative name,
        // which is the exact string the list must hold.
        root = drawings.path().string() + "/";
    }

    Form1& f() { return app.form1(); }
    std::vector<std::string> entries() { return tests::rows(f().List2); }
    std::vector<bool> ticks() {
        std::vector<bool> out;
        for (int i = 0; i < f().List2.listCount(); ++i)
            out.push_back(f().List2.selected(i));
        return out;
    }
    // Parent folders are created on the way, so a name such as "sub1/old.dwg/e.dwg" also produces
    // a folder that looks like a drawing. The content is the same for every name, even
    // "notes.txt", so only the path can decide whether an entry is listed.
    void file(const std::string& relative) {
        fs::path path = drawings.path() / relative;
        fs::create_directories(path.parent_path());
        writeBytes(path, drawingWithLayers({}));
    }
    void folder(const std::string& relative) { fs::create_directories(drawings.path() / relative); }
    void fileTypes(bool dwg, bool dxf) {
        f().dwgfile.setValue(dwg ? 1 : 0);
        f().dxffile.setValue(dxf ? 1 : 0);
    }
    // The answer has to be queued before the click, because the folder dialog is opened and
    // answered while the click is being handled.
    void addFolder(const std::string& path) {
        app.responder.answerFolder(path);
        f().Command11.userClick();
    }
    // Writes straight into the list box and so goes round the program's fill code: the entries
    // arrive unticked, unchecked for duplicates and without an update of the count text.
    void addEntries(const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            f().List2.addItem(path);
    }

    AppHarness app;
    TempFolder drawings;
    std::string root;
};

// A tree with drawings in both cases, a folder named like a drawing, a link back up the tree
// and a file of another kind.
class AppListFolderFill : public AppList {
  protected:
    void SetUp() override {
        AppList::SetUp();
        for (const char* name : {"b.dwg", "A.DWG", "c.dxf", "notes.txt", "sub1/d.dwg",
                                 "sub1/old.dwg/e.dwg", "sub2/f.DXF"})
            file(name);
        // The link points from sub1 back to the top folder. A search that followed it would meet
        // the same drawings again under ever longer paths such as "sub1/loop/b.dwg".
        fs::create_directory_symlink(drawings.path(), drawings.path() / "sub1" / "loop");
    }
};

TEST_F(AppListFolderFill, OwnFilesFirstThenSubfoldersForTheChosenTypes) {
    struct Case {
        const char* name;
        bool dwg, dxf;
        std::vector<std::string> listed;
    };
    const std::vector<std::string> dwgs = {"A.DWG", "b.dwg", "sub1/d.dwg", "sub1/old.dwg/e.dwg"};
    const std::vector<std::string> dxfs = {"c.dxf", "sub2/f.DXF"};
    std::vector<std::string> both = dwgs;
    both.insert(both.end(), dxfs.begin(), dxfs.end());
    for (const Case& c :
         {Case{"dwg", true, false, dwgs}, Case{"dxf", false, true, dxfs},
          Case{"dwg and dxf", true, true, both}, Case{"no type", false, false, {}}}) {
        SCOPED_TRACE(c.name);
        f().Command13.userClick();
        fileTypes(c.dwg, c.dxf);
        addFolder(drawings.path().string());
        std::vector<std::string> expected;
        for (const std::string& name : c.listed)
            expected.push_back(root + name);
        // Each drawing once though both patterns find it; the folder "old.dwg" is searched,
        // not listed; the link is not followed.
        EXPECT_THAT(entries(), ElementsAreArray(expected));
        EXPECT_THAT(ticks(), ElementsAreArray(std::vector<bool>(expected.size(), true)));
        EXPECT_EQ(f().Text6.text(), "共选择了" + std::to_string(expected.size()) + "个文件");
        EXPECT_EQ(f().dqw.visible(), expected.size() < 2);
        EXPECT_EQ(f().pagecount1.visible(), expected.size() < 2);
    }
    EXPECT_EQ(app.responder.folderDialogs().size(), 4u);
    EXPECT_EQ(app.responder.folderDialogs().front().prompt, "");
}

TEST_F(AppListFolderFill, AppendsAfterTheListAndKeepsEachPathAtItsFirstPlace) {
    // Two of these lie in the folder about to be searched. "sub2/f.DXF" must survive although only
    // dwg is chosen, since the type boxes limit what is added and not what is already listed.
    addEntries({root + "sub2/f.DXF", "/elsewhere/z.dwg", root + "b.dwg"});
    f().List2.setSelected(1, false);
    f().dqw.setValue(1);
    fileTypes(true, false);
    // This path ends in a slash, unlike the one in the previous test, and the entries must still
    // come out with a single slash after the folder.
    addFolder(root);
    // The search finds four dwg files. "b.dwg" is already third and keeps that place, so three are
    // appended and the list grows from 3 to 6.
    EXPECT_THAT(entries(),
                ElementsAre(root + "sub2/f.DXF", "/elsewhere/z.dwg", root + "b.dwg", root + "A.DWG",
                            root + "sub1/d.dwg", root + "sub1/old.dwg/e.dwg"));
    // The new fill ticks the whole list, including the earlier entry that was unticked above.
    EXPECT_THAT(ticks(), ElementsAre(true, true, true, true, true, true));
    EXPECT_EQ(f().Text6.text(), "共选择了6个文件");
    // Six ticked drawings rule out the current-drawing box, so it is both unticked and hidden.
    // Hiding alone would leave its value at 1.
    EXPECT_EQ(f().dqw.value(), 0);
    EXPECT_FALSE(f().dqw.visible());
    EXPECT_EQ(app.program->UseOpenDrawings, 0);
    EXPECT_GT(f().List2.horizontalExtent(), 10);
}

TEST_F(AppListFolderFill, NoFolderChosenSaysSoAndLeavesTheListButEmptiesTheLayerLists) {
    addEntries({root + "b.dwg"});
    // Gives the layer list something to lose, so that the check for an empty list at the end
    // proves it was cleared.
    app.program->form4().List1.addItem("TK");
    app.responder.answerFolder(std::nullopt);
    f().Command11.userClick();
    ASSERT_EQ(app.responder.boxes().size(), 1u);
    EXPECT_EQ(app.responder.boxes()[0].text, "请选择目录");
    EXPECT_EQ(app.responder.boxes()[0].title, "Morvane");
    EXPECT_EQ(app.responder.boxes()[0].style, ui::mb::OkOnly);
    EXPECT_THAT(entries(), ElementsAre(root + "b.dwg"));
    // The layer list is emptied even though the dialog was cancelled, so that step does not depend
    // on a folder being chosen, while the drawing list does.
    EXPECT_EQ(app.program->form4().List1.listCount(), 0);
}

TEST_F(AppList, FileFillAddsWhatTheDialogReturns) {
    struct Case {
        const char* name;
        bool dwg, dxf;
        std::vector<std::string> chosen;
        std::string filter;
    };
    // The filter follows the type boxes and names each extension in both cases. With neither box
    // ticked it is empty, and a file of another kind is then accepted into the list.
    for (const Case& c : {
             Case{"one", true, false, {"/jobs/a.dwg"}, "CAD文件（*.dwg,*.DWG)|*.dwg;*.DWG"},
             Case{"several",
                  false,
                  true,
                  {"/jobs/a.dxf", "/jobs/b.dxf", "/jobs/c.dxf"},
                  "CAD文件（*.dxf,*.DXF)|*.dxf;*.DXF"},
             Case{"drive root",
                  true,
                  true,
                  {"/a.dwg", "/b.dwg", "/c.dwg"},
                  "CAD文件（*.dwg,*.dxf,*.DWG,*.DXF)|*.dwg;*.dxf;*.DWG;*.DXF"},
             Case{"any file", false, false, {"/jobs/notes.txt"}, ""},
             Case{"cancelled", true, false, {}, "CAD文件（*.dwg,*.DWG)|*.dwg;*.DWG"},
         }) {
        SCOPED_TRACE(c.name);
        f().List2.clear();
        addEntries({"/old/x.dwg"});
        // An older, unticked entry shows two things at once: the dialog's files are added behind
        // it, and the fill ticks it as well.
        f().List2.setSelected(0, false);
        fileTypes(c.dwg, c.dxf);
        // Drops the dialogs of the earlier cases, so this case's request is the only one recorded
        // and can be read at index 0.
        app.responder.clearRecords();
        app.responder.answerOpenFile(c.chosen);
        f().Command12.userClick();
        EXPECT_EQ(app.responder.fileDialogs().size(), 1u);
        // A failed EXPECT does not stop the test, so this skips the reads at index 0 that need a
        // recorded dialog and lets the remaining cases run.
        if (app.responder.fileDialogs().size() != 1u)
            continue;
        EXPECT_EQ(app.responder.fileDialogs()[0].request.filter, c.filter);
        EXPECT_TRUE(app.responder.fileDialogs()[0].request.multiSelect);
        // When the dialog is cancelled nothing is appended, and the expected list is just the old
        // entry. It still ends ticked, with a count of 1.
        std::vector<std::string> expected{"/old/x.dwg"};
        expected.insert(expected.end(), c.chosen.begin(), c.chosen.end());
        EXPECT_THAT(entries(), ElementsAreArray(expected));
        EXPECT_THAT(ticks(), ElementsAreArray(std::vector<bool>(expected.size(), true)));
        EXPECT_EQ(f().Text6.text(), "共选择了" + std::to_string(expected.size()) + "个文件");
    }
}

TEST_F(AppList, DuplicatesGoExactlyAsWritten) {
    addEntries({"/d/A.dwg", "/d/b.dwg"});
    f().List2.setSelected(1, false);
    // Paths are compared with case. Of the five, "/d/b.dwg" and "/d/A.dwg" are already listed,
    // "/d/a.dwg" is new the first time and a duplicate the second, and "/d/c.dwg" is new: 2 + 2 =
    // 4 entries.
    app.responder.answerOpenFile({"/d/b.dwg", "/d/a.dwg", "/d/A.dwg", "/d/c.dwg", "/d/a.dwg"});
    f().Command12.userClick();
    EXPECT_THAT(entries(), ElementsAre("/d/A.dwg", "/d/b.dwg", "/d/a.dwg", "/d/c.dwg"));
    EXPECT_THAT(ticks(), ElementsAre(true, true, true, true));
    EXPECT_EQ(f().Text6.text(), "共选择了4个文件");
}

TEST_F(AppList, DropExpandsFoldersAndKeepsOnlyDrawingFiles) {
    for (const char* name : {"jobs/a.dwg", "jobs/deep/b.dwg", "jobs/readme.txt", "PLAN.DWG",
                             "notes.txt", "x.dwgx", "plans.dwg/c.dwg"})
        file(name);
    fileTypes(true, false);
    // Earlier entries: a drawing that stays, a non-drawing the file fill let in.
    addEntries({root + "PLAN.DWG", root + "notes.txt"});
    // Sets up the two things a folder fill would reset, the current-drawing box and the layer
    // list, to show at the end that a drop leaves both alone.
    f().dqw.setValue(1);
    app.program->form4().List1.addItem("TK");

    f().List2.userDrop({root + "jobs", root + "PLAN.DWG", root + "notes.txt", root + "x.dwgx",
                        root + "plans.dwg", "/gone/y.dwg"});

    // Dropped files come before the contents of dropped folders, and the folder dropped later,
    // "plans.dwg", is expanded ahead of "jobs". "notes.txt" disappears although it was listed
    // earlier, so the filter covers the whole list. "/gone/y.dwg" stays, so a path need not exist
    // on disk to be kept.
    EXPECT_THAT(entries(), ElementsAre(root + "PLAN.DWG", root + "x.dwgx", "/gone/y.dwg",
                                       root + "plans.dwg/c.dwg", root + "jobs/a.dwg",
                                       root + "jobs/deep/b.dwg"));
    EXPECT_THAT(ticks(), ElementsAre(true, true, true, true, true, true));
    EXPECT_EQ(f().Text6.text(), "共选择了6个文件");
    // A drop is no new file set.
    EXPECT_EQ(app.program->form4().List1.listCount(), 1);
    // The box keeps its tick although six drawings are now ticked, unlike after a folder fill.
    EXPECT_EQ(f().dqw.value(), 1);
}

TEST_F(AppList, MovesKeepTheOthersAndTickTheMovedEntry) {
    struct Case {
        const char* name;
        int current;
        void (Form1::*move)();
        std::vector<std::string> order;
        int nowCurrent;
    };
    const std::vector<std::string> start{"a", "b", "c", "d"};
    for (const Case& c : {
             Case{"up", 2, &Form1::moveup_Click, {"a", "c", "b", "d"}, 1},
             Case{"down", 1, &Form1::movedown_Click, {"a", "c", "b", "d"}, 2},
             Case{"up on the first", 0, &Form1::moveup_Click, start, 0},
             Case{"down on the last", 3, &Form1::movedown_Click, start, 3},
             Case{"up without a current entry", -1, &Form1::moveup_Click, start, -1},
             Case{"down without a current entry", -1, &Form1::movedown_Click, start, -1},
         }) {
        SCOPED_TRACE(c.name);
        f().List2.clear();
        addEntries(start);
        // Only the outer rows are ticked. The cases that really move something start from row 1 or
        // 2, so the moved entry is unticked beforehand and its new tick raises the count from 2 to
        // 3.
        f().List2.setSelected(0, true);
        f().List2.setSelected(3, true);
        f().List2.setListIndex(c.current);
        // Blanked so that the count text checked below can only have been written by the move
        // itself.
        f().Text6.setText("");
        (f().*c.move)();
        EXPECT_THAT(entries(), ElementsAreArray(c.order));
        EXPECT_EQ(f().List2.listIndex(), c.nowCurrent);
        if (c.order != start) {
            // The moved entry, unticked before, ends ticked: three now.
            EXPECT_TRUE(f().List2.selected(c.nowCurrent));
            EXPECT_EQ(f().Text6.text(), "共选择了3个文件");
        }
    }
}

TEST_F(AppList, TickedCountDecidesTheSingleDrawingBoxes) {
    addEntries({"/d/a.dwg", "/d/b.dwg", "/d/c.dwg"});
    f().pagecount1.setValue(1);
    f().dqw.setValue(1);
    struct Step {
        int row;
        bool tick;
        int count;
        bool shown;
        int pagecount1, dqw;
    };
    // Going from one tick to two hides both boxes and sets them to 0. Going back to one shows them
    // again but does not restore their ticks, so the values stay 0 from the second step on. No
    // ticks at all also counts as fewer than two.
    for (const Step& s : {Step{0, true, 1, true, 1, 1}, Step{1, true, 2, false, 0, 0},
                          Step{1, false, 1, true, 0, 0}, Step{0, false, 0, true, 0, 0}}) {
        SCOPED_TRACE(std::to_string(s.row) + (s.tick ? " ticked" : " unticked"));
        f().List2.userTick(s.row, s.tick);
        EXPECT_EQ(f().Text6.text(), "共选择了" + std::to_string(s.count) + "个文件");
        EXPECT_EQ(f().pagecount1.visible(), s.shown);
        EXPECT_EQ(f().dqw.visible(), s.shown);
        EXPECT_EQ(f().pagecount1.value(), s.pagecount1);
        EXPECT_EQ(f().dqw.value(), s.dqw);
    }
}

TEST_F(AppList, ClearingEmptiesTheListAndOffersTheCurrentDrawing) {
    addEntries({"/d/a.dwg", "/d/b.dwg", "/d/c.dwg", "/d/e.dwg", "/d/f.dwg"});
    f().List2.userTick(0, true);
    f().List2.userTick(1, true); // hides and unticks both boxes
    f().Command13.userClick();
    EXPECT_THAT(entries(), IsEmpty());
    // Clearing does more than show the boxes again: it ticks the current-drawing box, which the
    // second tick above had set to 0.
    EXPECT_EQ(f().dqw.value(), 1);
    EXPECT_TRUE(f().dqw.visible());
    EXPECT_TRUE(f().pagecount1.visible());
    EXPECT_EQ(f().Text6.text(), "共选择了0个文件");
}

TEST_F(AppList, AFullListKeepsItsEntries) {
    // Fills the list to its limit directly, which leaves the entries unticked and makes any
    // further addition impossible.
    for (int i = 0; i < ui::ListBox::MaxCount; ++i)
        f().List2.addItem("/d/" + std::to_string(i) + ".dwg");
    app.responder.answerOpenFile({"/d/new.dwg"});
    f().Command12.userClick();
    f().List2.userDrop({"/d/dropped.dwg"});
    EXPECT_EQ(f().List2.listCount(), ui::ListBox::MaxCount);
    // The last row still holds its own path, so neither new drawing replaced an entry to get in.
    EXPECT_EQ(f().List2.list(ui::ListBox::MaxCount - 1),
              "/d/" + std::to_string(ui::ListBox::MaxCount - 1) + ".dwg");
    // Every entry counts as ticked here though all were added unticked, so the fills still tick
    // the list when they cannot add to it.
    EXPECT_EQ(f().Text6.text(), "共选择了32767个文件");
}

// ---- Drawings open in the CAD server ------------------------------------------------------

class AppListOpenDrawings : public AppList {
  protected:
    // Opens n drawings d0..d(n-1) in the CAD server, then makes drawing `active` active.
    std::vector<std::string> openDrawings(int n, int active) {
        cad::ApplicationPtr cad = app.server->application();
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            paths.push_back(root + "d" + std::to_string(i) + ".dxf");
            // The drawing has to be on disk before the CAD server is told to open it.
            file("d" + std::to_string(i) + ".dxf");
            cad->Documents()->Open(paths.back());
        }
        // Items are counted from 0 and the template takes position 0, so drawing d5 is found at 5
        // + 1 = 6.
        cad->Documents()->Item(active + templateCount())->Activate();
        return paths;
    }
    // The template drawing start-up opened comes first in the collection.
    int templateCount() { return 1; }
    std::string templatePath() { return app.programFile("Morvane.dwg").string(); }
};

TEST_F(AppListOpenDrawings, ActiveDrawingFirstThenTheOthersInOrder) {
    struct Case {
        int open, active;
    };
    // Beyond a hundred drawings the active one still ends first.
    for (Case c : {Case{8, 5}, Case{103, 102}}) {
        SCOPED_TRACE(c.open);
        std::vector<std::string> paths = openDrawings(c.open, c.active);
        // The active drawing is moved to the front and the others keep the order of the
        // collection, which puts the template second. With 8 drawings and d5 active that gives d5,
        // template, d0 to d4, d6, d7: 9 entries.
        std::vector<std::string> expected{paths[c.active], templatePath()};
        for (int i = 0; i < c.open; ++i)
            if (i != c.active)
                expected.push_back(paths[i]);

        f().dangqianq.userClick();
        EXPECT_THAT(entries(), ElementsAreArray(expected));
        EXPECT_EQ(f().openfile.listIndex(), 0);
        EXPECT_EQ(f().Text6.text(), "共选择了" + std::to_string(expected.size()) + "个文件");
        EXPECT_FALSE(f().dqw.visible());
        EXPECT_EQ(app.program->UseOpenDrawings, 1);

        // The other button replaces the long list with the active drawing alone instead of adding
        // to it.
        f().dangqianw.userClick();
        EXPECT_THAT(entries(), ElementsAre(paths[c.active]));
        EXPECT_THAT(ticks(), ElementsAre(true));
        // Position 1 is closed again and again because the remaining drawings move up after each
        // close. The template at 0 stays open, so the next case starts from the same collection.
        for (const std::string& path : paths)
            app.server->application()->Documents()->Item(1)->Close(false);
    }
}

TEST_F(AppListOpenDrawings, NoDrawingOpenLeavesTheListEmpty) {
    // The template is the only drawing open at this point, so closing it leaves the server without
    // an active one.
    app.server->application()->ActiveDocument()->Close(false);
    f().dangqianw.userClick();
    EXPECT_THAT(entries(), IsEmpty());
    // A leftover entry shows that the fill empties the list first, even when there is nothing to
    // put in its place.
    addEntries({"/d/a.dwg"});
    f().dangqianq.userClick();
    EXPECT_THAT(entries(), IsEmpty());
    EXPECT_EQ(f().Text6.text(), "共选择了0个文件");
    EXPECT_TRUE(f().dqw.visible());
}

TEST_F(AppListOpenDrawings, TheOpenFilesBoxAndTheCurrentDrawingBoxExcludeEachOther) {
    // Drawing d1 is active, so the expected order is d1, the template, then d0.
    std::vector<std::string> paths = openDrawings(2, 1);
    const std::vector<std::string> all{paths[1], templatePath(), paths[0]};
    f().dqw.setValue(1);
    f().dqq.setValue(1); // unticks the current-drawing box and lists every open drawing
    EXPECT_EQ(f().dqw.value(), 0);
    EXPECT_THAT(entries(), ElementsAreArray(all));
    EXPECT_THAT(ticks(), ElementsAre(true, true, true));

    // Unticked with neither ticked: ticked again at once, and the list is filled again.
    f().List2.clear();
    app.server->clearJournal();
    f().dqq.setValue(0);
    EXPECT_EQ(f().dqq.value(), 1);
    EXPECT_THAT(entries(), ElementsAreArray(all));

    // Unticked while the current-drawing box is ticked: nothing else happens.
    f().dqw.setValue(1);
    // Emptied again, this time to show that no fill happens: with the current-drawing box ticked,
    // one of the two choices still holds and nothing has to be restored.
    f().List2.clear();
    f().dqq.setValue(0);
    EXPECT_EQ(f().dqw.value(), 1);
    EXPECT_THAT(entries(), IsEmpty());
}

} // namespace
} // namespace morvane::app::testing
