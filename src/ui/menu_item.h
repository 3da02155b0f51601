#pragma once
// An item of a form's menu bar, or of the menu of another item.

#include "ui/control.h"

#include <string>

namespace morvane::ui {

class MenuItem : public Control {
  public:
    MenuItem(Form& form, std::string name, Control* parentMenu, std::string caption);
    bool checked();
    void setChecked(bool on);
    void reset() override;

  private:
    bool checked_ = false;
};

} // namespace morvane::ui
