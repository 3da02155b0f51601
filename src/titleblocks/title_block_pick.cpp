// The title-block pick: the user selects the frame of the first listed drawing in the CAD
// program; the types and the layer of what the frame rule keeps become the definition of the
// title-block dialog, as if the user had ticked them there.
#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/frame_table.h"
#include "frames/sheet_steps.h"
#include "platform/clock.h"
#include "titleblocks/form4.h"
#include "ui/flag_scope.h"
#include "ui/runtime.h"

namespace morvane::titleblocks {

using app::need;
using app::skip;
using app::valueOr;

namespace {

// How long the first listed drawing may take to open before the pick gives up.
constexpr int PickOpenChecks = 60;
constexpr int PickOpenPauseMs = 1000;

// What the user may select: blocks, polylines, faces, lines, viewports and regions.
const std::vector<int> PickFilterCodes{-4, 0, 0, 0, 0, 0, 0, -4};
const std::vector<std::string> PickFilterValues{"<Or",  "insert",   "*POLY*", "*face",
                                                "line", "viewport", "region", "OR>"};

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The document of the first listed drawing, activated and loaded; the CAD program is started
// through "刷新" when it does not answer, and the drawing opened when it is not open.
cad::DocumentPtr firstDrawingForPick(app::Program& program, const std::string& path) {
    cad::ApplicationPtr cad = app::attachOnce();
    if (!cad) {
        // "刷新" without its own box: the pick says what failed.
        program.form4().refreshLayers();
        cad = app::attachOnce();
    }
    bool openAsked = false;
    for (int check = 0; cad && check < PickOpenChecks; ++check) {
        cad::DocumentPtr document = app::findDocument(*cad, path);
        if (document) {
            skip([&] { document->Activate(); });
            if (app::hasLayouts(*document))
                return document;
        } else if (!openAsked) {
            openAsked = true;
            const app::DrawingOpen open = app::openDrawing(program, cad, path);
            if (open == app::DrawingOpen::Opened)
                continue;
            if (open == app::DrawingOpen::Refused)
                return nullptr;
        }
        platform::waitUntil(program.clock(), PickOpenPauseMs,
                            [&] { return app::drawingReady(path); });
        if (cad::ApplicationPtr again = app::attachOnce())
            cad = again;
    }
    return nullptr;
}

} // namespace

void Form4::Option1_Click() {
    if (Option1.value())
        lastPick = pick();
}

Form4::PickOutcome Form4::pick() {
    app::Form1& form1 = program.form1();
    ui::Runtime& rt = runtime();
    if (form1.List2.listCount() == 0) {
        rt.msgBox("没有选择需要打印的CAD文件，请选择...", ui::mb::OkOnly | ui::mb::Information,
                  app::ProgramTitle);
        return PickOutcome::NoDrawing;
    }
    form1.hide();
    hide();
    const std::string path = form1.List2.list(0);
    cad::DocumentPtr document = firstDrawingForPick(program, path);
    if (!document) {
        form1.show();
        rt.msgBox("无法在CAD中打开第一个CAD文件，点选图框没有完成：\r\n" + path,
                  ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
        return PickOutcome::CadUnavailable;
    }
    for (;;) {
        List1.clear();
        skip([&] {
            cad::LayersPtr layers = document->Layers();
            for (int i = 0; i < need(layers).Count(); ++i)
                List1.addItem(need(layers->Item(i)).Name());
        });
        cad::SelectionSetPtr selection = frames::sheet_steps::freshSet(*document, "SS100");
        skip([&] { need(selection).SelectOnScreen(PickFilterCodes, PickFilterValues); });
        for (ui::CheckBox* box : {&juxing, &tukuai, &sitiaoxian, &buzhidao})
            box->setValue(0);
        const bool recognised = selection && recogniseSelection(*selection);
        skip([&] { need(selection).Delete(); });
        show();
        form1.show();
        Command1_Click();
        if (recognised) {
            rt.msgBox("已经成功指定图框特性，请选择《确定》继续打印",
                      ui::mb::OkOnly | ui::mb::Information, app::ProgramTitle);
            show();
            form1.show();
            Command1_Click();
            return PickOutcome::Recognised;
        }
        // 确定 (also the default button, so Enter picks again); 取消 leaves the pick, and the main
        // window then puts back what was there before it.
        if (rt.msgBox("没有成功指定图框特性，请选择重新选择图框",
                      ui::mb::OkCancel | ui::mb::Information, app::ProgramTitle) != ui::mb::IdOk)
            return PickOutcome::Cancelled;
    }
}

void Form4::zcwsf() {
    frames::MarkNestedFrames(program.FrameBoxes);
}

// The frame rule drops what lies inside another selected item and repeats; each kept item
// adds its type, and the layer rows ticked are those of the last kept item's layer. A
// selection too large for the frame table keeps nothing.
bool Form4::recogniseSelection(cad::SelectionSet& selection) {
    app::FrameTable& table = program.FrameBoxes;
    frames::FillFrameBoxes(table, selection);
    zcwsf();
    bool recognised = false;
    for (int k = 0; k < table.FrameCount; ++k) {
        if (frames::FrameSkipped(table, k))
            continue;
        cad::EntityPtr item = valueOr([&] { return selection.Item(k); }, cad::EntityPtr());
        if (!item)
            continue;
        const std::string type = valueOr([&] { return item->EntityName(); }, std::string());
        if (contains(type, "Poly"))
            juxing.setValue(1);
        if (contains(type, "Block"))
            tukuai.setValue(1);
        if (contains(type, "Line") && !contains(type, "Poly"))
            sitiaoxian.setValue(1);
        skip([&] {
            const std::string layer = item->Layer();
            for (int row = 0; row < List1.listCount(); ++row) {
                const bool same = List1.list(row) == layer;
                List1.setSelected(row, same);
                recognised = recognised || same;
            }
        });
    }
    return recognised;
}

} // namespace morvane::titleblocks

namespace morvane::app {

// 点选图框: the pick, run as the dialog's hidden option. A pick the user cancels, or that
// cannot reach the drawing, leaves the definition and the mode as they were before it.
void Form1::Option8_Click() {
    titleblocks::Form4& form4 = program.form4();
    ui::OptionButton* before = chosenTitleBlockMode_;
    const titleblocks::Form4::Definition kept = form4.definition();
    endCompanion(program);
    program.runtime().msgBox("请在CAD中选择图框", ui::mb::OkOnly | ui::mb::Information,
                             ProgramTitle);
    form4.Option1.setValue(true);
    form4.Option1.setValue(false);
    using Outcome = titleblocks::Form4::PickOutcome;
    if (form4.lastPick != Outcome::Cancelled && form4.lastPick != Outcome::CadUnavailable)
        return;
    form4.setDefinition(kept);
    if (before) {
        ui::FlagScope quiet(quietTitleBlockMode_);
        before->setValue(true);
    }
}

} // namespace morvane::app
