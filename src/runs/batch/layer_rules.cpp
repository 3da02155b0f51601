// Which layers take part in the plots. The batch run changes only the layers' plot flags, and
// the undo back at the end of its layout pass gives every layer its own flag again; the model
// single-sheet run also freezes "printX" and leaves its changes in the drawing.

#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "runs/batch/batch_run.h"
#include "titleblocks/choice_dialogs.h"

#include <string>

namespace morvane::runs::batch {

using app::need;
using app::skip;
using app::valueOr;

namespace {

// A layer of this name never plots.
constexpr const char* ReservedLayer = "printX";

// The first layer of that exact name; the walk stops there.
cad::LayerPtr firstLayerNamed(cad::Document& doc, const std::string& name) {
    int count = valueOr([&] { return doc.Layers()->Count(); }, 0);
    for (int i = 0; i < count; ++i) {
        cad::LayerPtr layer = valueOr([&] { return doc.Layers()->Item(i); }, cad::LayerPtr());
        if (layer && valueOr([&] { return layer->Name(); }, std::string()) == name)
            return layer;
    }
    return nullptr;
}

void setFirstPlottable(cad::Document& doc, const std::string& name, bool plottable) {
    if (cad::LayerPtr layer = firstLayerNamed(doc, name))
        skip([&] { layer->SetPlottable(plottable); });
}

// Layers the user left unticked in the layer choice do not plot.
void applyLayerChoice(cad::Document& doc, ui::ListBox& choice) {
    int count = valueOr([&] { return doc.Layers()->Count(); }, 0);
    int rows = valueOr([&] { return choice.listCount(); }, 0);
    for (int i = 0; i < count; ++i) {
        cad::LayerPtr layer = valueOr([&] { return doc.Layers()->Item(i); }, cad::LayerPtr());
        if (!layer)
            continue;
        std::string name = valueOr([&] { return layer->Name(); }, std::string());
        for (int row = 0; row < rows; ++row) {
            bool unticked = !valueOr([&] { return choice.selected(row); }, true);
            if (unticked && valueOr([&] { return choice.list(row); }, std::string()) == name)
                skip([&] { layer->SetPlottable(false); });
        }
    }
}

} // namespace

void BatchRun::LayerPlotRules(bool freezeReserved) {
    app::Form1& f = form1();
    if (!doc)
        return;
    cad::Document& d = *doc;
    if (freezeReserved)
        if (cad::LayerPtr reserved = firstLayerNamed(d, ReservedLayer))
            skip([&] { reserved->SetFreeze(true); });
    if (f.Check3.value() == 1)
        applyLayerChoice(d, program().form2().List1);
    setFirstPlottable(d, ReservedLayer, false);
    const std::string printLayer = valueOr([&] { return f.Text2.text(); }, std::string());
    if (f.printlayeroff.value())
        setFirstPlottable(d, printLayer, false);
    if (f.printlayeron.value())
        setFirstPlottable(d, printLayer, true);
    skip([&] { d.SetVariable("BACKGROUNDPLOT", std::int32_t{0}); });
}

} // namespace morvane::runs::batch
