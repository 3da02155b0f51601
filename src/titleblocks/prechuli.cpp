// The print-layer guide and its step 1. Only the document of the listed path is changed and
// saved, and only what this step opened is closed: drawings the user had open stay open and
// unchanged (a listed one among them is unticked and named at the end).
#include "titleblocks/prechuli.h"

#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "app/timed_notice.h"
#include "cad/running_objects.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "titleblocks/listed_drawing.h"
#include "ui/runtime.h"

#include <string>
#include <vector>

namespace morvane::titleblocks {

using app::need;
using app::skip;
using app::valueOr;

namespace {

constexpr const char* NoticeTitle = "Fennory";
// Given to a drawing once, right after it is asked to open. CountWaitMs follows each failed check,
// so with CountTries at 10 the question box comes up after roughly 2 s + 10 × 1 s = 12 s, plus the
// time the calls take.
constexpr int OpenWaitMs = 2000;
constexpr int CountWaitMs = 1000;
constexpr int CountTries = 10;
constexpr int TriesAfterRetry = 2;

// The numbered advice names the buttons of the abort/retry/ignore box in Command1_Click, so the
// text and that box's type have to change together.
std::string noEntityText(const std::string& path) {
    return "文件：" + path +
           "\r\n\r\n处理建议：\r\n\r\n"
           "1.因为字体原因请手工干预完全打开CAD文件后点击 《重试》;CAD已经打开，点击《重试》"
           "\r\n\r\n"
           "2.非字体原因请手工干预打开CAD文件后点击 《忽略》；如CAD一点没有打开，也无其他提示，"
           "点《忽略》\r\n\r\n"
           "3.退出程序请点击 《终止》";
}

// The number of objects of the drawing; 0 when counting fails.
int objectCount(cad::Document& doc) {
    // A result of 0 also stands for a drawing that is really empty; the caller treats both as not
    // ready yet.
    return valueOr(
        [&] {
            cad::SelectionSetPtr set = need(doc.SelectionSets()).Add("ObjSS");
            need(set).Select(cad::acSelectionSetAll);
            int n = set->Count();
            // The count is taken before the set goes. AutoCAD refuses a second set of the same
            // name in a document, so a leftover "ObjSS" would make the next count fail and return
            // 0.
            skip([&] { set->Delete(); });
            return n;
        },
        0);
}

} // namespace

prechuli::prechuli(app::Program& program)
    : ui::Form(program.runtime(), "prechuli", app::ProgramTitle, ui::Rect{0, 0, 11745, 4320}),
      program(program) {
    setWindowStyle({.border = ui::BorderStyle::Sizable, .minButton = true, .maxButton = true});
    const ui::Font songTi{.size = 10.5, .face = "宋体"};
    Frame1.setDesignLook(ui::color::ButtonText, songTi);
    Text1.setDesignBackColor(ui::color::HighlightText);
    Label2.setDesignLook(ui::color::ButtonText, songTi);
    Label2.setDesignBackColor(ui::color::InactiveTitleBar);
    Option1.onClick([this] { chooseColor(1); });
    Option2.onClick([this] { chooseColor(2); });
    Option3.onClick([this] { chooseColor(3); });
    Option4.onClick([this] { chooseColor(5); });
    Option5.onClick([this] { chooseColor(7); });
    Command1.onClick([this] { Command1_Click(); });
    Command4.onClick([this] { Command4_Click(); });
}

void prechuli::Load() {
    app::centreOn(*this, program.form1());
    // These are red-green-blue values for the buttons' own background, separate from the indexes
    // the layer gets.
    Option1.setBackColor(0xFF0000);
    Option2.setBackColor(0xFFFF00);
    Option3.setBackColor(0x00C000);
    Option4.setBackColor(0x0000FF);
    Option5.setBackColor(0xFFFFFF);
    // Agrees with the initial NewLayerColor of 1, so the ticked button and the stored colour match
    // from the start.
    Option1.setValue(true);
}

void prechuli::chooseColor(std::int16_t colorIndex) {
    NewLayerColor = colorIndex;
}

// Fills the program's shared notice record and shows it. TickCount returns to 0 so that ticks of
// an earlier notice do not count towards TickLimit; one tick of 400 ms is enough here. No answer
// is read back.
void prechuli::Command4_Click() {
    app::TimedMsgBoxInfo& info = program.timedMsgBoxInfo;
    info.HookWindow = this;
    info.OwnerWindow = this;
    info.BoxType = ui::mb::AbortRetryIgnore | ui::mb::Information;
    info.TimerOn = true;
    info.TickLimit = 1;
    info.TickIntervalMs = 400;
    info.PressButtonId = ui::mb::IdRetry;
    info.TickCount = 0;
    info.BoxCaption = NoticeTitle;
    info.BoxText =
        "正在连接CAD或PDF虚拟打印机，请勿点击.\r\n欢迎使用功能强大的Fennory\r\n\r\n请稍等......";
    app::TimedMsgBox(program, info);
}

void prechuli::EnlargePrepWindow() {
    ui::Rect r = rect();
    r.width = 14610 - ui::WindowFrameWidth;
    r.height = 6630 - ui::WindowFrameHeight;
    setRect(r);
}

void prechuli::NarrowPrepWindow() {
    ui::Rect r = rect();
    r.width = 7515 - ui::WindowFrameWidth;
    r.height = 6630 - ui::WindowFrameHeight;
    setRect(r);
}

void prechuli::Command1_Click() {
    app::Form1& f = program.form1();
    platform::Clock& clock = program.clock();
    skip([&] { f.List2.setListIndex(0); });
    skip([&] { prechuliPB.setMin(0); });
    skip([&] { prechuliPB.setMax(1); });
    const int rows = f.List2.listCount();
    std::vector<std::string> opened;  // what this step opened
    std::vector<std::string> skipped; // not given the layer, with the reason
    int tries = 0;
    bool freshRow = true;
    for (int k = 0; k < rows; ++k) {
        // After an Ignore the next row keeps the progress value and the try count.
        if (freshRow) {
            skip([&] { prechuliPB.setValue(static_cast<double>(k + 1) / rows); });
            tries = 0;
        }
        freshRow = true;
        skip([&] { f.List2.setListIndex(k); });
        const std::string path = valueOr([&] { return f.List2.list(k); }, std::string());
        if (findOpenDrawing(path)) {
            skip([&] { f.List2.setSelected(k, false); });
            skipped.push_back(path + "（已经在CAD中打开，请保存并关闭后再处理）");
            continue;
        }
        app::shellOpen(program, path);
        opened.push_back(path);
        platform::waitUntil(clock, OpenWaitMs, [&] { return app::drawingReady(path); });
        for (;;) {
            cad::ApplicationPtr acad;
            while (!(acad = valueOr([] { return cad::RunningObjects::GetObject(app::CadProgId); },
                                    cad::ApplicationPtr()))) {
                Command4_Click();
                Command4_Click();
            }
            skip([&] { acad->SetVisible(true); });
            cad::DocumentPtr doc = findOpenDrawing(path);
            if (!doc || objectCount(*doc) == 0) {
                ++tries;
                platform::waitUntil(clock, CountWaitMs, [&] {
                    cad::DocumentPtr again = findOpenDrawing(path);
                    return again && objectCount(*again) > 0;
                });
                if (tries < CountTries)
                    continue;
                int answer = runtime().msgBox(noEntityText(path),
                                              ui::mb::AbortRetryIgnore | ui::mb::Information |
                                                  ui::mb::DefaultButton2,
                                              NoticeTitle);
                if (answer == ui::mb::IdRetry) {
                    tries = TriesAfterRetry;
                    continue;
                }
                if (answer == ui::mb::IdAbort)
                    return;
                skip([&] { f.List2.setSelected(k, false); });
                if (k == rows - 1)
                    return;
                freshRow = false;
                break;
            }
            const std::string name = Text1.text();
            if (!name.empty()) {
                cad::LayerPtr layer =
                    valueOr([&] { return need(doc->Layers()).Add(name); }, cad::LayerPtr());
                skip([&] { need(layer).SetColor(NewLayerColor); });
                skip([&] { doc->SetActiveLayer(layer); });
            }
            try {
                doc->Close(true, path);
            } catch (const platform::ServiceError&) {
                skipped.push_back(path + "（保存失败）");
            }
            break;
        }
    }
    // What this step opened and left open goes, unchanged.
    for (const std::string& path : opened)
        if (cad::DocumentPtr doc = findOpenDrawing(path))
            skip([&] { doc->Close(false); });
    if (!skipped.empty()) {
        std::string text = "以下文件没有添加打印层：";
        for (const std::string& line : skipped)
            text += "\r\n" + line;
        runtime().msgBox(text, ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
    }
    runtime().msgBox("图层添加完毕，请在该图层上添加图框，然后可以打印&PDF", ui::mb::OkOnly,
                     app::ProgramTitle);
}

} // namespace morvane::titleblocks
