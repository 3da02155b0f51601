// Reading the generated 100,000-entity drawing of the CAD benchmark: the reader beside the
// cost of a plain strtod scan of the same file's numbers (the least any reader pays), an undo
// mark of the open drawing, and (with --peak FILE) the peak memory of reading one drawing in
// a process of its own, against the file's size.

#include "cad/running_objects.h"
#include "drawing/dxf.h"
#include "hosts/cad/server.h"
#include "platform/clock.h"
#include "strtod_scan.h"
#include "support/dxf_builder.h"
#include "title_block_frames.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace morvane::drawing {
namespace {

constexpr int kFrames = 200;
constexpr int kEntities = 100000;

const std::string& drawingPath() {
    static const std::string path = [] {
        auto p = (std::filesystem::temp_directory_path() / "morvane-read-bench.dxf").string();
        DxfBuilder b;
        bench::addFrameLayers(b);
        for (int f = 0; f < kFrames; ++f) {
            auto [x0, y0] = bench::frameOrigin(f);
            bench::addFrame(b, x0, y0, kEntities / kFrames);
        }
        b.save(p);
        return p;
    }();
    return path;
}

std::string content() {
    std::ifstream in(drawingPath(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void BM_ReadDrawing(benchmark::State& state) {
    const std::string text = content();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDxf(text).entities.size());
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: every line of the file handed to strtod, as a reader that did nothing else
// would.
void BM_StrtodScanOfTheSameFile(benchmark::State& state) {
    const std::string text = content();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::strtodScan(text));
}
BENCHMARK(BM_StrtodScanOfTheSameFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoMark(benchmark::State& state) {
    platform::VirtualClock clock;
    hosts::cad::plot::DeviceRegistry devices;
    hosts::cad::CadServer server{clock, std::filesystem::temp_directory_path(), devices};
    server.shellOpen(drawingPath());
    clock.advance(hosts::cad::CadServer::kStartDelayMs);
    auto doc = morvane::cad::RunningObjects::GetObject(hosts::cad::CadServer::kProgId)
                   ->Documents()
                   ->Open(drawingPath());
    for (auto _ : state)
        doc->SendCommand("undo\rm\r");
    state.counters["entities"] = doc->ModelSpace()->Count();
}
BENCHMARK(BM_UndoMark)->Unit(benchmark::kMillisecond)->Iterations(20);

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reads one drawing and prints its size and the reading's peak memory.
int peakMemory(const char* path) {
    const long before = peakKb();
    const Document d = readDxf(path);
    const long after = peakKb();
    const double size = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    std::printf("file %.1f MB, %zu entities, peak RSS %.1f MB (%.1f MB before reading): "
                "%.2f times the file size\n",
                size / 1024, d.entities.size(), after / 1024.0, before / 1024.0, after / size);
    return 0;
}

} // namespace
} // namespace morvane::drawing

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return morvane::drawing::peakMemory(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--write") == 0) {
        std::puts(morvane::drawing::drawingPath().c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
