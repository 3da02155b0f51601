// The batch run's frame detection for one model-space layout: the scan lines, the line pairs,
// the candidates, the elimination and the move of the kept frames to the run's layer, on a
// generated drawing of A3 frames with 500 entities each (200 frames: 100,000 entities). The
// whole detection should stay under 2 s for 100,000 entities and grow about as n log n.

#include "app/form1.h"
#include "app/program.h"
#include "hosts/cad/server.h"
#include "hosts/pdfprinter/printer.h"
#include "hosts/sheets/spreadsheet.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "runs/batch/batch_run.h"
#include "support/dxf_builder.h"
#include "title_block_frames.h"
#include "ui/runtime.h"
#include "ui/scripted.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace morvane::runs::batch {
namespace {

namespace fs = std::filesystem;

constexpr int kEntitiesPerFrame = 500;
constexpr const char* kFrameLayer = "printok20260302083000";

// A drawing of `frames` frames, saved in `folder`.
std::string writeDrawing(const fs::path& folder, int frames) {
    drawing::DxfBuilder b;
    bench::addFrameLayers(b);
    for (int f = 0; f < frames; ++f) {
        const auto [x0, y0] = bench::frameOrigin(f);
        bench::addFrame(b, x0, y0, kEntitiesPerFrame);
    }
    const fs::path path = folder / ("frames-" + std::to_string(frames) + ".dxf");
    b.save(path);
    return path.string();
}

// The program on the built-in CAD server, with one drawing open as the drawing loop leaves it.
struct Bench {
    fs::path folder = fs::temp_directory_path() / "morvane-frame-bench";
    platform::VirtualClock clock;
    ui::ScriptedFrontEnd responder;
    ui::Runtime runtime{clock, responder};
    platform::Platform platform{clock, makeFolder("program"), makeFolder("drive")};
    hosts::cad::plot::DeviceRegistry devices;
    hosts::pdfprinter::PdfPrinter printer{platform};
    hosts::cad::CadServer server{clock, folder, devices};
    hosts::sheets::SpreadsheetStandIn spreadsheet{platform.shell};
    app::Program program{runtime, platform, spreadsheet};
    BatchRun run{program};

    explicit Bench(int frames) {
        const std::string path = writeDrawing(folder, frames);
        platform.printers.setSystemPrintersEnabled(false);
        devices.add(printer.device());
        server.shellOpen(path);
        clock.advance(hosts::cad::CadServer::kStartDelayMs);
        responder.letBoxesRun();
        program.start();
        app::Form1& f = program.form1();
        f.zhong.setValue(true);
        f.Text2.setText(kFrameLayer);
        run.acad = server.application();
        run.doc = run.acad->ActiveDocument();
        run.layout = run.doc->ActiveLayout();
        run.LayoutName = run.layout->Name();
        run.DrawingPath = path;
        for (const char* layer : {"printok100", "printok101", "20260302083000", kFrameLayer})
            run.doc->Layers()->Add(layer);
        run.LayoutStampLayer = "20260302083000";
    }
    fs::path makeFolder(const std::string& name) {
        fs::create_directories(folder / name);
        return folder / name;
    }
    // One layout pass's detection, then back to the drawing as it was.
    int detect() {
        run.doc->SendCommand("undo\rm\r");
        run.TitleBlockScan();
        run.LinePairRectangles();
        run.CandidateFrames();
        run.FrameEliminationPass();
        const std::string kept = program.form1().List3.list(program.form1().List3.listCount() - 1);
        run.doc->SendCommand("undo\rb\r");
        return std::stoi(kept);
    }
};

void BM_FrameDetection(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const int speed = static_cast<int>(state.range(1));
    Bench bench(frames);
    bench.program.form1().Sd1.setValue(speed);
    int kept = 0;
    for (auto _ : state)
        kept = bench.detect();
    if (kept != frames)
        state.SkipWithError("not every frame was found");
    state.counters["frames kept"] = kept;
    state.SetComplexityN(static_cast<std::int64_t>(frames) * kEntitiesPerFrame);
}

BENCHMARK(BM_FrameDetection)
    ->ArgsProduct({{25, 50, 100, 200}, {2}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_FrameDetection)->Args({200, 1})->Args({200, 3})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvane::runs::batch

BENCHMARK_MAIN();
