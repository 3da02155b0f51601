// The real main window drawn by the Qt front end on the offscreen platform after start-up;
// the picture is written to Form1.png in the build folder.
#include "app_harness.h"
#include "qt_scripted_dialogs.h"

#include "ui/qt/qt_front_end.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace morvane::app::testing {
namespace {

TEST(AppQtWindow, DrawsTheMainWindowWithFilledLists) {
    QtProgram program;
    ui::qt::QtFrontEnd& qt = program.qt;
    AppHarness& app = program.app;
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
    EXPECT_EQ(program.dialogs.boxTexts().back(), "连接CAD成功，请点击《确定》");
}

} // namespace
} // namespace morvane::app::testing
