#pragma once
// The speed dialog of the per-drawing PDF conversion. Nothing shows it; start-up loads it and
// selects the fast timing, which the runs read through Option2 ("慢速").

#include "ui/form.h"

namespace morvane::app {

class Program;

class Form6 : public ui::Form {
  public:
    explicit Form6(Program& program);

    ui::Frame& Frame1 =
        add<ui::Frame>("Frame1", nullptr, ui::Rect{120, 120, 2535, 1335}, "PDF转换速度");
    ui::OptionButton& Option1 =
        add<ui::OptionButton>("Option1", &Frame1, ui::Rect{240, 360, 2055, 255}, "快速");
    ui::OptionButton& Option2 =
        add<ui::OptionButton>("Option2", &Frame1, ui::Rect{240, 720, 2055, 255}, "慢速");
    ui::CommandButton& Command3 =
        add<ui::CommandButton>("Command3", nullptr, ui::Rect{120, 1560, 2535, 495}, "確定");
    ui::Frame& Frame2 = add<ui::Frame>("Frame2", nullptr, ui::Rect{2760, 120, 2775, 1935}, "帮助");
    ui::Label& Label1 =
        add<ui::Label>("Label1", &Frame2, ui::Rect{120, 300, 2535, 1515},
                       "运行CAD速度快的电脑请选择快速；\r\n运行CAD速度慢的电脑请选择慢速。");

  protected:
    void Load() override;

  private:
    void Option1_Click();
    void Option2_Click();
};

} // namespace morvane::app
