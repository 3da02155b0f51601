#pragma once
// The state of the Qt front end and its parts: the event loop and what ends it
// (qt_front_end.cpp), the window of each form (form_windows.cpp), the widget of each control
// (control_widgets.cpp) and the dialogs (dialogs.cpp).

#include "ui/qt/qt_front_end.h"
#include "widgets.h"

#include <QDir>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <map>
#include <set>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QEventLoop;
class QListWidget;
class QMenu;
class QMenuBar;

namespace morvane::ui::qt {

struct QtFrontEnd::Impl {
    struct View {
        FormWindow* window = nullptr;
        QWidget* client = nullptr;
        QMenuBar* menuBar = nullptr;
        std::map<Control*, QWidget*> widgets;
        std::map<Control*, QAction*> actions;
        std::map<Control*, QMenu*> menus;
        bool dirtyAll = true;
        std::set<Control*> dirty;
        bool placed = false;
        Rect placedAt;
        bool shown = false; // the form was visible at the last sync
        Control* focused = nullptr;
    };
    struct ModalWait {
        Form* form;
        QEventLoop* loop;
    };

    Runtime* runtime = nullptr;
    QTimer poll;
    std::map<Form*, View> views;
    bool syncScheduled = false;
    bool syncing = false; // widgets follow the model: their signals are not the user's
    bool inProcessEvents = false;
    // How the program ended: a ui::EndProgram, or a fault of the program itself. No handler
    // runs after it.
    std::exception_ptr ended;
    // exec() has thrown the ending to the composition root, which may still show a box.
    bool handedOver = false;
    std::vector<QEventLoop*> loops;
    std::vector<ModalWait> modalWaits;
    // Windows waiting for their deferred deletion; the front end deletes what is left.
    std::vector<QPointer<QWidget>> retired;
    // The folder the user last chose in a file or folder dialog; dialogs start there.
    QString lastUsedFolder;
    // Row heights of the lists, measured once in the program's font.
    int checkRowHeight = 0, plainRowHeight = 0;

    QString lastFolder() const {
        return lastUsedFolder.isEmpty() ? QDir::homePath() : lastUsedFolder;
    }

    // ---- Qt calling in, and the loops that the ending leaves (qt_front_end.cpp)

    void invoke(const std::function<void()>& call);
    void endAll(int exitCode);
    void rethrowEnd();
    void runLoop(QEventLoop& loop);
    void quitModalWaits(Form& form);

    // ---- A form's window: model to widgets (form_windows.cpp)

    void scheduleSync();
    void syncAll();
    void syncView(Form& form);
    static void syncFocus(Form& form, View& view);
    void destroyView(Form& form);
    static void markDirty(Form& form, View& view, Control& control);
    static void pressKey(Form& form, View& view, bool enter);
    void build(Form& form, View& view);
    void createMenuItem(Form& form, View& view, MenuItem& item);
    void create(Form& form, View& view, Control& control);
    void syncMenuItem(View& view, MenuItem& item);
    void syncForm(Form& form, View& view);
    static void place(QWidget* window, const Rect& rect);

    // ---- A control's widget (control_widgets.cpp)

    QWidget* createWidget(Control& control, QWidget* parent);
    void syncControl(View& view, Control& control);
    static void syncCombo(QComboBox* box, ComboBox& combo);
    int rowHeight(const QListWidget* list, bool checkBoxes);
    QRect wholeRows(const QListWidget* list, ListBox& listBox);
    static void syncList(QListWidget* list, ListBox& listBox);
    static void syncColors(QWidget* widget, Control& control);
    static void syncFont(QWidget* widget, Control& control);

    // ---- Dialogs (dialogs.cpp)

    // Runs a dialog, modal to the application, in a loop of ours (so that ending the program
    // can leave it); true when it was accepted.
    bool runDialog(QDialog& dialog);
};

} // namespace morvane::ui::qt
