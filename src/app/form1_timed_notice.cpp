// The timed notice and its two ready-made forms.
#include "app/timed_notice.h"

#include "app/form1.h"
#include "app/program.h"
#include "ui/runtime.h"

namespace morvane::app {

namespace {

constexpr const char* NoticeHead =
    "正在连接CAD或PDF虚拟打印机，请勿点击.\r\n欢迎使用功能强大的Morvane\r\n\r\n";

// Relabels the buttons of the box as it is activated.
void relabelButtons(ui::MessageBox& box) {
    // Only the captions change; the ids stay, so the result still arrives as Abort, Retry or
    // Ignore.
    box.setItemText(ui::mb::IdAbort, "Morvane...");
    box.setItemText(ui::mb::IdRetry, "继续");
    box.setItemText(ui::mb::IdIgnore, "2009年4月");
}

} // namespace

std::string countdownText(int remaining) {
    return std::string(NoticeHead) + "将在 " + std::to_string(remaining) + " 秒后自动执行";
}

// Stays inside msgBox until the box closes, while Timer1's ticks run the countdown. Pass
// program.timedMsgBoxInfo: Timer1_Timer reads that record and no other.
int TimedMsgBox(Program& program, TimedMsgBoxInfo& info) {
    Form1& form1 = program.form1();
    info.TickCount = 0;
    form1.Timer1.setInterval(info.TickIntervalMs);
    form1.Timer1.setEnabled(info.TimerOn);
    int result = program.runtime().msgBox(info.BoxText, info.BoxType, info.BoxCaption,
                                          [&info](ui::MessageBox& box) {
                                              // Until this is set, ticks return early without
                                              // being counted, so the countdown starts with the
                                              // activated box.
                                              info.MsgBoxWindow = &box;
                                              relabelButtons(box);
                                          });
    // Also covers a user who answers before the countdown ends.
    form1.Timer1.setEnabled(false);
    // The box is gone: a later tick must not reach it.
    info.MsgBoxWindow = nullptr;
    return result;
}

void Form1::Timer1_Timer() {
    TimedMsgBoxInfo& info = program.timedMsgBoxInfo;
    ui::MessageBox* box = info.MsgBoxWindow;
    if (box == nullptr)
        return;
    info.TickCount += 1;
    // With a limit of 5 the ticks show 4, 3, 2, 1 and 0, and the fifth goes on to press the
    // button.
    box->setItemText(ui::mb::TextControlId, countdownText(5 - info.TickCount));
    if (info.TickCount != info.TickLimit)
        return;
    // Stopped before doEvents, so that the timer raises no further ticks while events are handled
    // there.
    Timer1.setEnabled(false);
    if (!box->hasButton(info.PressButtonId))
        return;
    ui::Runtime& rt = program.runtime();
    rt.doEvents();
    // The posted click: it closes the box with that button, if the box is still open.
    rt.post([&info, box, id = info.PressButtonId] {
        // The pointer test must come first: once TimedMsgBox has cleared the field, box may no
        // longer be touched.
        if (info.MsgBoxWindow == box && !box->closed())
            box->press(id);
    });
}

void Form1::showTimedNotice(int tickIntervalMs) {
    TimedMsgBoxInfo& info = program.timedMsgBoxInfo;
    info.BoxCaption = ProgramTitle;
    info.BoxText = std::string(NoticeHead) + "将在 5秒后自动执行。" + std::string(20, ' ');
    info.BoxType = ui::mb::AbortRetryIgnore | ui::mb::Information;
    info.TimerOn = true;
    info.TickLimit = 5;
    info.TickIntervalMs = tickIntervalMs;
    info.PressButtonId = ui::mb::IdRetry;
    info.TickCount = 0;
    info.HookWindow = this;
    info.OwnerWindow = this;
    // A timeout presses Retry, so it ends in the same case as a user's click on that button.
    switch (TimedMsgBox(program, info)) {
    case ui::mb::IdAbort:
        Text1.setText("在 timeout 前 选择 按钮被按下");
        break;
    case ui::mb::IdRetry:
        Text1.setText("按下 开始 或者 timeout ");
        break;
    case ui::mb::IdIgnore:
        Text1.setText(" timeout 前 按下 跳过 ");
        break;
    default:
        break;
    }
}

void Form1::ShowDelayNotice() {
    showTimedNotice(1000);
}

void Form1::ShowWaitNotice() {
    // Five ticks of 400 ms close the box after about two seconds, against five seconds for
    // ShowDelayNotice.
    showTimedNotice(400);
}

void Form1::Command8_Click() {
    showTimedNotice(400);
}

} // namespace morvane::app
