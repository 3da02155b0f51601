// Plotting speed: one A1 sheet of a drawing with 10,000 entities, and a drawing of many sheets
// plotted sheet by sheet, whose cost per sheet must not grow with the drawing.

#include "drawing/model.h"
#include "drawing/spatial_index.h"
#include "hosts/cad/plot/plotter.h"
#include "hosts/cad/plot/render.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace morvane::hosts::cad;
using namespace morvane::hosts::cad::plot;

class Generator {
  public:
    Generator() {
        doc_.layers.push_back(Layer{"0", 7});
        doc_.layers.push_back(Layer{"TK", 7});
        doc_.layers.push_back(Layer{"DIM", 1});
        Block model{doc_.newHandle(), "*Model_Space"};
        Layout layout{doc_.newHandle(), "Model", 0, model.handle};
        model.layout = layout.handle;
        model_ = model.handle;
        doc_.blocks.push_back(model);
        doc_.layouts.push_back(layout);
        Block bolt{doc_.newHandle(), "BOLT"};
        doc_.blocks.push_back(bolt);
        boltBlock_ = bolt.handle;
        add(boltBlock_, circle({0, 0}, 3));
        add(boltBlock_, line({-4, 0}, {4, 0}));
        add(boltBlock_, line({0, -4}, {0, 4}));
    }

    const Document& document() const { return doc_; }
    const Layout& layout() const { return doc_.layouts.front(); }

    // An 841 x 594 frame at (x, y) holding `count` entities in the proportions of a typical
    // detailed sheet: out of every 16, seven lines, two polylines, a circle, an arc, two
    // texts (one Chinese), an insert of a small block (a circle and two lines), a solid and a
    // dimension-layer line. `hatches` of them, spread evenly, are 40 x 25 hatches instead: one
    // in four solid, the others of 45-degree lines 3.175 apart.
    void sheet(double x, double y, int count, int hatches = 0) {
        add(model_, rectangle(x, y, x + 841, y + 594, "TK"));
        std::uniform_real_distribution<double> u(0, 1);
        const int every = hatches > 0 ? (count - 1) / hatches : 0;
        for (int i = 1, made = 0; i < count; ++i) {
            const Vec3 p{x + 20 + 800 * u(random_), y + 20 + 550 * u(random_)};
            if (every > 0 && i % every == 0 && made < hatches) {
                add(model_, hatch(p, made++ % 4 == 0));
                continue;
            }
            switch (i % 16) {
            case 0:
            case 1:
                add(model_, rectangle(p.x, p.y, p.x + 15, p.y + 8, "0"));
                break;
            case 2:
                add(model_, circle(p, 2 + 5 * u(random_)));
                break;
            case 3:
                add(model_, entity(Arc{p, 6, 30, 250}));
                break;
            case 4:
                add(model_, text(p, "零件 A-" + std::to_string(i)));
                break;
            case 5:
                add(model_, text(p, "M12x1.5"));
                break;
            case 6: {
                Insert insert;
                insert.block = "BOLT";
                insert.position = p;
                insert.rotation = 45;
                add(model_, entity(insert));
                break;
            }
            case 7:
                add(model_, entity(Solid{{{p, Vec3{p.x + 4, p.y}, Vec3{p.x, p.y + 4},
                                           Vec3{p.x + 4, p.y + 4}}}}));
                break;
            case 8:
                add(model_, line(p, {p.x, p.y + 40}, "DIM"));
                break;
            default:
                add(model_, line(p, {p.x + 30 * u(random_), p.y + 20 * u(random_)}));
                break;
            }
        }
    }

    // As sheet(), but every other entity a text: lines of Chinese and Latin, narrowed ones and
    // multiline notes that wrap, centre their title and slant a line, in a style of width
    // factor 0.7.
    void textSheet(double x, double y, int count) {
        if (!doc_.findTextStyle("HZ")) {
            TextStyle style;
            style.name = "HZ";
            style.font = "txt.shx";
            style.bigFont = "gbcbig.shx";
            style.widthFactor = 0.7;
            doc_.textStyles.push_back(style);
        }
        sheet(x, y, count / 2);
        std::uniform_real_distribution<double> u(0, 1);
        for (int i = 0; i < count / 2; ++i) {
            const Vec3 p{x + 20 + 800 * u(random_), y + 20 + 550 * u(random_)};
            switch (i % 4) {
            case 0:
                add(model_, text(p, "零件 A-" + std::to_string(i)));
                break;
            case 1:
                add(model_, text(p, "M12x1.5 GB/T 5783"));
                break;
            case 2: {
                Entity e = text(p, "图号 " + std::to_string(i) + " 比例 1:100");
                e.get<Text>()->widthFactor = 0.8;
                add(model_, std::move(e));
                break;
            }
            default: {
                MText m;
                m.position = p;
                m.height = 3.5;
                m.width = 60;
                m.style = "HZ";
                m.text = "\\pxqc;技术要求\\P\\pxql;1. 未注倒角均为C1，锐边倒钝。\\P{\\Q15;2. "
                         "Surface finish Ra 3.2 unless noted.}";
                add(model_, entity(std::move(m)));
                break;
            }
            }
        }
    }

