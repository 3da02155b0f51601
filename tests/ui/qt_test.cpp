// The Qt front end on the offscreen platform: real widgets, real events.

#include "platform/clock.h"
#include "ui/form.h"
#include "ui/qt/qt_front_end.h"
#include "ui/runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <set>
#include <stdexcept>

namespace morvane::ui::qt {
namespace {

using ::testing::ElementsAre;

// One application for the whole run, gone before the program exits.
class QtEnvironment : public ::testing::Environment {
  public:
    // QApplication keeps a reference to the argc it is given and goes on using argv, so both are
    // members that outlive it, not locals of SetUp.
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    // Resetting here destroys the application while main is still running, not during static
    // destruction, when Qt's own globals may already be going.
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    // Ten letters and the closing null fill the 11 characters exactly; a longer name needs a
    // longer array.
    char name_[11] = "ui_qt_test";
    // The null pointer ends the argument list, as the C convention for argv asks.
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// googletest takes ownership of the environment and deletes it. The variable exists so that the
// call runs during static initialisation, before the tests start.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The order in which the controls are declared is their stacking order, the first on top, so
// moving a line changes what covers what. Positions are twips at 15 to the pixel, counted from the
// parent frame or, without one, from the form.
class SettingsForm : public Form {
  public:
    explicit SettingsForm(Runtime& rt) : Form(rt, "Settings", "Morvane", Rect{0, 0, 9000, 5000}) {}

    // Declared first: it lies over the left part of Frame2.
    Frame& Frame10 = add<Frame>("Frame10", nullptr, Rect{240, 2400, 3000, 1400}, "打印顺序");
    // xhhl and xlhh share Frame10 as parent, which makes them one option group: switching one on
    // switches the other off.
    OptionButton& xhhl = add<OptionButton>("xhhl", &Frame10, Rect{120, 300, 1500, 300}, "先行后列");
    OptionButton& xlhh = add<OptionButton>("xlhh", &Frame10, Rect{120, 700, 1500, 300}, "先列后行");
    Frame& Frame2 = add<Frame>("Frame2", nullptr, Rect{120, 120, 8700, 4700},
                               "2.打印设置<<" + std::string(36, ' ') + ">>");
    CheckBox& xxb1 = add<CheckBox>("xxb1", &Frame2, Rect{240, 360, 1500, 300}, "线型比例");
    // Below the bottom of its frame: clipped away.
    CheckBox& autotukuang =
        add<CheckBox>("autotukuang", &Frame2, Rect{240, 4800, 3000, 300}, "自适应图幅");
    ComboBox& cboPaperSize = add<ComboBox>("cboPaperSize", &Frame2, Rect{240, 800, 3000, 330}, "");
    ListBox& List2 = add<ListBox>("List2", &Frame2, Rect{3600, 360, 4800, 1800}, true);
    // The slider runs from 1 to 3, so the value 3 that a test gives its widget is the upper end.
    Slider& Sd1 = add<Slider>("Sd1", &Frame2, Rect{3600, 2400, 3000, 500}, 1, 3, 2);
    ProgressBar& Bar = add<ProgressBar>("Bar", &Frame2, Rect{3600, 3000, 3000, 300});
    Image& hl = add<Image>("hl", &Frame2, Rect{3600, 3480, 900, 900}, "hl");
    CommandButton& print =
        add<CommandButton>("print", &Frame2, Rect{6840, 3480, 1500, 500}, "确定");

