#include "ui/qt/qt_front_end.h"

#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/service_error.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <set>

namespace morvane::ui::qt {

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int PollMs = 10;
const char* const FolderBrowserTitle = "浏览文件夹";
constexpr int TextRightMargin = 12;
// Where the Chinese font lacks a glyph (a Thai or emoji character in a path), these draw it.
const char* const FallbackFonts[] = {"Noto Sans Thai", "Noto Sans", "Noto Color Emoji",
                                     "DejaVu Sans"};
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

// Windows draws a blank of the 9-point system font half as wide as a Chinese character;
// captions that space their parts apart with blanks keep that spacing with en spaces.
QString windowsBlanks(QString caption) {
    return caption.replace(' ', QChar(0x2002));
}

// A window of a form: closing it from the title bar asks the form, which decides; Enter and
// Esc that no control took go to the form (its default and cancel buttons).
class FormWindow : public QWidget {
  public:
    std::function<void()> onClose;
    std::function<void(bool enter)> onKey;

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (onClose)
            onClose();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if ((!enter && key != Qt::Key_Escape) || !onKey)
            return QWidget::keyPressEvent(event);
        onKey(enter);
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

// Rows of one height, as a Windows list box draws them, even where a fallback font for a
// character (Thai, emoji) is taller than the program's font.
class FixedRows : public QStyledItemDelegate {
  public:
    FixedRows(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

  private:
    int height_;
};

// A picture of the program folder by resource name, or a neutral placeholder.
// The colours of the system that the program names, as this desktop shows them; nullopt for
// the button colours, which stay with the theme.
std::optional<QColor> systemColor(Color c) {
    const QPalette palette = QApplication::palette();
    switch (c) {
    case color::WindowText:
        return palette.color(QPalette::WindowText);
    case color::HighlightText:
        return palette.color(QPalette::HighlightedText);
    case color::ButtonShadow:
        return palette.color(QPalette::Mid);
    case color::InactiveTitleBar:
        return QColor(0xbf, 0xcd, 0xdb); // the usual colour of an inactive title bar
    default:
        return std::nullopt;
    }
}

std::optional<QColor> shownColor(Color c) {
    if (!color::isSystem(c))
        return QColor::fromRgb(c & 0xFFFFFF);
    return systemColor(c);
}

// A line control: one pen's width from its first point to its second, in its colour.
class LineView : public QWidget {
  public:
    explicit LineView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLine(QLine line, QColor colour) {
        if (line == line_ && colour == colour_)
            return;
        line_ = line;
        colour_ = colour;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(colour_, 1));
        p.drawLine(line_);
    }

