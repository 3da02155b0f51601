#pragma once
// The preparation of a title-block drawing that other drawings take as an external reference:
// a backup copy beside it, then everything in it exploded twice and the result saved over it.
// The main window's menu "外部参照文件处理" closes the open drawings first (after a warning) and
// shows this window to choose the drawing.

#include "ui/form.h"

#include <optional>
#include <string>

namespace morvane::app {
class Program;
}

namespace morvane::titleblocks {

class test : public ui::Form {
  public:
    explicit test(app::Program& program);

    app::Program& program;

    ui::CommandButton& Command1 = add<ui::CommandButton>(
        "Command1", nullptr, ui::Rect{120, 120, 3495, 495}, "选择作为图框的外部参照文件");
    ui::Label& Label1 =
        add<ui::Label>("Label1", nullptr, ui::Rect{3720, 120, 4875, 495},
                       "说明：对于同一个外部参照文件，只需要处理1次；下次打印不需要再处理。");
    ui::TextBox& Text1 = add<ui::TextBox>("Text1", nullptr, ui::Rect{120, 720, 8475, 375}, "");
    ui::CommandButton& Command3 =
        add<ui::CommandButton>("Command3", nullptr, ui::Rect{4440, 1320, 1935, 615}, "取消");
    ui::CommandButton& Command2 = add<ui::CommandButton>(
        "Command2", nullptr, ui::Rect{6480, 1320, 2115, 615}, "读入图框信息");

    // The backup of a drawing: its path less the last four characters, "-Back" and ".dwg";
    // when that file exists, "-Back2.dwg", "-Back3.dwg" and so on. Nothing for a path of fewer
    // than four characters.
    static std::optional<std::string> backupName(const std::string& path, int attempt);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

  protected:
    void Load() override;

  private:
    std::optional<std::string> writeBackup(const std::string& path);
};

} // namespace morvane::titleblocks
