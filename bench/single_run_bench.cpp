// The single-sheet runs from OK to the collected PDFs, on the virtual clock: a layout run over
// one drawing of n paper-space layouts and a model run over n drawings, each sheet an A3 frame
// of 2,000 entities. Beside each, the batch run over the same content ("布局多图" over the same
// drawing, "模型多图" over the same drawings) measures what a sheet costs there. A whole run
// should grow linearly in n and cost no more per sheet than the batch run's.
//
// Counters: "ms/sheet" (wall time of the whole run per sheet) and "virtual s/sheet" (the run's
// own waits on the virtual clock per sheet).

#include "app/form1.h"
#include "app/program.h"
#include "hosted_program.h"
#include "hosts/cad/server.h"
#include "hosts/pdfprinter/printer.h"
#include "hosts/sheets/spreadsheet.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "support/dxf_builder.h"
#include "title_block_frames.h"
#include "ui/runtime.h"
#include "ui/scripted.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morvane::runs::single {
namespace {

namespace fs = std::filesystem;

constexpr int kEntitiesPerSheet = 2000;

// BatchFrames: the batch run over one drawing of n frames side by side in model space, 500
// entities each (200 frames: the 100,000 entities of the CAD benchmark's drawing).
enum class Kind { LayoutRun, ModelRun, BatchLayouts, BatchModel, BatchFrames };

const fs::path& benchFolder() {
    static const fs::path folder = fs::temp_directory_path() / "morvane-single-run-bench";
    return folder;
}

// One drawing of n paper-space layouts, or n drawings of one model-space sheet, or one drawing
// of n model-space frames; written once.
std::vector<std::string> drawings(Kind kind, int n) {
    const bool layouts = kind == Kind::LayoutRun || kind == Kind::BatchLayouts;
    const fs::path folder = benchFolder() / ((kind == Kind::BatchFrames ? "frames-"
                                              : layouts                 ? "layouts-"
                                                                        : "model-") +
                                             std::to_string(n));
    fs::create_directories(folder);
    std::vector<std::string> paths;
    auto write = [&](drawing::DxfBuilder& b, const std::string& name) {
        const fs::path path = folder / name;
        if (!fs::exists(path))
            b.save(path);
        paths.push_back(path.string());
    };
    if (kind == Kind::BatchFrames) {
        drawing::DxfBuilder b;
        bench::addFrameLayers(b);
        for (int f = 0; f < n; ++f) {
            auto [x0, y0] = bench::frameOrigin(f);
            bench::addFrame(b, x0, y0, 500);
        }
        write(b, "frames.dxf");
    } else if (layouts) {
        drawing::DxfBuilder b;
        bench::addFrameLayers(b);
        for (int t = 1; t <= n; ++t) {
            b.layout("布局" + std::to_string(t), t);
            bench::addFrame(b, 0, 0, kEntitiesPerSheet);
        }
        write(b, "layouts.dxf");
    } else {
        for (int k = 0; k < n; ++k) {
            drawing::DxfBuilder b;
            bench::addFrameLayers(b);
            bench::addFrame(b, 0, 0, kEntitiesPerSheet);
            write(b, "sheet-" + std::to_string(k) + ".dxf");
        }
    }
    return paths;
}

struct ClockHolder {
    platform::VirtualClock clock;
};

// The program as a user has it, on the virtual clock.
struct Program : ClockHolder, bench::HostedProgram {
    explicit Program(int run)
        : HostedProgram(ClockHolder::clock, benchFolder() / ("run-" + std::to_string(run))) {}
    platform::VirtualClock& clock = ClockHolder::clock;
    app::Form1& form1() { return program->form1(); }

    void choose(Kind kind, const std::vector<std::string>& paths) {
        app::Form1& f = form1();
        f.dqw.setValue(0);
        f.List2.clear();
        for (const std::string& path : paths)
            f.List2.addItem(path);
        ui::OptionButton* space = kind == Kind::LayoutRun      ? &f.layoutone
                                  : kind == Kind::ModelRun     ? &f.modelone
                                  : kind == Kind::BatchLayouts ? &f.layoutprint
                                                               : &f.modelprint;
        space->userClick();
        f.cadmulu.userClick();
    }
};

void BM_Run(benchmark::State& state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string> paths = drawings(kind, n);
    int sheets = 0;
    double virtualSeconds = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>(run++);
        program->choose(kind, paths);
        const std::int64_t started = program->clock.tickCount();
        state.ResumeTiming();

        program->form1().print.userClick();

        state.PauseTiming();
        virtualSeconds = (program->clock.tickCount() - started) / 1000.0;
        sheets = program->sheetsReported();
        program.reset();
        state.ResumeTiming();
    }
    if (sheets != n)
        state.SkipWithError(("the PDFs hold " + std::to_string(sheets) + " sheets").c_str());
    state.counters["sheets"] = sheets;
    // Seconds per thousand sheets read as milliseconds per sheet.
    state.counters["ms/sheet"] = benchmark::Counter(
        n / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["virtual s/sheet"] = virtualSeconds / n;
    state.SetComplexityN(n);
}

// Each single-sheet run is followed by the batch run over the same sheets.
const int registered = [] {
    const std::pair<const char*, Kind> runs[] = {{"layout_run", Kind::LayoutRun},
                                                 {"batch_layouts", Kind::BatchLayouts},
                                                 {"model_run", Kind::ModelRun},
                                                 {"batch_model", Kind::BatchModel}};
    for (const auto& [name, kind] : runs)
        benchmark::RegisterBenchmark((std::string("BM_Run/") + name).c_str(), BM_Run, kind)
            ->Arg(10)
            ->Arg(25)
            ->Arg(50)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->Complexity(benchmark::oN);
    return 0;
}();
// "布局多图" over many layouts: a sheet should cost about as much at 200 layouts as at 10 (each
// layout's steps look at that layout's entities only).
BENCHMARK_CAPTURE(BM_Run, batch_many_layouts, Kind::BatchLayouts)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);
// The batch run over the drawing of the CAD benchmark: 200 frames, 100,000 entities.
BENCHMARK_CAPTURE(BM_Run, batch_frames, Kind::BatchFrames)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
} // namespace morvane::runs::single

BENCHMARK_MAIN();
