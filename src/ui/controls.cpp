/*
 * Implements the concrete controls, from check boxes to file lists, on top of the shared Control
 * behaviour. Methods standing for user actions ask operable() first and ignore or clamp input that
 * does not fit, while the setters called from code throw PropertyError on a value out of range.
 * State is stored and reported with changed() before a handler runs, so the handler sees the new
 * state. List controls keep a current row, -1 for none, which has to move along with insertions
 * and removals. The reset() overrides call Control::reset() first and then restore the fields of
 * their own kind.
 */
#include "ui/controls.h"

#include "platform/files.h"
#include "ui/flag_scope.h"
#include "ui/form.h"
#include "ui/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace morvane::ui {

namespace {

// For example, {0,0,100,100} and {100,0,50,50} do not intersect, since the second one's left edge,
// 100, is not below the first one's right edge, 100.
bool intersects(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Width and height are clamped at 0 for rectangles that do not meet: {0,0,10,10} with {20,0,5,5}
// gives left 20 and right 10, hence width 0 rather than -10, and empty() recognises the result.
Rect intersection(const Rect& a, const Rect& b) {
    int left = std::max(a.left, b.left);
    int top = std::max(a.top, b.top);
    int right = std::min(a.left + a.width, b.left + b.width);
    int bottom = std::min(a.top + a.height, b.top + b.height);
    return Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool empty(const Rect& r) {
    return r.width <= 0 || r.height <= 0;
}

// The parts of `area` that `cover` leaves free (at most four rectangles).
std::vector<Rect> subtract(const Rect& area, const Rect& cover) {
    if (!intersects(area, cover))
        return {area};
    Rect in = intersection(area, cover);
    std::vector<Rect> rest;
    int right = area.left + area.width, bottom = area.top + area.height;
    // With area {0,0,100,100} and cover {25,25,50,50} the four pieces are {0,0,100,25} above,
    // {0,75,100,25} below, {0,25,25,50} on the left and {75,25,25,50} on the right. A cover that
    // reaches an edge of the area yields no piece on that side.
    if (in.top > area.top)
        rest.push_back({area.left, area.top, area.width, in.top - area.top});
    if (in.top + in.height < bottom)
        rest.push_back({area.left, in.top + in.height, area.width, bottom - in.top - in.height});
    if (in.left > area.left)
        rest.push_back({area.left, in.top, in.left - area.left, in.height});
    if (in.left + in.width < right)
        rest.push_back({in.left + in.width, in.top, right - in.left - in.width, in.height});
    return rest;
}

// Valid rows run from 0 to count - 1, so an empty list refuses any index. Callers that accept -1
// for "no row" must test for it before calling this.
void checkIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw PropertyError("list index out of bounds: " + std::to_string(index));
}

// Unlike checkIndex() this accepts count itself, the place just after the last row, and -1, which
// insertPosition() turns into that same place.
void checkInsertIndex(int index, int count) {
    if (index < -1 || index > count)
        throw PropertyError("list index out of bounds: " + std::to_string(index));
}

// Where an item added at `index` (-1: the end) goes, and how a current row moves with it.
int insertPosition(int index, int count) {
    return index < 0 ? count : index;
}

// The comparison includes equality because a row inserted at the current position pushes the
// current one down: current 2 with position 2 becomes 3. No current row, -1, stays -1, as a
// position is never negative here.
int shiftAfterInsert(int current, int position) {
    return current >= position ? current + 1 : current;
}

// Keeps the index on the same item: current 3 becomes 2 when row 1 goes and stays 3 when row 5
// goes. Removing the current row itself leaves none current.
int shiftAfterRemove(int current, int position) {
    if (current == position)
        return -1;
    return current > position ? current - 1 : current;
}

} // namespace

// ---- Control

Control::Control(Form& form, std::string name, ControlKind kind, Control* container, Rect rect,
                 std::string caption)
    : form_(form), name_(std::move(name)), kind_(kind),
      container_(container), design_{rect, caption, true, true}, rect_(rect),
      caption_(std::move(caption)) {}

Control::~Control() = default;

void Control::touch() {
    if (!form_.loaded())
        form_.load();
}

void Control::changed() {
    form_.changed(this);
}

void Control::fireClick() {
    fire(click_);
}

void Control::fire(const Handler& handler) {
    if (!handler)
        return;
    Handler call = handler; // the handler may replace itself while it runs
    call();
}

// Writes both copies without touch() or enabledChanged(), so it can be used in a constructor and a
// later reset() gives the same state back.
void Control::setDesignEnabled(bool enabled) {
    design_.enabled = enabled_ = enabled;
}

const std::string& Control::caption() {
    touch();
    return caption_;
}

void Control::setCaption(const std::string& caption) {
    touch();
    if (caption_ == caption)
        return;
    caption_ = caption;
    changed();
}

bool Control::visible() {
    touch();
    return visible_;
}

void Control::setVisible(bool visible) {
    touch();
    if (visible_ == visible)
        return;
    visible_ = visible;
    changed();
}

bool Control::enabled() {
    touch();
    return enabled_;
}

void Control::setEnabled(bool enabled) {
    touch();
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Runs after enabled_ is stored, so that an override which reads enabledNow() sees the new
    // state, and before the form hears of the change.
    enabledChanged();
    changed();
}

Rect Control::rect() {
    touch();
    return rect_;
}

void Control::setRect(Rect rect) {
    touch();
    // There is no test for an equal value here, nor in the colour and font setters, so each call
    // reports a change.
    rect_ = rect;
    changed();
}

Color Control::foreColor() {
    touch();
    return foreColor_;
}

void Control::setForeColor(Color color) {
    touch();
    foreColor_ = color;
    changed();
}

Color Control::backColor() {
    touch();
    return backColor_;
}

void Control::setBackColor(Color color) {
    touch();
    backColor_ = color;
    changed();
}

Font Control::font() {
    touch();
    return font_;
}

void Control::setFont(Font font) {
    touch();
    font_ = font;
    changed();
}

// The pointer exists in the design alone and has no current copy, so reading it does not load the
// form and reset() has nothing to restore.
MousePointer Control::mousePointer() {
    return design_.pointer;
}

void Control::setDesignLook(Color foreColor, Font font, MousePointer pointer) {
    design_.foreColor = foreColor_ = foreColor;
    design_.font = font_ = font;
    design_.pointer = pointer;
}

void Control::setDesignBackColor(Color backColor) {
    design_.backColor = backColor_ = backColor;
}

bool Control::reachable() {
    touch();
    if (!visible_ || kind_ == ControlKind::Timer || kind_ == ControlKind::Line ||
        kind_ == ControlKind::CommonDialog)
        return false;
    // Menu items are built with an empty rectangle, which the coverage test below would take for
    // covered, so they must leave before it.
    if (kind_ == ControlKind::MenuItem)
        return container_ == nullptr || container_->reachable();
    // This recursion climbs to the top level, so one hidden or covered container makes everything
    // inside it unreachable.
    if (container_ != nullptr && !container_->reachable())
        return false;

    // The part inside the container's client area (the form's, at the top level).
    Rect area = container_ != nullptr ? container_->rect_ : form_.rect();
    // The part hanging outside is cut off before coverage is tested. In a frame 1000 wide and 1000
    // high, a control at {900,0,300,200} is judged by {900,0,100,200}; a sibling covering just
    // that strip makes it unreachable.
    return !coveredWithin(intersection(rect_, Rect{0, 0, area.width, area.height}));
}

bool Control::covered() {
    touch();
    return coveredWithin(rect_);
}

// Keeps a list of the free pieces of the region and shrinks it sibling by sibling. If one sibling
// covers the left half and another the right half, the list runs empty after the second and the
// answer is true.
bool Control::coveredWithin(const Rect& region) {
    std::vector<Rect> free{region};
    if (empty(free.front()))
        return true;
    // Minus what the earlier controls of the same container cover.
    for (const auto& other : form_.controls()) {
        // The walk depends on the order of the form's controls: those after this one lie beneath
        // it and cannot cover it.
        if (other.get() == this)
            break;
        // Timers, menu items, lines and common dialogs hide nothing beneath them. A disabled
        // control still covers, since just its visibility is asked.
        if (other->container_ != container_ || !other->visible_ ||
            other->kind_ == ControlKind::Timer || other->kind_ == ControlKind::MenuItem ||
            other->kind_ == ControlKind::Line || other->kind_ == ControlKind::CommonDialog)
            continue;
        std::vector<Rect> next;
        for (const Rect& part : free)
            for (const Rect& rest : subtract(part, other->rect_))
                if (!empty(rest))
                    next.push_back(rest);
        free = std::move(next);
        if (free.empty())
            return true;
    }
    return false;
}

bool Control::operable() {
    if (!reachable())
        return false;
    // reachable() has already settled visibility up the chain; this loop does the same for the
    // enabled state, so disabling a frame also stops the controls inside it.
    for (Control* c = this; c != nullptr; c = c->container_)
        if (!c->enabled_)
            return false;
    return true;
}

void Control::setFocus() {
    touch();
    if (!visible_ || !enabled_)
        throw PropertyError("the control cannot take the focus: " + name_);
    form_.setActiveControl(this);
}

void Control::refresh() {
    touch();
    // Goes straight to the front end instead of through changed(), because the picture has to be
    // renewed while the caller is still running.
    form_.runtime().frontEnd().repaint(form_, this);
}

void Control::userClick() {
    touch();
    if (operable())
        fireClick();
}

void Control::reset() {
    rect_ = design_.rect;
    caption_ = design_.caption;
    foreColor_ = design_.foreColor;
    backColor_ = design_.backColor;
    font_ = design_.font;
    visible_ = design_.visible;
    enabled_ = design_.enabled;
}

// ---- Line

namespace {

// The box a line is drawn in: at least one pixel (15 twips) across either way.
Rect lineBox(int x1, int y1, int x2, int y2) {
    // A line may be drawn in either direction, hence the smaller coordinate and the absolute
    // length. From (100,50) to (40,50) the box is {40,50,60,15}: the flat line gets the minimum
    // height so that it has an area.
    return Rect{std::min(x1, x2), std::min(y1, y2), std::max(std::abs(x2 - x1), 15),
                std::max(std::abs(y2 - y1), 15)};
}

} // namespace

Line::Line(Form& form, std::string name, Control* container, int x1, int y1, int x2, int y2)
    : Control(form, std::move(name), ControlKind::Line, container, lineBox(x1, y1, x2, y2), ""),
      x1_(x1), y1_(y1), x2_(x2), y2_(y2) {
    // Set as design look, so the line has its text colour back after reset() instead of the button
    // colour a Control starts with.
    setDesignLook(color::WindowText, Font{});
}

// ---- CommonDialog

CommonDialog::CommonDialog(Form& form, std::string name)
    : Control(form, std::move(name), ControlKind::CommonDialog, nullptr, Rect{}, "") {}

void CommonDialog::ShowPrinter(const std::vector<std::string>& printers) {
    touch();
    form().runtime().printerDialog(printers);
}

// ---- CheckBox

CheckBox::CheckBox(Form& form, std::string name, Control* container, Rect rect, std::string caption)
    : Control(form, std::move(name), ControlKind::CheckBox, container, rect, std::move(caption)) {}

int CheckBox::value() {
    touch();
    return value_;
}

void CheckBox::setValue(int value) {
    touch();
    // The value 2 can be set from code alone; a user's click gives 0 or 1.
    if (value < 0 || value > 2)
        throw PropertyError("check box value outside 0..2: " + std::to_string(value));
    // Besides saving a repaint, this ends the recursion when a Click handler assigns the value the
    // box already has.
    if (value == value_)
        return;
    value_ = value;
    changed();
    // Click also runs when code changes the value, after the value is stored, so a handler cannot
    // tell from the call whether the user or the program did it.
    fireClick();
}

void CheckBox::userClick() {
    touch();
    // A click on a box at 2 clears it to 0, just as at 1.
    if (operable())
        setValue(value_ == 0 ? 1 : 0);
}

void CheckBox::reset() {
    Control::reset();
    value_ = 0;
}

// ---- OptionButton

OptionButton::OptionButton(Form& form, std::string name, Control* container, Rect rect,
                           std::string caption)
    : Control(form, std::move(name), ControlKind::OptionButton, container, rect,
              std::move(caption)) {}

bool OptionButton::value() {
    touch();
    return value_;
}

void OptionButton::setValue(bool on) {
    touch();
    if (on == value_) // on again, or off while off
        return;
    // Switching off from code may leave the group with no option on, and it does not run Click.
    if (!on) {
        value_ = false;
        changed();
        return;
    }
    // The options directly inside one container form a group. The others are switched off before
    // this one goes on, so its Click handler finds a single option set; they report the change but
    // run no Click of their own.
    for (Control* other : form().childrenOf(container())) {
        auto* option = dynamic_cast<OptionButton*>(other);
        if (option != nullptr && option != this && option->value_) {
            option->value_ = false;
            option->changed();
        }
    }
    value_ = true;
    changed();
    fireClick();
}

void OptionButton::userClick() {
    touch();
    if (operable())
        setValue(true);
}

void OptionButton::reset() {
    Control::reset();
    value_ = false;
}

// ---- ComboBox

ComboBox::ComboBox(Form& form, std::string name, Control* container, Rect rect, std::string text)
    : Control(form, std::move(name), ControlKind::ComboBox, container, rect, text),
      text_(std::move(text)) {}

void ComboBox::addItem(const std::string& item, int index) {
    touch();
    checkInsertIndex(index, listCount());
    int position = insertPosition(index, listCount());
    items_.insert(items_.begin() + position, item);
    // The current index follows its item: with row 1 current, an insertion at 0 makes it 2. The
    // text is not touched.
    index_ = shiftAfterInsert(index_, position);
    changed();
}

void ComboBox::removeItem(int index) {
    touch();
    checkIndex(index, listCount());
    items_.erase(items_.begin() + index);
    // Removing the current item leaves no row current, but the text keeps showing what was picked.
    index_ = shiftAfterRemove(index_, index);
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
    // -1 is let through to mean no selection, which also empties the text.
    if (index != -1)
        checkIndex(index, listCount());
    index_ = index;
    text_ = index >= 0 ? items_[index] : std::string();
    changed();
    // Click runs even if the same row is set again; the change handler does not run, though the
    // text may differ.
    fireClick();
}

const std::string& ComboBox::text() {
    touch();
    return text_;
}

void ComboBox::setText(const std::string& text) {
    touch();
    // Typed text that equals an item makes that item current, the first one if there are
    // duplicates. The match has to be exact, including case.
    auto match = std::find(items_.begin(), items_.end(), text);
    index_ = match == items_.end() ? -1 : static_cast<int>(match - items_.begin());
    // The index is renewed above even when the text is the same, because the items may have
    // changed since it was set. That is reported as a change but does not run the change handler.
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
    // An index outside the list is ignored here, whereas setListIndex() would throw; -1 is ignored
    // as well, so the user cannot clear the selection this way.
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
    // Items are not part of the design, so the list is empty after an unload and has to be filled
    // again.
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
    // Tested before anything is inserted, so a refused item leaves the rows and the current index
    // as they were.
    if (listCount() >= MaxCount)
        throw PropertyError("the list is full");
    int position = insertPosition(index, listCount());
    // A new row starts without a tick, wherever it is inserted.
    rows_.insert(rows_.begin() + position, Row{item, false});
    index_ = shiftAfterInsert(index_, position);
    changed();
}

void ListBox::removeItem(int index) {
    touch();
    checkIndex(index, listCount());
    rows_.erase(rows_.begin() + index);
    index_ = shiftAfterRemove(index_, index);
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
    // Replaces the text alone; the row keeps its tick and the current index stays.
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
    // With check boxes the ticks are independent of the current row, so several rows or none can
    // be selected; without them selected means current.
    return checkBoxes_ ? rows_[index].selected : index == index_;
}

void ListBox::setSelected(int index, bool on) {
    touch();
    checkIndex(index, listCount());
    // Selecting in a plain list goes through setListIndex() and so runs Click, while deselecting
    // just drops the current row, and does nothing if another row is the current one.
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
    // Setting a tick to what it already is runs no handler, which also stops an item handler that
    // sets the same tick again from looping.
    if (rows_[index].selected == on)
        return;
    rows_[index].selected = on;
    changed();
    if (itemCheck_) {
        // The copy keeps the handler alive during the call, even if it installs another one in its
        // place.
        auto call = itemCheck_;
        call(index);
    }
}

int ListBox::selCount() {
    touch();
    // The count follows the same two modes as selected(): at most 1 for a plain list, the number
    // of ticks for one with check boxes.
    if (!checkBoxes_)
        return index_ >= 0 ? 1 : 0;
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected; }));
}

