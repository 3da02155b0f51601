#pragma once
// The layer and layout choice dialogs. The runs read their lists directly: the unticked rows
// of Form2.List1 are the layers not to plot, laysel.List2 the layout names confirmed, and the
// ticked rows of laysel.List1 the layouts chosen (layoutChosen).

#include "ui/form.h"

#include <string>

namespace morvane::app {
class Program;
}

namespace morvane::titleblocks {

// The layers not to plot.
class Form2 : public ui::Form {
  public:
    explicit Form2(app::Program& program);

    app::Program& program;

    ui::Frame& Frame2 = add<ui::Frame>("Frame2", nullptr, ui::Rect{120, 120, 4335, 5055},
                                       "1.选择不需要打印输出的图层（个数不限制）");
    ui::ListBox& List1 = add<ui::ListBox>("List1", &Frame2, ui::Rect{120, 360, 3975, 4050}, true);
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{4800, 3960, 2055, 615}, "确定");
    ui::CommandButton& Command2 =
        add<ui::CommandButton>("Command2", nullptr, ui::Rect{4800, 4560, 2055, 585}, "取消");
    ui::Label& Label1 = add<ui::Label>("Label1", nullptr, ui::Rect{4680, 240, 2295, 2415},
                                       "说明：\r\n\r\n1.本功能适用于一批图纸图层相同的情况\r\n\r\n"
                                       "2.注意为反选，就是不打“√” 的为不打印输出");

  protected:
    void Load() override;

  private:
    void Command1_Click();
    void Command2_Click();
};

// The layouts to plot.
class laysel : public ui::Form {
  public:
    explicit laysel(app::Program& program);

    app::Program& program;

    ui::Frame& Frame2 =
        add<ui::Frame>("Frame2", nullptr, ui::Rect{120, 240, 4335, 5655}, "1.选择需要打印的布局");
    // Declared first, so that the list lies over the two options, which do nothing.
    ui::ListBox& List1 = add<ui::ListBox>("List1", &Frame2, ui::Rect{120, 240, 3975, 4890}, true);
    ui::OptionButton& Option1 =
        add<ui::OptionButton>("Option1", &Frame2, ui::Rect{120, 360, 1335, 255}, "全选");
    ui::OptionButton& Option2 =
        add<ui::OptionButton>("Option2", &Frame2, ui::Rect{1920, 360, 1815, 255}, "全不选");
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{4560, 4680, 2055, 615}, "确定");
    ui::CommandButton& Command2 =
        add<ui::CommandButton>("Command2", nullptr, ui::Rect{4560, 5280, 2055, 585}, "取消");
    ui::Label& Label1 = add<ui::Label>("Label1", nullptr, ui::Rect{4560, 120, 1695, 1335},
                                       "说明：\r\n\r\n1.本功能适用于一批图纸布局名称相同的情况");
    ui::ListBox& List2 =
        add<ui::ListBox>("List2", nullptr, ui::Rect{7200, 1080, 2295, 2580}, false);

    // Whether the user ticked a layout of that name (exact comparison). The layouts of each
    // drawing are matched by name, so a drawing whose layouts differ from the first one's
    // plots only those it shares with the choice.
    bool layoutChosen(const std::string& layoutName);

  protected:
    void Load() override;

  private:
    void List1_Click();
    void Command1_Click();
    void Command2_Click();
};

} // namespace morvane::titleblocks
