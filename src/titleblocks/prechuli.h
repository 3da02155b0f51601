#pragma once
// The print-layer guide: step 1 adds a layer of the chosen name and colour to every listed
// drawing and makes it current; steps 2 and 3 tell the user how to draw the frames into it.
// At its design size only the two instruction pictures are in view; the steps lie below and
// come into view when the user enlarges the window.

#include "ui/form.h"

#include <cstdint>

namespace morvane::app {
class Program;
}

namespace morvane::titleblocks {

class prechuli : public ui::Form {
  public:
    explicit prechuli(app::Program& program);

    app::Program& program;

    ui::Image& Picture3 = add<ui::Image>("Picture3", nullptr, ui::Rect{120, 240, 6375, 3975}, "");
    ui::Image& Picture4 = add<ui::Image>("Picture4", &Picture3, ui::Rect{6360, 0, 15, 3255}, "");
    ui::Image& Picture5 = add<ui::Image>("Picture5", nullptr, ui::Rect{6480, 240, 5175, 3975}, "");

    ui::Frame& Frame1 =
        add<ui::Frame>("Frame1", nullptr, ui::Rect{3720, 7800, 6615, 1815}, "Step1 自动添加打印层");
    ui::OptionButton& Option1 =
        add<ui::OptionButton>("Option1", &Frame1, ui::Rect{120, 360, 855, 255}, "红");
    ui::OptionButton& Option2 =
        add<ui::OptionButton>("Option2", &Frame1, ui::Rect{960, 360, 855, 255}, "黄");
    ui::OptionButton& Option3 =
        add<ui::OptionButton>("Option3", &Frame1, ui::Rect{1800, 360, 855, 255}, "绿");
    ui::OptionButton& Option4 =
        add<ui::OptionButton>("Option4", &Frame1, ui::Rect{2640, 360, 855, 255}, "蓝");
    ui::OptionButton& Option5 =
        add<ui::OptionButton>("Option5", &Frame1, ui::Rect{3480, 360, 855, 255}, "白");
    ui::TextBox& Text1 =
        add<ui::TextBox>("Text1", &Frame1, ui::Rect{120, 720, 4455, 375}, "此处输入打印层名");
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", &Frame1, ui::Rect{4560, 600, 1935, 495}, "添加图层");
    ui::Label& Label4 =
        add<ui::Label>("Label4", &Frame1, ui::Rect{120, 1200, 2895, 255}, "处理进度");
    ui::ProgressBar& prechuliPB =
        add<ui::ProgressBar>("prechuliPB", nullptr, ui::Rect{4200, 8760, 6255, 135});

    ui::Frame& Frame2 =
        add<ui::Frame>("Frame2", nullptr, ui::Rect{4200, 9240, 6615, 1935}, "Step2");
    ui::Label& Label2 =
        add<ui::Label>("Label2", &Frame2, ui::Rect{120, 360, 6375, 1455},
                       "1）手工打开CAD文件;\r\n\r\n2）在原来图框的上手工画一个矩形；"
                       "\r\n（须保证矩形位于新添加的打印层内);\r\n\r\n3）保存退出。");
    ui::Image& Picture1 = add<ui::Image>("Picture1", &Frame2, ui::Rect{4440, 480, 1815, 1095}, "");
    ui::CommandButton& Command4 =
        add<ui::CommandButton>("Command4", &Frame2, ui::Rect{4800, 960, 1455, 375}, "Command4");

    ui::Frame& frame3 =
        add<ui::Frame>("frame3", nullptr, ui::Rect{4200, 11280, 6615, 1935}, "Step3");
    ui::Image& Picture2 = add<ui::Image>("Picture2", &frame3, ui::Rect{120, 360, 4575, 1215}, "");
    ui::Image& Image1 = add<ui::Image>("Image1", &frame3, ui::Rect{4800, 360, 2730, 1050}, "");

    // The colour index the added layer gets.
    std::int16_t NewLayerColor = 1;

    void Command1_Click();
    // The waiting notice: a timed box that closes itself after one tick.
    void Command4_Click();
    // Outer sizes of the window; nothing calls them.
    void EnlargePrepWindow();
    void NarrowPrepWindow();

  protected:
    void Load() override;

  private:
    void chooseColor(std::int16_t colorIndex);
};

} // namespace morvane::titleblocks