void ListBox::userDrop(const std::vector<std::string>& paths) {
    touch();
    // Dropped paths are handed to the handler as they are; the list adds no rows itself, and
    // without a handler the drop has no effect.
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
    // The item handler runs inside this call, so it comes before Click and already finds the row
    // current. If the tick was already in that state, just Click runs.
    setSelected(index, on);
    fireClick();
}

int ListBox::horizontalExtent() {
    touch();
    return extent_;
}

void ListBox::setHorizontalExtent(int pixels) {
    touch();
    // A negative width is taken as 0 rather than refused.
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

// ---- TextBox, Label, Frame, CommandButton, Image

TextBox::TextBox(Form& form, std::string name, Control* container, Rect rect, std::string text)
    : Control(form, std::move(name), ControlKind::TextBox, container, rect, text),
      text_(std::move(text)) {}

const std::string& TextBox::text() {
    touch();
    return text_;
}

void TextBox::setText(const std::string& text) {
    touch();
    // Equal text does not run the change handler, so a handler may tidy the text by setting it
    // again: the nested calls end once the text no longer changes.
    if (text == text_)
        return;
    text_ = text;
    changed();
    fire(change_);
}

void TextBox::userType(const std::string& text) {
    touch();
    if (operable())
        setText(text);
}

void TextBox::reset() {
    Control::reset();
    // The constructor passes its initial text to Control as the caption too, and that copy is what
    // comes back here.
    text_ = designCaption();
}

Label::Label(Form& form, std::string name, Control* container, Rect rect, std::string caption)
    : Control(form, std::move(name), ControlKind::Label, container, rect, std::move(caption)) {}

Frame::Frame(Form& form, std::string name, Control* container, Rect rect, std::string caption)
    : Control(form, std::move(name), ControlKind::Frame, container, rect, std::move(caption)) {}

CommandButton::CommandButton(Form& form, std::string name, Control* container, Rect rect,
                             std::string caption)
    : Control(form, std::move(name), ControlKind::CommandButton, container, rect,
              std::move(caption)) {}

// Runs Click whatever the visible and enabled flags say; userClick() is the way in that asks
// operable() first.
void CommandButton::press() {
    touch();
    fireClick();
}

Image::Image(Form& form, std::string name, Control* container, Rect rect, std::string picture)
    : Control(form, std::move(name), ControlKind::Image, container, rect, ""), picture_(picture),
      design_(std::move(picture)) {}

const std::string& Image::picture() {
    touch();
    return picture_;
}

void Image::setPicture(const std::string& picture) {
    touch();
    // Pictures are compared by the string that names them, so setting the same string again
    // reports no change.
    if (picture == picture_)
        return;
    picture_ = picture;
    changed();
}

void Image::reset() {
    Control::reset();
    picture_ = design_;
}

// ---- Timer

Timer::Timer(Form& form, std::string name, int intervalMs, bool enabled)
    : Control(form, std::move(name), ControlKind::Timer, nullptr, Rect{}, ""),
      interval_(intervalMs), designInterval_(intervalMs), designEnabled_(enabled) {
    // The design state is set before the timer is registered, so the runtime never gets to see it
    // with the default enabled flag.
    setDesignEnabled(enabled);
    form.runtime().registerTimer(this);
}

Timer::~Timer() {
    // Pairs with the registration in the constructor and keeps the runtime from holding a pointer
    // to a destroyed timer. The runtime must therefore outlive the timers.
    form().runtime().unregisterTimer(this);
}

int Timer::interval() {
    touch();
    return interval_;
}

void Timer::setInterval(int ms) {
    touch();
    if (ms < 0)
        throw PropertyError("timer interval below 0: " + std::to_string(ms));
    interval_ = ms;
    // A new interval counts from now, and the time already waited is lost. An interval of 0 is
    // accepted and stops the timer.
    reschedule();
}

// A timer runs when its form is loaded, it is enabled and its interval is above 0. At tick count
// 5000 with an interval of 200 it is due at 5200; otherwise due_ is -1, meaning not scheduled.
// enabledNow() is used because enabled() would load the form.
void Timer::reschedule() {
    bool running = form().loaded() && enabledNow() && interval_ > 0;
    due_ = running ? form().runtime().clock().tickCount() + interval_ : -1;
}

void Timer::fire() {
    touch();
    // A handler that lets the timer fire again while it runs would otherwise be entered a second
    // time. The nested call returns without moving the due time.
    if (firing_)
        return;
    // Scheduling comes before the handler, so the next time counts from the start of this run, and
    // a handler that changes the interval or disables the timer has the last word.
    reschedule();
    FlagScope firing(firing_);
    Control::fire(timer_);
}

void Timer::reset() {
    Control::reset();
    interval_ = designInterval_;
    setDesignEnabled(designEnabled_);
    // Restoring the flags directly does not go through reschedule(), so the pending time has to be
    // cleared by hand.
    due_ = -1;
}

// ---- MenuItem

MenuItem::MenuItem(Form& form, std::string name, Control* parentMenu, std::string caption)
    : Control(form, std::move(name), ControlKind::MenuItem, parentMenu, Rect{},
              std::move(caption)) {}

bool MenuItem::checked() {
    touch();
    return checked_;
}

void MenuItem::setChecked(bool on) {
    touch();
    if (checked_ == on)
        return;
    // Setting the tick from code does not run Click, unlike a check box's setValue().
    checked_ = on;
    changed();
}

void MenuItem::reset() {
    Control::reset();
    checked_ = false;
}

// ---- ProgressBar

ProgressBar::ProgressBar(Form& form, std::string name, Control* container, Rect rect)
    : Control(form, std::move(name), ControlKind::ProgressBar, container, rect, "") {}

double ProgressBar::min() {
    touch();
    return min_;
}

double ProgressBar::max() {
    touch();
    return max_;
}

double ProgressBar::value() {
    touch();
    return value_;
}

void ProgressBar::setMin(double v) {
    touch();
    // The limits have to be moved in the right order: to go from 0..100 to 200..300 the maximum
    // must be set first, since a minimum of 200 is refused while the maximum is 100.
    if (v < 0 || v > max_)
        throw PropertyError("progress bar minimum outside 0..max");
    min_ = v;
    // Keeps min <= value <= max: with the value at 20, a new minimum of 30 lifts it to 30.
    value_ = std::max(value_, min_);
    changed();
}

void ProgressBar::setMax(double v) {
    touch();
    if (v < min_)
        throw PropertyError("progress bar maximum below its minimum");
    max_ = v;
    // The same rule from above: a value of 80 drops to 50 when the maximum becomes 50.
    value_ = std::min(value_, max_);
    changed();
}

void ProgressBar::setValue(double v) {
    touch();
    // Both limits are valid values. Anything beyond them is refused, not clamped, and the old
    // value stays.
    if (v < min_ || v > max_)
        throw PropertyError("progress bar value outside its range");
    value_ = v;
    changed();
}

void ProgressBar::reset() {
    Control::reset();
    // The limits go back to 0..100 too, so a range set by code has to be set again after an
    // unload.
    min_ = 0;
    max_ = 100;
    value_ = 0;
}

// ---- Slider

Slider::Slider(Form& form, std::string name, Control* container, Rect rect, int min, int max,
               int value)
    : Control(form, std::move(name), ControlKind::Slider, container, rect, ""), min_(min),
      max_(max), value_(value), designValue_(value) {}

int Slider::min() {
    touch();
    return min_;
}

int Slider::max() {
    touch();
    return max_;
}

int Slider::value() {
    touch();
    return value_;
}

void Slider::setValue(int v) {
    touch();
    if (v < min_ || v > max_)
        throw PropertyError("slider value outside its range: " + std::to_string(v));
    // Moving the slider from code does not run Click; userMove() does.
    value_ = v;
    changed();
}

void Slider::userMove(int v) {
    touch();
    if (!operable())
        return;
    // The user's position is clamped, not refused: 14 on a slider of 0..10 gives 10. std::clamp
    // needs min_ <= max_, which the constructor does not check.
    value_ = std::clamp(v, min_, max_);
    changed();
    fireClick();
}

void Slider::reset() {
    Control::reset();
    value_ = designValue_;
}

// ---- DirListBox, FileListBox

namespace {

// With the error code the test does not throw on a missing or unreadable path but gives false, so
// such a failure reaches callers as a PropertyError.
void requireFolder(const std::string& nativePath) {
    std::error_code ec;
    if (!std::filesystem::is_directory(nativePath, ec))
        throw PropertyError("path not found: " + nativePath);
}

} // namespace

DirListBox::DirListBox(Form& form, std::string name, Control* container, Rect rect)
    : Control(form, std::move(name), ControlKind::DirListBox, container, rect, "") {}

const std::string& DirListBox::path() {
    touch();
    return path_;
}

void DirListBox::setPath(const std::string& nativePath) {
    touch();
    // Checked before the assignment, so a refused path leaves the old one in place and runs no
    // handler.
    requireFolder(nativePath);
    path_ = nativePath;
    changed();
    // The change handler runs even if the folder is the same as before, so one that sets this
    // list's path again would call itself without end.
    fire(change_);
}

void DirListBox::refresh() {
    touch();
    // Reports a change through the form, where Control::refresh() would ask for a repaint of the
    // control at once. The path stays and the handler does not run.
    changed();
}

void DirListBox::reset() {
    Control::reset();
    path_.clear();
}

FileListBox::FileListBox(Form& form, std::string name, Control* container, Rect rect)
    : Control(form, std::move(name), ControlKind::FileListBox, container, rect, "") {}

const std::string& FileListBox::path() {
    touch();
    return path_;
}

void FileListBox::setPath(const std::string& nativePath) {
    touch();
    requireFolder(nativePath);
    path_ = nativePath;
    // The files are read anew at once, so list() and listCount() match the new folder when this
    // returns.
    reread();
}

const std::string& FileListBox::pattern() {
    touch();
    return pattern_;
}

void FileListBox::setPattern(const std::string& pattern) {
    touch();
    pattern_ = pattern;
    // A pattern may be set before a path; the list then stays empty until setPath() reads the
    // folder with it.
    reread();
}

void FileListBox::refresh() {
    touch();
    reread();
}

int FileListBox::listCount() {
    touch();
    return static_cast<int>(files_.size());
}

std::string FileListBox::list(int index) {
    touch();
    checkIndex(index, listCount());
    return files_[index];
}

// The list is a snapshot: files added or deleted later show after refresh() or a new path or
// pattern. Indexes held from before may then point to other files.
void FileListBox::reread() {
    // A folder that has gone lists nothing.
    files_ = path_.empty() ? std::vector<std::string>{} : platform::listFiles(path_, pattern_);
    changed();
}

void FileListBox::reset() {
    Control::reset();
    // Path and files are cleared together, so no names are left from a folder that is no longer
    // set.
    path_.clear();
    pattern_ = "*.*";
    files_.clear();
}

} // namespace morvane::ui
