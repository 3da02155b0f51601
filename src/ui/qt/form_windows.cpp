/*
 * Keeps Qt windows in step with the runtime's forms. Changes are collected as dirty marks,
 * scheduleSync folds requests into one syncAll, and syncView builds the window if there is none,
 * writes the controls, then the form in a full pass, and last the focus. User actions go the other
 * way, through invoke to the form or control. The entry in views holds what was made for a form;
 * destroyView cuts the callbacks before erasing it, because they refer to the form, its controls
 * and the entry.
 */
#include "internal/conversions.h"
#include "internal/front_end_impl.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace morvane::ui::qt {

namespace {

// Frames as Windows draws them: the caption sits on the top line of the border, so that the
// twips places of their controls (measured from the frame's outer corner) fit as designed.
const char* const FrameStyle =
    "QGroupBox { border: 1px solid #a8a8a8; margin-top: 7px; }"
    "QGroupBox::title { subcontrol-origin: border; subcontrol-position: top left;"
    " left: 6px; top: -8px; padding: 0 2px; }";

} // namespace

void QtFrontEnd::Impl::scheduleSync() {
    if (syncScheduled)
        return;
    syncScheduled = true;
    // A zero timer fires once control is back in the event loop, so many changes in one handler
    // cost one sync.
    QTimer::singleShot(0, &poll, [this] { syncAll(); });
}

void QtFrontEnd::Impl::syncAll() {
    // Lowered before the work, so that a change made during the sync can schedule another.
    syncScheduled = false;
    // syncView may erase an entry through destroyView, which would break a loop over views itself.
    std::vector<Form*> forms;
    for (auto& [form, view] : views)
        forms.push_back(form);
    for (Form* form : forms)
        syncView(*form);
}

void QtFrontEnd::Impl::syncView(Form& form) {
    auto it = views.find(&form);
    if (it == views.end())
        return;
    if (!form.loaded())
        return destroyView(form);
    View& view = it->second;
    // The old value is put back rather than false, so a sync nested in another does not end the
    // outer one's mark early.
    bool syncingBefore = syncing;
    syncing = true;
    if (view.window == nullptr)
        build(form, view);
    // The controls are written before syncForm shows the window, so it appears with its contents
    // ready. With single controls dirty, the window's own properties are not touched.
    if (view.dirtyAll) {
        for (const auto& control : form.controls())
            syncControl(view, *control);
        syncForm(form, view);
    } else {
        for (Control* control : view.dirty)
            syncControl(view, *control);
    }
    view.dirtyAll = false;
    view.dirty.clear();
    syncFocus(form, view);
    syncing = syncingBefore;
}

void QtFrontEnd::Impl::syncFocus(Form& form, View& view) {
    Control* active = form.activeControl();
    // Compared with the control last given the focus, not with Qt's focus: while the runtime's
    // active control stays the same, a sync does not pull the focus back.
    if (active == view.focused)
        return;
    view.focused = active;
    auto widget = view.widgets.find(active);
    if (widget != view.widgets.end())
        widget->second->setFocus();
}

void QtFrontEnd::Impl::destroyView(Form& form) {
    auto it = views.find(&form);
    if (it == views.end())
        return;
    View& view = it->second;
    for (auto& [control, widget] : view.widgets) {
        widget->disconnect();
        // textEdited was connected on the combo's inner edit field, which disconnecting the combo
        // does not reach. Naming the signal leaves the field's other connections in place.
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            QObject::disconnect(combo->lineEdit(), &QLineEdit::textEdited, nullptr, nullptr);
    }
    for (auto& [control, action] : view.actions)
        action->disconnect();
    if (view.window != nullptr) {
        view.window->onClose = nullptr;
        view.window->onKey = nullptr;
        view.window->hide();
        view.window->deleteLater(); // it may be inside one of its own signals now
        std::erase_if(retired, [](const QPointer<QWidget>& w) { return w.isNull(); });
        retired.emplace_back(view.window);
    }
    views.erase(it);
}

// The control, and the later controls of its container, which it may cover or uncover.
void QtFrontEnd::Impl::markDirty(Form& form, View& view, Control& control) {
    view.dirty.insert(&control);
    // Earlier controls lie above later ones, so a change can affect those after it. With A, B, C,
    // D, where C is in another container, changing B marks B and D.
    bool after = false;
    for (const auto& other : form.controls()) {
        if (after && other->container() == control.container())
            view.dirty.insert(other.get());
        after = after || other.get() == &control;
    }
}

// Enter on a focused button clicks that button, as Windows does; otherwise Enter and Esc
// go to the form's default and cancel buttons.
void QtFrontEnd::Impl::pressKey(Form& form, View& view, bool enter) {
    QWidget* focused = view.window->focusWidget();
    if (enter && qobject_cast<QPushButton*>(focused) != nullptr)
        for (auto& [control, widget] : view.widgets)
            if (widget == focused && control->kind() == ControlKind::CommandButton)
                return control->userClick();
    if (enter)
        form.userPressEnter();
    else
        form.userPressEscape();
}

