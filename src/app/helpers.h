#pragma once
// Small process, folder and window helpers that several windows and runs share.

#include <string>

namespace morvane::ui {
class Form;
}

namespace morvane::app {

class Program;

// Ends the first running process of that executable name (case ignored); nothing when none.
void KillProcessByName(Program& program, const std::string& exeName);
// Ends the companion executable: ten attempts, each ending at most one instance.
void endCompanion(Program& program);
// Whether a process of exactly that executable name runs (case-sensitive).
bool exitproc(Program& program, const std::string& exeName);
// Whether a folder or file of that path exists; a Windows path ("c:\...") maps to the drive
// folder. False for an empty path.
bool folderExists(Program& program, const std::string& path);
// Asks the shell to open a file (a drawing opens in the CAD program, a folder in the file
// manager); the result is ignored.
void shellOpen(Program& program, const std::string& path);
// Places a window at the centre of its owner, where the owner really stands on the screen.
void centreOn(ui::Form& window, ui::Form& owner);
// Removes the last item of the window's system menu (the first time: Close).
void DisableCloseButton(ui::Form& window);
// Places a window at the centre of the screen.
void centreOnScreen(ui::Form& window);

} // namespace morvane::app
