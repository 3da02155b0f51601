// The title-block modes as start-up and the restore reach them, and the dialog's types.
#include "app_harness.h"

#include "titleblocks/choice_dialogs.h"
#include "titleblocks/form4.h"

#include "support/rows.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::ElementsAre;

using tests::rows;

TEST(AppTitleBlocks, ARestoredManualModeWithoutAnActiveDrawingSaysSo) {
    AppHarness app;
    std::vector<std::string> lines(100);
    lines[0] = "pdfFactory Pro";
    lines[31] = "0"; // dqw unticked: the drawing list stays empty
    lines[35] = "True";
    app.writeConfig(lines);
    app.start();
    EXPECT_EQ(app.boxesWithText("没有选择需要打印的CAD文件，请选择..."), 1);
    EXPECT_TRUE(app.form1().tkzhiding.value());
}

TEST(AppTitleBlocks, ManualModeLoadsTheLayersAndShowsTheDialogAfterAnAutomaticChoice) {
    AppHarness app;
    writeBytes(app.programFile("Morvane.dwg"), drawingWithLayers({"TK", "Tellwick-frame", "dim"}));
    app.start();
    titleblocks::Form4& form4 = app.program->form4();
    form4.buzhidao.setValue(1);
    app.form1().tkzhiding.userClick();
    EXPECT_TRUE(form4.visible());
    // Every layer once, a name that happens to hold the companion's name included.
    EXPECT_THAT(rows(form4.List1), ElementsAre("0", "TK", "Tellwick-frame", "dim"));
    EXPECT_THAT(rows(app.program->form2().List1), ElementsAre("0", "TK", "Tellwick-frame", "dim"));
    EXPECT_TRUE(app.program->form2().List1.selected(2));
    EXPECT_EQ(app.program->laysel().List1.listCount(), 2); // the model and one paper layout

    // All five types ticked; 确定 lists their patterns with the repeats.
    form4.List1.userTick(1, true);
    form4.Command1.userClick();
    EXPECT_THAT(rows(form4.List2), ElementsAre("*POLYLINE", "LINE", "insert", "*face", "region",
                                               "*POLYLINE", "LINE", "insert", "*face", "region"));
    EXPECT_THAT(rows(form4.List3), ElementsAre("TK"));
    EXPECT_FALSE(form4.visible());

    // Loading again keeps each layer once and ticks the remembered one.
    app.form1().tkauto.userClick();
    app.form1().tkzhiding.userClick();
    EXPECT_THAT(rows(form4.List1), ElementsAre("0", "TK", "Tellwick-frame", "dim"));
    EXPECT_TRUE(form4.List1.selected(1));
    form4.Command2.userClick(); // 取消: back to the automatic mode
    EXPECT_TRUE(app.form1().tkauto.value());
    EXPECT_EQ(app.program->TitleBlockMode, TitleBlockModeAutomatic);
}

TEST(AppTitleBlocks, LayersThatCannotBeReadAddNoRows) {
    AppHarness app;
    app.start();
    app.server->failMember("Layers");
    app.server->failMember("Layouts");
    app.form1().tkzhiding.userClick();
    EXPECT_EQ(app.program->form4().List1.listCount(), 0);
    EXPECT_EQ(app.program->form2().List1.listCount(), 0);
    EXPECT_EQ(app.program->laysel().List1.listCount(), 0);
}

} // namespace
} // namespace morvane::app::testing
