#include "ui/buttons.h"

#include "ui/form.h"

namespace morvane::ui {

// ---- CommandButton

CommandButton::CommandButton(Form& form, std::string name, Control* container, Rect rect,
                             std::string caption)
    : Control(form, std::move(name), ControlKind::CommandButton, container, rect,
              std::move(caption)) {}

void CommandButton::press() {
    touch();
    fireClick();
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
    if (value < 0 || value > 2)
        throw PropertyError("check box value outside 0..2: " + std::to_string(value));
    if (value == value_)
        return;
    value_ = value;
    changed();
    fireClick();
}

void CheckBox::userClick() {
    touch();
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
    if (!on) {
        value_ = false;
        changed();
        return;
    }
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

} // namespace morvane::ui
