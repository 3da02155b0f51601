// Loads the layers and layouts of the first listed drawing into the title-block, layer and
// layout lists.
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "cad/full_name.h"
#include "cad/running_objects.h"
#include "platform/clock.h"
#include "titleblocks/choice_dialogs.h"
#include "titleblocks/form4.h"

namespace morvane::app {

// Opens the first listed drawing, activates it, then appends its names to the lists. Nothing is
// cleared first, so rows of an earlier load are still in form4.List1 until the repeats are dropped
// at the end.
void Form1::ListLayers() {
    titleblocks::Form4& form4 = program.form4();
    titleblocks::Form2& form2 = program.form2();
    titleblocks::laysel& laysel = program.laysel();

    std::string path = List2.listCount() > 0 ? List2.list(0) : std::string();
    if (!path.empty())
        shellOpen(program, path);
    program.clock().sleep(2000);
    cad::ApplicationPtr app =
        valueOr([] { return cad::RunningObjects::GetObject(CadProgId); }, cad::ApplicationPtr());
    if (!app)
        program.clock().sleep(1000);
    cad::DocumentPtr first =
        valueOr([&] { return need(app).ActiveDocument(); }, cad::DocumentPtr());
    // Each pass stops at the first document with exactly this path. A failed call ends only its
    // own pass, so the next one tries the activation again.
    for (int pass = 0; pass < 4; ++pass) {
        skip([&] {
            cad::DocumentsPtr documents = need(app).Documents();
            for (int i = 0; i < need(documents).Count(); ++i) {
                cad::DocumentPtr document = documents->Item(i);
                if (cad::fullName(need(document)) == path) {
                    document->Activate();
                    break;
                }
            }
        });
    }
    skip([&] { need(first).SetVariable("BACKGROUNDPLOT", cad::Variable(std::int32_t{0})); });

    // A read that fails adds nothing (rather than an empty row).
    cad::DocumentPtr active =
        valueOr([&] { return need(app).ActiveDocument(); }, cad::DocumentPtr());
    // Names are collected before any list is touched: if the read fails partway, both lists still
    // get the same names, those read so far.
    std::vector<std::string> layers;
    skip([&] {
        cad::LayersPtr all = need(active).Layers();
        for (int i = 0; i < need(all).Count(); ++i)
            layers.push_back(need(all->Item(i)).Name());
    });
    for (const std::string& layer : layers)
        form4.List1.addItem(layer);
    for (const std::string& layer : layers)
        form2.List1.addItem(layer);
    for (int row = 0; row < form2.List1.listCount(); ++row)
        form2.List1.setSelected(row, true);
    skip([&] {
        cad::LayoutsPtr layouts = need(active).Layouts();
        for (int i = 0; i < need(layouts).Count(); ++i)
            laysel.List1.addItem(need(layouts->Item(i)).Name());
    });
    // Every copy of a remembered layer is ticked, so the copy that survives has the tick too.
    // Keeping the last copy prefers the newly loaded row: a tick on an older copy is lost unless
    // that layer is remembered.
    form4.tickRememberedLayers();
    form4.dropRepeatedLayersKeepingLast();
    // An empty list has no row 0 to select, hence the skip.
    skip([&] { form4.List1.setListIndex(0); });
}

} // namespace morvane::app
