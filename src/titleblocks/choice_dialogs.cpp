#include "titleblocks/choice_dialogs.h"

#include "app/program.h"

namespace morvane::titleblocks {

Form2::Form2(app::Program& program)
    : ui::Form(program.runtime(), "Form2", app::ProgramTitle, ui::Rect{0, 0, 7110, 5310}) {}

laysel::laysel(app::Program& program)
    : ui::Form(program.runtime(), "laysel", app::ProgramTitle, ui::Rect{0, 0, 6810, 6135}) {}

partprintform::partprintform(app::Program& program)
    : ui::Form(program.runtime(), "partprintform", app::ProgramTitle, ui::Rect{0, 0, 7665, 4425}) {}

} // namespace morvane::titleblocks
