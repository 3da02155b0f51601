// Opening drawings of many block definitions (500 to 8,000, each inserted once in model space,
// as architecture drawings hold them) beside a plain strtod scan of the same file's numbers:
// reading should grow with the blocks as the scan does.

#include "drawing/dxf.h"
#include "strtod_scan.h"
#include "support/dxf_builder.h"

#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace morvane::drawing {
namespace {

const std::string& drawingText(int blocks) {
    static std::map<int, std::string> texts;
    auto [it, added] = texts.try_emplace(blocks);
    if (added) {
        DxfBuilder b;
        b.layer("WALLS", 1);
        for (int k = 0; k < blocks; ++k) {
            const std::string name = "Door-" + std::to_string(k);
            b.block(name).rect(0, 0, 900, 100, "WALLS");
            b.block(name).line(0, 0, 900, 100, "WALLS");
            b.model().insert(name, (k % 100) * 1000.0, (k / 100) * 1000.0);
        }
        it->second = b.dxf();
    }
    return it->second;
}

void BM_OpenBlocks(benchmark::State& state) {
    const std::string& text = drawingText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDxf(text).blocks.size());
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
void blockCounts(benchmark::internal::Benchmark* b) {
    for (int blocks : {500, 1000, 2000, 4000, 8000})
        b->Arg(blocks);
    b->Unit(benchmark::kMillisecond)->Iterations(5);
}
BENCHMARK(BM_OpenBlocks)->Apply(blockCounts);

// The reference: every line of the same file handed to strtod.
void BM_StrtodScanOfBlocks(benchmark::State& state) {
    const std::string& text = drawingText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::strtodScan(text));
}
BENCHMARK(BM_StrtodScanOfBlocks)->Apply(blockCounts);

} // namespace
} // namespace morvane::drawing

BENCHMARK_MAIN();
