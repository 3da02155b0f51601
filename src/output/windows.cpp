#include "output/windows.h"

#include "app/helpers.h"
#include "app/program.h"
#include "ui/runtime.h"

#include <algorithm>

namespace morvane::output {

namespace {

// The progress window's lower edge stays this far above the bottom of the screen.
constexpr int ProgressBottomMargin = 1000;

} // namespace

Form5::Form5(app::Program& program)
    : ui::Form(program.runtime(), "Form5", app::ProgramTitle, ui::Rect{0, 0, 5100, 1635}) {
    setWindowStyle(ui::FixedSingleNoButtons);
    Line1.setDesignLook(ui::color::Blue, ui::Font{});
    Timer1.onTimer([this] { Timer1_Timer(); });
    Command1.onClick([this] { Command1_Click(); });
}

// Top-most, the whole window at the screen's right edge and its lower edge above the bottom;
// later sizes keep the top-left corner.
void Form5::Load() {
    elapsed_ = 0;
    setTopMost(true);
    ui::Rect screen = runtime().frontEnd().screen();
    ui::Rect place = rect();
    place.top = screen.top + screen.height - (place.height + FrameHeight) - ProgressBottomMargin;
    place.left = screen.left + screen.width - (place.width + FrameWidth);
    setRect(place);
    // The two work bars count fractions of one.
    PBar1.setMax(1);
    PBar2.setMax(1);
}

void Form5::setWindowSize(int width, int height) {
    ui::Rect place = rect();
    place.width = width - FrameWidth;
    place.height = height - FrameHeight;
    const ui::Rect screen = runtime().frontEnd().screen();
    place.left = std::max(screen.left, std::min(place.left, screen.left + screen.width - width));
    place.top = std::max(screen.top, std::min(place.top, screen.top + screen.height - height));
    setRect(place);
}

void Form5::beginRun() {
    Label1.setCaption("");
    Label2.setCaption("");
    PBar1.setValue(0);
    PBar2.setValue(0);
    PBar3.setValue(0);
}

void Form5::Timer1_Timer() {
    elapsed_ += 1;
    Label4.setCaption("用时" + std::to_string(elapsed_) + "秒");
    Label4.refresh();
}

void Form5::Command1_Click() {
    runtime().msgBox("111", ui::mb::OkOnly, app::ProgramTitle);
}

Form11::Form11(app::Program& program)
    : ui::Form(program.runtime(), "Form11", app::ProgramTitle, ui::Rect{0, 0, 13365, 5265}),
      program_(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    // The column headers on the colour of inactive title bars.
    Text1.setDesignBackColor(ui::color::InactiveTitleBar);
    Text2.setDesignBackColor(ui::color::InactiveTitleBar);
    Command2.onClick([this] { Command2_Click(); });
}

// Centred on the screen whenever it is created afresh.
void Form11::Load() {
    app::centreOnScreen(*this);
}

RotatePDF::RotatePDF(app::Program& program)
    : ui::Form(program.runtime(), "RotatePDF", app::ProgramTitle, ui::Rect{0, 0, 10230, 6075}),
      program_(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    Command1.onClick([this] { Command1_Click(); });
}

} // namespace morvane::output
