// What the budgets of hostile drawings cost on the real clock (the tests count the work; the
// time is measured here): a page of blocks nested 8 deep, each inserting the one below 10 times
// (10^8 lines), given up at the page's budget; and the boxes of a self-insert, a chain 1,000
// deep and blocks that fan out twofold over 40 levels, each walk ended at its budget.

#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "hosts/cad/plot/plotter.h"
#include "support/dxf_builder.h"
#include "support/hostile_nesting_dxf.h"

#include <benchmark/benchmark.h>
#include <string>

namespace morvane::hosts::cad::plot {
namespace {

using drawing::DxfBuilder;

drawing::Document fanningInserts() {
    DxfBuilder b;
    b.block("B0").line(0, 0, 1, 1);
    for (int level = 1; level <= 8; ++level)
        for (int k = 0; k < 10; ++k)
            b.block("B" + std::to_string(level))
                .insert("B" + std::to_string(level - 1), k * 0.1, 0);
    b.model().insert("B8", 0, 0);
    b.model().rect(0, 0, 2, 2);
    return drawing::parseDxf(b.dxf());
}

void BM_PageOfFanningInsertsGivesUp(benchmark::State& state) {
    const drawing::Document document = fanningInserts();
    PlotSettings settings;
    settings.configName = "pdfFactory Pro";
    settings.canonicalMediaName = "ISO_A4_(210.00_x_297.00_MM)";
    settings.plotType = PlotType::Window;
    settings.windowLowerLeft = {0, 0};
    settings.windowUpperRight = {2, 2};
    settings.centerPlot = true;
    long visited = 0;
    for (auto _ : state) {
        bool overBudget = false;
        benchmark::DoNotOptimize(composePage({document, *document.modelLayout(), "bomb.dwg"},
                                             settings, &overBudget, &visited));
        if (!overBudget)
            state.SkipWithError("the page was not given up");
    }
    state.counters["entities visited"] = static_cast<double>(visited);
}
BENCHMARK(BM_PageOfFanningInsertsGivesUp)->Unit(benchmark::kMillisecond);

void BM_BoxesOfHostileNesting(benchmark::State& state) {
    DxfBuilder b = tests::hostileNesting();
    const std::string text = b.dxf();
    for (auto _ : state) {
        const drawing::Document d = drawing::parseDxf(text);
        for (drawing::Handle h : d.modelSpace()->entities)
            benchmark::DoNotOptimize(drawing::boundingBox(d, *d.entity(h)));
    }
}
BENCHMARK(BM_BoxesOfHostileNesting)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvane::hosts::cad::plot

BENCHMARK_MAIN();
