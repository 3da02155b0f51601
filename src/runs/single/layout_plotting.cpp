// The layout run's plotting of one drawing: the main window's plot settings written into every
// layout, then each paper-space layout plotted as one sheet in tab order (or only the layouts
// chosen in the layout choice, by name), turned when its extents are wider than high.
#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/windows.h"
#include "runs/single/single_run.h"
#include "titleblocks/choice_dialogs.h"

#include <algorithm>
#include <string>

namespace morvane::runs::single {

using app::metOrFailed;
using app::need;
using app::skip;
using app::valueOr;

namespace {

constexpr int PaperSpace = 0;

} // namespace

SingleSheetRun::Extent SingleSheetRun::ExtentsOf(cad::Document& doc) const {
    const cad::Point3 max = app::pointVariable(doc, "EXTMAX");
    const cad::Point3 min = app::pointVariable(doc, "EXTMIN");
    return {max.x - min.x, max.y - min.y};
}

void SingleSheetRun::LayoutPlotting() {
    app::Form1& f = form1();
    app::Program& p = program_;
    batch::BatchRun& s = steps_;
    cad::Application& acad = need(s.acad);
    cad::Document& d = need(s.doc);

    skip([&] { acad.ZoomExtents(); });
    skip([&] { d.SetVariable("BACKGROUNDPLOT", std::int32_t{0}); });
    skip([&] { d.SetActiveSpace(PaperSpace); });
    s.plot = valueOr([&] { return d.Plot(); }, cad::PlotPtr());

    cad::LayoutsPtr layouts = valueOr([&] { return d.Layouts(); }, cad::LayoutsPtr());
    const int count = valueOr([&] { return need(layouts).Count(); }, 0);
    auto layoutAt = [&](int k) {
        return valueOr([&] { return need(layouts).Item(k); }, cad::LayoutPtr());
    };
    // Every layout, the model layout and the unplotted ones included, keeps these settings.
    for (int k = 0; k < count; ++k) {
        cad::LayoutPtr item = layoutAt(k);
        if (!item)
            continue;
        cad::Layout& l = *item;
        skip([&] { l.SetConfigName(f.Combo1.text()); });
        skip([&] { l.SetStyleSheet(f.cboPlotStyleTableNames.text()); });
        skip([&] { l.SetCanonicalMediaName(f.userpaper.text()); });
        skip([&] { l.SetPaperUnits(cad::acMillimeters); });
        skip([&] { l.SetCenterPlot(true); });
        s.PlotScaleChoice(l, [] { return std::optional<double>(); });
    }

    // With the layout choice, a layout is plotted when its name was chosen, wherever it stands
    // in this drawing's tabs; the page count is that of this drawing's chosen layouts.
    const bool chosenOnly = f.layselect.value() == 1;
    titleblocks::laysel& choice = p.laysel();
    auto chosen = [&](const cad::LayoutPtr& item) {
        return choice.layoutChosen(valueOr([&] { return item->Name(); }, std::string()));
    };
    p.CurrentSheetCount = count - 1;
    if (chosenOnly) {
        int chosenHere = 0;
        for (int k = 0; k < count; ++k)
            if (cad::LayoutPtr item = layoutAt(k);
                item && valueOr([&] { return item->TabOrder(); }, 0) > 0 && chosen(item))
                ++chosenHere;
        p.CurrentSheetCount = std::min(p.CurrentSheetCount, chosenHere);
    }
    // The tab positions taken up so far, for the progress texts; the picked layouts the device
    // took so far, whose number is the page a picked sheet gets.
    int LayoutProgressCount = 0;
    PlottedPickedCount = 0;
    for (int t = 1; t <= count - 1; ++t) {
        for (int k = 0; k < count; ++k) {
            cad::LayoutPtr item = layoutAt(k);
            if (!item || !metOrFailed([&] { return item->TabOrder() == t; }))
                continue;
            if (!chosenOnly || chosen(item))
                PlotLayoutSheet(item, t, chosenOnly);
            if (!chosenOnly || LayoutProgressCount < p.CurrentSheetCount)
                ++LayoutProgressCount;
            ShowLayoutProgress(LayoutProgressCount);
        }
    }
}

// One layout as one sheet, page after the pages the device took so far.
void SingleSheetRun::PlotLayoutSheet(const cad::LayoutPtr& item, int tabOrder, bool picked) {
    app::Program& p = program_;
    batch::BatchRun& s = steps_;
    cad::Document& d = need(s.doc);
    cad::Layout& l = *item;
    const std::string name = valueOr([&] { return l.Name(); }, std::string());
    s.layout = item;
    skip([&] { d.SetActiveLayout(item); });
    skip([&] { need(s.acad).ZoomExtents(); });

    const Extent extent = ExtentsOf(d);
    const int page = (picked ? PlottedPickedCount : s.DrawingPageCount) + 1;
    const bool turned = extent.height < extent.width;
    const bool recorded = turned && tabOrder <= app::LastRotatePage;
    skip([&] { l.SetPlotRotation(turned ? 1 : 0); });
    if (recorded)
        p.RotatePages[tabOrder] = static_cast<std::int16_t>(page);
    skip([&] { l.SetCenterPlot(true); });
    if (picked) {
        skip([&] { d.SetVariable("BACKGROUNDPLOT", std::int32_t{0}); });
        skip([&] { l.SetCenterPlot(true); });
    }
    skip([&] { need(s.plot).SetLayoutsToPlot({name}); });
    const bool taken = valueOr([&] { return need(s.plot).PlotToDevice(l.ConfigName()); }, false);
    if (taken) {
        s.DrawingPageCount = page;
        if (picked)
            PlottedPickedCount = page;
        return;
    }
    ++s.DrawingSheetsRefused;
    if (recorded)
        p.RotatePages[tabOrder] = 0;
}

void SingleSheetRun::ShowLayoutProgress(int LayoutProgressCount) {
    output::Form5& progress = program_.form5();
    const int sheets = program_.CurrentSheetCount;
    const int i = steps_.DrawingIndex + 1;
    const int n = valueOr([&] { return form1().List2.listCount(); }, 0);
    const std::string taken = std::to_string(LayoutProgressCount), total = std::to_string(sheets);
    // Without sheets to plot the fraction cannot be formed: the bar keeps its value.
    if (sheets != 0)
        skip([&] { progress.PBar1.setValue(static_cast<float>(LayoutProgressCount) / sheets); });
    skip([&] {
        progress.Label1.setCaption("当前文件打印进度：" + taken + "/" + total + "－－(第" + taken +
                                   "页/共需要列印" + total + "页）");
    });
    skip([&] { progress.Label1.refresh(); });
    skip([&] { progress.PBar1.refresh(); });
    skip([&] { progress.PBar2.setMin(0); });
    skip([&] { progress.PBar2.setMax(1); });
    if (n != 0)
        skip([&] { progress.PBar2.setValue(static_cast<double>(i) / n); });
    const std::string drawing = std::to_string(i), drawings = std::to_string(n);
    skip([&] {
        progress.Label2.setCaption("总文件打印进度：" + drawing + "/" + drawings + "－－(第" +
                                   drawing + "个文件/共" + drawings + "个文件)");
    });
    skip([&] { progress.PBar2.refresh(); });
    skip([&] { progress.Label2.refresh(); });
}

} // namespace morvane::runs::single
