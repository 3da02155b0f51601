/*
 * Keeps two option buttons exclusive by setting one and clearing the other, starting with the
 * first on load; the command button only hides the window, leaving the choice as it stands.
 */
#include "app/form6.h"

#include "app/program.h"

namespace morvane::app {

Form6::Form6(Program& program)
    : ui::Form(program.runtime(), "Form6", ProgramTitle, ui::Rect{0, 0, 5655, 2175}) {
    Option1.onClick([this] { Option1_Click(); });
    Option2.onClick([this] { Option2_Click(); });
    Command3.onClick([this] { hide(); });
}

void Form6::Load() {
    Option1_Click();
}

void Form6::Option1_Click() {
    Option1.setValue(true);
    Option2.setValue(false);
}

void Form6::Option2_Click() {
    Option2.setValue(true);
    Option1.setValue(false);
}

} // namespace morvane::app
