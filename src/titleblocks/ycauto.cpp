#include "titleblocks/ycauto.h"

#include "app/about.h"
#include "app/helpers.h"
#include "app/program.h"
#include "ui/runtime.h"

namespace morvane::titleblocks {

ycauto::ycauto(app::Program& program)
    : ui::Form(program.runtime(), "ycauto", app::ProgramTitle, ui::Rect{0, 0, 12645, 5040}),
      program(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    close.onClick([this] { close_Click(); });
}

// Centred on the screen, without a system menu (so without a close box).
void ycauto::Load() {
    app::centreOnScreen(*this);
    // Each call takes one item away; the loop ends when a call returns false.
    while (removeLastSystemMenuItem()) {
    }
    tickAllRows();
}

void ycauto::tickAllRows() {
    for (int i = 0; i < List1.listCount(); ++i)
        List1.setSelected(i, true);
}

void ycauto::showCentred() {
    // Where the user has moved the window, so that centring it moves it back.
    if (std::optional<ui::Rect> now = runtime().frontEnd().windowPlace(*this)) {
        ui::Rect place = rect();
        place.left = now->left;
        place.top = now->top;
        setRect(place);
    }
    app::centreOnScreen(*this);
    show();
}

void ycauto::ShowPreprocessHelp() {
    program.form7().show();
}

void ycauto::close_Click() {
    hide();
}

} // namespace morvane::titleblocks