  protected:
    // Runs again when the form is shown after an unload. Both lists are empty by then, so adding
    // without clearing first does not double the rows.
    void Load() override {
        cboPaperSize.addItem("A4");
        cboPaperSize.addItem("A3");
        cboPaperSize.setListIndex(0);
        List2.addItem("/图纸/总平面图.dxf");
        List2.addItem("/图纸/立面图.dxf");
        List2.setSelected(0, true);
        // One option is on from the start, so a later click on xlhh has something to switch off.
        xhhl.setValue(true);
        Bar.setValue(40);
    }
};

// The runtime holds on to the clock and the front end, so they are declared before it and
// destroyed after it. Each test makes its form as a local, which goes before the fixture does.
struct UiQt : ::testing::Test {
    platform::VirtualClock clock;
    QtFrontEnd frontEnd;
    Runtime runtime{clock, frontEnd};
};

TEST_F(UiQt, RendersAFormWithChineseCaptions) {
    SettingsForm form(runtime);
    form.show();
    // Brings the widgets into line with the controls at once. Without it a test would have to run
    // the event loop before it could look at a widget.
    frontEnd.syncNow();
    QWidget* window = frontEnd.window(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // 9000 / 15 = 600, and 5000 / 15 = 333.3, which is cut to 333.
    EXPECT_EQ(window->size(), QSize(600, 333)); // 9000 x 5000 twips, no menu bar
    EXPECT_EQ(frontEnd.client(form)->geometry(), QRect(0, 0, 600, 333));
    EXPECT_EQ(window->windowTitle(), "Morvane");
    EXPECT_EQ(qobject_cast<QGroupBox*>(frontEnd.widget(form.Frame10))->title(), "打印顺序");

    // The font in use draws Chinese.
    QFontMetrics metrics(frontEnd.widget(form.xxb1)->font());
    // A font without the character would draw a placeholder box, which the pixel counts below
    // would take for a caption just as well.
    EXPECT_TRUE(metrics.inFont(QChar(0x7EBF))); // 线

    QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture is kept in the build folder for looking at; failing to write it fails the test.
    EXPECT_TRUE(image.save(MORVANE_BUILD_DIR "/ui_qt_settings_form.png"));
    std::set<QRgb> colours;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            // The comparison adds 1 for each pixel whose grey value is below 96.
            dark += qGray(pixel) < 96;
        }
    // Both limits are far below what a drawn form gives, because the exact numbers depend on font
    // and theme. A blank window would have a single colour and no dark pixel.
    EXPECT_GT(colours.size(), 8u);
    EXPECT_GT(dark, 500); // captions and frames, not an empty window

    // The control below its frame is there but clipped: none of it shows.
    QWidget* clipped = frontEnd.widget(form.autotukuang);
    // isVisible() would not do here, since it stays true for a widget clipped by its parent. The
    // box starts at 4800 / 15 = 320 pixels in a frame 313 pixels high, so its visible region is
    // empty.
    EXPECT_TRUE(clipped->visibleRegion().isEmpty());
    // The counter-check: a control inside the same frame does have a visible region, so the empty
    // one above comes from clipping.
    EXPECT_FALSE(frontEnd.widget(form.xxb1)->visibleRegion().isEmpty());
}

TEST_F(UiQt, UserActionsReachTheRuntimeAndChangesShow) {
    SettingsForm form(runtime);
    std::vector<std::string> calls;
    // The handler writes down the value it finds, which shows that the control already holds the
    // new value when its handler runs.
    form.xxb1.onClick([&] { calls.push_back("xxb1 " + std::to_string(form.xxb1.value())); });
    form.xlhh.onClick([&] { calls.push_back("xlhh"); });
    form.Sd1.onClick([&] { calls.push_back("Sd1 " + std::to_string(form.Sd1.value())); });
    form.show();
    frontEnd.syncNow();

    qobject_cast<QCheckBox*>(frontEnd.widget(form.xxb1))->click();
    qobject_cast<QAbstractButton*>(frontEnd.widget(form.xlhh))->click();
    // Setting the widget's value sends the same signal as dragging it, and the runtime reports
    // that through the slider's click handler.
    qobject_cast<QAbstractSlider*>(frontEnd.widget(form.Sd1))->setValue(3);
    EXPECT_THAT(calls, ElementsAre("xxb1 1", "xlhh", "Sd1 3"));
    // Clicking xlhh switched off its group partner, which Load had switched on.
    EXPECT_FALSE(form.xhhl.value());

    form.xxb1.setCaption("线型比例：开");
    form.List2.setSelected(1, true);
    frontEnd.syncNow();
    EXPECT_EQ(qobject_cast<QCheckBox*>(frontEnd.widget(form.xxb1))->text(), "线型比例：开");
    // The partner's button was not touched through Qt; it goes off because the sync carries the
    // runtime's value over to it.
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(frontEnd.widget(form.xhhl))->isChecked());
    auto* list = qobject_cast<QListWidget*>(frontEnd.widget(form.List2));
    // Stops the test here if a row is absent, since item(1) would then be null.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(calls.size(), 3u); // showing the changes ran no handler

