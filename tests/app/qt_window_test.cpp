// The real main window drawn by the Qt front end on the offscreen platform after start-up;
// the picture is written to Form1.png in the build folder.
#include "app_harness.h"
#include "qt_scripted_dialogs.h"

#include "app/about.h"
#include "ui/qt/qt_front_end.h"

#include <QApplication>
#include <QCheckBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextLayout>
#include <QWidget>

#include <gmock/gmock.h>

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

// Screen geometry of a widget in pixels.
QRect onScreen(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

TEST(AppQtWindow, AboutBoxStandsAtTheMainWindowsCentreAndClosesWithEnterOrEsc) {
    QtProgram program;
    ui::qt::QtFrontEnd& qt = program.qt;
    Form1& main = program.app.form1();
    frmAbout& about = program.app.program->frmAbout();
    qt.syncNow();
    struct Case {
        const char* name;
        QPoint mainAt;
        Qt::Key key;
    };
    for (const Case& c :
         {Case{"Return", QPoint(40, 30), Qt::Key_Return},
          Case{"Esc", QPoint(700, 420), Qt::Key_Escape},
          Case{"Enter, the main window in the corner", QPoint(0, 0), Qt::Key_Enter}}) {
        SCOPED_TRACE(c.name);
        QWidget* mainWindow = qt.window(main);
        mainWindow->move(c.mainAt); // the user moved it there
        main.about.userClick();
        qt.syncNow();
        QWidget* box = qt.window(about);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        QCoreApplication::processEvents(); // the platform reports the activation
        EXPECT_EQ(QApplication::activeWindow(), box) << "shown, it takes the keys";
        EXPECT_NEAR(box->frameGeometry().center().x(), mainWindow->frameGeometry().center().x(), 2);
        EXPECT_NEAR(box->frameGeometry().center().y(), mainWindow->frameGeometry().center().y(), 2);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);

        // The key goes to whatever has the focus in the box, a label here.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(qt.widget(about.lblTitle), &press);
        EXPECT_FALSE(about.loaded());
        qt.syncNow();
        EXPECT_EQ(qt.window(about), nullptr);
    }
    // The main window cannot be maximised, so its system menu does not offer it.
    EXPECT_THAT(main.systemMenu(), ::testing::Not(::testing::Contains("最大化")));
    EXPECT_THAT(about.systemMenu(), ::testing::ElementsAre("移动", "", "关闭"));
}

TEST(AppQtWindow, DrawsTwentyDrawingsWithEveryCharacterAndTheCountBoxClearOfTheList) {
    QtProgram program;
    ui::qt::QtFrontEnd& qt = program.qt;
    Form1& main = program.app.form1();
    TempFolder drawings;
    std::vector<std::string> names{"แบบแปลน ชั้น 1.dwg", "总平面图🏠.dwg"};
    for (int i = 1; names.size() < 20; ++i)
        names.push_back("立面图-" + std::to_string(i) + ".dwg");
    for (const std::string& name : names)
        writeBytes(drawings.path() / name, drawingWithLayers({}));
    main.List2.clear(); // start-up listed the drawing open in the CAD program
    program.dialogs.answerFolder(drawings.path().string());
    main.Command11.userClick();
    ASSERT_EQ(main.List2.listCount(), 20);
    qt.syncNow();

    QWidget* window = qt.window(main);
    QPixmap picture = window->grab();
    std::string file = std::string(MORVANE_BUILD_DIR) + "/Form1-20-drawings.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file), "PNG"));

    auto* list = qobject_cast<QListWidget*>(qt.widget(main.List2));
    QWidget* count = qt.widget(main.Text6);
    EXPECT_EQ(qobject_cast<QLineEdit*>(count)->text().toStdString(), "共选择了20个文件");
    ASSERT_TRUE(list->verticalScrollBar()->isVisible());
    // The count box lies below the list's last row and its scroll bar, at its own place.
    EXPECT_LE(onScreen(list->viewport()).bottom(), onScreen(count).top() - 1);
    EXPECT_LE(onScreen(list->verticalScrollBar()).bottom(), onScreen(count).top() - 1);
    EXPECT_EQ(count->geometry(), QRect(7080 / 15, 2640 / 15, 2295 / 15, 270 / 15));
    // No half row shows at the list's foot.
    const int rowHeight = list->visualItemRect(list->item(1)).height();
    EXPECT_EQ(list->viewport()->height() % rowHeight, 0);

    // Every character of every path has a glyph in the list's fonts: none draws as a box.
    for (int row = 0; row < list->count(); ++row) {
        QTextLayout layout(list->item(row)->text(), list->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            for (quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << list->item(row)->text().toStdString() << " in "
                                     << run.rawFont().familyName().toStdString();
    }
}

TEST(AppQtWindow, FrameCaptionsKeepTheirMarksClearOfTheBoxesOnTheirLine) {
    QtProgram program;
    ui::qt::QtFrontEnd& qt = program.qt;
    Form1& main = program.app.form1();
    qt.syncNow();
    struct Case {
        ui::Frame* frame;
        ui::CheckBox* lastOnLine;
    };
    for (const Case& c : {Case{&main.Frame1, &main.dxffile}, Case{&main.Frame2, &main.moren}}) {
        SCOPED_TRACE(c.frame->name());
        auto* frame = qobject_cast<QGroupBox*>(qt.widget(*c.frame));
        auto* box = qobject_cast<QCheckBox*>(qt.widget(*c.lastOnLine));
        const QString title = frame->title();
        ASSERT_TRUE(title.endsWith(">>"));
        // Where ">>" begins: the title's left inset, then the text before it.
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = title;
        option.subControls = QStyle::SC_GroupBoxLabel;
        QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxLabel, frame);
        const int marks = onScreen(frame).left() + label.left() +
                          frame->fontMetrics().horizontalAdvance(title.chopped(2));
        // Where the box's text ends: its indicator, the spacing, then the text.
        const QStyle* style = box->style();
        const int boxText = onScreen(box).left() + style->pixelMetric(QStyle::PM_IndicatorWidth) +
                            style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) +
                            box->fontMetrics().horizontalAdvance(box->text());
        EXPECT_GT(marks, boxText + 2) << title.toStdString();
        EXPECT_LT(marks + frame->fontMetrics().horizontalAdvance(">>"), onScreen(frame).right());
    }
}

} // namespace
} // namespace morvane::app::testing
