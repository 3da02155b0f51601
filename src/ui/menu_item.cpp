#include "ui/menu_item.h"

namespace morvane::ui {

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
    checked_ = on;
    changed();
}

void MenuItem::reset() {
    Control::reset();
    checked_ = false;
}

} // namespace morvane::ui
