/*
 * Builds the simulated environment in order of dependence: the folder, the platform over it, the
 * printer, the CAD server that is given the printer's device, and last the program that uses them.
 * The constructor returns only after the program has started, so a caller can set up its forms and
 * time a run without the start-up. The clock is borrowed and must outlive the object.
 */
#pragma once
// The program as a user has it, for the run benchmarks: on the given clock, in a folder of its
// own (removed afterwards), with the data files, the CAD server running, the PDF printer and
// the spreadsheet stand-in, started.

#include "app/program.h"
#include "hosts/cad/server.h"
#include "hosts/pdfprinter/printer.h"
#include "hosts/sheets/spreadsheet.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "ui/runtime.h"
#include "ui/scripted.h"

#include <filesystem>
#include <memory>

namespace morvane::bench {

struct HostedProgram {
    std::filesystem::path root;
    platform::Clock& clock;
    ui::ScriptedFrontEnd responder;
    // Initialised from clock and responder, so both must stay declared above it.
    ui::Runtime runtime{clock, responder};
    std::unique_ptr<platform::Platform> platform;
    hosts::cad::plot::DeviceRegistry devices;
    std::unique_ptr<hosts::pdfprinter::PdfPrinter> printer;
    std::unique_ptr<hosts::cad::CadServer> server;
    std::unique_ptr<hosts::sheets::SpreadsheetStandIn> spreadsheet;
    std::unique_ptr<app::Program> program;

    HostedProgram(platform::Clock& c, std::filesystem::path folder)
        : root(std::move(folder)), clock(c) {
        namespace fs = std::filesystem;
        // Wipes whatever the given folder holds, so pass one used for nothing else; a leftover
        // data file would also make copy_file below throw.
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
        // Waits on the given clock, so a real clock spends this delay in real time, before the
        // caller starts measuring.
        clock.sleep(hosts::cad::CadServer::kStartDelayMs);
        responder.letBoxesRun();
        spreadsheet = std::make_unique<hosts::sheets::SpreadsheetStandIn>(platform->shell);
        program = std::make_unique<app::Program>(runtime, *platform, *spreadsheet);
        program->start();
    }
    ~HostedProgram() {
        // The program goes first, while the hosts it refers to still exist; the folder's removal
        // may fail without throwing from the destructor.
        program.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    HostedProgram(const HostedProgram&) = delete;
    HostedProgram& operator=(const HostedProgram&) = delete;

    // The pages of the run's PDFs, from the report's counts.
    int sheetsReported() {
        // Entries "5" and "3" give 8, an empty list gives 0, and an entry not starting with a
        // number makes stoi throw.
        int sheets = 0;
        ui::ListBox& counts = program->form11().List2;
        for (int i = 0; i < counts.listCount(); ++i)
            sheets += std::stoi(counts.list(i));
        return sheets;
    }
};

} // namespace morvane::bench