  private:
    QLine line_;
    QColor colour_;
};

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
            view.window->onKey = nullptr;
            view.window->hide();
            view.window->deleteLater(); // it may be inside one of its own signals now
            std::erase_if(retired, [](const QPointer<QWidget>& w) { return w.isNull(); });
            retired.emplace_back(view.window);
        }
        views.erase(it);
    }

    // The control, and the later controls of its container, which it may cover or uncover.
    static void markDirty(Form& form, View& view, Control& control) {
        view.dirty.insert(&control);
        bool after = false;
        for (const auto& other : form.controls()) {
            if (after && other->container() == control.container())
                view.dirty.insert(other.get());
            after = after || other.get() == &control;
        }
    }

    void quitModalWaits(Form& form) {
        if (form.loaded() && form.visible())
            return;
        for (const ModalWait& wait : modalWaits)
            if (wait.form == &form)
                wait.loop->quit();
    }

    // Enter on a focused button clicks that button, as Windows does; otherwise Enter and Esc
    // go to the form's default and cancel buttons.
    static void pressKey(Form& form, View& view, bool enter) {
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

    void build(Form& form, View& view) {
        view.window = new FormWindow;
        view.window->setObjectName(qs(form.name()));
        view.window->setStyleSheet(FrameStyle);
        view.window->onClose = [this, &form] { invoke([&] { form.userClose(); }); };
        view.window->onKey = [this, &form, &view](bool enter) {
            invoke([&] { pressKey(form, view, enter); });
        };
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
        // Lines are drawn over what they cross; they take no clicks.
        for (const auto& control : controls)
            if (control->kind() == ControlKind::Line)
                view.widgets[control.get()]->raise();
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
            list->setItemDelegate(new FixedRows(list, rowHeight(list, listBox.hasCheckBoxes())));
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
        case ControlKind::Line:
            return new LineView(parent);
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
        case ControlKind::CommonDialog:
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
        widget->setGeometry(
            control.kind() == ControlKind::ListBox
                ? wholeRows(static_cast<QListWidget*>(widget), static_cast<ListBox&>(control))
                : pixels(control.rect()));
        // A control that the controls above it cover wholly stays out of sight, even where
        // Qt draws those a little smaller (a list of whole rows).
        // A line is drawn over its container whatever lies there.
        widget->setVisible(control.visible() &&
                           (control.kind() == ControlKind::Line || !control.covered()));
        widget->setEnabled(control.enabled());
        syncColors(widget, control);
        syncFont(widget, control);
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
        case ControlKind::CommandButton: {
            auto* button = static_cast<QPushButton*>(widget);
            button->setText(caption);
            // The default button wears the heavier border.
            button->setDefault(&control == control.form().defaultButton());
            break;
        }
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
            static_cast<QGroupBox*>(widget)->setTitle(windowsBlanks(caption));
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
        case ControlKind::Line: {
            auto& line = static_cast<Line&>(control);
            const Rect box = control.rect();
            auto at = [&](int x, int y) {
                return QPoint(std::min(px(x - box.left), widget->width() - 1),
                              std::min(px(y - box.top), widget->height() - 1));
            };
            static_cast<LineView*>(widget)->setLine(
                QLine(at(line.x1(), line.y1()), at(line.x2(), line.y2())),
                shownColor(control.foreColor()).value_or(QColor(Qt::black)));
            break;
        }
        case ControlKind::Timer:
        case ControlKind::MenuItem:
        case ControlKind::CommonDialog:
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

    // The height of one row of a list in the program's font, with or without a check box.
    int rowHeight(const QListWidget* list, bool checkBoxes) {
        int& height = checkBoxes ? checkRowHeight : plainRowHeight;
        if (height == 0) {
            QListWidget probe;
            probe.setFont(list->font());
            auto* row = new QListWidgetItem("中A", &probe);
            if (checkBoxes) {
                row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
                row->setCheckState(Qt::Unchecked);
            }
            height = std::max(1, probe.sizeHintForRow(0));
        }
        return height;
    }

    // As a Windows list box does, the list shows whole rows only: it is as high as the most
    // rows that fit its place, so that no half row shows and what lies below its last row is
    // not hidden under the list.
    QRect wholeRows(const QListWidget* list, ListBox& listBox) {
        QRect place = pixels(listBox.rect());
        const int frame = 2 * list->frameWidth();
        const int row = rowHeight(list, listBox.hasCheckBoxes());
        const int rows = std::max(1, (place.height() - frame) / row);
        place.setHeight(std::min(place.height(), rows * row + frame));
        return place;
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

        const WindowStyle& style = form.windowStyle();
        Qt::WindowFlags flags =
            (style.border == BorderStyle::FixedDialog ? Qt::Dialog : Qt::Window) |
            Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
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
        if (window->windowModality() != modality) {
            window->hide();
            window->setWindowModality(modality);
        }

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

    // Colours the code or the design set; the button colours stay with the desktop's theme.
    static void syncColors(QWidget* widget, Control& control) {
        if (control.kind() == ControlKind::Line)
            return;
        QStringList rules;
        if (!color::isSystem(control.foreColor()))
            rules << "color: " + QColor::fromRgb(control.foreColor() & 0xFFFFFF).name();
        if (std::optional<QColor> back = shownColor(control.backColor()))
            rules << "background-color: " + back->name();
        QString sheet = rules.join("; ");
        if (widget->styleSheet() != sheet)
            widget->setStyleSheet(sheet);
    }

    // Bold, size, underline and face as the code or the design set them (the program's font,
    // its 9 points drawn 12 pixels high); a hand over links.
    static void syncFont(QWidget* widget, Control& control) {
        const Font look = control.font();
        // A control of the default look keeps the font the front end gave it.
        if (look != Font{} || widget->property("morvaneFont").toBool()) {
            QFont font = QApplication::font();
            if (!look.face.empty()) {
                QStringList families = font.families();
                families.prepend(qs(platform::faceStandIn(look.face)));
                font.setFamilies(families);
            }
            font.setBold(look.bold);
            font.setUnderline(look.underline);
            font.setPixelSize(static_cast<int>(std::lround(12 * look.size / 9)));
            if (widget->font() != font)
                widget->setFont(font);
            widget->setProperty("morvaneFont", look != Font{});
        }
        const Qt::CursorShape cursor =
            control.mousePointer() == MousePointer::Hand ? Qt::PointingHandCursor : Qt::ArrowCursor;
        if (widget->cursor().shape() != cursor)
            widget->setCursor(cursor);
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
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(platform::CjkFont)) {
        QStringList families{platform::CjkFont};
        for (const char* family : FallbackFonts)
            if (installed.contains(family))
                families << family;
        QFont font = QApplication::font();
        font.setFamilies(families);
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    installChineseTranslations();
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

bool installChineseTranslations() {
    static bool installed = false;
    if (installed)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installed = QCoreApplication::installTranslator(translator);
    return installed;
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

std::optional<Rect> QtFrontEnd::windowPlace(Form& form) {
    QWidget* shown = window(form);
    if (shown == nullptr || shown->isHidden())
        return std::nullopt;
    const QRect frame = shown->frameGeometry();
    return Rect{frame.x() * TwipsPerPixel, frame.y() * TwipsPerPixel, frame.width() * TwipsPerPixel,
                frame.height() * TwipsPerPixel};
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
        impl_->markDirty(form, view, *control);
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
    // Room to the right of the text, as much as the icon keeps on the left: a line that fills
    // the box does not run into its edge.
    if (auto* label = dialog.findChild<QLabel*>("qt_msgbox_label"))
        label->setContentsMargins(0, 0, TextRightMargin, 0);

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

// Runs a file dialog in a loop of ours (so that ending the program can leave it). Qt's own
// dialog, so that it speaks the program's language whatever the desktop.
template <class RunLoop> bool runDialog(QFileDialog& dialog, RunLoop runLoop) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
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
    QFileDialog dialog(QApplication::activeWindow(), qs(request.title),
                       request.initialFolder.empty() ? impl_->lastFolder()
                                                     : qs(request.initialFolder));
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    std::vector<std::string> paths;
    if (runDialog(dialog, [this](QEventLoop& loop) { impl_->runLoop(loop); }))
        for (const QString& file : dialog.selectedFiles())
            paths.push_back(nativePath(file));
    if (!paths.empty())
        impl_->lastUsedFolder = QFileInfo(qs(paths.front())).absolutePath();
    return paths;
}

// The printer dialog: the printers to choose from, the default selected, OK and Cancel.
void QtFrontEnd::printerDialog(const std::vector<std::string>& printers) {
    syncNow();
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle("打印设置");
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("名称(&N):", &dialog));
    auto* names = new QComboBox(&dialog);
    for (const std::string& printer : printers)
        names->addItem(qs(printer));
    row->addWidget(names, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.open();
    impl_->runLoop(loop);
}

std::optional<std::string> QtFrontEnd::browseForFolder(const std::string& prompt) {
    syncNow();
    QFileDialog dialog(QApplication::activeWindow(), FolderBrowserTitle, impl_->lastFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The prompt stands at the top, where the shell's folder browser shows it.
    if (!prompt.empty())
        dialog.setLabelText(QFileDialog::LookIn, qs(prompt));
    if (!runDialog(dialog, [this](QEventLoop& loop) { impl_->runLoop(loop); }) ||
        dialog.selectedFiles().isEmpty())
        return std::nullopt;
    impl_->lastUsedFolder = dialog.selectedFiles().front();
    return nativePath(impl_->lastUsedFolder);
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
