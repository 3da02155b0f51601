// A real drop from the file manager onto the drawing list of the main window, drawn by the Qt
// front end on the offscreen platform: the list shows the dropped folder's drawings.
#include "app_harness.h"
#include "qt_scripted_dialogs.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

namespace morvane::app::testing {
namespace {

using ::testing::ElementsAre;

TEST(AppListQt, TakesFilesDroppedFromTheFileManager) {
    QtProgram program;
    ui::qt::QtFrontEnd& qt = program.qt;
    AppHarness& app = program.app;
    app.form1().List2.clear();
    TempFolder drawings;
    fs::create_directories(drawings.path() / "图纸");
    writeBytes(drawings.path() / "图纸" / "一 号.dwg", drawingWithLayers({}));
    writeBytes(drawings.path() / "说明.txt", "");
    qt.syncNow();
    auto* list = qobject_cast<QListWidget*>(qt.widget(app.form1().List2));
    ASSERT_NE(list, nullptr);

    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(QString::fromStdString((drawings.path() / "图纸").string())),
         QUrl::fromLocalFile(QString::fromStdString((drawings.path() / "说明.txt").string()))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    qt.syncNow();

    std::string drawing = (drawings.path() / "图纸" / "一 号.dwg").string();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), drawing);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(app.form1().Text6.text(), "共选择了1个文件");
}

} // namespace
} // namespace morvane::app::testing
