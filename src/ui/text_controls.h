#pragma once
// The controls that show a text: the text box, the label and the frame.

#include "ui/control.h"

#include <string>

namespace morvane::ui {

class TextBox : public Control {
  public:
    TextBox(Form& form, std::string name, Control* container, Rect rect, std::string text);
    const std::string& text();
    void setText(const std::string& text); // runs Change when the text differs
    void onChange(Handler handler) { change_ = std::move(handler); }
    void userType(const std::string& text);
    void reset() override;

  private:
    std::string text_;
    Handler change_;
};

class Label : public Control {
  public:
    Label(Form& form, std::string name, Control* container, Rect rect, std::string caption);
};

class Frame : public Control {
  public:
    Frame(Form& form, std::string name, Control* container, Rect rect, std::string caption);
};

} // namespace morvane::ui
