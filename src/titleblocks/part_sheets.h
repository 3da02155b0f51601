#pragma once
// The part-sheet choice: which sheets, by their rank in a drawing's plotting order, a batch
// run over several drawings plots. Its result is Program::PartPrintFlags and the count in
// Text1, which the run reads for every drawing.

#include "ui/form.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace morvane::app {
class Program;
}
namespace morvane::sheets {
class Spreadsheet;
}

namespace morvane::titleblocks {

// The part-print choice in qev.xls: on the first worksheet, B2..B501 the flags of sheets 1 to
// 500 and E9 the count of chosen sheets (taken as it stands, not counted from the flags).
struct PartSheetChoice {
    static constexpr int kSheets = 500;
    std::array<std::int16_t, kSheets + 1> flags{}; // flags[n]: sheet n; flags[0] unused
    std::int16_t count = 0;
};

// Nullopt with a message naming the first cell that holds no whole number in range, or why the
// workbook could not be read; no partial choice is returned.
std::optional<PartSheetChoice> readPartSheetChoice(sheets::Spreadsheet& spreadsheet,
                                                   const std::filesystem::path& file,
                                                   std::string* error = nullptr);

class partprintform : public ui::Form {
  public:
    explicit partprintform(app::Program& program);

    app::Program& program;

    // The boxes of sheets 1 to 30 by index 0 to 29, in three groups of ten (two rows of five).
    static constexpr int SheetBoxes = 30;
    ui::Frame& Frame1 =
        add<ui::Frame>("Frame1", nullptr, ui::Rect{120, 120, 7335, 3135}, "选择部分图纸");
    std::array<ui::CheckBox*, SheetBoxes> Check1 = sheetBoxes();
    ui::CheckBox& Check2 =
        add<ui::CheckBox>("Check2", &Frame1, ui::Rect{5880, 420, 1215, 255}, "第1组选");
    ui::CheckBox& Check3 =
        add<ui::CheckBox>("Check3", &Frame1, ui::Rect{5880, 1260, 1215, 255}, "第2组选");
    ui::CheckBox& Check4 =
        add<ui::CheckBox>("Check4", &Frame1, ui::Rect{5880, 2100, 1215, 255}, "第3组选");
    // The lines between the three groups.
    ui::Line& Line1 = add<ui::Line>("Line1", &Frame1, 120, 1020, 7215, 1020);
    ui::Line& Line2 = add<ui::Line>("Line2", &Frame1, 120, 1860, 7215, 1860);
    ui::CheckBox& moreprintselect =
        add<ui::CheckBox>("moreprintselect", &Frame1, ui::Rect{120, 2760, 4095, 255},
                          "更多选择【需要已经安装EXCEL】");
    ui::TextBox& Text1 = add<ui::TextBox>("Text1", nullptr, ui::Rect{120, 5040, 1215, 285}, "");
    ui::Label& Label1 = add<ui::Label>("Label1", nullptr, ui::Rect{120, 3480, 3015, 255},
                                       "关于图纸顺序请见说明：7.7");
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{3840, 3360, 1695, 495}, "取消");
    ui::CommandButton& Command2 =
        add<ui::CommandButton>("Command2", nullptr, ui::Rect{5640, 3360, 1695, 495}, "确定");
    // Below the window's lower edge: the confirmation, run by 确定.
    ui::CheckBox& Check5 =
        add<ui::CheckBox>("Check5", nullptr, ui::Rect{120, 4560, 1455, 255}, "确定选择");

    // The workbook of up to 500 ranks, in the program folder.
    static constexpr const char* Workbook = "qev.xls";

  protected:
    void Load() override;

  private:
    std::array<ui::CheckBox*, SheetBoxes> sheetBoxes();
    void tickGroup(ui::CheckBox& group, int first);
    void moreprintselect_Click();
    void Command2_Click();
    void Check5_Click();
    bool confirmFromWorkbook();
    void confirmFromBoxes();
    void Command1_Click();
};

} // namespace morvane::titleblocks
