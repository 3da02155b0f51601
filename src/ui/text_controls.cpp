/*
 * Builds the text controls on Control; the text box keeps its own text_, and typing goes through
 * setText() so that it raises Change like an assignment in code.
 */
#include "ui/text_controls.h"

namespace morvane::ui {

// ---- TextBox, Label, Frame

TextBox::TextBox(Form& form, std::string name, Control* container, Rect rect, std::string text)
    : Control(form, std::move(name), ControlKind::TextBox, container, rect, text),
      text_(std::move(text)) {}

const std::string& TextBox::text() {
    touch();
    return text_;
}

void TextBox::setText(const std::string& text) {
    touch();
    if (text == text_)
        return;
    // Stored before the handler runs, so a handler that sets the same text again stops at the
    // comparison above.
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
    // Assigned directly, so going back to the design text does not run Change.
    text_ = designCaption();
}

Label::Label(Form& form, std::string name, Control* container, Rect rect, std::string caption)
    : Control(form, std::move(name), ControlKind::Label, container, rect, std::move(caption)) {}

Frame::Frame(Form& form, std::string name, Control* container, Rect rect, std::string caption)
    : Control(form, std::move(name), ControlKind::Frame, container, rect, std::move(caption)) {}

} // namespace morvane::ui
