#pragma once
// The timed notice: a message box whose three buttons carry the program's own captions and
// which presses one of them by itself after a countdown run by the main window's Timer1.
// Callers use it as a visible pause; only the time it stays open matters to them.

#include <string>

namespace morvane::ui {
class Form;
class MessageBox;
} // namespace morvane::ui

namespace morvane::app {

class Program;

// The parameter record, shared by every caller; the caller fills it completely.
struct TimedMsgBoxInfo {
    ui::Form* HookWindow = nullptr;
    ui::Form* OwnerWindow = nullptr;
    int BoxType = 0;
    bool TimerOn = false;
    int TickLimit = 0;
    int TickIntervalMs = 0;
    int PressButtonId = 0;
    int TickCount = 0;
    std::string BoxCaption;
    std::string BoxText;
    // The box while it is open (set when it is activated); nullptr otherwise.
    ui::MessageBox* MsgBoxWindow = nullptr;
};

// Shows the box and returns the id of the button that closed it (3, 4 or 5 for Abort, Retry,
// Ignore).
int TimedMsgBox(Program& program, TimedMsgBoxInfo& info);

// The countdown text of every tick; `remaining` is 5 less the ticks counted.
std::string countdownText(int remaining);

} // namespace morvane::app