    // Unloaded, the window goes; shown again, a new one shows the design state and works.
    form.unload();
    // The widgets went with the window, so pointers fetched before this line, such as list, must
    // not be used again.
    EXPECT_EQ(frontEnd.window(form), nullptr);
    form.show();
    frontEnd.syncNow();
    // Looked up afresh, because the form now has a new window with new widgets.
    auto* box = qobject_cast<QCheckBox*>(frontEnd.widget(form.xxb1));
    EXPECT_EQ(box->text(), "线型比例");
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    box->click();
    // Unloading resets captions and values but keeps handlers: the one set before the first show
    // still runs, and the value goes from 0 to 1 again.
    EXPECT_EQ(calls.back(), "xxb1 1");
}

// Captions in the colour code gives them, and in the theme's again once it gives that back.
TEST_F(UiQt, ControlsShowTheColoursCodeGivesThem) {
    SettingsForm form(runtime);
    form.show();
    // Each call syncs first, so a colour set just before it is already on the widget when the
    // picture is taken.
    auto redPixels = [&] {
        frontEnd.syncNow();
        QImage image = frontEnd.widget(form.xxb1)->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                // Strong red with little green and blue. Blended pixels at the edges of the
                // strokes fall outside these limits and are not counted.
                red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        return red;
    };
    // The starting count has to be zero, or red drawn by the theme itself would be mistaken for
    // the caption's colour later.
    EXPECT_EQ(redPixels(), 0);
    form.xxb1.setForeColor(color::Red);
    EXPECT_GT(redPixels(), 10);
    // Stands for the theme's text colour, not a fixed one, so giving it back undoes the red.
    form.xxb1.setForeColor(color::ButtonText);
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(UiQt, MenusSitAboveTheClientAreaAndRunTheirClick) {
    class MenuForm : public Form {
      public:
        using Form::Form;
        // An item without a parent sits on the menu bar; quit names file as its parent and so
        // lands in that item's menu.
        MenuItem& file = add<MenuItem>("file", nullptr, "文件");
        MenuItem& quit = add<MenuItem>("quit", &file, "退出");
        MenuItem& about = add<MenuItem>("about", nullptr, "关于");
    } form(runtime, "Menus", "菜单", Rect{0, 0, 3000, 1500});
    int quits = 0;
    form.quit.onClick([&] { ++quits; });
    form.show();
    frontEnd.syncNow();

    QWidget* client = frontEnd.client(form);
    // 3000 / 15 = 200 and 1500 / 15 = 100: the designed size belongs to the client area, and the
    // menu bar comes on top of it.
    EXPECT_EQ(client->size(), QSize(200, 100));
    EXPECT_GT(client->y(), 0);
    // The client's y is the height taken by the bar, so the window is that much taller than the
    // design and nothing is cut off at the bottom.
    EXPECT_EQ(frontEnd.window(form)->height(), client->y() + 100);
    QList<QAction*> bar = frontEnd.window(form)->findChild<QMenuBar*>()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), "文件");
    EXPECT_EQ(bar[1]->text(), "关于");
    // Triggering the action stands for choosing the item, without having to open the menu.
    bar[0]->menu()->actions().at(0)->trigger();
    EXPECT_EQ(quits, 1);

