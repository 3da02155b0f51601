// The CAD server on a large drawing: 200 title-block frames in model space, 100,000 entities
// in all. Opening it, and the crossing selections along scan lines that the title-block scan
// makes, must each stay under a second; peak memory is reported.

#include "cad/running_objects.h"
#include "hosts/cad/server.h"
#include "platform/clock.h"
#include "support/dxf_builder.h"
#include "title_block_frames.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sys/resource.h>

namespace morvane::hosts::cad {
namespace {

constexpr int kFrames = 200;
constexpr int kEntities = 100000;

// A3 frames in a grid of 20 x 10, 500 entities per frame. With `asBlocks` each frame is an insert
// of one block of those 500 entities.
std::string writeDrawing(bool asBlocks) {
    auto path = (std::filesystem::temp_directory_path() /
                 (asBlocks ? "morvane-bench-blocks.dxf" : "morvane-bench.dxf"))
                    .string();
    DxfBuilder b;
    bench::addFrameLayers(b);
    const int perFrame = kEntities / kFrames;
    for (int f = 0; f < kFrames; ++f) {
        auto [x0, y0] = bench::frameOrigin(f);
        if (asBlocks) {
            b.model().insert("A3", x0, y0, 1, 1, 0, "TK");
            if (f > 0)
                continue;
            b.block("A3");
            x0 = y0 = 0;
        }
        bench::addFrame(b, x0, y0, perFrame);
    }
    b.save(path);
    return path;
}

const std::string& drawingPath(bool asBlocks = false) {
    static const std::string flat = writeDrawing(false);
    static const std::string blocks = writeDrawing(true);
    return asBlocks ? blocks : flat;
}

struct Server {
    platform::VirtualClock clock;
    plot::DeviceRegistry devices;
    CadServer server{clock, std::filesystem::temp_directory_path(), devices};
    morvane::cad::DocumentPtr open(bool asBlocks = false) {
        if (!server.running()) {
            server.shellOpen(drawingPath(asBlocks));
            clock.advance(CadServer::kStartDelayMs);
        }
        return morvane::cad::RunningObjects::GetObject(CadServer::kProgId)
            ->Documents()
            ->Open(drawingPath(asBlocks));
    }
};

void setPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OpenDrawing(benchmark::State& state) {
    drawingPath();
    for (auto _ : state) {
        Server s;
        auto doc = s.open();
        benchmark::DoNotOptimize(doc->ModelSpace()->Count());
        doc->Close(false);
    }
    setPeakMemory(state);
}
BENCHMARK(BM_OpenDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 vertical then 1,000 horizontal scan lines over the extents, with the type filter of
// the title-block scan; the spatial index is built by the first line, inside the timing.
void BM_ScanLines(benchmark::State& state) {
    Server s;
    auto doc = s.open(state.range(0) != 0);
    namespace ac = morvane::cad;
    const std::vector<int> codes = {-4, 0, 0, 0, 0, 0, 0, -4};
    const std::vector<std::string> values = {"<Or",  "insert",   "*POLY*", "*face",
                                             "line", "viewport", "region", "OR>"};
    auto lo = std::get<ac::Point3>(doc->GetVariable("EXTMIN"));
    auto hi = std::get<ac::Point3>(doc->GetVariable("EXTMAX"));
    long hits = 0;
    for (auto _ : state) {
        doc->SendCommand("undo\rm\r"); // a fresh index per round, as after each layout's undo
        doc->SendCommand("undo\rb\r");
        for (int d = 0; d < 2; ++d)
            for (int a = 0; a < 1000; ++a) {
                auto sets = doc->SelectionSets();
                auto set = sets->Add("p1p2");
                double t = a / 1000.0;
                ac::Point3 p1 = d == 0 ? ac::Point3{lo.x + t * (hi.x - lo.x), lo.y, lo.z}
                                       : ac::Point3{lo.x, lo.y + t * (hi.y - lo.y), lo.z};
                ac::Point3 p2 =
                    d == 0 ? ac::Point3{p1.x, hi.y, lo.z} : ac::Point3{hi.x, p1.y, lo.z};
                set->Select(ac::acSelectionSetCrossing, p1, p2, codes, values);
                hits += set->Count();
                set->Delete();
            }
    }
    state.counters["hits_per_round"] = static_cast<double>(hits) / state.iterations();
    setPeakMemory(state);
}
// Argument 0: the frames' entities in model space; 1: each frame an insert of a block.
BENCHMARK(BM_ScanLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace morvane::hosts::cad

BENCHMARK_MAIN();
