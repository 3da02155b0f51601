#pragma once
// The layer and layout choice dialogs and the part-sheet dialog, with the controls that the
// main window's settings and start-up touch; their own handlers come with the choices.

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
};

// The layouts to plot.
class laysel : public ui::Form {
  public:
    explicit laysel(app::Program& program);

    ui::Frame& Frame2 =
        add<ui::Frame>("Frame2", nullptr, ui::Rect{120, 240, 4335, 5655}, "1.选择需要打印的布局");
    ui::OptionButton& Option1 =
        add<ui::OptionButton>("Option1", &Frame2, ui::Rect{120, 360, 1335, 255}, "全选");
    ui::OptionButton& Option2 =
        add<ui::OptionButton>("Option2", &Frame2, ui::Rect{1920, 360, 1815, 255}, "全不选");
    ui::ListBox& List1 = add<ui::ListBox>("List1", &Frame2, ui::Rect{120, 240, 3975, 4890}, true);
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{4560, 4680, 2055, 615}, "确定");
    ui::CommandButton& Command2 =
        add<ui::CommandButton>("Command2", nullptr, ui::Rect{4560, 5280, 2055, 585}, "取消");
    ui::Label& Label1 = add<ui::Label>("Label1", nullptr, ui::Rect{4560, 120, 1695, 1335},
                                       "说明：\r\n\r\n1.本功能适用于一批图纸布局名称相同的情况");
    ui::ListBox& List2 =
        add<ui::ListBox>("List2", nullptr, ui::Rect{7200, 1080, 2295, 2580}, false);
};

// The sheets of a part print.
class partprintform : public ui::Form {
  public:
    explicit partprintform(app::Program& program);

    ui::Frame& Frame1 =
        add<ui::Frame>("Frame1", nullptr, ui::Rect{120, 120, 7335, 3135}, "选择部分图纸");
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
};

} // namespace morvane::titleblocks