    form.quit.setEnabled(false);
    frontEnd.syncNow();
    // The bar actions were fetched before the sync, so this also relies on a sync changing the
    // existing menu, not building a new one.
    bar[0]->menu()->actions().at(0)->trigger(); // a disabled item does nothing
    EXPECT_EQ(quits, 1);
}

TEST_F(UiQt, ClosingAWindowAsksItsFormWhichMayEndTheProgram) {
    class MainForm : public SettingsForm {
      public:
        using SettingsForm::SettingsForm;
        bool refuse = true;

      protected:
        // Asked first when the user closes the window; false keeps the form loaded and shown.
        bool QueryUnload() override { return !refuse; }
        // end() throws EndProgram, here from inside Qt's handling of the close event.
        void Unload() override { runtime().end(7); }
    } form(runtime);
    form.show();
    frontEnd.syncNow();

    frontEnd.window(form)->close(); // refused: it stays
    EXPECT_TRUE(form.visible());
    EXPECT_TRUE(frontEnd.window(form)->isVisible());

    form.refuse = false;
    // This call stands outside the try block, so the exception from Unload must not come out of
    // close(). The front end keeps it, and exec() throws it below.
    frontEnd.window(form)->close();
    try {
        frontEnd.exec();
        ADD_FAILURE() << "the program did not end";
    } catch (const EndProgram& end) {
        EXPECT_EQ(end.exitCode, 7);
    }
}

TEST_F(UiQt, WindowFollowsTopMostCloseBoxAndMinimisedState) {
    SettingsForm form(runtime);
    form.show();
    frontEnd.syncNow();
    QWidget* window = frontEnd.window(form);
    // The starting state, so that the changes checked below are known to come from the calls in
    // between.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    form.setTopMost(true);
    // The last entry of the system menu is the one for closing, so removing it takes the close
    // button off the window too.
    form.removeLastSystemMenuItem();
    form.setWindowState(WindowState::Minimized);
    frontEnd.syncNow();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->isMinimized());

    form.setWindowState(WindowState::Normal);
    frontEnd.syncNow();
    EXPECT_FALSE(window->isMinimized());
    // Qt hides a window whose flags change until it is shown again, so this also checks that the
    // new flags did not leave it hidden.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(UiQt, DropOnListReachesTheDropHandler) {
    SettingsForm form(runtime);
    std::vector<std::string> dropped;
    form.List2.onDrop([&](const std::vector<std::string>& paths) { dropped = paths; });
    form.show();
    frontEnd.syncNow();
    auto* list = qobject_cast<QListWidget*>(frontEnd.widget(form.List2));
    ASSERT_NE(list, nullptr);

    QMimeData mime;
    // One path has a space and both have Chinese characters, which a URL carries encoded; the
    // handler must get them decoded. The second has no suffix, so names are passed on without
    // sorting out drawings.
    mime.setUrls({QUrl::fromLocalFile("/图纸/一 号.dxf"), QUrl::fromLocalFile("/图纸/旧图")});
    // As a drag from the file manager arrives: it enters the list, then drops.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A list is a scroll area, whose drag events arrive at its viewport. Qt offers the drop only
    // to a widget that accepted the enter event, so the acceptance is checked first.
    QCoreApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);

    EXPECT_TRUE(drop.isAccepted());
    EXPECT_THAT(dropped, ElementsAre("/图纸/一 号.dxf", "/图纸/旧图"));
}

TEST_F(UiQt, MessageBoxShowsRelabelledButtonsAndReturnsTheClickedOne) {
    QStringList captions;
    QString text;
    // msgBox does not return until the box is answered, so the answer is queued beforehand; the
    // timer fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        text = dialog->text();
        for (QAbstractButton* button : dialog->buttons())
            captions << button->text();
        // Position 1 is the middle button, the relabelled one, as the list of captions below
        // confirms.
        dialog->buttons().at(1)->click();
    });
    // The last argument is called with the box before it is answered, so the new caption is
    // already there when the timer reads the buttons.
    int result =
        runtime.msgBox("正在连接\r\n请勿点击", mb::AbortRetryIgnore | mb::Information, "Morvane",
                       [](MessageBox& box) { box.setItemText(mb::IdRetry, "继续"); });
    EXPECT_EQ(result, mb::IdRetry);
    // The carriage return is dropped on the way to Qt, which breaks lines at the newline alone.
    EXPECT_EQ(text, "正在连接\n请勿点击");
    EXPECT_THAT(captions, ElementsAre("中止", "继续", "忽略"));
}

