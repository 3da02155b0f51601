#pragma once
// The title-block dialog: which entity types and layers make a title block. Its boxes and
// lists are the result that the runs read (List2 the type patterns, ticked rows of List1 the
// layers) and that config.dat keeps (the five boxes and the ticked layers).

#include "ui/form.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace morvane::app {
class Program;
}
namespace morvane::cad {
class SelectionSet;
}

namespace morvane::titleblocks {

class Form4 : public ui::Form {
  public:
    explicit Form4(app::Program& program);

    app::Program& program;

    ui::Frame& Frame16 =
        add<ui::Frame>("Frame16", nullptr, ui::Rect{120, 120, 2895, 3615}, "1.图框类型");
    ui::CheckBox& juxing =
        add<ui::CheckBox>("juxing", &Frame16, ui::Rect{240, 360, 2535, 375}, "多段线（封闭矩形）");
    ui::CheckBox& tukuai = add<ui::CheckBox>("tukuai", &Frame16, ui::Rect{240, 840, 2535, 375},
                                             "图块(块参照、外部参照)");
    ui::CheckBox& sitiaoxian = add<ui::CheckBox>(
        "sitiaoxian", &Frame16, ui::Rect{240, 1320, 2535, 375}, "直线(4条线组成图框)");
    ui::CheckBox& mianyu = add<ui::CheckBox>("mianyu", &Frame16, ui::Rect{240, 1800, 2535, 375},
                                             "面域(二维面、三维面)");
    ui::CheckBox& buzhidao =
        add<ui::CheckBox>("buzhidao", &Frame16, ui::Rect{240, 2280, 2535, 375}, "我不知道");

    ui::Frame& Frame1 =
        add<ui::Frame>("Frame1", nullptr, ui::Rect{3120, 120, 3735, 3615}, "2.选择图框所在图层");
    ui::CommandButton& Command5 =
        add<ui::CommandButton>("Command5", &Frame1, ui::Rect{240, 360, 1095, 375}, "全选");
    ui::CommandButton& Command6 =
        add<ui::CommandButton>("Command6", &Frame1, ui::Rect{1320, 360, 1095, 375}, "全不选");
    ui::CommandButton& Command7 =
        add<ui::CommandButton>("Command7", &Frame1, ui::Rect{2400, 360, 1095, 375}, "刷新");
    ui::ListBox& List1 = add<ui::ListBox>("List1", &Frame1, ui::Rect{240, 720, 3255, 2760}, true);

    ui::CommandButton& Command2 =
        add<ui::CommandButton>("Command2", nullptr, ui::Rect{120, 3840, 3015, 615}, "取消");
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{3120, 3840, 3735, 615}, "确定");
    ui::Label& Label1 = add<ui::Label>("Label1", nullptr, ui::Rect{120, 4560, 6735, 1335},
                                       "说明：\r\n1.适用于图纸图框类型和图层一致的情况；\r\n2."
                                       "在CAD中,选中图框，右键->属性可以查看图框类型和属性；"
                                       "\r\n3.图框所在层：可多选;越少越好;不选默认为全部分析。");

    // Outside the visible area: storage and triggers only.
    ui::Frame& Frame2 =
        add<ui::Frame>("Frame2", nullptr, ui::Rect{7920, 5400, 6735, 1095}, "指定图框类型");
    ui::OptionButton& Option1 =
        add<ui::OptionButton>("Option1", &Frame2, ui::Rect{240, 360, 6255, 255},
                              "在CAD图中选图框，程序自动判定[只选图框，其他元素不选]");
    ui::OptionButton& Option2 =
        add<ui::OptionButton>("Option2", &Frame2, ui::Rect{240, 720, 6255, 255}, "手动指定");
    ui::ListBox& List2 =
        add<ui::ListBox>("List2", nullptr, ui::Rect{11280, 240, 1935, 4380}, false);
    ui::ListBox& List3 = add<ui::ListBox>("List3", nullptr, ui::Rect{8880, 240, 1935, 3480}, false);
    ui::CommandButton& Command8 =
        add<ui::CommandButton>("Command8", nullptr, ui::Rect{480, 7920, 6735, 615},
                               "在CAD图中选图框（按住Shift可以多选图框）");
    ui::CommandButton& Command3 =
        add<ui::CommandButton>("Command3", nullptr, ui::Rect{14040, 240, 495, 375}, ">>");
    ui::CommandButton& Command4 =
        add<ui::CommandButton>("Command4", nullptr, ui::Rect{14040, 2520, 495, 375}, "<<");
    ui::CommandButton& dianxuan =
        add<ui::CommandButton>("dianxuan", nullptr, ui::Rect{7440, 4200, 2175, 855}, "Command9");
    ui::Image& Picture1 =
        add<ui::Image>("Picture1", nullptr, ui::Rect{11040, 4920, 1935, 2175}, "form4_picture.png");

    // Ticks every row of List1 whose text is a remembered layer (List3), exact case.
    void tickRememberedLayers();
    // Of rows of List1 with equal texts only the last stays, with its own tick.
    void dropRepeatedLayersKeepingLast();
    // Of rows of List1 with equal texts only the first stays, with its own tick.
    void dropRepeatedLayersKeepingFirst();

    void Command1_Click();
    void Command2_Click();
    // "刷新": the layers of the document active in the CAD program.
    void Command7_Click();
    // The work of "刷新" without its box; false when no drawing could be read in all tries.
    bool refreshLayers();
    // The nested-frame filter over the frame table, the one the batch run applies.
    void zcwsf();

    // What the dialog holds as the title-block definition: the five boxes, the layer rows with
    // their ticks, the type patterns and the remembered layers.
    struct Definition {
        std::array<int, 5> boxes{};
        std::vector<std::pair<std::string, bool>> layers;
        std::vector<std::string> patterns, remembered;
    };
    Definition definition();
    void setDefinition(const Definition& definition);

    // How the last pick (Option1) ended.
    enum class PickOutcome { Recognised, NoDrawing, Cancelled, CadUnavailable };
    PickOutcome lastPick = PickOutcome::NoDrawing;

  protected:
    // The close box goes back to 自动 as 取消 does, and discards the window with everything it
    // holds: the next use finds unticked boxes and empty lists.
    bool QueryUnload() override;

  private:
    void Option1_Click();
    PickOutcome pick();
    bool recogniseSelection(cad::SelectionSet& selection);
    void Command5_Click();
    void Command6_Click();
    void untickDontKnowWhenTicked(ui::CheckBox& box);
    void Option2_Click();
    void backToAutomatic();
};

} // namespace morvane::titleblocks
