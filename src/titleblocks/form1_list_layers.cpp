// Loads the layers and layouts of a drawing into the title-block, layer and layout lists: when
// the title-block mode is chosen (ListLayers), by the title-block dialog's "刷新", and for the
// layout and layer choice dialogs (ListLayersAndLayouts).
#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "titleblocks/choice_dialogs.h"
#include "titleblocks/form4.h"
#include "ui/runtime.h"

#include <vector>

namespace morvane::app {

namespace {

// "刷新": attempts to reach the CAD program, about two seconds each.
constexpr int RefreshAttempts = 30;
constexpr int RefreshPauseMs = 1000;
// The choice dialogs: checks whether the first drawing is open with its layouts.
constexpr int ChoiceOpenChecks = 30;
constexpr int ChoiceOpenPauseMs = 2000;
constexpr int LayerChoiceExtraPauseMs = 1000;

std::string firstListed(Form1& form1) {
    return form1.List2.listCount() > 0 ? form1.List2.list(0) : std::string();
}

// The layer names go to the title-block list and to the layer choice, whose rows are all
// ticked. A read that fails adds nothing (rather than an empty row).
void appendLayers(Program& program, const cad::DocumentPtr& document) {
    std::vector<std::string> layers;
    skip([&] {
        cad::LayersPtr all = need(document).Layers();
        for (int i = 0; i < need(all).Count(); ++i)
            layers.push_back(need(all->Item(i)).Name());
    });
    ui::ListBox& titleBlockLayers = program.form4().List1;
    ui::ListBox& layerChoice = program.form2().List1;
    for (const std::string& layer : layers)
        titleBlockLayers.addItem(layer);
    for (const std::string& layer : layers)
        layerChoice.addItem(layer);
    for (int row = 0; row < layerChoice.listCount(); ++row)
        layerChoice.setSelected(row, true);
}

// Every layout, the model layout included, in the order of the collection.
void appendAllLayouts(Program& program, const cad::DocumentPtr& document) {
    skip([&] {
        cad::LayoutsPtr layouts = need(document).Layouts();
        for (int i = 0; i < need(layouts).Count(); ++i)
            program.laysel().List1.addItem(need(layouts->Item(i)).Name());
    });
}

// The paper-space layouts in tab order.
void appendPaperLayouts(Program& program, const cad::DocumentPtr& document) {
    cad::LayoutsPtr layouts = valueOr([&] { return need(document).Layouts(); }, cad::LayoutsPtr());
    const int count = valueOr([&] { return need(layouts).Count(); }, 0);
    for (int tab = 1; tab < count; ++tab)
        for (int i = 0; i < count; ++i)
            skip([&] {
                cad::LayoutPtr layout = layouts->Item(i);
                if (need(layout).TabOrder() == tab)
                    program.laysel().List1.addItem(layout->Name());
            });
}

void noBackgroundPlot(const cad::DocumentPtr& document) {
    skip([&] { need(document).SetVariable("BACKGROUNDPLOT", cad::Variable(std::int32_t{0})); });
}

} // namespace

void Form1::ListLayers() {
    titleblocks::Form4& form4 = program.form4();

    std::string path = firstListed(*this);
    if (!path.empty())
        shellOpen(program, path);
    platform::waitUntil(program.clock(), 2000, [&] { return drawingReady(path); });
    cad::ApplicationPtr app = attachOnce();
    if (!app && platform::waitUntil(program.clock(), 1000, [] { return attachOnce() != nullptr; }))
        app = attachOnce();
    cad::DocumentPtr first =
        valueOr([&] { return need(app).ActiveDocument(); }, cad::DocumentPtr());
    for (int pass = 0; pass < 4; ++pass)
        if (cad::DocumentPtr document = app ? findDocument(*app, path) : nullptr)
            skip([&] { document->Activate(); });
    noBackgroundPlot(first);

    cad::DocumentPtr active =
        valueOr([&] { return need(app).ActiveDocument(); }, cad::DocumentPtr());
    appendLayers(program, active);
    appendAllLayouts(program, active);
    form4.tickRememberedLayers();
    form4.dropRepeatedLayersKeepingLast();
    skip([&] { form4.List1.setListIndex(0); });
}

// Opens the first listed drawing, unless it is open, loads its names, shows the dialog and
// closes the drawing again when it opened it. Only the document of that path is read and
// closed: other drawings, and this one when it was open before, stay open and unchanged.
void Form1::ListLayersAndLayouts(ChoiceDialog choice) {
    platform::Clock& clock = program.clock();
    const std::string path = firstListed(*this);

    cad::ApplicationPtr app = attachOnce();
    cad::DocumentPtr document = app ? findDocument(*app, path) : nullptr;
    const bool WasOpen = document != nullptr;
    // A file the CAD program refuses never comes: no wait for it.
    const bool refused = !WasOpen && openDrawing(program, app, path) == DrawingOpen::Refused;
    skip([&] { program.form5().PBar3.setValue(0); });
    skip([&] { program.form5().PBar3.refresh(); });

    bool ready = false;
    for (int check = 0; check < ChoiceOpenChecks && !ready && !refused; ++check) {
        if (check > 0)
            platform::waitUntil(clock,
                                ChoiceOpenPauseMs +
                                    (choice == ChoiceDialog::Layers ? LayerChoiceExtraPauseMs : 0),
                                [&] { return drawingReady(path); });
        app = attachOnce();
        document = app ? findDocument(*app, path) : nullptr;
        if (document)
            skip([&] { document->Activate(); });
        // The user confirms the drawing once, and again while it is still loading.
        if (program.UseOpenDrawings == ListFromFiles && (check == 0 || document))
            program.runtime().msgBox("请确认第一个CAD文件已经完全打开再点击<确定>\r\n"
                                     "有时因为字体不全、显示代理等原因导致CAD不能自动完全打开",
                                     ui::mb::OkOnly | ui::mb::Information, ProgramTitle);
        ready = document && hasLayouts(*document);
    }
    if (!ready) {
        program.runtime().msgBox("第一个CAD文件没有打开，无法读取其图层和布局：\r\n" + path,
                                 ui::mb::OkOnly | ui::mb::Exclamation, ProgramTitle);
        return;
    }

    noBackgroundPlot(document);
    appendLayers(program, document);
    appendPaperLayouts(program, document);
    showChoiceDialog(choice);
    if (!WasOpen)
        skip([&] { document->Close(false, path); });

    // The CAD program back as the user left it: the drawing that was active, visible.
    if (choice == ChoiceDialog::Layers) {
        // A program that does not answer is given its time.
        app = attachOnce();
        if (!app)
            clock.sleep(2000);
    }
    if (!app || openfile.listCount() == 0)
        return;
    cad::DocumentsPtr documents = valueOr([&] { return app->Documents(); }, cad::DocumentsPtr());
    const int count = valueOr([&] { return need(documents).Count(); }, 0);
    for (int i = 0; i < count; ++i)
        skip([&] {
            cad::DocumentPtr open = documents->Item(i);
            const std::string name = fullName(need(open));
            if (choice == ChoiceDialog::Layers)
                program.runtime().msgBox(name, ui::mb::OkOnly, ProgramTitle);
            if (name == openfile.list(0))
                open->Activate();
        });
    skip([&] { app->SetVisible(true); });
}

// The title-block windows forget the layers of the previous set of drawings.
void Form1::emptyPreviousFileSet() {
    program.form2().List1.clear();
    program.form4().List1.clear();
    program.laysel().List1.clear();
}

} // namespace morvane::app