TEST_F(UiQt, CodeChangesTheOpenBoxAndClosesIt) {
    QString shown;
    QTimer::singleShot(0, [&] {
        MessageBox* box = runtime.openMessageBox();
        // No sync is needed here: the text reaches the open dialog at once, as the next line reads
        // it back.
        box->setText("将在 4 秒后自动执行");
        shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->text();
        // Closes the box from code, and msgBox returns this id as if the user had clicked the
        // button.
        box->press(mb::IdRetry);
    });
    EXPECT_EQ(runtime.msgBox("请稍候", mb::AbortRetryIgnore), mb::IdRetry);
    EXPECT_EQ(shown, "将在 4 秒后自动执行");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(UiQt, EndingTheProgramLeavesTheModalLoops) {
    SettingsForm form(runtime);
    form.xxb1.onClick([&] { runtime.end(5); });
    form.show();
    frontEnd.syncNow();
    int after = 0;
    // click() calls the check box directly, so the modal box does not block it as it would block a
    // mouse.
    QTimer::singleShot(0, [&] { qobject_cast<QCheckBox*>(frontEnd.widget(form.xxb1))->click(); });
    try {
        // The handler runs inside this call, so EndProgram has to leave the box's loop and come
        // out here; otherwise the next line counts.
        runtime.msgBox("请稍候", mb::OkOnly);
        ++after;
    } catch (const EndProgram& end) {
        EXPECT_EQ(end.exitCode, 5);
    }
    EXPECT_EQ(after, 0);
    // The end is lasting: having been thrown once by msgBox, it is thrown again by the main loop.
    EXPECT_THROW(frontEnd.exec(), EndProgram);
}

// A dialog with a default and a cancel button and a text box to type in.
class AskForm : public Form {
  public:
    // The controls are declared further down but are built before this body runs, so their
    // addresses can be taken and their handlers set here.
    explicit AskForm(Runtime& rt) : Form(rt, "Ask", "Morvane", Rect{0, 0, 4500, 1500}) {
        setWindowStyle(FixedDialogNoButtons);
        setDefaultButton(&ok);
        setCancelButton(&cancel);
        ok.onClick([this] { pressed.push_back("ok"); });
        cancel.onClick([this] { pressed.push_back("cancel"); });
    }
    TextBox& name = add<TextBox>("name", nullptr, Rect{120, 120, 4200, 330}, "");
    CommandButton& ok = add<CommandButton>("ok", nullptr, Rect{1800, 720, 1200, 375}, "确定");
    CommandButton& cancel =
        add<CommandButton>("cancel", nullptr, Rect{3120, 720, 1200, 375}, "取消");
    std::vector<std::string> pressed;
};

TEST_F(UiQt, EnterAndEscPressTheDefaultAndCancelButtons) {
    struct Case {
        const char* what;
        Qt::Key key;
        // With the focus on the cancel button, Enter presses that one and not the default.
        bool focusCancel;
        bool okEnabled;
        std::vector<std::string> pressed;
    };
    for (const Case& c : {
             Case{"Enter in the text box", Qt::Key_Return, false, true, {"ok"}},
             Case{"keypad Enter", Qt::Key_Enter, false, true, {"ok"}},
             Case{"Esc", Qt::Key_Escape, false, true, {"cancel"}},
             Case{"Enter on the focused other button", Qt::Key_Return, true, true, {"cancel"}},
             Case{"Enter while the default is disabled", Qt::Key_Return, false, false, {}},
         }) {
        SCOPED_TRACE(c.what);
        // A fresh form for each case, so pressed starts empty and no focus or disabled state
        // carries over.
        AskForm form(runtime);
        form.show();
        form.ok.setEnabled(c.okEnabled);
        frontEnd.syncNow();
        EXPECT_FALSE(frontEnd.window(form)->windowFlags() & Qt::WindowMinimizeButtonHint);
        // Holds in the case with the disabled button as well: it remains the default and merely
        // does not react.
        EXPECT_TRUE(qobject_cast<QPushButton*>(frontEnd.widget(form.ok))->isDefault());
        // The two controls have different types, so both are cast to their common base to give the
        // conditional one type.
        QWidget* target = frontEnd.widget(c.focusCancel ? static_cast<Control&>(form.cancel)
                                                        : static_cast<Control&>(form.name));
        target->setFocus();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // The key goes to the focused widget first; what that widget does not use passes up to its
        // parents, where the window can act on it.
        QApplication::sendEvent(target, &press);
        EXPECT_EQ(form.pressed, c.pressed);
    }
}

TEST_F(UiQt, FileDialogsSpeakChineseAndStartInTheFolderLastChosen) {
    const QString root = QDir::tempPath() + "/morvane-ui-qt-dialogs";
    // Clears what an interrupted earlier run may have left behind.
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root + "/图纸/出图"));
    const QString chosen = root + "/图纸";

    struct Seen {
        QString title, lookIn, directory;
        QStringList buttons;
    };
    // Reads the open dialog, then accepts it with `pick` (empty: cancels it).
    auto answer = [](Seen& seen, QString pick) {
        // The timer fires after answer() has returned, so pick is copied; seen belongs to the test
        // and lives long enough to be captured by reference.
        QTimer::singleShot(0, [&seen, pick] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen.title = dialog->windowTitle();
            seen.lookIn = dialog->labelText(QFileDialog::LookIn);
            seen.directory = dialog->directory().absolutePath();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible())
                    seen.buttons << button->text().remove('&');
            if (pick.isEmpty())
                return dialog->reject();
            dialog->selectFile(pick);
            // QFileDialog declares accept() protected, so the call goes through the base class and
            // still reaches the override.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept takes the pick
        });
    };

    Seen first, second, third;
    answer(first, chosen);
    EXPECT_EQ(runtime.browseForFolder("请选择PDF文件保存目录"),
              QDir::toNativeSeparators(chosen).toStdString());
    EXPECT_EQ(first.title, "浏览文件夹");
    EXPECT_EQ(first.lookIn, "请选择PDF文件保存目录");
    // Nothing has been chosen through this front end yet, so the dialog starts in the home folder.
    EXPECT_EQ(first.directory, QDir::homePath());
    EXPECT_THAT(first.buttons, ::testing::IsSupersetOf({QString("选择(C)"), QString("取消")}))
        << first.buttons.join(' ').toStdString();

    answer(second, "");
    EXPECT_TRUE(
        runtime.openFileDialog({.title = "添加文件", .filter = "CAD文件 (*.dwg)|*.dwg"}).empty());
    // The folder chosen in the folder dialog is also where the file dialog starts: both kinds
    // share one memory.
    EXPECT_EQ(second.directory, chosen);
    EXPECT_THAT(second.buttons, ::testing::IsSupersetOf({QString("打开(O)"), QString("取消")}))
        << second.buttons.join(' ').toStdString();

    answer(third, "");
    EXPECT_EQ(runtime.browseForFolder(""), std::nullopt);
    // Cancelling the dialog before this one left the remembered folder as it was.
    EXPECT_EQ(third.directory, chosen);
    // An empty prompt must not leave the text of the first dialog standing.
    EXPECT_NE(third.lookIn, "请选择PDF文件保存目录");
    QDir(root).removeRecursively();
}

