// The about box and the menu entries that stay unavailable.
#include "app_harness.h"

#include "app/about.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

// Each test starts the whole program on a fresh harness, drives it through the main window's menus
// and controls, and reads the windows back. The about box is held by reference, so one object is
// examined while it is up, after OK unloads it and once it is shown again. The last test repeats
// one menu check after each of several changes of state.
class AppAbout : public ::testing::Test {
  protected:
    void SetUp() override { app.start(); }
    AppHarness app;
};

TEST_F(AppAbout, ShowsOneBoxAndOkClosesIt) {
    frmAbout& box = app.program->frmAbout();
    app.form1().about.userClick();
    // A second choice while the box is up must leave it showing; a click that toggled it would
    // fail the next check.
    app.form1().about.userClick();
    EXPECT_TRUE(box.visible());
    EXPECT_EQ(box.caption(), "Morvane");
    EXPECT_EQ(box.lblTitle.caption(), "Morvane13.1-专业版");
    EXPECT_EQ(box.Label6.caption(), HomePageAddress);
    EXPECT_TRUE(box.cmdOK.operable());
    EXPECT_EQ(box.cmdOK.caption(), "确定");
    // Centred on the main window.
    ui::Rect main = app.form1().rect(), about = box.rect();
    // The tolerance of 1 leaves room for rounding when a width is odd.
    EXPECT_NEAR(about.left + about.width / 2, main.left + main.width / 2, 1);

    box.cmdOK.userClick();
    EXPECT_FALSE(box.visible());
    // Hiding alone would pass the line above; the box must really unload.
    EXPECT_FALSE(box.loaded());
    app.form1().about.userClick();
    EXPECT_TRUE(box.visible());
}

// The title is bold and the home-page address a link (larger, underlined, a hand over it); a
// look the code changed goes back to the design when the box unloads.
TEST_F(AppAbout, TitleAndLinkKeepTheirDesignLook) {
    frmAbout& box = app.program->frmAbout();
    app.form1().about.userClick();
    EXPECT_TRUE(box.lblTitle.font().bold);
    EXPECT_EQ(box.Label6.font(), (ui::Font{.size = 12, .underline = true}));
    EXPECT_EQ(box.Label6.foreColor(), ui::color::Blue);
    EXPECT_EQ(box.Label6.mousePointer(), ui::MousePointer::Hand);
    EXPECT_EQ(box.lblVersion.font(), ui::Font{});

    // Drops the underline and the blue, so the checks after reopening pass only if unloading
    // restored them.
    box.Label6.setFont(ui::Font{.size = 12});
    box.Label6.setForeColor(ui::color::ButtonText);
    box.cmdOK.userClick();
    app.form1().about.userClick();
    EXPECT_TRUE(box.Label6.font().underline);
    EXPECT_EQ(box.Label6.foreColor(), ui::color::Blue);
}

TEST_F(AppAbout, ThreeMenusCannotBeChosenAtAnyTime) {
    Form1& f = app.form1();
    auto expectUnavailable = [&](const char* after) {
        SCOPED_TRACE(after);
        for (ui::MenuItem* menu : {&f.help, &f.pdfset, &f.predo}) {
            EXPECT_FALSE(menu->operable()) << menu->caption();
        }
        // Guards against a pass in which the whole menu had become unavailable.
        for (ui::MenuItem* menu : {&f.gaojichuli, &f.http, &f.QQlianxi, &f.about, &f.quit})
            EXPECT_TRUE(menu->operable()) << menu->caption();
    };
    expectUnavailable("start-up");
    f.moren.setValue(0);
    expectUnavailable("the defaults again");
    f.syc.setValue(1);
    expectUnavailable("the restore");
    f.cadmulu.userClick();
    expectUnavailable("an output mode");
    f.List2.userDrop({"/d/a.dwg"});
    expectUnavailable("a drop");
}

} // namespace
} // namespace morvane::app::testing
