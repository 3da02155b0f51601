#pragma once
// The one-off configuration: copies the program's plot style tables (*.ctb) into every CAD
// user folder of every profile, so that the CAD program offers "black_white.ctb" from its next
// start on. It ends the program when every table reached every folder; otherwise it says what
// failed and the program goes on.

#include "ui/form.h"

#include <string>

namespace morvane::app {

class Program;

class blackconfig : public ui::Form {
  public:
    explicit blackconfig(Program& program);

    Program& program;

    ui::Frame& Frame1 = add<ui::Frame>("Frame1", nullptr, ui::Rect{120, 120, 5535, 1575},
                                       "首次使用黑白打印样式配置；仅需要配置一次");
    ui::CommandButton& Command3 =
        add<ui::CommandButton>("Command3", &Frame1, ui::Rect{240, 360, 1455, 495}, "开始配置");
    ui::ProgressBar& jindup1 =
        add<ui::ProgressBar>("jindup1", &Frame1, ui::Rect{1920, 420, 3375, 375});
    ui::Label& Label4 =
        add<ui::Label>("Label4", &Frame1, ui::Rect{240, 1020, 5055, 255}, "正在配置，请稍等...");

    // Below the client area: the lists the configuration works with, and the substitute-font
    // part, which nothing reaches.
    static constexpr int HiddenTop = 2400;
    ui::DirListBox& Dir1 =
        add<ui::DirListBox>("Dir1", nullptr, ui::Rect{120, HiddenTop, 1815, 975});
    ui::FileListBox& File1 =
        add<ui::FileListBox>("File1", nullptr, ui::Rect{2040, HiddenTop, 1815, 975});
    ui::DirListBox& Dir2 =
        add<ui::DirListBox>("Dir2", nullptr, ui::Rect{3960, HiddenTop, 1815, 975});
    ui::FileListBox& File2 =
        add<ui::FileListBox>("File2", nullptr, ui::Rect{5880, HiddenTop, 1815, 975});
    ui::DirListBox& winuser =
        add<ui::DirListBox>("winuser", nullptr, ui::Rect{120, HiddenTop + 1080, 1815, 975});
    ui::ListBox& wincaduser =
        add<ui::ListBox>("wincaduser", nullptr, ui::Rect{2040, HiddenTop + 1080, 1815, 975}, false);
    ui::ListBox& List1 =
        add<ui::ListBox>("List1", nullptr, ui::Rect{3960, HiddenTop + 1080, 3735, 975}, false);
    ui::CommandButton& Command1 = add<ui::CommandButton>(
        "Command1", nullptr, ui::Rect{120, HiddenTop + 2160, 1215, 375}, "Command1");
    ui::Frame& Frame2 =
        add<ui::Frame>("Frame2", nullptr, ui::Rect{1440, HiddenTop + 2160, 5535, 1095}, "自动配置");
    ui::TextBox& Text1 = add<ui::TextBox>("Text1", &Frame2, ui::Rect{120, 300, 3855, 285}, "");
    ui::TextBox& Text2 = add<ui::TextBox>("Text2", &Frame2, ui::Rect{120, 660, 3855, 285}, "");
    ui::CommandButton& Command2 =
        add<ui::CommandButton>("Command2", &Frame2, ui::Rect{4080, 300, 1215, 375}, "选择");

    // The search (Command1) and its depth-first step: `folder` ends in a separator.
    void Command1_Click();
    void SearchFiles(const std::string& folder, const std::string& pattern);
    // "开始配置".
    void Command3_Click();
    // The substitute-font choice.
    void Command2_Click();

  protected:
    void Load() override;
};

} // namespace morvane::app

namespace morvane::app {

// Opens the configuration's help file through the shell; nothing calls it.
void ShowConfigHelp(Program& program);

} // namespace morvane::app
