// The real main window drawn by the Qt front end on the offscreen platform after start-up;
// the picture is written to Form1.png in the build folder.
#include "app_harness.h"

#include "ui/qt/qt_front_end.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace morvane::app::testing {
namespace {

// Windows drawn by Qt, dialogs answered by the scripted responder (an offscreen dialog would
// wait for a user forever).
class QtWindowsScriptedDialogs : public ui::FrontEnd {
  public:
    QtWindowsScriptedDialogs(ui::qt::QtFrontEnd& qt, ui::ScriptedFrontEnd& scripted)
        : qt_(qt), scripted_(scripted) {}
    void attach(ui::Runtime& runtime) override {
        qt_.attach(runtime);
        scripted_.attach(runtime);
    }
    void formDestroyed(ui::Form& form) override { qt_.formDestroyed(form); }
    void repaint(ui::Form& form, ui::Control* control) override { qt_.repaint(form, control); }
    int textWidth(const std::string& text) override { return qt_.textWidth(text); }
    void formChanged(ui::Form& form, ui::Control* control) override {
        qt_.formChanged(form, control);
    }
    void runMessageBox(ui::MessageBox& box) override { scripted_.runMessageBox(box); }
    void runModalForm(ui::Form& form) override { scripted_.runModalForm(form); }
    std::vector<std::string> openFileDialog(const ui::OpenFileRequest& request) override {
        return scripted_.openFileDialog(request);
    }
    std::optional<std::string> browseForFolder(const std::string& prompt) override {
        return scripted_.browseForFolder(prompt);
    }
    void processEvents() override { qt_.processEvents(); }
    ui::Rect screen() override { return qt_.screen(); }

  private:
    ui::qt::QtFrontEnd& qt_;
    ui::ScriptedFrontEnd& scripted_;
};

TEST(AppQtWindow, DrawsTheMainWindowWithFilledLists) {
    int argc = 1;
    char name[] = "app_qt_window_test";
    char* argv[] = {name, nullptr};
    QApplication qapp(argc, argv);
    ui::qt::QtFrontEnd qt;
    ui::ScriptedFrontEnd dialogs;
    dialogs.letBoxesRun();
    QtWindowsScriptedDialogs frontEnd(qt, dialogs);
    AppHarness app({.frontEnd = &frontEnd});
    app.start();
    qt.syncNow();

    QWidget* window = qt.window(app.form1());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Morvane");
    QPixmap picture = window->grab();
    EXPECT_EQ(picture.width(), 14130 / 15);
    EXPECT_GE(picture.height(), 7290 / 15); // the client area and the menu bar
    std::string file = std::string(MORVANE_BUILD_DIR) + "/Form1.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file), "PNG"));
    EXPECT_EQ(dialogs.boxTexts().back(), "连接CAD成功，请点击《确定》");
}

} // namespace
} // namespace morvane::app::testing
