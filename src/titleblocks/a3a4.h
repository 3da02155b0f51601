#pragma once
// The two A3/A4 mix windows: Form3, whose option opens the workbook modelmix.xls, and
// A3A4choose, which marks each of 30 sheets as A3 or A4 and opens the same workbook. Nothing
// else reads their choices or the workbook.

#include "ui/form.h"

#include <array>

namespace morvane::app {
class Program;
}

namespace morvane::titleblocks {

// Opens modelmix.xls of the program folder in the spreadsheet program for the user to edit;
// says so when the workbook is missing or the spreadsheet program cannot start.
void openModelMix(app::Program& program);

class Form3 : public ui::Form {
  public:
    explicit Form3(app::Program& program);

    app::Program& program;

    ui::OptionButton& Option1 =
        add<ui::OptionButton>("Option1", nullptr, ui::Rect{240, 240, 2895, 375}, "A3;A4混排设置");
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{240, 2400, 1455, 495}, "确定");
    ui::Frame& Frame1 =
        add<ui::Frame>("Frame1", nullptr, ui::Rect{1800, 2160, 1695, 855}, "图纸混排设置");
    ui::CommandButton& Command2 =
        add<ui::CommandButton>("Command2", &Frame1, ui::Rect{120, 240, 1455, 495}, "取消");
    ui::Frame& Frame2 = add<ui::Frame>("Frame2", nullptr, ui::Rect{3600, 120, 3015, 2895}, "说明");
    ui::Label& Label1 =
        add<ui::Label>("Label1", &Frame2, ui::Rect{120, 360, 2775, 2415},
                       "此项设置用于以下两种情况：\r\n1）同一批图纸A3;A4分布一致\r\n"
                       "2）一个文件，模型空间图纸很多的情况。\r\n"
                       "3）打印完毕后记住取消混排\r\n");

  protected:
    void Load() override;

  private:
    void Option1_Click();
    void Command2_Click();
};

class A3A4choose : public ui::Form {
  public:
    explicit A3A4choose(app::Program& program);

    app::Program& program;

    ui::Frame& Frame1 =
        add<ui::Frame>("Frame1", nullptr, ui::Rect{120, 120, 8535, 4560}, "圖紙混排");
    ui::OptionButton& Option1 =
        add<ui::OptionButton>("Option1", &Frame1, ui::Rect{120, 300, 8295, 255},
                              "A3A4自動選擇【每個圖A3A4圖框用顏色區分，紅色表示A3,綠色表示A4】");
    ui::OptionButton& Option2 =
        add<ui::OptionButton>("Option2", &Frame1, ui::Rect{120, 600, 8295, 255},
                              "A3A4手工批量設置【適用於一批圖紙，A3,A4分佈一致的情況】");
    // Box i ticked: sheet i+1 is A4; unticked: A3. Six rows of five.
    std::array<ui::CheckBox*, 30> Check1{};
    // The line above the two boxes at the bottom.
    ui::Line& Line1 = add<ui::Line>("Line1", &Frame1, 120, 3900, 8415, 3900);
    ui::CheckBox& Check3 = add<ui::CheckBox>("Check3", &Frame1, ui::Rect{120, 4080, 5295, 255},
                                             "更多設置【可選，需要已經安裝EXCEL】");
    ui::CheckBox& Check2 =
        add<ui::CheckBox>("Check2", &Frame1, ui::Rect{5520, 4080, 2655, 255}, "確定批量設置");

  protected:
    void Load() override;

  private:
    void Check1_Click();
    void Check3_Click();
    void Option2_Click();
};

} // namespace morvane::titleblocks