void QtFrontEnd::Impl::build(Form& form, View& view) {
    view.window = new FormWindow;
    view.window->setObjectName(qs(form.name()));
    view.window->setStyleSheet(FrameStyle);
    view.window->onClose = [this, &form] { invoke([&] { form.userClose(); }); };
    view.window->onKey = [this, &form, &view](bool enter) {
        invoke([&] { pressKey(form, view, enter); });
    };
    view.client = new QWidget(view.window);
    view.client->setObjectName("client");
    // A container must come before its contents: create() looks up the container's widget and
    // falls back on client when it finds none.
    for (const auto& control : form.controls())
        create(form, view, *control);
    // An earlier control lies above a later one.
    const auto& controls = form.controls();
    // Raised from last to first, since the widget raised last is on top: A, B, C are raised as C,
    // B, A.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        auto widget = view.widgets.find(it->get());
        if (widget != view.widgets.end())
            widget->second->raise();
    }
    // Lines are drawn over what they cross; they take no clicks.
    for (const auto& control : controls)
        if (control->kind() == ControlKind::Line)
            view.widgets[control.get()]->raise();
}

void QtFrontEnd::Impl::createMenuItem(Form& form, View& view, MenuItem& item) {
    if (view.menuBar == nullptr)
        view.menuBar = new QMenuBar(view.window);
    QAction* action = nullptr;
    bool hasItems = !form.childrenOf(&item).empty();
    auto parent = view.menus.find(item.container());
    if (hasItems) {
        QMenu* menu =
            parent != view.menus.end() ? parent->second->addMenu("") : view.menuBar->addMenu("");
        view.menus[&item] = menu;
        // A submenu is held by its menuAction, so syncMenuItem can treat it like a plain item.
        action = menu->menuAction();
    } else {
        action = parent != view.menus.end() ? parent->second->addAction("")
                                            : view.menuBar->addAction("");
        QObject::connect(action, &QAction::triggered, action,
                         [this, &item] { invoke([&] { item.userClick(); }); });
    }
    view.actions[&item] = action;
}

void QtFrontEnd::Impl::create(Form& form, View& view, Control& control) {
    if (control.kind() == ControlKind::Timer || control.kind() == ControlKind::CommonDialog)
        return;
    if (auto* item = dynamic_cast<MenuItem*>(&control))
        return createMenuItem(form, view, *item);
    auto container = view.widgets.find(control.container());
    QWidget* parent = container != view.widgets.end() ? container->second : view.client;
    QWidget* widget = createWidget(control, parent);
    widget->setObjectName(qs(control.name()));
    view.widgets[&control] = widget;
}

void QtFrontEnd::Impl::syncMenuItem(View& view, MenuItem& item) {
    QAction* action = view.actions[&item];
    action->setText(qs(item.caption()));
    action->setVisible(item.visible());
    action->setEnabled(item.enabled());
    // An unticked item is made a plain one, so it shows no empty box; a tick needs a checkable
    // action.
    action->setCheckable(item.checked());
    action->setChecked(item.checked());
}

void QtFrontEnd::Impl::syncForm(Form& form, View& view) {
    FormWindow* window = view.window;
    window->setWindowTitle(qs(form.caption()));
    const Rect rect = form.rect();
    const int width = px(rect.width), height = px(rect.height);
    // The menu bar is added on top of the designed height: a form of 300 pixels with a bar of 22
    // gives a window of 322, and the client area keeps its 300.
    const int menuHeight = view.menuBar != nullptr ? view.menuBar->sizeHint().height() : 0;
    if (view.menuBar != nullptr)
        view.menuBar->setGeometry(0, 0, width, menuHeight);
    view.client->setGeometry(0, menuHeight, width, height);
    window->setFixedSize(width, height + menuHeight);

    const WindowStyle& style = form.windowStyle();
    // CustomizeWindowHint switches off Qt's default title bar buttons, so those shown are the ones
    // added below.
    Qt::WindowFlags flags = (style.border == BorderStyle::FixedDialog ? Qt::Dialog : Qt::Window) |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint;
    if (style.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    if (form.closeButtonEnabled())
        flags |= Qt::WindowCloseButtonHint;
    if (form.topMost())
        flags |= Qt::WindowStaysOnTopHint;
    if (window->windowFlags() != flags)
        window->setWindowFlags(flags); // hides the window; shown again below
    Qt::WindowModality modality = form.modal() ? Qt::ApplicationModal : Qt::NonModal;
    // Qt ignores a change of modality on a visible window until it is hidden and shown again.
    if (window->windowModality() != modality) {
        window->hide();
        window->setWindowModality(modality);
    }

    // Taken from view.shown, not from the window: a change of flags or modality hides the window
    // too, and that must not raise and activate the form anew.
    const bool showing = form.visible() && !view.shown;
    view.shown = form.visible();
    if (!form.visible()) {
        window->hide();
        return;
    }
    // Placed when first shown and whenever code moves it; the user may move it meanwhile.
    if (!view.placed || view.placedAt.left != rect.left || view.placedAt.top != rect.top) {
        place(window, rect);
        view.placed = true;
        view.placedAt = rect;
    }
    if (form.windowState() == WindowState::Minimized)
        window->showMinimized();
    else if (form.windowState() == WindowState::Maximized)
        window->showMaximized();
    else if (window->isHidden() || window->isMinimized() || window->isMaximized())
        window->showNormal();
    // A form that is shown becomes the active window, so that keys go to it.
    if (showing && form.windowState() != WindowState::Minimized) {
        window->raise();
        window->activateWindow();
    }
}

// At its twips position, or centred on the screen when it has none.
void QtFrontEnd::Impl::place(QWidget* window, const Rect& rect) {
    // 0, 0 counts as no position. In a free area of 1920 by 1040 at the origin, a window of 400 by
    // 300 goes to 759, 369: the centre 959, 519 less half the size. The window needs its size
    // before this call, as syncForm gives it.
    if (rect.left != 0 || rect.top != 0) {
        window->move(px(rect.left), px(rect.top));
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

} // namespace morvane::ui::qt
