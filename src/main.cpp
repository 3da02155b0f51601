// The composition root: the real clock, the control runtime with its Qt front end, and the
// main window. Ending the program unwinds to here.

#include "platform/clock.h"
#include "ui/form.h"
#include "ui/qt/qt_front_end.h"
#include "ui/runtime.h"

#include <QApplication>

#include <string>

namespace {

using namespace morvane;

// The main window's frames, until the real main window takes its place.
class Form1 : public ui::Form {
  public:
    explicit Form1(ui::Runtime& rt) : Form(rt, "Form1", "Morvane", ui::Rect{0, 0, 14130, 7290}) {}

    ui::Frame& Frame1 = add<ui::Frame>("Frame1", nullptr, ui::Rect{120, 120, 9495, 3015},
                                       "1.选择文件<<" + std::string(36, ' ') + ">>");
    // Frame21 and Frame10 lie over Frame2, so they come first.
    ui::Frame& Frame21 =
        add<ui::Frame>("Frame21", nullptr, ui::Rect{7200, 3600, 2295, 2415}, "图框特性");
    ui::Frame& Frame10 =
        add<ui::Frame>("Frame10", nullptr, ui::Rect{4560, 4560, 2535, 1455}, "打印顺序");
    ui::Frame& Frame2 = add<ui::Frame>("Frame2", nullptr, ui::Rect{120, 3240, 9495, 3975},
                                       "2.打印设置<<" + std::string(36, ' ') + ">>");
    ui::Frame& Frame6 =
        add<ui::Frame>("Frame6", nullptr, ui::Rect{9720, 120, 4335, 2055}, "选择打印空间");
    ui::Frame& Frame17 =
        add<ui::Frame>("Frame17", nullptr, ui::Rect{9720, 2280, 4335, 855}, "调速器");
    ui::Frame& Frame3 =
        add<ui::Frame>("Frame3", nullptr, ui::Rect{9720, 3240, 4335, 3975}, "3.打印/转换PDF输出");

  protected:
    // Closing the main window ends the program.
    void Unload() override { runtime().end(0); }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvane");
    platform::RealClock clock;
    ui::qt::QtFrontEnd frontEnd;
    ui::Runtime runtime(clock, frontEnd);
    try {
        Form1 form1(runtime);
        form1.show();
        frontEnd.exec();
    } catch (const ui::EndProgram& end) {
        return end.exitCode;
    }
    return 0;
}
