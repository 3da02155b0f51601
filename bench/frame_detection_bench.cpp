// The batch run's frame detection for one model-space layout: the scan lines, the line pairs,
// the candidates, the elimination and the move of the kept frames to the run's layer, on a
// generated drawing of A3 frames with 500 entities each (200 frames: 100,000 entities). The
// whole detection should stay under 2 s for 100,000 entities and grow about as n log n.

#include "app/form1.h"
#include "app/program.h"
#include "hosts/cad/dxf_writer.h"
#include "hosts/cad/server.h"
#include "hosts/pdfprinter/printer.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "runs/batch/batch_run.h"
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
constexpr int kColumns = 20;
constexpr const char* kFrameLayer = "printok20260302083000";

// Frames in rows of 20: a border, an inner border, a title block of lines and texts, and
// drawing content of circles and short lines.
std::string writeDrawing(const fs::path& folder, int frames) {
    hosts::cad::DxfBuilder b;
    b.layer("TK", 7).layer("TEXT", 3).layer("DIM", 2);
    for (int f = 0; f < frames; ++f) {
        const double x0 = (f % kColumns) * 450.0, y0 = (f / kColumns) * 320.0;
        b.rect(x0, y0, x0 + 420, y0 + 297, "TK");
        b.rect(x0 + 25, y0 + 5, x0 + 415, y0 + 292, "TK");
        int n = 2;
        for (int k = 0; k < 8; ++k, ++n)
            b.line(x0 + 235, y0 + 5 + k * 7, x0 + 415, y0 + 5 + k * 7, "TK");
        for (int k = 0; k < 40; ++k, ++n)
            b.text(x0 + 240 + (k % 5) * 35, y0 + 7 + (k / 5) * 7, 3, "图号 A-" + std::to_string(k),
                   "TEXT");
        for (; n < kEntitiesPerFrame; ++n) {
            const double px = x0 + 30 + (n * 37 % 380), py = y0 + 60 + (n * 53 % 220);
            if (n % 3 == 0)
                b.circle(px, py, 4, "DIM");
            else
                b.line(px, py, px + 12, py + (n % 7), "DIM");
        }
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
    app::Program program{runtime, platform};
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
