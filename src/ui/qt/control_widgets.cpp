/*
 * Makes Qt widgets for the runtime's controls and keeps them showing the controls' state. Data
 * flows two ways: createWidget connects user signals, through invoke, to the control's user
 * methods, while syncControl reads the control and writes its widget, so the control holds the
 * truth. The static casts in syncControl rely on createWidget having made the matching class for
 * the same kind. Rows, texts, style sheets and fonts are compared before they are written, because
 * rewriting them costs the user's place or a restyle.
 */
#include "internal/conversions.h"
#include "internal/front_end_impl.h"

#include "platform/files.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <optional>

namespace morvane::ui::qt {

namespace {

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
    // Callers decide what no colour means: syncColors leaves the rule out, and a line is drawn
    // black.
    default:
        return std::nullopt;
    }
}

// A plain colour is read as 0xRRGGBB with the top byte masked off: 0xFF8000 gives red 255, green
// 128, blue 0.
std::optional<QColor> shownColor(Color c) {
    if (!color::isSystem(c))
        return QColor::fromRgb(c & 0xFFFFFF);
    return systemColor(c);
}

// Replaces a list widget's rows when their texts differ; keeps them (and the scroll
// position) otherwise.
void setRows(QListWidget* list, const std::vector<QString>& rows) {
    bool same = list->count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->text() == rows[i];
    if (same)
        return;
    // Clearing also drops the current row and the ticks, which is why syncList writes both after
    // calling this.
    list->clear();
    for (const QString& row : rows)
        list->addItem(row);
}

} // namespace