TEST_F(UiQt, MessageBoxTextKeepsAMarginToTheRightEdge) {
    // Starts below the limit, so the test fails if the timer's code gives up before measuring.
    int margin = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->grab().save(MORVANE_BUILD_DIR "/ui_qt_message_box.png");
        auto* label = dialog->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        // Measures the wrapped text itself, because the label can be wider than what it draws and
        // would hide a margin that is too small or too large.
        const QRect text = label->fontMetrics().boundingRect(
            label->contentsRect(), Qt::TextWordWrap | int(label->alignment()), label->text());
        // With a dialog 400 wide and text 310 wide starting at 60, the margin is 400 - (60 + 310)
        // = 30.
        margin = dialog->width() - (label->mapTo(dialog, text.topLeft()).x() + text.width());
        dialog->buttons().front()->click();
    });
    runtime.msgBox("自适应比例目前只适合A3,A4图纸，其他图纸暂时不适应；\r\n\r\n"
                   "如有需要，请联系作者，联系方式见说明。",
                   mb::OkOnly | mb::Information, "Morvane");
    EXPECT_GE(margin, 20) << margin;
}

// A list declared first lies over a button placed wholly inside it; a frame holds a check box.
class CoverForm : public Form {
  public:
    explicit CoverForm(Runtime& rt) : Form(rt, "Cover", "Morvane", Rect{0, 0, 6000, 4000}) {}
    ListBox& list = add<ListBox>("list", nullptr, Rect{120, 120, 3000, 2175}, true);
    // Spans 240 to 1440 across and 1800 to 2175 down, inside the list's 120 to 3120 and 120 to
    // 2295.
    CommandButton& under = add<CommandButton>("under", nullptr, Rect{240, 1800, 1200, 375}, "校验");
    Frame& frame = add<Frame>("frame", nullptr, Rect{3240, 120, 2500, 1500}, "选项");
    CheckBox& box = add<CheckBox>("box", &frame, Rect{120, 300, 1500, 255}, "黑白");
};

