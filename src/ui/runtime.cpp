#include "ui/runtime.h"

#include <algorithm>

namespace morvane::ui {

// ---- MessageBox

namespace {

// The low four bits choose the set: 36 (YesNo + Question) & 0xF is 4, so Yes and No. Unlisted
// values get OK alone, so the list is never empty and defaultButton can rely on front().
std::vector<int> buttonsFor(int style) {
    switch (style & 0xF) {
    case mb::OkCancel:
        return {mb::IdOk, mb::IdCancel};
    case mb::AbortRetryIgnore:
        return {mb::IdAbort, mb::IdRetry, mb::IdIgnore};
    case mb::YesNoCancel:
        return {mb::IdYes, mb::IdNo, mb::IdCancel};
    case mb::YesNo:
        return {mb::IdYes, mb::IdNo};
    case mb::RetryCancel:
        return {mb::IdRetry, mb::IdCancel};
    default:
        return {mb::IdOk};
    }
}

// The captions a Chinese system gives the buttons.
std::string standardCaption(int id) {
    switch (id) {
    case mb::IdOk:
        return "确定";
    case mb::IdCancel:
        return "取消";
    case mb::IdAbort:
        return "中止";
    case mb::IdRetry:
        return "重试";
    case mb::IdIgnore:
        return "忽略";
    case mb::IdYes:
        return "是";
    case mb::IdNo:
        return "否";
    default:
        return "";
    }
}

} // namespace

MessageBox::MessageBox(std::string text, std::string title, int style)
    : text_(std::move(text)), title_(std::move(title)), style_(style), buttons_(buttonsFor(style)) {
    // captions_ runs parallel to buttons_: the same index means the same button, and the caption
    // lookups depend on it.
    for (int id : buttons_)
        captions_.push_back(standardCaption(id));
}

void MessageBox::setText(const std::string& text) {
    text_ = text;
    if (changed_)
        changed_();
}

bool MessageBox::hasButton(int id) const {
    return std::find(buttons_.begin(), buttons_.end(), id) != buttons_.end();
}

std::string MessageBox::buttonCaption(int id) const {
    auto it = std::find(buttons_.begin(), buttons_.end(), id);
    return it == buttons_.end() ? std::string() : captions_[it - buttons_.begin()];
}

bool MessageBox::setItemText(int id, const std::string& text) {
    if (id == mb::TextControlId) {
        setText(text);
        return true;
    }
    auto it = std::find(buttons_.begin(), buttons_.end(), id);
    if (it == buttons_.end())
        return false;
    captions_[it - buttons_.begin()] = text;
    if (changed_)
        changed_();
    return true;
}

// Bits 8 to 11 hold a zero-based index: YesNo + DefaultButton2 is 260, index 1, the No button. An
// index past the last button, such as DefaultButton3 on a Yes/No box, falls back to the first.
int MessageBox::defaultButton() const {
    std::size_t index = (style_ & 0xF00) >> 8;
    return index < buttons_.size() ? buttons_[index] : buttons_.front();
}

// The first press wins; a later one, or an id the box lacks, returns false and changes nothing.
// The result is stored before the observer is told, so the observer already sees the box as
// closed.
bool MessageBox::press(int id) {
    if (closed() || !hasButton(id))
        return false;
    result_ = id;
    if (changed_)
        changed_();
    return true;
}

// ---- FrontEnd

int FrontEnd::textWidth(const std::string& text) {
    int width = 0;
    for (unsigned char c : text) {
        // Continuation bytes add nothing, so each UTF-8 character counts once: "CAD文件" is 3 * 7 +
        // 2 * 12 = 45.
        if (c < 0x80)
            width += 7;
        else if ((c & 0xC0) != 0x80) // the lead byte of a multi-byte character
            width += 12;
    }
    return width;
}

// ---- Runtime

Runtime::Runtime(platform::Clock& clock, FrontEnd& frontEnd) : clock_(clock), frontEnd_(frontEnd) {
    clock_.setEventPump([this] { doEvents(); });
    frontEnd_.attach(*this);
}

Runtime::~Runtime() {
    // The pump captured this object's address, so it must be gone before the runtime is.
    clock_.setEventPump({});
}

int Runtime::msgBox(const std::string& text, int style, const std::string& title,
                    const std::function<void(MessageBox&)>& onActivate) {
    MessageBox box(text, title.empty() ? appTitle_ : title, style);
    boxes_.push_back(&box);
    // Takes the box's address off the stack even when EndProgram or another exception leaves the
    // modal loop. Nested boxes finish first, so the last entry is this one.
    struct Pop {
        std::vector<MessageBox*>& boxes;
        ~Pop() { boxes.pop_back(); }
    } pop{boxes_};
    if (onActivate)
        onActivate(box);
    frontEnd_.runMessageBox(box);
    if (!box.closed()) // a front end that gave up on the box: Windows answers the default
        box.press(box.defaultButton());
    return box.result();
}

MessageBox* Runtime::openMessageBox() const {
    return boxes_.empty() ? nullptr : boxes_.back();
}

std::vector<std::string> Runtime::openFileDialog(const OpenFileRequest& request) {
    return frontEnd_.openFileDialog(request);
}

std::optional<std::string> Runtime::browseForFolder(const std::string& prompt) {
    return frontEnd_.browseForFolder(prompt);
}

void Runtime::printerDialog(const std::vector<std::string>& printers) {
    frontEnd_.printerDialog(printers);
}

void Runtime::post(Handler call) {
    posted_.push_back(std::move(call));
}

void Runtime::doEvents() {
    if (ended_)
        return;
    frontEnd_.processEvents();
    runPending();
}

void Runtime::runPending() {
    if (ended_)
        return;
    // Calls posted meanwhile wait for the next round.
    for (std::size_t n = posted_.size(); n > 0 && !posted_.empty(); --n) {
        // Moved out and removed before it runs, because the call may itself post, run a nested
        // round or halt, which clears the queue.
        Handler call = std::move(posted_.front());
        posted_.pop_front();
        if (call)
            call();
    }
    runDueTimers();
}

void Runtime::runDueTimers() {
    if (ended_)
        return;
    // Time is read once for the whole pass. A timer whose handler is still running is left out, so
    // a box opened from that handler cannot re-enter it; a negative due_ means not running.
    const std::int64_t now = clock_.tickCount();
    auto isDue = [now](const Timer* t) { return !t->firing_ && t->due_ >= 0 && t->due_ <= now; };
    std::vector<Timer*> due;
    std::copy_if(timers_.begin(), timers_.end(), std::back_inserter(due), isDue);
    // Earliest first, ties in registration order: at 30, timers due at 30, 10 and 30 fire as
    // second, first, third.
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer* a, const Timer* b) { return a->due_ < b->due_; });
    for (Timer* timer : due) {
        // An earlier handler may have stopped or destroyed it.
        bool registered = std::find(timers_.begin(), timers_.end(), timer) != timers_.end();
        // Only the pointer is compared until the timer is known to be registered; isDue reads
        // through it, so the order of the two tests matters.
        if (registered && isDue(timer))
            timer->fire();
    }
}

