#include "ui/form.h"

#include "ui/flag_scope.h"
#include "ui/runtime.h"

#include <algorithm>

namespace morvane::ui {

namespace {

// The system menu of a window with a fixed border; the separator is an item of its own.
const std::vector<std::string>& designSystemMenu() {
    static const std::vector<std::string> items{"还原",   "移动", "大小", "最小化",
                                                "最大化", "",     "关闭"};
    return items;
}

const char* const CloseItem = "关闭";

} // namespace

Form::Form(Runtime& runtime, std::string name, std::string caption, Rect clientRect)
    : runtime_(runtime), name_(std::move(name)), designRect_(clientRect), designCaption_(caption),
      rect_(clientRect), caption_(std::move(caption)), systemMenu_(designSystemMenu()) {
    runtime_.registerForm(this);
}

Form::~Form() {
    runtime_.frontEnd().formDestroyed(*this);
    runtime_.unregisterForm(this);
}

const std::string& Form::caption() {
    load();
    return caption_;
}

void Form::setCaption(const std::string& caption) {
    load();
    caption_ = caption;
    changed(nullptr);
}

Rect Form::rect() {
    load();
    return rect_;
}

void Form::setRect(Rect rect) {
    load();
    rect_ = rect;
    changed(nullptr);
}

void Form::load() {
    if (loaded_ || loading_)
        return;
    loaded_ = true;
    FlagScope loading(loading_);
    for (auto& control : controls_)
        if (auto* timer = dynamic_cast<Timer*>(control.get()))
            timer->reschedule();
    Load();
}

void Form::show(ShowMode mode) {
    load();
    if (!visible_) {
        visible_ = true;
        changed(nullptr);
    }
    if (mode != ShowMode::Modal)
        return;
    FlagScope modal(modal_);
    runtime_.frontEnd().runModalForm(*this);
}

void Form::hide() {
    load();
    if (!visible_)
        return;
    visible_ = false;
    changed(nullptr);
}

void Form::unload() {
    if (!loaded_)
        return;
    if (visible_) {
        visible_ = false;
        changed(nullptr);
    }
    Unload();
    for (auto& control : controls_)
        control->reset();
    rect_ = designRect_;
    caption_ = designCaption_;
    topMost_ = false;
    state_ = WindowState::Normal;
    systemMenu_ = designSystemMenu();
    active_ = nullptr;
    loaded_ = false;
    runtime_.frontEnd().formChanged(*this, nullptr);
}

WindowState Form::windowState() {
    load();
    return state_;
}

void Form::setWindowState(WindowState state) {
    load();
    if (state_ == state)
        return;
    state_ = state;
    changed(nullptr);
}

bool Form::topMost() {
    load();
    return topMost_;
}

void Form::setTopMost(bool on) {
    load();
    if (topMost_ == on)
        return;
    topMost_ = on;
    changed(nullptr);
}

void Form::userClose() {
    if (!loaded_ || !closeButtonEnabled())
        return;
    if (QueryUnload())
        unload();
}

std::vector<std::string> Form::systemMenu() {
    load();
    return systemMenu_;
}

bool Form::removeLastSystemMenuItem() {
    load();
    if (systemMenu_.empty())
        return false;
    systemMenu_.pop_back();
    changed(nullptr);
    return true;
}

bool Form::closeButtonEnabled() {
    load();
    return std::find(systemMenu_.begin(), systemMenu_.end(), CloseItem) != systemMenu_.end();
}

void Form::setActiveControl(Control* control) {
    load();
    active_ = control;
    changed(control);
}

Control* Form::find(const std::string& controlName) const {
    for (const auto& control : controls_)
        if (control->name() == controlName)
            return control.get();
    return nullptr;
}

std::vector<Control*> Form::childrenOf(const Control* container) const {
    std::vector<Control*> children;
    for (const auto& control : controls_)
        if (control->container() == container)
            children.push_back(control.get());
    return children;
}

bool Form::declaredBefore(const Control* a, const Control* b) const {
    for (const auto& control : controls_) {
        if (control.get() == a)
            return control.get() != b;
        if (control.get() == b)
            return false;
    }
    return false;
}

void Form::changed(Control* control) {
    if (loaded_)
        runtime_.frontEnd().formChanged(*this, control);
}

} // namespace morvane::ui