namespace morvane::titleblocks {

// "刷新": the layers of the document active in the CAD program, none of them ticked; when the
// CAD program or the drawing cannot be reached in all its tries, a box says so.
void Form4::Command7_Click() {
    if (!refreshLayers())
        runtime().msgBox("无法连接CAD或打开第一个CAD文件，图层没有刷新：\r\n" +
                             app::firstListed(program.form1()),
                         ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
}

bool Form4::refreshLayers() {
    app::Form1& form1 = program.form1();
    const std::string path = app::firstListed(form1);
    List1.clear();
    for (int attempt = 1; attempt <= app::RefreshAttempts; ++attempt) {
        cad::ApplicationPtr cad = app::attachOnce();
        if (!cad) {
            form1.ShowWaitNotice();
            if (attempt == app::ShellOpenAttempt || program.StartupDone == app::StartupFinished)
                app::shellOpen(program, path);
            continue;
        }
        cad::DocumentPtr active =
            app::valueOr([&] { return cad->ActiveDocument(); }, cad::DocumentPtr());
        if (!active || !app::hasLayouts(*active)) {
            app::shellOpen(program, path);
            platform::waitUntil(program.clock(), app::RefreshPauseMs, [] {
                cad::ApplicationPtr cad = app::attachOnce();
                cad::DocumentPtr active =
                    cad ? app::valueOr([&] { return cad->ActiveDocument(); }, cad::DocumentPtr())
                        : nullptr;
                return active && app::hasLayouts(*active);
            });
            continue;
        }
        app::noBackgroundPlot(active);
        app::appendLayers(program, active);
        app::appendAllLayouts(program, active);
        for (int row = 0; row < List1.listCount(); ++row)
            List1.setSelected(row, false);
        return true;
    }
    return false;
}

} // namespace morvane::titleblocks