  private:
    void add(Handle owner, Entity e) {
        e.handle = doc_.newHandle();
        e.owner = owner;
        doc_.blockByHandle(owner)->entities.push_back(e.handle);
        doc_.entities.insert(std::move(e));
    }
    static Entity entity(Geometry geometry, const char* layer = "0") {
        Entity e;
        e.geometry = std::move(geometry);
        e.layer = layer;
        return e;
    }
    static Entity line(Vec3 a, Vec3 b, const char* layer = "0") {
        return entity(Line{a, b}, layer);
    }
    static Entity rectangle(double x0, double y0, double x1, double y1, const char* layer) {
        LwPolyline p;
        p.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        p.closed = true;
        return entity(std::move(p), layer);
    }
    static Entity circle(Vec3 c, double r) { return entity(Circle{c, r}); }
    static Entity hatch(Vec3 at, bool solid) {
        Hatch h;
        h.points = {at, {at.x + 40, at.y}, {at.x + 40, at.y + 25}, {at.x, at.y + 25}};
        h.loopStarts = {0};
        h.solidFill = solid;
        if (!solid)
            h.pattern = {HatchLine{45, {0, 0}, {-2.245064, 2.245064}, {}}};
        return entity(std::move(h));
    }
    static Entity text(Vec3 at, std::string content) {
        Text t;
        t.position = at;
        t.alignPoint = at;
        t.text = std::move(content);
        t.height = 3.5;
        return entity(std::move(t));
    }

    Document doc_;
    Handle model_ = 0;
    Handle boltBlock_ = 0;
    std::mt19937 random_{42};
};

PlotSettings sheetSettings(double x, double y) {
    PlotSettings s;
    s.configName = "bench";
    s.canonicalMediaName = "ISO_A1_(841.00_x_594.00_MM)";
    s.styleSheet = "monochrome.ctb";
    s.plotType = PlotType::Window;
    s.windowLowerLeft = {x, y};
    s.windowUpperRight = {x + 841, y + 594};
    s.centerPlot = true;
    return s;
}

std::filesystem::path scratchPdf() {
    return std::filesystem::temp_directory_path() /
           ("morvane-plot-bench-" + std::to_string(::getpid()) + ".pdf");
}

// One A1 sheet of 10,000 entities: composed and written as a PDF page; as many of them
// hatches as the argument says (a hundred must cost less than twice the sheet without).
// The sheet at the origin composed and written as a PDF page, once per iteration.
void plotTheSheet(benchmark::State& state, const Generator& drawing) {
    const auto pdf = scratchPdf();
    for (auto _ : state) {
        const PlotPage page =
            composePage({drawing.document(), drawing.layout(), "bench.dwg"}, sheetSettings(0, 0));
        benchmark::DoNotOptimize(renderPdf({page}, pdf));
    }
    std::filesystem::remove(pdf);
    state.counters["entities"] = 10000;
}

void BM_PlotA1Sheet(benchmark::State& state) {
    Generator drawing;
    drawing.sheet(0, 0, 10000, static_cast<int>(state.range(0)));
    plotTheSheet(state, drawing);
    state.counters["hatches"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PlotA1Sheet)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// One A1 sheet of 10,000 entities, half of them texts, measured by the plot font and laid out
// (wrapped, aligned, narrowed) as they are drawn.
void BM_PlotA1SheetOfTexts(benchmark::State& state) {
    Generator drawing;
    drawing.textSheet(0, 0, 10000);
    plotTheSheet(state, drawing);
}
BENCHMARK(BM_PlotA1SheetOfTexts)->Unit(benchmark::kMillisecond);

// Every sheet of a drawing of N sheets in a row, plotted one by one (each its own PDF, as a
// printer gets them); the model-space index is built once per drawing state.
void BM_PlotSheetBySheet(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    Generator drawing;
    for (int k = 0; k < sheets; ++k)
        drawing.sheet(k * 1000.0, 0, 500);
    const auto pdf = scratchPdf();
    for (auto _ : state) {
        const SpatialIndex index =
            SpatialIndex::of(drawing.document(), *drawing.document().modelSpace());
        for (int k = 0; k < sheets; ++k) {
            const PlotPage page =
                composePage({drawing.document(), drawing.layout(), "bench.dwg",
                             [&](const Box& b) { return index.handlesMeeting(b); }},
                            sheetSettings(k * 1000.0, 0));
            benchmark::DoNotOptimize(renderPdf({page}, pdf));
        }
    }
    std::filesystem::remove(pdf);
    state.SetComplexityN(sheets);
    state.counters["per_sheet"] = benchmark::Counter(
        sheets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlotSheetBySheet)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
