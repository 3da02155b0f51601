// The batch run over 20 drawings of 5 model-space frames each ("模型多图", one PDF per drawing
// beside it), from OK to the report, on the real clock with the built-in hosts, beside the
// same run on the virtual clock. The virtual run does the same work and none of the waiting;
// what the real run takes beyond it is what its waits for the CAD server and the PDF printer
// cost. Target: real within 1.5 x virtual + 0.3 s per drawing.
//
// Prints the median of each over the runs (argument: runs, 3 by default) and the target.

#include "app/form1.h"
#include "app/program.h"
#include "drawing/dxf_writer.h"
#include "hosts/cad/server.h"
#include "hosts/pdfprinter/printer.h"
#include "hosts/sheets/spreadsheet.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "title_block_frames.h"
#include "ui/runtime.h"
#include "ui/scripted.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

// The program as a user has it, on the given clock: the CAD server running, the PDF printer,
// the data files.
struct Program {
    fs::path root;
    platform::Clock& clock;
    ui::ScriptedFrontEnd responder;
    ui::Runtime runtime{clock, responder};
    std::unique_ptr<platform::Platform> platform;
    hosts::cad::plot::DeviceRegistry devices;
    std::unique_ptr<hosts::pdfprinter::PdfPrinter> printer;
    std::unique_ptr<hosts::cad::CadServer> server;
    std::unique_ptr<hosts::sheets::SpreadsheetStandIn> spreadsheet;
    std::unique_ptr<app::Program> program;

    Program(platform::Clock& c, int run)
        : root(benchFolder() / ("run-" + std::to_string(run))), clock(c) {
        fs::remove_all(root);
        const fs::path programFolder = root / "program", drive = root / "drive";
        fs::create_directories(programFolder);
        fs::create_directories(drive);
        for (const auto& entry : fs::directory_iterator(MORVANE_BIN_DIR))
            if (entry.is_regular_file() &&
                (entry.path().extension() == ".ctb" || entry.path().filename() == "Morvane.dwg" ||
                 entry.path().filename() == "printlayer.dat"))
                fs::copy_file(entry.path(), programFolder / entry.path().filename());
        platform = std::make_unique<platform::Platform>(clock, programFolder, drive);
        platform->printers.setSystemPrintersEnabled(false);
        platform->processes.setSystemProcessesVisible(false);
        printer = std::make_unique<hosts::pdfprinter::PdfPrinter>(*platform);
        devices.add(printer->device());
        server = std::make_unique<hosts::cad::CadServer>(clock, programFolder, devices);
        server->registerWith(platform->shell);
        server->shellOpen((programFolder / "Morvane.dwg").string());
        clock.sleep(hosts::cad::CadServer::kStartDelayMs);
        responder.letBoxesRun();
        spreadsheet = std::make_unique<hosts::sheets::SpreadsheetStandIn>(platform->shell);
        program = std::make_unique<app::Program>(runtime, *platform, *spreadsheet);
        program->start();
    }
    ~Program() {
        program.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void choose(const std::vector<std::string>& paths) {
        app::Form1& f = program->form1();
        f.dqw.setValue(0);
        f.List2.clear();
        for (const std::string& path : paths)
            f.List2.addItem(path);
        f.modelprint.userClick();
        f.cadmulu.userClick();
    }
    int sheetsReported() {
        int sheets = 0;
        ui::ListBox& counts = program->form11().List2;
        for (int i = 0; i < counts.listCount(); ++i)
            sheets += std::stoi(counts.list(i));
        return sheets;
    }
};

struct Run {
    double seconds = 0;
    double clockSeconds = 0; // the run's time as its own clock counted it
    int sheets = 0;
};

Run runOnce(platform::Clock& clock, int run, const std::vector<std::string>& paths) {
    Program p(clock, run);
    p.choose(paths);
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
