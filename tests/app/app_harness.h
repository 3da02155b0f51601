#pragma once
// The program as a test runs it: the virtual clock, the scripted responder, the platform on a
// temporary program folder and drive folder, the built-in PDF printer, CAD server and
// spreadsheet, and the program itself. The program folder holds the data files a user's has.

#include "app/form1.h"
#include "app/program.h"
#include "hosts/cad/server.h"
#include "hosts/pdfprinter/printer.h"
#include "hosts/sheets/spreadsheet.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "ui/runtime.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace morvane::app::testing {

namespace fs = std::filesystem;

using tests::readBytes;
using tests::TempFolder;
using tests::writeBytes;

// The lines of a settings text, split at CR LF (a final CR LF ends the last line).
inline std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline std::string joinCrlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

struct Options {
    bool withPdfPrinter = true;
    std::vector<std::string> systemPrinters;
    // The CAD server is running (with the template drawing open) before the program starts.
    bool cadRunning = false;
    // Another front end for the windows (message boxes still go to the responder when it
    // forwards them).
    ui::FrontEnd* frontEnd = nullptr;
};

class AppHarness {
  public:
    explicit AppHarness(Options options = {})
        : programFolder_(makeFolder("program")), driveFolder_(makeFolder("drive")),
          runtime(clock, options.frontEnd ? *options.frontEnd : responder),
          platform(clock, programFolder_, driveFolder_) {
        copyDataFile("Morvane.dwg");
        copyDataFile("printlayer.dat");
        for (const auto& entry : fs::directory_iterator(MORVANE_BIN_DIR))
            if (entry.path().extension() == ".ctb")
                copyDataFile(entry.path().filename().string());
        platform.printers.setSystemPrintersEnabled(false);
        // Only processes this program started: tests side by side never end each other's.
        platform.processes.setSystemProcessesVisible(false);
        for (const std::string& name : options.systemPrinters)
            platform.printers.registerPrinter(name);
        if (options.withPdfPrinter) {
            printer = std::make_unique<hosts::pdfprinter::PdfPrinter>(platform);
            devices.add(printer->device());
        }
        devices.setSystemPrinters([this] { return platform.printers.names(); },
                                  driveFolder_ / "spool");
        server = std::make_unique<hosts::cad::CadServer>(clock, programFolder_, devices);
        server->registerWith(platform.shell);
        // DWG drawings go through the converter the build installs, as they do for a user.
        server->setDwgConverter(hosts::cad::DwgConverter::inProgramFolder(MORVANE_BIN_DIR));
        if (options.cadRunning) {
            server->shellOpen(programFile("Morvane.dwg").string());
            clock.advance(hosts::cad::CadServer::kStartDelayMs);
        }
        responder.letBoxesRun();
        program = std::make_unique<Program>(runtime, platform, spreadsheet);
    }

    fs::path programFile(const std::string& name) const { return programFolder_ / name; }
    fs::path driveFile(const std::string& name) const { return driveFolder_ / name; }
    void copyDataFile(const std::string& name) {
        fs::copy_file(fs::path(MORVANE_BIN_DIR) / name, programFile(name),
                      fs::copy_options::overwrite_existing);
    }
    void writeConfig(const std::vector<std::string>& lines) {
        platform::writeGbkFile(programFile("config.dat"), joinCrlf(lines));
    }
    std::vector<std::string> configLines() const {
        auto text = platform::readGbkFile(programFile("config.dat"));
        return text ? crlfLines(*text) : std::vector<std::string>{};
    }

    void start() { program->start(); }
    // The exit command: saves the settings and ends the program.
    void quit() { EXPECT_THROW(form1().quit.userClick(), ui::EndProgram); }

    Form1& form1() { return program->form1(); }
    std::vector<std::string> boxTexts() const { return responder.boxTexts(); }
    int boxesWithText(const std::string& text) const {
        int n = 0;
        for (const std::string& t : responder.boxTexts())
            n += t == text;
        return n;
    }

  private:
    fs::path makeFolder(const std::string& name) {
        fs::path folder = root_.path() / name;
        fs::create_directories(folder);
        return folder;
    }
    TempFolder root_{"morvane-app"};
    fs::path programFolder_;
    fs::path driveFolder_;

  public:
    platform::VirtualClock clock;
    ui::ScriptedFrontEnd responder;
    ui::Runtime runtime;
    platform::Platform platform;
    hosts::cad::plot::DeviceRegistry devices;
    std::unique_ptr<hosts::pdfprinter::PdfPrinter> printer;
    std::unique_ptr<hosts::cad::CadServer> server;
    hosts::sheets::SpreadsheetStandIn spreadsheet{platform.shell};
    std::unique_ptr<Program> program;
};

} // namespace morvane::app::testing

namespace morvane::app::testing {

// A small ASCII DXF drawing with the given layers (besides "0") and nothing drawn.
inline std::string drawingWithLayers(const std::vector<std::string>& layers) {
    std::string dxf;
    auto pair = [&dxf](int code, const std::string& value) {
        dxf += std::to_string(code) + "\r\n" + value + "\r\n";
    };
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$ACADVER");
    pair(1, "AC1009");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    pair(70, std::to_string(layers.size() + 1));
    for (const std::string& layer : std::vector<std::string>{"0"}) {
        pair(0, "LAYER");
        pair(2, layer);
        pair(70, "0");
        pair(62, "7");
        pair(6, "CONTINUOUS");
    }
    for (const std::string& layer : layers) {
        pair(0, "LAYER");
        pair(2, layer);
        pair(70, "0");
        pair(62, "1");
        pair(6, "CONTINUOUS");
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return dxf;
}

} // namespace morvane::app::testing
