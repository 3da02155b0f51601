// Builds the running program: the main window and every window of the subsystems, which
// reach each other through it. The only file of the program that sees every window.
#include "app/program.h"

#include "app/about.h"
#include "app/cad_config.h"
#include "app/form1.h"
#include "app/form6.h"
#include "output/windows.h"
#include "platform/platform.h"
#include "titleblocks/a3a4.h"
#include "titleblocks/choice_dialogs.h"
#include "titleblocks/form4.h"
#include "titleblocks/part_sheets.h"
#include "titleblocks/prechuli.h"
#include "titleblocks/xref_prep.h"
#include "titleblocks/ycauto.h"
#include "ui/runtime.h"

namespace morvane::app {

// Each window receives this object while it is still being built, so a window's constructor may
// keep the reference but must not reach for windows constructed after it. Members are initialised
// in the order the class declares them, whatever the order of this list.
Program::Program(ui::Runtime& runtime, platform::Platform& platform,
                 sheets::Spreadsheet& spreadsheet)
    : runtime_(runtime), platform_(platform), spreadsheet_(spreadsheet),
      programFolder_(platform.programFolder), form1_(std::make_unique<Form1>(*this)),
      form6_(std::make_unique<Form6>(*this)), frmAbout_(std::make_unique<app::frmAbout>(*this)),
      form7_(std::make_unique<Form7>(*this)),
      blackconfig_(std::make_unique<app::blackconfig>(*this)),
      form4_(std::make_unique<titleblocks::Form4>(*this)),
      form2_(std::make_unique<titleblocks::Form2>(*this)),
      laysel_(std::make_unique<titleblocks::laysel>(*this)),
      partprintform_(std::make_unique<titleblocks::partprintform>(*this)),
      ycauto_(std::make_unique<titleblocks::ycauto>(*this)),
      prechuli_(std::make_unique<titleblocks::prechuli>(*this)),
      test_(std::make_unique<titleblocks::test>(*this)),
      form3_(std::make_unique<titleblocks::Form3>(*this)),
      a3a4choose_(std::make_unique<titleblocks::A3A4choose>(*this)),
      form5_(std::make_unique<output::Form5>(*this)),
      form11_(std::make_unique<output::Form11>(*this)),
      rotatePdf_(std::make_unique<output::RotatePDF>(*this)) {}

// Defined here, where the window headers are included: destroying the owned windows needs their
// complete types.
Program::~Program() = default;

platform::Clock& Program::clock() const {
    return runtime_.clock();
}

// Only joins the paths and does not check that the file exists; an absolute name replaces the
// program folder altogether.
std::filesystem::path Program::programFile(const std::string& name) const {
    return programFolder_ / name;
}

// Separate from the constructor, so that every window exists before the main window loads.
void Program::start() {
    form1_->load();
}

// Turns the way `run` ends into an exit code: 0 when it returns, the code carried by EndProgram
// when the program ends itself, FaultExitCode for any other standard exception. EndProgram is
// caught first so that a regular end cannot be taken for a fault.
int runUntilEnd(ui::Runtime& runtime, const std::function<void()>& run) {
    try {
        run();
        return 0;
    } catch (const ui::EndProgram& end) {
        return end.exitCode;
    } catch (const std::exception& fault) {
        // Nothing of the program runs any more: the box is all that is left of it.
        runtime.halt();
        runtime.msgBox(std::string("程序内部错误，即将退出，本次的设置未保存：\r\n") + fault.what(),
                       ui::mb::OkOnly | ui::mb::Critical, ProgramTitle);
        return FaultExitCode;
    }
}

} // namespace morvane::app