// The parent owns the returned widget. The slots hold references to the control, so it must
// outlive their connections, which destroyView cuts. Captions, values and places are left to
// syncControl.
QWidget* QtFrontEnd::Impl::createWidget(Control& control, QWidget* parent) {
    // Turns a call without arguments into a slot that accepts whatever the signal passes, such as
    // the bool of clicked, and drops it.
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
            // With Qt's own grouping left on, a click would uncheck the neighbours behind the
            // runtime's back, and setChecked(false) on the checked button would be refused during
            // a sync.
            button->setAutoExclusive(false); // the runtime groups options
        } else
            button = new QPushButton(parent);
        // clicked comes from a user's action and not from setChecked, so writing a state in
        // syncControl does not count as a click.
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
        // The edit field is an object of its own, so this connection is not among the box's
        // signals; destroyView has to cut it separately.
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box,
                         [this, &combo](const QString& text) {
                             invoke([&] { combo.userType(text.toStdString()); });
                         });
        return box;
    }
    case ControlKind::ListBox: {
        auto& listBox = static_cast<ListBox&>(control);
        auto* list = new DropList(parent);
        // The delegate gets the same height that wholeRows divides by; were the two to differ, the
        // list would show part of a row again.
        list->setItemDelegate(new FixedRows(list, rowHeight(list, listBox.hasCheckBoxes())));
        list->onDrop = [this, &listBox](const std::vector<std::string>& paths) {
            invoke([&] { listBox.userDrop(paths); });
        };
        // itemChanged is raised by syncList's own setCheckState too, not just by the user's tick;
        // syncView keeps syncing set while that happens.
        QObject::connect(list, &QListWidget::itemChanged, list,
                         [this, list, &listBox](QListWidgetItem* item) {
                             // Row and state are taken out before the call, which then does not
                             // depend on the item: a refill in setRows deletes the items.
                             int row = list->row(item);
                             bool on = item->checkState() == Qt::Checked;
                             invoke([&] { listBox.userTick(row, on); });
                         });
        QObject::connect(list, &QListWidget::itemClicked, list,
                         [this, list, &listBox](QListWidgetItem* item) {
                             int row = list->row(item);
                             invoke([&] {
                                 // A click on the current row is not a new pick: at listIndex 2,
                                 // clicking row 2 does nothing here and clicking row 0 calls
                                 // userPick(0).
                                 if (row != listBox.listIndex())
                                     listBox.userPick(row);
                             });
                         });
        return list;
    }
    case ControlKind::TextBox: {
        auto& textBox = static_cast<TextBox&>(control);
        auto* edit = new QLineEdit(parent);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, &textBox](const QString& text) {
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
        QObject::connect(widget, &QSlider::valueChanged, widget,
                         [this, &slider](int value) { invoke([&] { slider.userMove(value); }); });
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

void QtFrontEnd::Impl::syncControl(View& view, Control& control) {
    if (auto* item = dynamic_cast<MenuItem*>(&control))
        return syncMenuItem(view, *item);
    // Timers and common dialogs get no widget from create(), so they end here.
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
        // setText moves the cursor to the end of the field. While the two texts agree, the cursor
        // stays where the user put it.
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
        // The range goes first, because setValue ignores a value outside the range in force.
        widgetBar->setRange(static_cast<int>(bar.min()), static_cast<int>(bar.max()));
        widgetBar->setValue(static_cast<int>(bar.value()));
        break;
    }
    case ControlKind::Slider: {
        auto& slider = static_cast<Slider&>(control);
        auto* widgetSlider = static_cast<QSlider*>(widget);
        // The range goes first, because setValue clamps: going from 0-10 to 0-50 with value 30,
        // the other order would leave the slider at 10.
        widgetSlider->setRange(slider.min(), slider.max());
        widgetSlider->setValue(slider.value());
        break;
    }
    case ControlKind::DirListBox: {
        auto& dir = static_cast<DirListBox&>(control);
        std::vector<QString> rows;
        // The folder itself heads the list and its subfolders follow, indented. The disk is read
        // at each sync; an empty path gives no rows.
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
        // Turns an end of the line into a point inside the widget. With box.left 0 and a widget
        // 100 pixels wide, x 1500 becomes 100, one past the last column, and is held at 99;
        // without the limit that end would be cut off.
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

void QtFrontEnd::Impl::syncCombo(QComboBox* box, ComboBox& combo) {
    bool same = box->count() == combo.listCount();
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemText(i).toStdString() == combo.list(i);
    if (!same) {
        box->clear();
        for (int i = 0; i < combo.listCount(); ++i)
            box->addItem(qs(combo.list(i)));
    }
    // This also puts the row's text in the edit field, or nothing at -1. The combo's own text is
    // written after it and wins: index -1 with text "abc" ends up showing "abc".
    box->setCurrentIndex(combo.listIndex());
    QString text = qs(combo.text());
    if (box->currentText() != text)
        box->setEditText(text);
}

// The height of one row of a list in the program's font, with or without a check box.
int QtFrontEnd::Impl::rowHeight(const QListWidget* list, bool checkBoxes) {
    // One height for each sort of list, with 0 for not yet measured. The first list that asks
    // gives the font; later lists share the result.
    int& height = checkBoxes ? checkRowHeight : plainRowHeight;
    if (height == 0) {
        // Measured on a list that is never shown, since createWidget asks before its own list has
        // a row. The sample holds a Chinese and a Latin character, as either may set the height.
        QListWidget probe;
        probe.setFont(list->font());
        auto* row = new QListWidgetItem("中A", &probe);
        if (checkBoxes) {
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(Qt::Unchecked);
        }
        // At least 1, because wholeRows divides by this height and 0 stands for unmeasured.
        height = std::max(1, probe.sizeHintForRow(0));
    }
    return height;
}

// As a Windows list box does, the list shows whole rows only: it is as high as the most
// rows that fit its place, so that no half row shows and what lies below its last row is
// not hidden under the list.
QRect QtFrontEnd::Impl::wholeRows(const QListWidget* list, ListBox& listBox) {
    QRect place = pixels(listBox.rect());
    const int frame = 2 * list->frameWidth();
    const int row = rowHeight(list, listBox.hasCheckBoxes());
    // With a place 100 high, a frame of 2 and rows of 16, 98 / 16 gives 6 rows and a height of 98.
    // In a place 10 high the count is raised from 0 to 1, and the minimum below keeps the height
    // at 10, not 18.
    const int rows = std::max(1, (place.height() - frame) / row);
    place.setHeight(std::min(place.height(), rows * row + frame));
    return place;
}

void QtFrontEnd::Impl::syncList(QListWidget* list, ListBox& listBox) {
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

// Colours the code or the design set; the button colours stay with the desktop's theme.
void QtFrontEnd::Impl::syncColors(QWidget* widget, Control& control) {
    if (control.kind() == ControlKind::Line)
        return;
    QStringList rules;
    // A system text colour writes no rule, so the theme's own applies, whereas a system background
    // is looked up. With text 0xFF0000 on a button colour the sheet is "color: #ff0000".
    if (!color::isSystem(control.foreColor()))
        rules << "color: " + QColor::fromRgb(control.foreColor() & 0xFFFFFF).name();
    if (std::optional<QColor> back = shownColor(control.backColor()))
        rules << "background-color: " + back->name();
    QString sheet = rules.join("; ");
    // Setting a sheet makes Qt restyle the widget and its children, so it is skipped when nothing
    // changed.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// Bold, size, underline and face as the code or the design set them (the program's font,
// its 9 points drawn 12 pixels high); a hand over links.
void QtFrontEnd::Impl::syncFont(QWidget* widget, Control& control) {
    // The property records that the control was given a font of its own. When the control returns
    // to the default look it is still true, so the font is written once more, back to the
    // application's, and the property then turns false.
    const Font look = control.font();
    // A control of the default look keeps the font the front end gave it.
    if (look != Font{} || widget->property("morvaneFont").toBool()) {
        QFont font = QApplication::font();
        if (!look.face.empty()) {
            // The chosen face goes to the front and the application's families stay behind it, for
            // characters the face lacks.
            QStringList families = font.families();
            families.prepend(qs(platform::faceStandIn(look.face)));
            font.setFamilies(families);
        }
        font.setBold(look.bold);
        font.setUnderline(look.underline);
        // Size 9 gives 12 pixels, size 12 gives 16.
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

} // namespace morvane::ui::qt
