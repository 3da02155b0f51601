#pragma once
// The windows of the PDF output: the progress window, the report window and the hidden
// window whose lists carry the run's PDF names and page lists. Their controls are declared
// here; the runs show, size and fill them. Their own handlers: windows.cpp (Form5, Form11's
// placing), report.cpp (Form11's export), rotation_batch.cpp (RotatePDF's writer).

#include "ui/form.h"

namespace morvane::app {
class Program;
}

namespace morvane::output {

// The progress window of a run.
class Form5 : public ui::Form {
  public:
    explicit Form5(app::Program& program);

    ui::Label& Label1 = add<ui::Label>("Label1", nullptr, ui::Rect{120, 0, 6135, 255}, "");
    ui::ProgressBar& PBar1 = add<ui::ProgressBar>("PBar1", nullptr, ui::Rect{120, 240, 4935, 135});
    ui::Label& Label2 = add<ui::Label>("Label2", nullptr, ui::Rect{120, 360, 6135, 255}, "");
    ui::ProgressBar& PBar2 = add<ui::ProgressBar>("PBar2", nullptr, ui::Rect{120, 600, 4935, 135});
    ui::Label& Label3 = add<ui::Label>("Label3", nullptr, ui::Rect{120, 840, 6375, 255},
                                       "Printing；Please wait ...");
    // The blue rule above the PDF save bar.
    ui::Line& Line1 = add<ui::Line>("Line1", nullptr, 120, 1080, 6360, 1080);
    ui::Label& Label6 =
        add<ui::Label>("Label6", nullptr, ui::Rect{120, 1200, 1095, 255}, "PDF保存进度");
    ui::ProgressBar& PBar3 =
        add<ui::ProgressBar>("PBar3", nullptr, ui::Rect{1320, 1200, 3735, 135});
    ui::Label& Label7 = add<ui::Label>("Label7", nullptr, ui::Rect{120, 1440, 4935, 255},
                                       "（请勿手工关闭虚拟打印机）");
    ui::Label& Label4 =
        add<ui::Label>("Label4", nullptr, ui::Rect{4680, 3480, 2535, 255}, "PDF文件保存进度");
    ui::Label& Label5 =
        add<ui::Label>("Label5", nullptr, ui::Rect{360, 4200, 5895, 375}, "快速工作...");
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{6720, 240, 2055, 615}, "终止程序");
    ui::Timer& Timer1 = add<ui::Timer>("Timer1", 1000, true);

    // Seconds counted by Timer1 since the window was loaded.
    int elapsedSeconds() const { return elapsed_; }

    // The runs size the window as a whole (1515 or 2115 high, 5190 or 5940 wide): title bar
    // and borders included, so the client area is that less the frame. The top-left corner
    // stays where it is, unless the window would then reach past the right or lower screen
    // edge: it moves left or up just enough to stay whole on the screen.
    static constexpr int FrameWidth = ui::WindowFrameWidth;
    static constexpr int FrameHeight = ui::WindowFrameHeight;
    void setWindowSize(int width, int height);

    // Before a run shows the window: the lines and bars of the run before are cleared, so the
    // first look already belongs to this run.
    void beginRun();

  protected:
    void Load() override;

  private:
    void Timer1_Timer();
    void Command1_Click();

    int elapsed_ = 0;
};

// The report of a per-drawing PDF run.
class Form11 : public ui::Form {
  public:
    explicit Form11(app::Program& program);

    ui::Image& Image1 =
        add<ui::Image>("Image1", nullptr, ui::Rect{120, 120, 360, 360}, "report_ok.png");
    ui::Image& Image2 =
        add<ui::Image>("Image2", nullptr, ui::Rect{120, 120, 360, 360}, "report_failed.png");
    ui::Label& Label2 = add<ui::Label>("Label2", nullptr, ui::Rect{600, 240, 9255, 495}, "");
    ui::CommandButton& Command2 =
        add<ui::CommandButton>("Command2", nullptr, ui::Rect{11280, 360, 1935, 495}, "导出Excel");
    ui::TextBox& Text1 =
        add<ui::TextBox>("Text1", nullptr, ui::Rect{120, 840, 11175, 270}, " 文件名");
    ui::TextBox& Text2 =
        add<ui::TextBox>("Text2", nullptr, ui::Rect{11280, 840, 1935, 270}, "页数");
    ui::ListBox& List1 =
        add<ui::ListBox>("List1", nullptr, ui::Rect{120, 1080, 11175, 3810}, false);
    ui::ListBox& List2 =
        add<ui::ListBox>("List2", nullptr, ui::Rect{11280, 1080, 1935, 3810}, false);
    ui::Label& Label3 = add<ui::Label>("Label3", nullptr, ui::Rect{10080, 4920, 3135, 255}, "");
    ui::Label& Label1 =
        add<ui::Label>("Label1", nullptr, ui::Rect{4320, 8520, 5895, 615}, "Label1");
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{120, 8160, 3015, 495}, "Command1");

  protected:
    void Load() override;

  private:
    // "导出Excel": the report as a new workbook, opened for the user.
    void Command2_Click();

    app::Program& program_;
};

// Storage only, never shown: the run's PDF names and their rotation page lists.
class RotatePDF : public ui::Form {
  public:
    explicit RotatePDF(app::Program& program);

    ui::ListBox& List1 = add<ui::ListBox>("List1", nullptr, ui::Rect{240, 480, 9495, 2400}, false);
    ui::ListBox& List2 = add<ui::ListBox>("List2", nullptr, ui::Rect{240, 3120, 9495, 1860}, false);
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{240, 5160, 2175, 735}, "Command1");

    // The window's own rotation batch: every page of every listed PDF turned.
    void Command1_Click();

  private:
    app::Program& program_;
};

} // namespace morvane::output