TEST_F(UiQt, WhollyCoveredControlsStayOutOfSightAndComeBackWithTheirCover) {
    CoverForm form(runtime);
    form.show();
    frontEnd.syncNow();
    QWidget* under = frontEnd.widget(form.under);
    QWidget* list = frontEnd.widget(form.list);
    EXPECT_FALSE(under->isVisible())
        << "the list draws whole rows only, yet the button stays hidden";
    // The list's designed height is 145 pixels, and its widget may be shorter. Covering is judged
    // by the designed rectangle, not by the widget's height.
    EXPECT_LE(list->height(), 2175 / 15);
    form.list.setVisible(false);
    frontEnd.syncNow();
    EXPECT_TRUE(under->isVisible());

    // The check box itself is left alone; it goes and comes back with its frame.
    form.frame.setVisible(false);
    frontEnd.syncNow();
    EXPECT_FALSE(frontEnd.widget(form.box)->isVisible());
    form.frame.setVisible(true);
    frontEnd.syncNow();
    EXPECT_TRUE(frontEnd.widget(form.box)->isVisible());
}

TEST_F(UiQt, AFaultEndsTheEventLoopWhileAServiceFailureEndsItsHandlerOnly) {
    SettingsForm form(runtime);
    int refused = 0;
    form.xxb1.onClick([&] {
        ++refused;
        // A PropertyError stops at the handler: click() below returns normally, and the later
        // exec() does not bring it up.
        throw PropertyError("list index out of bounds: 9");
    });
    form.print.onClick([] { throw std::out_of_range("rank 1001"); });
    form.show();
    frontEnd.syncNow();
    qobject_cast<QCheckBox*>(frontEnd.widget(form.xxb1))->click();
    EXPECT_EQ(refused, 1);

    // Queued so that the click happens inside exec(), the loop that the fault is to end.
    QTimer::singleShot(0,
                       [&] { qobject_cast<QPushButton*>(frontEnd.widget(form.print))->click(); });
    try {
        frontEnd.exec();
        ADD_FAILURE() << "the fault did not end the event loop";
    } catch (const std::out_of_range& fault) {
        EXPECT_STREQ(fault.what(), "rank 1001");
    }

    // Handed over: the box that reports the fault still shows and answers.
    QString text;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        text = dialog->text();
        dialog->buttons().at(0)->click();
    });
    // Unlike the end of the program, a fault is handed over once; the next modal loop runs
    // normally, so the fault can be reported to the user.
    EXPECT_EQ(runtime.msgBox("程序内部错误", mb::OkOnly | mb::Critical), mb::IdOk);
    EXPECT_EQ(text, "程序内部错误");
}

} // namespace
} // namespace morvane::ui::qt
