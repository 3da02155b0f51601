#include "ui/lists.h"

#include "internal/list_index.h"
#include "ui/form.h"
#include "ui/runtime.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace morvane::ui {

namespace {

void checkInsertIndex(int index, int count) {
    if (index < -1 || index > count)
        throw PropertyError("list index out of bounds: " + std::to_string(index));
}

// Puts `row` at `index` (-1: the end); the current row moves with the rows after it.
template <class Row> void insertRow(std::vector<Row>& rows, int& current, int index, Row row) {
    const int position = index < 0 ? static_cast<int>(rows.size()) : index;
    rows.insert(rows.begin() + position, std::move(row));
    if (current >= position)
        ++current;
}

// Takes out the row at `index` (PropertyError outside the list); the current row moves with the
// rows after it, and is none when it is the one taken out.
template <class Row> void removeRow(std::vector<Row>& rows, int& current, int index) {
    checkIndex(index, static_cast<int>(rows.size()));
    rows.erase(rows.begin() + index);
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
}

} // namespace

// ---- ComboBox

ComboBox::ComboBox(Form& form, std::string name, Control* container, Rect rect, std::string text)
    : Control(form, std::move(name), ControlKind::ComboBox, container, rect, text),
      text_(std::move(text)) {}

void ComboBox::addItem(const std::string& item, int index) {
    touch();
    checkInsertIndex(index, listCount());
    insertRow(items_, index_, index, item);
    changed();
}

void ComboBox::removeItem(int index) {
    touch();
    removeRow(items_, index_, index);
    changed();
}

void ComboBox::clear() {
    touch();
    items_.clear();
    index_ = -1; // the text stays as it is
    changed();
}

int ComboBox::listCount() {
    touch();
    return static_cast<int>(items_.size());
}

std::string ComboBox::list(int index) {
    touch();
    checkIndex(index, listCount());
    return items_[index];
}

int ComboBox::listIndex() {
    touch();
    return index_;
}

void ComboBox::setListIndex(int index) {
    touch();
    if (index != -1)
        checkIndex(index, listCount());
    index_ = index;
    text_ = index >= 0 ? items_[index] : std::string();
    changed();
    fireClick();
}

const std::string& ComboBox::text() {
    touch();
    return text_;
}

void ComboBox::setText(const std::string& text) {
    touch();
    auto match = std::find(items_.begin(), items_.end(), text);
    index_ = match == items_.end() ? -1 : static_cast<int>(match - items_.begin());
    if (text == text_) {
        changed();
        return;
    }
    text_ = text;
    changed();
    fire(change_);
}

void ComboBox::userPick(int index) {
    touch();
    if (operable() && index >= 0 && index < listCount())
        setListIndex(index);
}

void ComboBox::userType(const std::string& text) {
    touch();
    if (operable())
        setText(text);
}

void ComboBox::reset() {
    Control::reset();
    items_.clear();
    text_ = designCaption();
    index_ = -1;
}

// ---- ListBox

ListBox::ListBox(Form& form, std::string name, Control* container, Rect rect, bool checkBoxes)
    : Control(form, std::move(name), ControlKind::ListBox, container, rect, ""),
      checkBoxes_(checkBoxes) {}

void ListBox::addItem(const std::string& item, int index) {
    touch();
    checkInsertIndex(index, listCount());
    if (listCount() >= MaxCount)
        throw PropertyError("the list is full");
    insertRow(rows_, index_, index, Row{item, false});
    changed();
}

void ListBox::removeItem(int index) {
    touch();
    removeRow(rows_, index_, index);
    changed();
}

void ListBox::clear() {
    touch();
    rows_.clear();
    index_ = -1;
    changed();
}

int ListBox::listCount() {
    touch();
    return static_cast<int>(rows_.size());
}

std::string ListBox::list(int index) {
    touch();
    checkIndex(index, listCount());
    return rows_[index].text;
}

void ListBox::setList(int index, const std::string& text) {
    touch();
    checkIndex(index, listCount());
    rows_[index].text = text;
    changed();
}

int ListBox::listIndex() {
    touch();
    return index_;
}

void ListBox::setListIndex(int index) {
    touch();
    if (index != -1)
        checkIndex(index, listCount());
    index_ = index;
    changed();
    fireClick();
}

bool ListBox::selected(int index) {
    touch();
    checkIndex(index, listCount());
    return checkBoxes_ ? rows_[index].selected : index == index_;
}

void ListBox::setSelected(int index, bool on) {
    touch();
    checkIndex(index, listCount());
    if (!checkBoxes_) {
        // A plain list selects one row: its current one.
        if (on)
            setListIndex(index);
        else if (index_ == index) {
            index_ = -1;
            changed();
        }
        return;
    }
    if (rows_[index].selected == on)
        return;
    rows_[index].selected = on;
    changed();
    if (itemCheck_) {
        auto call = itemCheck_;
        call(index);
    }
}

int ListBox::selCount() {
    touch();
    if (!checkBoxes_)
        return index_ >= 0 ? 1 : 0;
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected; }));
}

void ListBox::userDrop(const std::vector<std::string>& paths) {
    touch();
    if (operable() && drop_) {
        auto call = drop_;
        call(paths);
    }
}

void ListBox::userPick(int index) {
    touch();
    if (operable() && index >= 0 && index < listCount())
        setListIndex(index);
}

void ListBox::userTick(int index, bool on) {
    touch();
    if (!operable() || !checkBoxes_ || index < 0 || index >= listCount())
        return;
    // Clicking a row's box makes the row current, ticks it, then the list's Click runs.
    index_ = index;
    changed();
    setSelected(index, on);
    fireClick();
}

int ListBox::horizontalExtent() {
    touch();
    return extent_;
}

void ListBox::setHorizontalExtent(int pixels) {
    touch();
    extent_ = std::max(0, pixels);
    changed();
}

int ListBox::textWidth(const std::string& text) {
    touch();
    return form().runtime().frontEnd().textWidth(text);
}

void ListBox::reset() {
    Control::reset();
    rows_.clear();
    index_ = -1;
    extent_ = 0;
}

} // namespace morvane::ui
