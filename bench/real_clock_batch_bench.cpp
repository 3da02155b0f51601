// The batch run over 20 drawings of 5 model-space frames each ("模型多图", one PDF per drawing
// beside it), from OK to the report, on the real clock with the built-in hosts, beside the
// same run on the virtual clock. The virtual run does the same work and none of the waiting;
// what the real run takes beyond it is what its waits for the CAD server and the PDF printer
// cost. Target: real within 1.5 x virtual + 0.3 s per drawing.
//
// Prints the median of each over the runs (argument: runs, 3 by default) and the target.

#include "app/form1.h"
#include "hosted_program.h"
#include "platform/clock.h"
#include "support/dxf_builder.h"
#include "title_block_frames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kDrawings = 20;
constexpr int kSheets = 5;
constexpr int kEntitiesPerSheet = 500;

const fs::path& benchFolder() {
    static const fs::path folder = fs::temp_directory_path() / "morvane-real-clock-bench";
    return folder;
}

std::vector<std::string> writeDrawings() {
    const fs::path folder = benchFolder() / "drawings";
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int d = 0; d < kDrawings; ++d) {
        drawing::DxfBuilder b;
        addFrameLayers(b);
        for (int f = 0; f < kSheets; ++f) {
            auto [x0, y0] = frameOrigin(f);
            addFrame(b, x0, y0, kEntitiesPerSheet);
        }
        const fs::path path = folder / ("drawing-" + std::to_string(d) + ".dxf");
        b.save(path);
        paths.push_back(path.string());
    }
    return paths;
}

// The program on the given clock, the drawings listed for "模型多图" with their PDFs beside them.
struct Program : HostedProgram {
    Program(platform::Clock& clock, int run, const std::vector<std::string>& paths)
        : HostedProgram(clock, benchFolder() / ("run-" + std::to_string(run))) {
        app::Form1& f = program->form1();
        f.dqw.setValue(0);
        f.List2.clear();
        for (const std::string& path : paths)
            f.List2.addItem(path);
        f.modelprint.userClick();
        f.cadmulu.userClick();
    }
};

struct Run {
    double seconds = 0;
    double clockSeconds = 0; // the run's time as its own clock counted it
    int sheets = 0;
};

Run runOnce(platform::Clock& clock, int run, const std::vector<std::string>& paths) {
    Program p(clock, run, paths);
    const std::int64_t ticks = clock.tickCount();
    const auto started = std::chrono::steady_clock::now();
    p.program->form1().print.userClick();
    Run result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.clockSeconds = (clock.tickCount() - ticks) / 1000.0;
    result.sheets = p.sheetsReported();
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace
} // namespace morvane::bench

int main(int argc, char** argv) {
    using namespace morvane;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::vector<std::string> paths = bench::writeDrawings();
    std::vector<double> real, virtualRuns, virtualClock;
    int run = 0;
    for (int n = 0; n < runs; ++n) {
        // Alternating, so that the machine's load weighs on both alike.
        platform::VirtualClock vclock;
        const bench::Run v = bench::runOnce(vclock, run++, paths);
        platform::RealClock rclock;
        const bench::Run r = bench::runOnce(rclock, run++, paths);
        const int expected = bench::kDrawings * bench::kSheets;
        if (v.sheets != expected || r.sheets != expected) {
            std::fprintf(stderr, "the PDFs hold %d (virtual) and %d (real) sheets, not %d\n",
                         v.sheets, r.sheets, expected);
            return 1;
        }
        virtualRuns.push_back(v.seconds);
        virtualClock.push_back(v.clockSeconds);
        real.push_back(r.seconds);
        std::printf("run %d: real clock %.2f s, virtual clock %.2f s (its clock: %.2f s)\n", n + 1,
                    r.seconds, v.seconds, v.clockSeconds);
    }
    const double r = bench::median(real), v = bench::median(virtualRuns);
    const double target = 1.5 * v + 0.3 * bench::kDrawings;
    std::printf("%d drawings of %d sheets, medians of %d: real clock %.2f s (%.3f s/drawing), "
                "virtual clock %.2f s (%.3f s/drawing; its clock %.2f s)\n",
                bench::kDrawings, bench::kSheets, runs, r, r / bench::kDrawings, v,
                v / bench::kDrawings, bench::median(virtualClock));
    std::printf("target: real within 1.5 x virtual + 0.3 s per drawing = %.2f s: %s\n", target,
                r <= target ? "met" : "NOT met");
    return 0;
}
