// The layer and layout choices as a user makes them: the first listed drawing's names loaded
// into the dialogs, the dialogs' buttons, the runs plotting only what was chosen; and the
// title-block dialog's "刷新" and close box.
#include "pdf_views.h"
#include "run_harness.h"
#include "sample_drawings.h"

#include "support/rows.h"
#include "titleblocks/choice_dialogs.h"
#include "titleblocks/form4.h"

#include <gmock/gmock.h>

namespace morvane::titleblocks::testing {
namespace {

using hosts::cad::DxfBuilder;
using runs::batch::testing::drawSheet;
using runs::batch::testing::pageTexts;
using runs::batch::testing::rows;
using runs::batch::testing::RunHarness;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* const ConfirmOpenText = "请确认第一个CAD文件已经完全打开再点击<确定>\r\n"
                                    "有时因为字体不全、显示代理等原因导致CAD不能自动完全打开";

using tests::tickedRows;

// A drawing whose paper-space layouts were made out of tab order, each with one sheet named
// after it.
DxfBuilder layoutsDrawing(const std::vector<std::pair<std::string, int>>& layouts) {
    DxfBuilder b;
    b.layer("TK", 3).layer("DIM");
    for (const auto& [name, tab] : layouts) {
        b.layout(name, tab);
        drawSheet(b, {0, 0, 210, 297, name});
    }
    return b;
}

class ChoiceHarness : public RunHarness {
  public:
    laysel& layouts() { return program->laysel(); }
    Form2& layers() { return program->form2(); }
    // The drawings added with "添加文件" to the emptied list, as a user lists them.
    void addFiles(const std::vector<std::string>& paths) {
        form1().Command13.userClick();
        responder.answerOpenFile(paths);
        form1().Command12.userClick();
        responder.clearRecords();
    }
    int closes(const std::string& path) { return journalCount("Close false " + path); }
};

// The layouts of the first drawing come in tab order; the drawing is closed again only when
// the choice opened it, and a drawing the user has open stays open, active and unchanged.
TEST(LayoutChoice, LoadsTheFirstDrawingAndClosesOnlyWhatItOpened) {
    for (bool firstOpenBefore : {false, true}) {
        SCOPED_TRACE(firstOpenBefore);
        ChoiceHarness h;
        DxfBuilder first = layoutsDrawing({{"B", 2}, {"A", 1}});
        DxfBuilder other = layoutsDrawing({{"X", 1}});
        const std::string path = h.save(first, "first.dxf"), work = h.save(other, "work.dxf");
        h.addFiles({path});
        if (firstOpenBefore)
            h.openBeforeRun(path);
        h.openBeforeRun(work); // the user's drawing, active
        const std::size_t workEntities = h.server->drawing(work)->entities.size();
        h.form1().ListOpenDocuments();
        h.form1().layoutprint.userClick();

        h.form1().layselect.userClick();

        EXPECT_THAT(h.boxTexts(), ElementsAre(ConfirmOpenText));
        EXPECT_TRUE(h.layouts().visible());
        EXPECT_THAT(rows(h.layouts().List1), ElementsAre("A", "B"));
        EXPECT_THAT(tickedRows(h.layouts().List1), IsEmpty());
        EXPECT_THAT(rows(h.program->form4().List1), ElementsAre("0", "TK", "DIM"));
        EXPECT_THAT(tickedRows(h.layers().List1), ElementsAre("0", "TK", "DIM"));
        EXPECT_EQ(h.server->drawing(path) != nullptr, firstOpenBefore);
        EXPECT_EQ(h.closes(path), firstOpenBefore ? 0 : 1);
        ASSERT_NE(h.server->drawing(work), nullptr);
        EXPECT_EQ(h.closes(work), 0);
        EXPECT_EQ(h.server->drawing(work)->entities.size(), workEntities);
        cad::ApplicationPtr cad = h.server->application();
        EXPECT_EQ(cad->ActiveDocument()->Name(), "work.dxf");
        EXPECT_TRUE(cad->Visible());

        // Ticked again later: the dialog as it was, the drawing not read again.
        h.layouts().Command2.userClick();
        h.server->clearJournal();
        h.form1().layselect.userClick();
        EXPECT_TRUE(h.layouts().visible());
        EXPECT_THAT(rows(h.layouts().List1), ElementsAre("A", "B"));
        EXPECT_EQ(h.journalCount("Open " + path), 0);
    }
}

// The first drawing cannot be opened: the choice says so, and closes nothing of the user's.
TEST(LayoutChoice, AFirstDrawingThatDoesNotOpenClosesNothing) {
    ChoiceHarness h;
    DxfBuilder other = layoutsDrawing({{"X", 1}});
    const std::string work = h.save(other, "work.dxf");
    const std::string missing = h.driveFile("job/missing.dxf").string();
    h.addFiles({missing});
    h.openBeforeRun(work);
    h.form1().layoutprint.userClick();
    const std::int64_t started = h.clock.tickCount();
    const std::int64_t slept = h.clock.slept();

    h.form1().layselect.userClick();

    EXPECT_EQ(h.boxTexts().back(), "第一个CAD文件没有打开，无法读取其图层和布局：\r\n" + missing);
    EXPECT_LT(h.clock.tickCount() - started, 120000);
    // The CAD program refused the file: the choice says so without waiting for it.
    EXPECT_EQ(h.clock.slept() - slept, 0);
    EXPECT_FALSE(h.layouts().visible());
    EXPECT_NE(h.server->drawing(work), nullptr);
    EXPECT_EQ(h.journalCount("Close false " + work), 0);
    EXPECT_EQ(h.server->application()->ActiveDocument()->Name(), "work.dxf");
}

// The layouts chosen in the first drawing are found by name in every drawing of the run,
// wherever they stand in its tabs; a drawing without them plots nothing.
TEST(LayoutChoice, TheRunPlotsTheChosenLayoutsByNameInEachDrawing) {
    ChoiceHarness h;
    h.form1().cadmulu.userClick();
    DxfBuilder a = layoutsDrawing({{"立面", 1}, {"平面", 2}, {"详图", 3}});
    DxfBuilder b = layoutsDrawing({{"平面", 1}, {"剖面", 2}, {"详图", 3}, {"立面", 4}});
    DxfBuilder c = layoutsDrawing({{"剖面", 1}});
    const std::string pa = h.save(a, "a.dxf"), pb = h.save(b, "b.dxf"), pc = h.save(c, "c.dxf");
    h.addFiles({pa, pb, pc});
    h.form1().layoutprint.userClick();
    h.form1().layselect.userClick();
    laysel& choice = h.layouts();
    ASSERT_THAT(rows(choice.List1), ElementsAre("立面", "平面", "详图"));
    choice.List1.userTick(0, true);
    choice.List1.userTick(2, true);
    choice.Command1.userClick();
    EXPECT_FALSE(choice.visible());
    EXPECT_THAT(rows(choice.List2), ElementsAre("立面", "详图"));
    EXPECT_TRUE(choice.layoutChosen("详图"));
    EXPECT_FALSE(choice.layoutChosen("平面"));

    h.pressOk();

    const auto pdf = [&](const char* name) { return h.driveFile("job") / name; };
    EXPECT_THAT(pageTexts(pdf("a.pdf")), ElementsAre("立面Morvane立面", "详图Morvane详图"));
    EXPECT_THAT(pageTexts(pdf("b.pdf")), ElementsAre("详图Morvane详图", "立面Morvane立面"));
    EXPECT_FALSE(std::filesystem::exists(pdf("c.pdf")));
    EXPECT_THAT(rows(h.program->form11().List2), ElementsAre("2", "2", "0"));
}

// 确定 takes the ticked names (a repeat right after the first dropped), refuses an empty
// choice, and 取消 keeps the last choice while unticking "选择打印布局".
TEST(LayoutChoice, TheDialogsButtons) {
    struct Case {
        const char* name;
        std::vector<int> ticks;
        std::vector<std::string> chosen;
        bool stays;
    };
    const std::vector<Case> cases = {
        {"a repeat right after the first", {0, 2}, {"A"}, false},
        {"a repeat with another between", {0, 1, 2}, {"A", "B", "A"}, false},
        {"nothing ticked", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceHarness h;
        laysel& choice = h.layouts();
        for (const char* name : {"A", "B", "A", "B"})
            choice.List1.addItem(name);
        h.form1().layoutprint.userClick();
        h.form1().layselect.userClick(); // rows already there: shown without loading
        ASSERT_TRUE(choice.visible());
        for (int row : c.ticks)
            choice.List1.userTick(row, true);
        choice.Command1.userClick();
        EXPECT_EQ(rows(choice.List2), c.chosen);
        EXPECT_EQ(choice.visible(), c.stays);
        if (c.stays)
            EXPECT_EQ(h.boxTexts().back(),
                      "没有选择需要打印的布局；\r\n\r\n请重新选择或点击上一级界面上的"
                      "《取消》退出。");
    }

    ChoiceHarness h;
    laysel& choice = h.layouts();
    choice.List1.addItem("A");
    h.form1().layoutprint.userClick();
    h.form1().layselect.userClick();
    EXPECT_FALSE(choice.closeButtonEnabled());
    choice.List1.userTick(0, true);
    choice.Command1.userClick();
    h.form1().layselect.userClick(); // unticked: nothing else happens
    h.form1().layselect.userClick();
    choice.Command2.userClick();
    EXPECT_FALSE(choice.visible());
    EXPECT_EQ(h.form1().layselect.value(), 0);
    EXPECT_THAT(rows(choice.List2), ElementsAre("A"));

    // Without a listed drawing the box says so and stays ticked.
    h.form1().List2.clear();
    h.responder.clearRecords();
    h.form1().layselect.userClick();
    EXPECT_THAT(h.boxTexts(), ElementsAre("没有选择CAD文件，请重新选择"));
    EXPECT_EQ(h.form1().layselect.value(), 1);
    EXPECT_FALSE(choice.visible());
}

// The layer choice, which no control of this build reaches: all layers ticked, 确定 wants one
// unticked, 取消 unticks its box; the run leaves the unticked layer out of the plot.
TEST(LayerChoice, TheDialogAndItsButtons) {
    ChoiceHarness h;
    DxfBuilder b = layoutsDrawing({{"A", 1}});
    const std::string path = h.save(b, "a.dxf");
    h.addFiles({path});

    h.form1().Check3.setValue(1);

    Form2& choice = h.layers();
    EXPECT_TRUE(choice.visible());
    EXPECT_FALSE(choice.closeButtonEnabled());
    EXPECT_THAT(tickedRows(choice.List1), ElementsAre("0", "TK", "DIM"));
    // The open drawings are named one by one as the CAD program is given back.
    EXPECT_THAT(h.boxTexts(), ElementsAre(ConfirmOpenText, h.programFile("Morvane.dwg").string()));
    h.responder.clearRecords();
    choice.Command1.userClick();
    EXPECT_THAT(h.boxTexts(),
                ElementsAre("没有选择不需要打印的图层；\r\n\r\n请重新选择或点击上一级界面上"
                            "的《取消》退出。"));
    EXPECT_TRUE(choice.visible());
    choice.List1.userTick(2, false);
    choice.Command1.userClick();
    EXPECT_FALSE(choice.visible());
    EXPECT_EQ(h.closes(path), 1);

    h.form1().Check3.setValue(0);
    h.form1().Check3.setValue(1); // rows there: shown again as they were
    EXPECT_THAT(tickedRows(choice.List1), ElementsAre("0", "TK"));
    choice.Command2.userClick();
    EXPECT_FALSE(choice.visible());
    EXPECT_EQ(h.form1().Check3.value(), 0);
}

// "手工指定" over one drawing with the layers 0, TK and DIM: the title-block dialog is shown.
std::string showDefinitionDialog(ChoiceHarness& h) {
    DxfBuilder b = layoutsDrawing({{"A", 1}});
    const std::string path = h.save(b, "a.dxf");
    h.addFiles({path});
    h.form1().tkzhiding.userClick();
    return path;
}

// "刷新" reloads the title-block layers of the active drawing, none ticked. The close box goes
// back to 自动 and discards the dialog whole: the ticked boxes and the layer ticks, confirmed or
// not, go alike, and a later 手工指定 starts afresh.
TEST(TitleBlockDialog, RefreshAndTheCloseBoxDiscardsTheDefinition) {
    ChoiceHarness h;
    showDefinitionDialog(h);
    Form4& form4 = h.program->form4();
    ASSERT_TRUE(form4.visible());
    form4.List1.userTick(1, true);
    form4.Command7.userClick();
    EXPECT_THAT(rows(form4.List1), ElementsAre("0", "TK", "DIM"));
    EXPECT_THAT(tickedRows(form4.List1), IsEmpty());
    EXPECT_EQ(h.layers().List1.listCount(), 6); // each load appends
    EXPECT_EQ(h.layouts().List1.listCount(), 4);

    form4.List1.userTick(1, true);
    form4.Command1.userClick(); // TK remembered
    form4.show();
    form4.List1.userTick(2, true); // DIM ticked, not confirmed
    for (ui::CheckBox* box : {&form4.tukuai, &form4.sitiaoxian, &form4.mianyu, &form4.buzhidao})
        box->userClick();
    ASSERT_EQ(form4.juxing.value(), 1);
    form4.userClose();
    EXPECT_FALSE(form4.visible());
    EXPECT_TRUE(h.form1().tkauto.value());
    EXPECT_EQ(h.program->TitleBlockMode, app::TitleBlockModeAutomatic);

    h.form1().tkzhiding.userClick();
    EXPECT_TRUE(form4.visible());
    for (ui::CheckBox* box :
         {&form4.juxing, &form4.tukuai, &form4.sitiaoxian, &form4.mianyu, &form4.buzhidao})
        EXPECT_EQ(box->value(), 1) << box->name(); // none was left ticked: all five
    EXPECT_THAT(rows(form4.List1), ElementsAre("0", "TK", "DIM"));
    EXPECT_THAT(tickedRows(form4.List1), IsEmpty());
    EXPECT_THAT(rows(form4.List3), IsEmpty());

    form4.userClose();
    h.quit();
    const std::vector<std::string> lines = h.configLines();
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 36, lines.begin() + 41),
                ElementsAre("0", "0", "0", "0", "0"));
    EXPECT_EQ(lines.at(44), "");
}

// "刷新" that cannot reach the CAD program in all its tries says so; the list stays empty.
TEST(TitleBlockDialog, ARefreshThatCannotReachTheCadProgramSaysSo) {
    ChoiceHarness h;
    const std::string path = showDefinitionDialog(h);
    Form4& form4 = h.program->form4();
    ASSERT_TRUE(form4.visible());
    h.server->failMember("GetObject");
    h.responder.clearRecords();
    form4.Command7.userClick();
    EXPECT_EQ(form4.List1.listCount(), 0);
    ASSERT_FALSE(h.boxTexts().empty());
    EXPECT_EQ(h.boxTexts().back(), "无法连接CAD或打开第一个CAD文件，图层没有刷新：\r\n" + path);
    EXPECT_EQ(h.responder.boxes().back().style & 0x70, ui::mb::Exclamation);

    // Reached again, it loads the layers without a box.
    h.server->failMember("GetObject", false);
    h.responder.clearRecords();
    form4.Command7.userClick();
    EXPECT_THAT(rows(form4.List1), ElementsAre("0", "TK", "DIM"));
    EXPECT_TRUE(h.boxTexts().empty());
}

// The hidden "指定" shows the dialog whatever the mode, with "我不知道" ticked; without a drawing
// it says so and shows nothing.
TEST(TitleBlockDialog, TheHiddenDefinitionOption) {
    ChoiceHarness h;
    h.addFiles({});
    h.form1().zhiding.setValue(true);
    EXPECT_THAT(h.boxTexts(), ElementsAre("没有选择需要打印的CAD文件，请选择..."));
    Form4& form4 = h.program->form4();
    EXPECT_FALSE(form4.visible());

    DxfBuilder b = layoutsDrawing({{"A", 1}});
    h.addFiles({h.save(b, "a.dxf")});
    h.program->TitleBlockMode = app::TitleBlockModeRestored;
    h.form1().quanzidong.setValue(true);
    h.form1().zhiding.setValue(true);
    EXPECT_TRUE(form4.visible());
    EXPECT_EQ(form4.buzhidao.value(), 1);
    EXPECT_THAT(rows(form4.List1), ElementsAre("0", "TK", "DIM"));
}

} // namespace
} // namespace morvane::titleblocks::testing
