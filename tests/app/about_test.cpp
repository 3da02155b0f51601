// The about box and the menu entries that stay unavailable.
#include "app_harness.h"

#include "app/about.h"
#include "output/windows.h"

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

// The system-information key read as a string up to its NUL, or as a 32-bit value in hex.
TEST_F(AppAbout, KeyValuesAreReadAsStringsOrAsHexOfTheirNumber) {
    frmAbout& box = app.program->frmAbout();
    platform::RegistryStore& registry = app.platform.registry;
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    ASSERT_TRUE(registry.setString(key, "PATH", std::string("C:\\msinfo32.exe\0junk", 21)));
    ASSERT_TRUE(registry.setDword(key, "Version", 0x2FA0u));
    ASSERT_TRUE(registry.setDword(key, "Zero", 0));
    EXPECT_EQ(box.GetKeyValue(key, "PATH"), "C:\\msinfo32.exe");
    EXPECT_EQ(box.GetKeyValue(key, "Version"), "&h2FA0");
    EXPECT_EQ(box.GetKeyValue(key, "Zero"), "&h0");
    EXPECT_EQ(box.GetKeyValue(key, "Missing"), std::nullopt);

    // A 32-bit value where the program is named is no program: the box says so.
    ASSERT_TRUE(registry.setDword(key, "PATH", 7));
    app.responder.clearRecords();
    box.StartSysInfo();
    EXPECT_THAT(app.boxTexts(), ::testing::ElementsAre("此时系统信息不可用"));
}

// The printer dialog behind the unavailable menu and its copy: the installed printers.
TEST_F(AppAbout, ThePrinterDialogOffersTheInstalledPrinters) {
    Form1& f = app.form1();
    f.pdfset.userClick();
    EXPECT_TRUE(app.responder.printerDialogs().empty());
    f.ShowPrinterDialogCopy();
    ASSERT_EQ(app.responder.printerDialogs().size(), 1u);
    EXPECT_EQ(app.responder.printerDialogs()[0], app.platform.printers.names());
    EXPECT_THAT(app.responder.printerDialogs()[0], ::testing::Contains("pdfFactory Pro"));
    EXPECT_FALSE(f.CommonDialog1.reachable());
}

// 14190 twips is the whole window's width: the client area is that less the borders.
TEST_F(AppAbout, WideningSetsTheOuterWidth) {
    Form1& f = app.form1();
    const ui::Rect before = f.rect();
    f.WidenMainWindow();
    EXPECT_EQ(f.rect().width, 14190 - output::Form5::FrameWidth);
    EXPECT_EQ(f.rect().height, before.height);
    EXPECT_EQ(f.rect().left, before.left);
}

// The procedures left from removed controls change no setting and show nothing.
TEST_F(AppAbout, TheProceduresOfRemovedControlsDoNothing) {
    Form1& f = app.form1();
    // Every control's caption, state and place.
    auto settings = [&] {
        std::vector<std::string> out;
        for (const auto& control : f.controls()) {
            ui::Rect r = control->rect();
            std::string line = control->name() + "|" + control->caption() + "|" +
                               std::to_string(control->visible()) +
                               std::to_string(control->enabled()) + "|" + std::to_string(r.left) +
                               "," + std::to_string(r.top) + "," + std::to_string(r.width);
            if (auto* box = dynamic_cast<ui::CheckBox*>(control.get()))
                line += "|" + std::to_string(box->value());
            if (auto* option = dynamic_cast<ui::OptionButton*>(control.get()))
                line += "|" + std::to_string(option->value());
            if (auto* text = dynamic_cast<ui::TextBox*>(control.get()))
                line += "|" + text->text();
            out.push_back(line);
        }
        return out;
    };
    const std::vector<std::string> settingsBefore = settings();
    auto shown = [&] {
        std::vector<std::string> names;
        for (ui::Form* form : app.runtime.forms())
            if (form->visible())
                names.push_back(form->name());
        return names;
    };
    const std::vector<std::string> shownBefore = shown();
    app.responder.clearRecords();
    f.ShowRemovedForm();
    f.ResetRemovedOptions();
    f.ClearRemovedChecks();
    f.UncheckRemovedBox1();
    f.UncheckRemovedBox2();
    f.UncheckRemovedBox3();
    f.RestyleRemovedLabel();
    f.Label6_MouseMove();
    EXPECT_EQ(settings(), settingsBefore);
    EXPECT_TRUE(app.responder.boxes().empty());
    EXPECT_EQ(shown(), shownBefore);
}

} // namespace
} // namespace morvane::app::testing