std::int64_t Runtime::nextTimerDue() const {
    std::int64_t next = -1;
    for (const Timer* timer : timers_)
        if (!timer->firing_ && timer->due_ >= 0 && (next < 0 || timer->due_ < next))
            next = timer->due_;
    return next;
}

// With the clock at 100 and the nearest timer due at 350, it advances by 250 and fires all timers
// due by then. A clock that isn't virtual gives false.
bool Runtime::advanceToNextTimer() {
    auto* clock = dynamic_cast<platform::VirtualClock*>(&clock_);
    std::int64_t next = nextTimerDue();
    if (clock == nullptr || next < 0 || ended_)
        return false;
    clock->advance(next - clock->tickCount());
    runDueTimers();
    return true;
}

void Runtime::end(int exitCode) {
    // Halting first means that code run during unwinding can start no further round.
    halt();
    throw EndProgram{exitCode};
}

// Nothing resets ended_. Timers stay registered but no longer fire, and a call posted later is
// queued without running.
void Runtime::halt() {
    ended_ = true;
    posted_.clear();
}

void Runtime::registerForm(Form* form) {
    forms_.push_back(form);
}

void Runtime::unregisterForm(Form* form) {
    std::erase(forms_, form);
}

void Runtime::registerTimer(Timer* timer) {
    timers_.push_back(timer);
}

void Runtime::unregisterTimer(Timer* timer) {
    // Handlers may call this during a pass, since runDueTimers walks its own copy of the list.
    std::erase(timers_, timer);
}

} // namespace morvane::ui
