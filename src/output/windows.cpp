#include "output/windows.h"

#include "app/program.h"

namespace morvane::output {

Form5::Form5(app::Program& program)
    : ui::Form(program.runtime(), "Form5", app::ProgramTitle, ui::Rect{0, 0, 5100, 1635}) {}

Form11::Form11(app::Program& program)
    : ui::Form(program.runtime(), "Form11", app::ProgramTitle, ui::Rect{0, 0, 13365, 5265}) {}

RotatePDF::RotatePDF(app::Program& program)
    : ui::Form(program.runtime(), "RotatePDF", app::ProgramTitle, ui::Rect{0, 0, 10230, 6075}) {}

} // namespace morvane::output
