#pragma once
// Buttons and boxes: the command button, the check box and the option button.

#include "ui/control.h"

namespace morvane::ui {

class CommandButton : public Control {
  public:
    CommandButton(Form& form, std::string name, Control* container, Rect rect, std::string caption);
    // Runs Click as code does (VB's `button.Value = True`), whatever its state.
    void press();
};

class CheckBox : public Control {
  public:
    CheckBox(Form& form, std::string name, Control* container, Rect rect, std::string caption);
    int value();              // 0 unticked, 1 ticked, 2 greyed
    void setValue(int value); // runs Click when the value changes
    bool ticked() { return value() == 1; }
    void userClick() override;
    void reset() override;

  private:
    int value_ = 0;
};

class OptionButton : public Control {
  public:
    OptionButton(Form& form, std::string name, Control* container, Rect rect, std::string caption);
    bool value();
    // On while off: the others of the container go off, then Click runs. Off: nothing runs.
    void setValue(bool on);
    void userClick() override;
    void reset() override;

  private:
    bool value_ = false;
};

} // namespace morvane::ui
