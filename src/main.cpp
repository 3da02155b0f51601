// The composition root: the real clock, the operating system's services, the built-in CAD
// server with its plot devices, the built-in PDF printer and spreadsheet, the control runtime with
// its Qt front end, and then the program, whose main window's Load runs the start-up. Ending the
// program, or a fault of its own, unwinds to here.

#include "app/program.h"
#include "hosts/cad/plot/devices.h"
#include "hosts/cad/qt/pick_dialog.h"
#include "hosts/cad/server.h"
#include "hosts/pdfprinter/printer.h"
#include "hosts/pdfprinter/qt/printer_window.h"
#include "hosts/sheets/spreadsheet.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "ui/qt/qt_front_end.h"
#include "ui/runtime.h"

#include <QApplication>

#include <cstddef>
#include <filesystem>
#include <memory>

namespace {

using namespace morvane;
namespace fs = std::filesystem;

// The CAD server journals every call that matters; a long session keeps only its last lines.
constexpr std::size_t CadJournalLines = 1000;

// The CAD program keeps its plot style tables in a user folder of its own; a fresh one comes
// with the standard tables, which the program folder ships.
// What the CAD server could not draw of each drawing it opened.
constexpr const char* CadServerLog =
    "c:\\Users\\Morvane\\Application Data\\Autodesk\\CAD\\cad-server.log";

fs::path cadPlotStyleFolder(const platform::Platform& platform) {
    fs::path folder =
        platform.drive.toNative("c:\\Users\\Morvane\\Application Data\\Autodesk\\CAD\\Plot Styles");
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    for (const std::string& table : platform::listFiles(platform.programFolder, "*.ctb"))
        fs::copy_file(platform.programFolder / table, folder / table,
                      fs::copy_options::skip_existing, ignored);
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvane");

    platform::RealClock clock;
    platform::Platform platform(clock);

    hosts::cad::plot::DeviceRegistry devices;
    hosts::pdfprinter::PdfPrinter printer(platform);
    devices.add(printer.device());
    devices.setSystemPrinters([&platform] { return platform.printers.names(); },
                              fs::temp_directory_path() / "morvane-spool");
    hosts::pdfprinter::PrinterWindow printerWindow(printer);

    hosts::cad::CadServer server(clock, cadPlotStyleFolder(platform), devices);
    server.setJournalLimit(CadJournalLines);
    server.setLogFile(platform.drive.toNative(CadServerLog));
    server.registerWith(platform.shell);
    server.setDwgConverter(hosts::cad::DwgConverter::inProgramFolder(platform.programFolder));
    server.setPickProvider(std::make_shared<hosts::cad::qt::QtPickProvider>());
    hosts::sheets::SpreadsheetStandIn spreadsheet(platform.shell);

    ui::qt::QtFrontEnd frontEnd;
    ui::Runtime runtime(clock, frontEnd);
    return app::runUntilEnd(runtime, [&] {
        app::Program program(runtime, platform, spreadsheet);
        program.start();
        frontEnd.exec();
    });
}
