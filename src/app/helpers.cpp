/*
 * Passes process, path and shell requests on to the program's platform services, and centres
 * windows by rewriting their rectangles. The functions keep no state of their own, so each call
 * works from what the platform or the window reports at that moment.
 */
#include "app/helpers.h"

#include "app/program.h"
#include "platform/platform.h"
#include "ui/form.h"
#include "ui/runtime.h"

#include <filesystem>

namespace morvane::app {

void KillProcessByName(Program& program, const std::string& exeName) {
    program.platform().processes.killFirst(exeName);
}

void endCompanion(Program& program) {
    for (int n = 0; n < 10; ++n)
        KillProcessByName(program, CompanionExe);
}

bool exitproc(Program& program, const std::string& exeName) {
    return program.platform().processes.running(exeName, platform::NameCase::Exact);
}

bool folderExists(Program& program, const std::string& path) {
    if (path.empty())
        return false;
    std::error_code error;
    // The error_code overload returns false when the path can't be examined, instead of throwing.
    return std::filesystem::exists(program.platform().drive.toNative(path), error);
}

void shellOpen(Program& program, const std::string& path) {
    program.platform().shell.open(path, platform::Shell::Show::Normal);
}

void centreOn(ui::Form& window, ui::Form& owner) {
    ui::Rect outer = owner.screenPlace();
    ui::Rect rect = window.rect();
    // An owner at left 100, 800 wide, and a window 300 wide give 100 + 250 = 350.
    rect.left = outer.left + (outer.width - rect.width) / 2;
    rect.top = outer.top + (outer.height - rect.height) / 2;
    window.setRect(rect);
}

// Keeps no record of earlier calls, so call it once per window.
void DisableCloseButton(ui::Form& window) {
    window.removeLastSystemMenuItem();
}

void centreOnScreen(ui::Form& window) {
    ui::Rect screen = window.runtime().frontEnd().screen();
    ui::Rect place = window.rect();
    place.left = screen.left + (screen.width - place.width) / 2;
    place.top = screen.top + (screen.height - place.height) / 2;
    window.setRect(place);
}

} // namespace morvane::app
