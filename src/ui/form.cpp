/*
 * Holds a form's state and decides when it comes to life. Touching a property such as the caption
 * first runs load(), which runs the Load handler; unload() puts the form and its controls back to
 * their design, so that a later touch starts afresh. Setters store the value and then call
 * changed(), which tells the front end only while the form is loaded. User actions such as closing
 * or pressing Enter test the state first and do not load the form.
 */
#include "ui/form.h"

#include "ui/flag_scope.h"
#include "ui/runtime.h"

#include <algorithm>

namespace morvane::ui {

namespace {

// The system menu of a window of that style; the separator is an item of its own. A window
// that cannot be sized, minimised or maximised does not offer to.
std::vector<std::string> designSystemMenu(const WindowStyle& style) {
    // The default style, a fixed border with a minimise button, gives 还原, 移动, 最小化, the separator
    // and 关闭; FixedDialogNoButtons leaves 移动, the separator and 关闭.
    std::vector<std::string> items;
    if (style.minButton || style.maxButton)
        items.push_back("还原");
    items.push_back("移动");
    if (style.border == BorderStyle::Sizable)
        items.push_back("大小");
    if (style.minButton)
        items.push_back("最小化");
    if (style.maxButton)
        items.push_back("最大化");
    items.push_back("");
    items.push_back("关闭");
    return items;
}

// Clicks the button as the user would, when there is one the user could click.
bool pressAsUser(CommandButton* button) {
    if (button == nullptr || !button->operable())
        return false;
    button->userClick();
    return true;
}

const char* const CloseItem = "关闭";

} // namespace

Form::Form(Runtime& runtime, std::string name, std::string caption, Rect clientRect)
    : runtime_(runtime), name_(std::move(name)), designRect_(clientRect), designCaption_(caption),
      rect_(clientRect), caption_(std::move(caption)), systemMenu_(designSystemMenu(style_)) {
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

Rect Form::screenPlace() {
    // rect() is evaluated even when the front end knows the place, so this loads the form in
    // either case.
    return runtime_.frontEnd().windowPlace(*this).value_or(rect());
}

void Form::load() {
    if (loaded_ || loading_)
        return;
    // Set before Load() runs, so that a handler touching its own controls does not start a second
    // load; loading_ still blocks one if the handler unloads the form.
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
    // Raised before the front end's sync at the start of the modal run, which reads modal() to set
    // the window's modality.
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
    // loaded_ is still true during the handler above and these resets, so touching a control here
    // does not load the form again.
    for (auto& control : controls_)
        control->reset();
    rect_ = designRect_;
    caption_ = designCaption_;
    topMost_ = false;
    state_ = WindowState::Normal;
    systemMenu_ = designSystemMenu(style_);
    active_ = nullptr;
    loaded_ = false;
    // Called directly because changed() keeps silent once loaded_ is false.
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
    // loaded_ is tested first because closeButtonEnabled() would load the form.
    if (!loaded_ || !closeButtonEnabled())
        return;
    if (QueryUnload())
        unload();
}

void Form::setWindowStyle(const WindowStyle& style) {
    style_ = style;
    systemMenu_ = designSystemMenu(style_);
    changed(nullptr);
}

bool Form::userPressEnter() {
    return loaded_ && visible_ && pressAsUser(default_);
}

bool Form::userPressEscape() {
    return loaded_ && visible_ && pressAsUser(cancel_);
}

std::vector<std::string> Form::systemMenu() {
    load();
    return systemMenu_;
}

bool Form::removeLastSystemMenuItem() {
    load();
    if (systemMenu_.empty())
        return false;
    // On a fresh menu the first removal takes 关闭, and the close box with it; the second takes the
    // separator.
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
    // One pass in declaration order: whichever of the two comes first decides. A control is not
    // before itself.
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
