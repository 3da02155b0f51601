#include "ui/qt/qt_front_end.h"

#include "platform/files.h"
#include "platform/service_error.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>

namespace morvane::ui::qt {

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int PollMs = 10;
const char* const CjkFont = "Noto Sans CJK SC";
// Frames as Windows draws them: the caption sits on the top line of the border, so that the
// twips places of their controls (measured from the frame's outer corner) fit as designed.
const char* const FrameStyle =
    "QGroupBox { border: 1px solid #a8a8a8; margin-top: 7px; }"
    "QGroupBox::title { subcontrol-origin: border; subcontrol-position: top left;"
    " left: 6px; top: -8px; padding: 0 2px; }";

int px(int twips) {
    return static_cast<int>(std::lround(twips / double(TwipsPerPixel)));
}
QRect pixels(const Rect& r) {
    return QRect(px(r.left), px(r.top), px(r.width), px(r.height));
}
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Windows texts break lines with CR LF.
QString plainText(const std::string& s) {
    return qs(s).replace("\r\n", "\n");
}

// A window of a form: closing it from the title bar asks the form, which decides.
class FormWindow : public QWidget {
  public:
    std::function<void()> onClose;

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (onClose)
            onClose();
    }
};

// A list box that takes files dropped from the file manager.
class DropList : public QListWidget {
  public:
    explicit DropList(QWidget* parent) : QListWidget(parent) {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
    }
    std::function<void(const std::vector<std::string>&)> onDrop;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override { acceptUrls(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { acceptUrls(event); }
    void dropEvent(QDropEvent* event) override {
        if (!event->mimeData()->hasUrls())
            return event->ignore();
        std::vector<std::string> paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(QDir::toNativeSeparators(url.toLocalFile()).toStdString());
        event->acceptProposedAction();
        if (onDrop && !paths.empty())
            onDrop(paths);
    }

  private:
    static void acceptUrls(QDropEvent* event) {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
        else
            event->ignore();
    }
};

// A picture of the program folder by resource name, or a neutral placeholder.
class ImageView : public QWidget {
  public:
    using QWidget::QWidget;
    void setPicture(const std::string& name) {
        if (name == name_)
            return;
        name_ = name;
        QDir folder(QCoreApplication::applicationDirPath());
        QString file = qs(name);
        if (!file.endsWith(".png", Qt::CaseInsensitive))
            file += ".png";
        pixmap_ = name.empty() ? QPixmap() : QPixmap(folder.filePath(file));
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!pixmap_.isNull()) {
            p.drawPixmap(0, 0, pixmap_);
            return;
        }
        p.fillRect(rect(), QColor(0xe8, 0xe8, 0xe8));
        p.setPen(QColor(0xa0, 0xa0, 0xa0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawText(rect(), Qt::AlignCenter, qs(name_));
    }

  private:
    std::string name_;
    QPixmap pixmap_;
};

// Replaces a list widget's rows when their texts differ; keeps them (and the scroll
// position) otherwise.
void setRows(QListWidget* list, const std::vector<QString>& rows) {
    bool same = list->count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->text() == rows[i];
    if (same)
        return;
    list->clear();
    for (const QString& row : rows)
        list->addItem(row);
}

QMessageBox::Icon iconOf(int icon) {
    switch (icon) {
    case mb::Critical:
        return QMessageBox::Critical;
    case mb::Question:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// "CAD文件 (*.dwg)|*.dwg;*.DWG|..." -> Qt name filters "CAD文件 (*.dwg) (*.dwg *.DWG)".
QStringList nameFilters(const std::string& filter) {
    QStringList parts = qs(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ') + ")";
    return filters;
}

std::string nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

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

    // ---- Qt calling in

    void invoke(const std::function<void()>& call) {
        if (ended || syncing)
            return;
        try {
            call();
        } catch (const EndProgram& end) {
            endAll(end.exitCode);
        } catch (const platform::ServiceError& error) {
            // A service's failure that the handler did not ignore ends that handler only.
            std::fprintf(stderr, "Morvane: %s\n", error.what());
        } catch (const std::exception&) {
            endAll(1);
        }
    }

    // Called while the ending is being handled: every loop is left.
    void endAll(int exitCode) {
        if (!ended)
            ended = std::current_exception();
        for (QEventLoop* loop : loops)
            loop->exit();
        QCoreApplication::exit(exitCode);
    }

    void rethrowEnd() {
        if (ended && !handedOver)
            std::rethrow_exception(ended);
    }

    void runLoop(QEventLoop& loop) {
        rethrowEnd();
        loops.push_back(&loop);
        loop.exec();
        loops.pop_back();
        rethrowEnd();
    }

    // ---- Model to widgets

    void scheduleSync() {
        if (syncScheduled)
            return;
        syncScheduled = true;
        QTimer::singleShot(0, &poll, [this] { syncAll(); });
    }

    void syncAll() {
        syncScheduled = false;
        std::vector<Form*> forms;
        for (auto& [form, view] : views)
            forms.push_back(form);
        for (Form* form : forms)
            syncView(*form);
    }

    void syncView(Form& form) {
        auto it = views.find(&form);
        if (it == views.end())
            return;
        if (!form.loaded())
            return destroyView(form);
        View& view = it->second;
        bool syncingBefore = syncing;
        syncing = true;
        if (view.window == nullptr)
            build(form, view);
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

    static void syncFocus(Form& form, View& view) {
        Control* active = form.activeControl();
        if (active == view.focused)
            return;
        view.focused = active;
        auto widget = view.widgets.find(active);
        if (widget != view.widgets.end())
            widget->second->setFocus();
    }

    void destroyView(Form& form) {
        auto it = views.find(&form);
        if (it == views.end())
            return;
        View& view = it->second;
        for (auto& [control, widget] : view.widgets) {
            widget->disconnect();
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                QObject::disconnect(combo->lineEdit(), &QLineEdit::textEdited, nullptr, nullptr);
        }
        for (auto& [control, action] : view.actions)
            action->disconnect();
        if (view.window != nullptr) {
            view.window->onClose = nullptr;
            view.window->hide();
            view.window->deleteLater(); // it may be inside one of its own signals now
            std::erase_if(retired, [](const QPointer<QWidget>& w) { return w.isNull(); });
            retired.emplace_back(view.window);
        }
        views.erase(it);
    }

    void quitModalWaits(Form& form) {
        if (form.loaded() && form.visible())
            return;
        for (const ModalWait& wait : modalWaits)
            if (wait.form == &form)
                wait.loop->quit();
    }

    void build(Form& form, View& view) {
        view.window = new FormWindow;
        view.window->setObjectName(qs(form.name()));
        view.window->setStyleSheet(FrameStyle);
        view.window->onClose = [this, &form] { invoke([&] { form.userClose(); }); };
        view.client = new QWidget(view.window);
        view.client->setObjectName("client");
        for (const auto& control : form.controls())
            create(form, view, *control);
        // An earlier control lies above a later one.
        const auto& controls = form.controls();
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            auto widget = view.widgets.find(it->get());
            if (widget != view.widgets.end())
                widget->second->raise();
        }
    }

    void createMenuItem(Form& form, View& view, MenuItem& item) {
        if (view.menuBar == nullptr)
            view.menuBar = new QMenuBar(view.window);
        QAction* action = nullptr;
        bool hasItems = !form.childrenOf(&item).empty();
        auto parent = view.menus.find(item.container());
        if (hasItems) {
            QMenu* menu = parent != view.menus.end() ? parent->second->addMenu("")
                                                     : view.menuBar->addMenu("");
            view.menus[&item] = menu;
            action = menu->menuAction();
        } else {
            action = parent != view.menus.end() ? parent->second->addAction("")
                                                : view.menuBar->addAction("");
            QObject::connect(action, &QAction::triggered, action,
                             [this, &item] { invoke([&] { item.userClick(); }); });
        }
        view.actions[&item] = action;
    }

    void create(Form& form, View& view, Control& control) {
        if (control.kind() == ControlKind::Timer)
            return;
        if (auto* item = dynamic_cast<MenuItem*>(&control))
            return createMenuItem(form, view, *item);
        auto container = view.widgets.find(control.container());
        QWidget* parent = container != view.widgets.end() ? container->second : view.client;
        QWidget* widget = createWidget(control, parent);
        widget->setObjectName(qs(control.name()));
        view.widgets[&control] = widget;
    }

    QWidget* createWidget(Control& control, QWidget* parent) {
        auto user = [this](auto call) { return [this, call](auto&&...) { invoke(call); }; };
        switch (control.kind()) {
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::CommandButton: {
            QAbstractButton* button = nullptr;
            if (control.kind() == ControlKind::CheckBox)
                button = new QCheckBox(parent);
            else if (control.kind() == ControlKind::OptionButton) {
                button = new QRadioButton(parent);
                button->setAutoExclusive(false); // the runtime groups options
            } else
                button = new QPushButton(parent);
            QObject::connect(button, &QAbstractButton::clicked, button,
                             user([&control] { control.userClick(); }));
            return button;
        }
        case ControlKind::ComboBox: {
            auto& combo = static_cast<ComboBox&>(control);
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            QObject::connect(box, &QComboBox::activated, box,
                             [this, &combo](int index) { invoke([&] { combo.userPick(index); }); });
            QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box,
                             [this, &combo](const QString& text) {
                                 invoke([&] { combo.userType(text.toStdString()); });
                             });
            return box;
        }
        case ControlKind::ListBox: {
            auto& listBox = static_cast<ListBox&>(control);
            auto* list = new DropList(parent);
            list->onDrop = [this, &listBox](const std::vector<std::string>& paths) {
                invoke([&] { listBox.userDrop(paths); });
            };
            QObject::connect(list, &QListWidget::itemChanged, list,
                             [this, list, &listBox](QListWidgetItem* item) {
                                 int row = list->row(item);
                                 bool on = item->checkState() == Qt::Checked;
                                 invoke([&] { listBox.userTick(row, on); });
                             });
            QObject::connect(list, &QListWidget::itemClicked, list,
                             [this, list, &listBox](QListWidgetItem* item) {
                                 int row = list->row(item);
                                 invoke([&] {
                                     if (row != listBox.listIndex())
                                         listBox.userPick(row);
                                 });
                             });
            return list;
        }
        case ControlKind::TextBox: {
            auto& textBox = static_cast<TextBox&>(control);
            auto* edit = new QLineEdit(parent);
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [this, &textBox](const QString& text) {
                                 invoke([&] { textBox.userType(text.toStdString()); });
                             });
            return edit;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(parent);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::Frame:
            return new QGroupBox(parent);
        case ControlKind::Image:
            return new ImageView(parent);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            return bar;
        }
        case ControlKind::Slider: {
            auto& slider = static_cast<Slider&>(control);
            auto* widget = new QSlider(Qt::Horizontal, parent);
            widget->setTickPosition(QSlider::TicksBelow);
            widget->setPageStep(1);
            QObject::connect(widget, &QSlider::valueChanged, widget, [this, &slider](int value) {
                invoke([&] { slider.userMove(value); });
            });
            return widget;
        }
        case ControlKind::DirListBox:
        case ControlKind::FileListBox:
        case ControlKind::Timer:
        case ControlKind::MenuItem:
            break;
        }
        return new QListWidget(parent);
    }

    void syncMenuItem(View& view, MenuItem& item) {
        QAction* action = view.actions[&item];
        action->setText(qs(item.caption()));
        action->setVisible(item.visible());
        action->setEnabled(item.enabled());
        action->setCheckable(item.checked());
        action->setChecked(item.checked());
    }

    void syncControl(View& view, Control& control) {
        if (auto* item = dynamic_cast<MenuItem*>(&control))
            return syncMenuItem(view, *item);
        auto found = view.widgets.find(&control);
        if (found == view.widgets.end())
            return;
        QWidget* widget = found->second;
        widget->setGeometry(pixels(control.rect()));
        widget->setVisible(control.visible());
        widget->setEnabled(control.enabled());
        const QString caption = plainText(control.caption());
        switch (control.kind()) {
        case ControlKind::CheckBox: {
            auto* box = static_cast<QCheckBox*>(widget);
            int value = static_cast<CheckBox&>(control).value();
            box->setText(caption);
            box->setCheckState(value == 0   ? Qt::Unchecked
                               : value == 1 ? Qt::Checked
                                            : Qt::PartiallyChecked);
            break;
        }
        case ControlKind::OptionButton: {
            auto* button = static_cast<QRadioButton*>(widget);
            button->setText(caption);
            button->setChecked(static_cast<OptionButton&>(control).value());
            break;
        }
        case ControlKind::CommandButton:
            static_cast<QPushButton*>(widget)->setText(caption);
            break;
        case ControlKind::ComboBox:
            syncCombo(static_cast<QComboBox*>(widget), static_cast<ComboBox&>(control));
            break;
        case ControlKind::ListBox:
            syncList(static_cast<QListWidget*>(widget), static_cast<ListBox&>(control));
            break;
        case ControlKind::TextBox: {
            auto* edit = static_cast<QLineEdit*>(widget);
            QString text = plainText(static_cast<TextBox&>(control).text());
            if (edit->text() != text)
                edit->setText(text);
            break;
        }
        case ControlKind::Label:
            static_cast<QLabel*>(widget)->setText(caption);
            break;
        case ControlKind::Frame:
            static_cast<QGroupBox*>(widget)->setTitle(caption);
            break;
        case ControlKind::Image:
            static_cast<ImageView*>(widget)->setPicture(static_cast<Image&>(control).picture());
            break;
        case ControlKind::ProgressBar: {
            auto& bar = static_cast<ProgressBar&>(control);
            auto* widgetBar = static_cast<QProgressBar*>(widget);
            widgetBar->setRange(static_cast<int>(bar.min()), static_cast<int>(bar.max()));
            widgetBar->setValue(static_cast<int>(bar.value()));
            break;
        }
        case ControlKind::Slider: {
            auto& slider = static_cast<Slider&>(control);
            auto* widgetSlider = static_cast<QSlider*>(widget);
            widgetSlider->setRange(slider.min(), slider.max());
            widgetSlider->setValue(slider.value());
            break;
        }
        case ControlKind::DirListBox: {
            auto& dir = static_cast<DirListBox&>(control);
            std::vector<QString> rows;
            if (!dir.path().empty()) {
                rows.push_back(qs(dir.path()));
                for (const std::string& sub : platform::listFolders(dir.path()))
                    rows.push_back("    " + qs(sub));
            }
            setRows(static_cast<QListWidget*>(widget), rows);
            break;
        }
        case ControlKind::FileListBox: {
            auto& files = static_cast<FileListBox&>(control);
            std::vector<QString> rows;
            for (int i = 0; i < files.listCount(); ++i)
                rows.push_back(qs(files.list(i)));
            setRows(static_cast<QListWidget*>(widget), rows);
            break;
        }
        case ControlKind::Timer:
        case ControlKind::MenuItem:
            break;
        }
    }

    static void syncCombo(QComboBox* box, ComboBox& combo) {
        bool same = box->count() == combo.listCount();
        for (int i = 0; same && i < box->count(); ++i)
            same = box->itemText(i).toStdString() == combo.list(i);
        if (!same) {
            box->clear();
            for (int i = 0; i < combo.listCount(); ++i)
                box->addItem(qs(combo.list(i)));
        }
        box->setCurrentIndex(combo.listIndex());
        QString text = qs(combo.text());
        if (box->currentText() != text)
            box->setEditText(text);
    }

    static void syncList(QListWidget* list, ListBox& listBox) {
        std::vector<QString> rows;
        for (int i = 0; i < listBox.listCount(); ++i)
            rows.push_back(qs(listBox.list(i)));
        setRows(list, rows);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (!listBox.hasCheckBoxes())
                continue;
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(listBox.selected(i) ? Qt::Checked : Qt::Unchecked);
        }
        list->setCurrentRow(listBox.listIndex());
        // As on Windows, the list scrolls sideways only once it has been given an extent.
        list->setHorizontalScrollBarPolicy(listBox.horizontalExtent() > 0 ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
    }

    void syncForm(Form& form, View& view) {
        FormWindow* window = view.window;
        window->setWindowTitle(qs(form.caption()));
        const Rect rect = form.rect();
        const int width = px(rect.width), height = px(rect.height);
        const int menuHeight = view.menuBar != nullptr ? view.menuBar->sizeHint().height() : 0;
        if (view.menuBar != nullptr)
            view.menuBar->setGeometry(0, 0, width, menuHeight);
        view.client->setGeometry(0, menuHeight, width, height);
        window->setFixedSize(width, height + menuHeight);

        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
        if (form.closeButtonEnabled())
            flags |= Qt::WindowCloseButtonHint;
        if (form.topMost())
            flags |= Qt::WindowStaysOnTopHint;
        if (window->windowFlags() != flags)
            window->setWindowFlags(flags); // hides the window; shown again below
        Qt::WindowModality modality = form.modal() ? Qt::ApplicationModal : Qt::NonModal;
        if (window->windowModality() != modality) {
            window->hide();
            window->setWindowModality(modality);
        }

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
    }

    // At its twips position, or centred on the screen when it has none.
    static void place(QWidget* window, const Rect& rect) {
        if (rect.left != 0 || rect.top != 0) {
            window->move(px(rect.left), px(rect.top));
            return;
        }
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
        }
    }
};

QtFrontEnd::QtFrontEnd() : impl_(std::make_unique<Impl>()) {
    if (QFontDatabase::families().contains(CjkFont)) {
        QFont font(CjkFont);
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    impl_->poll.setInterval(PollMs);
    QObject::connect(&impl_->poll, &QTimer::timeout, [this] {
        if (impl_->runtime != nullptr && !impl_->inProcessEvents)
            impl_->invoke([this] { impl_->runtime->runPending(); });
    });
}

QtFrontEnd::~QtFrontEnd() {
    impl_->poll.stop();
    for (auto& [form, view] : impl_->views)
        delete view.window;
    for (QPointer<QWidget>& window : impl_->retired)
        delete window.data();
}

void QtFrontEnd::exec() {
    if (!impl_->ended) {
        syncNow();
        QApplication::exec();
    }
    if (impl_->ended) {
        impl_->handedOver = true;
        std::rethrow_exception(impl_->ended);
    }
}

void QtFrontEnd::syncNow() {
    impl_->syncAll();
}

QWidget* QtFrontEnd::window(Form& form) {
    auto it = impl_->views.find(&form);
    return it == impl_->views.end() ? nullptr : it->second.window;
}

QWidget* QtFrontEnd::client(Form& form) {
    auto it = impl_->views.find(&form);
    return it == impl_->views.end() ? nullptr : it->second.client;
}

QWidget* QtFrontEnd::widget(Control& control) {
    auto it = impl_->views.find(&control.form());
    if (it == impl_->views.end())
        return nullptr;
    auto widget = it->second.widgets.find(&control);
    return widget == it->second.widgets.end() ? nullptr : widget->second;
}

void QtFrontEnd::attach(Runtime& runtime) {
    impl_->runtime = &runtime;
    impl_->poll.start();
}

void QtFrontEnd::formChanged(Form& form, Control* control) {
    if (!form.loaded()) {
        impl_->destroyView(form);
        impl_->quitModalWaits(form);
        return;
    }
    Impl::View& view = impl_->views[&form];
    if (control == nullptr)
        view.dirtyAll = true;
    else
        view.dirty.insert(control);
    impl_->scheduleSync();
    if (control == nullptr)
        impl_->quitModalWaits(form);
}

void QtFrontEnd::formDestroyed(Form& form) {
    impl_->destroyView(form);
    impl_->quitModalWaits(form);
}

void QtFrontEnd::repaint(Form& form, Control* control) {
    impl_->syncView(form);
    QWidget* target = control != nullptr ? widget(*control) : window(form);
    if (target != nullptr)
        target->repaint();
}

int QtFrontEnd::textWidth(const std::string& text) {
    return QFontMetrics(QApplication::font()).horizontalAdvance(qs(text));
}

void QtFrontEnd::runMessageBox(MessageBox& box) {
    syncNow();
    QMessageBox dialog(QApplication::activeWindow());
    dialog.setWindowTitle(qs(box.title()));
    dialog.setTextFormat(Qt::PlainText);
    dialog.setIcon(iconOf(box.icon()));
    std::map<QAbstractButton*, int> ids;
    for (int id : box.buttons()) {
        // One role for all keeps the buttons in the order of the box type.
        QPushButton* button = dialog.addButton(qs(box.buttonCaption(id)), QMessageBox::AcceptRole);
        ids[button] = id;
        if (id == box.defaultButton())
            dialog.setDefaultButton(button);
        if (id == mb::IdCancel || (id == mb::IdOk && box.buttons().size() == 1))
            dialog.setEscapeButton(button);
    }
    auto show = [&] {
        dialog.setText(plainText(box.text()));
        for (auto& [button, id] : ids)
            button->setText(qs(box.buttonCaption(id)));
    };
    show();

    QEventLoop loop;
    box.onChanged([&] {
        show();
        if (box.closed()) {
            dialog.hide();
            loop.quit();
        }
    });
    struct Detach {
        MessageBox& box;
        ~Detach() { box.onChanged({}); }
    } detach{box};
    QObject::connect(&dialog, &QMessageBox::buttonClicked, &dialog, [&](QAbstractButton* button) {
        impl_->invoke([&] { box.press(ids[button]); });
    });
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    if (!box.closed())
        impl_->runLoop(loop);
}

void QtFrontEnd::runModalForm(Form& form) {
    syncNow();
    QEventLoop loop;
    impl_->modalWaits.push_back({&form, &loop});
    struct Pop {
        std::vector<Impl::ModalWait>& waits;
        ~Pop() { waits.pop_back(); }
    } pop{impl_->modalWaits};
    if (form.loaded() && form.visible())
        impl_->runLoop(loop);
}

namespace {

// Runs a file dialog in a loop of ours (so that ending the program can leave it).
template <class RunLoop> bool runDialog(QFileDialog& dialog, RunLoop runLoop) {
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.open();
    runLoop(loop);
    return dialog.result() == QDialog::Accepted;
}

} // namespace

std::vector<std::string> QtFrontEnd::openFileDialog(const OpenFileRequest& request) {
    syncNow();
    QFileDialog dialog(QApplication::activeWindow(), qs(request.title), qs(request.initialFolder));
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    std::vector<std::string> paths;
    if (runDialog(dialog, [this](QEventLoop& loop) { impl_->runLoop(loop); }))
        for (const QString& file : dialog.selectedFiles())
            paths.push_back(nativePath(file));
    return paths;
}

std::optional<std::string> QtFrontEnd::browseForFolder(const std::string& prompt) {
    syncNow();
    QFileDialog dialog(QApplication::activeWindow(), prompt.empty() ? "浏览文件夹" : qs(prompt));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!runDialog(dialog, [this](QEventLoop& loop) { impl_->runLoop(loop); }) ||
        dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return nativePath(dialog.selectedFiles().front());
}

void QtFrontEnd::processEvents() {
    bool before = impl_->inProcessEvents;
    impl_->inProcessEvents = true;
    syncNow();
    QCoreApplication::processEvents();
    impl_->inProcessEvents = before;
    impl_->rethrowEnd(); // the program ended in there: the caller goes no further
}

Rect QtFrontEnd::screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
    return Rect{area.x() * TwipsPerPixel, area.y() * TwipsPerPixel, area.width() * TwipsPerPixel,
                area.height() * TwipsPerPixel};
}

} // namespace morvane::ui::qt
