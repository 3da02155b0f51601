// The model run's plotting of one drawing: its model layout (with the layout choice, only when
// the choice lists its name) plotted as one sheet of the model extents, with the layer rules,
// turned when the extents are wider than high, at the chosen scale ("自适应比例" fitted to the
// extents), centred or at the offsets.
#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/windows.h"
#include "runs/single/single_run.h"

#include <cmath>
#include <optional>
#include <string>

namespace morvane::runs::single {

using app::need;
using app::skip;
using app::valueOr;

namespace {

constexpr int ModelTabOrder = 0;

// The shorter side of A4 and A3 paper, which the adaptive scale fits the model's height to;
// 0 for other papers.
double heightFittedPaperSide(const std::string& paper) {
    if (paper == "A4")
        return 210;
    if (paper == "A3")
        return 297;
    return 0;
}

} // namespace

void SingleSheetRun::ModelPlotting() {
    app::Form1& f = form1();
    app::Program& p = program_;
    batch::BatchRun& s = steps_;
    cad::Document& d = need(s.doc);
    const int layoutCount = valueOr([&] { return need(d.Layouts()).Count(); }, 0);
    cad::LayoutPtr found = s.LayoutOfTab(ModelTabOrder, layoutCount);
    if (!found)
        return;
    s.layout = found;
    cad::Layout& l = *found;
    auto foreground = [&] { d.SetVariable("BACKGROUNDPLOT", std::int32_t{0}); };
    auto paper = [&] { l.SetCanonicalMediaName(f.userpaper.text()); };
    auto styles = [&] { l.SetStyleSheet(f.cboPlotStyleTableNames.text()); };

    skip([&] { d.SetActiveLayout(found); });
    s.plot = valueOr([&] { return d.Plot(); }, cad::PlotPtr());
    skip(foreground);
    s.LayerPlotRules(true);
    skip(foreground);
    skip([&] { l.SetConfigName(f.Combo1.text()); });

    // The model space as it is, not zoomed first.
    const Extent extent = ExtentsOf(d);
    const bool turned = extent.height < extent.width;
    skip([&] { l.SetPlotRotation(turned ? 1 : 0); });
    if (turned)
        p.RotatePages[1] = 1;
    for (int n = 0; n < 10; ++n)
        skip(paper);
    skip(foreground);
    skip([&] { l.SetPaperUnits(cad::acMillimeters); });
    skip(styles);
    skip([&] { l.SetPlotType(cad::acExtents); });
    skip(styles);
    skip(paper);
    skip([&] { l.SetPaperUnits(f.haomi.value() ? cad::acMillimeters : cad::acInches); });

    // A4 and A3 fit the extents' height, whatever the orientation, in whole drawing units per
    // paper unit; a 0 is the CAD program's to refuse. Other A-size papers take the batch run's
    // rule on the shorter side; any other paper the denominator of the run's last A-size sheet.
    s.PlotScaleChoice(l, [&]() -> std::optional<double> {
        const std::string chosen = valueOr([&] { return f.cboPaperSize.text(); }, std::string());
        if (const double side = heightFittedPaperSide(chosen); side > 0) {
            s.AdaptiveScaleDenominator = std::floor(std::abs(extent.height) / side);
            return s.AdaptiveScaleDenominator;
        }
        return s.FrameAdaptiveScale(
            std::trunc(std::min(std::abs(extent.width), std::abs(extent.height))));
    });
    skip([&] { l.SetCenterPlot(true); });
    skip([&] { l.SetCenterPlot(true); });
    s.PlaceOnPaper(l);
    for (int n = 0; n < 100; ++n) {
        skip(styles);
        skip([&] { l.SetPlotWithPlotStyles(true); });
    }
    const bool taken = valueOr([&] { return need(s.plot).PlotToDevice(l.ConfigName()); }, false);
    if (taken) {
        s.DrawingPageCount = 1;
    } else {
        ++s.DrawingSheetsRefused;
        p.RotatePages[1] = 0;
    }

    output::Form5& progress = p.form5();
    const int i = s.DrawingIndex + 1;
    const int n = valueOr([&] { return f.List2.listCount(); }, 0);
    skip([&] { progress.PBar2.setValue(i); });
    skip([&] {
        progress.Label2.setCaption("总文件打印进度：第" + std::to_string(i) + "个文件/共" +
                                   std::to_string(n) + "个文件)");
    });
    skip([&] { progress.PBar2.refresh(); });
    skip([&] { progress.Label2.refresh(); });
}

} // namespace morvane::runs::single
