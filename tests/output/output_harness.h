#pragma once
// The program started on the built-in hosts, with a folder for drawings and PDFs, and small
// ways to hand the built-in PDF printer a drawing's sheets as the CAD server's plots would.

#include "app_harness.h"

#include "hosts/cad/plot/page.h"
#include "hosts/cad/plot/render.h"

#include <string>
#include <vector>

namespace morvane::output::testing {

namespace fs = std::filesystem;
using app::testing::AppHarness;
using app::testing::readBytes;
using app::testing::writeBytes;

// A sheet with a frame and a diagonal, portrait or landscape.
inline hosts::cad::plot::PlotPage sheet(const std::string& drawingName, bool landscape = false) {
    hosts::cad::plot::PlotPage page;
    page.drawingName = drawingName;
    page.widthMm = landscape ? 297 : 210;
    page.heightMm = landscape ? 210 : 297;
    hosts::cad::plot::PagePolyline frame;
    frame.points = {{10, 10},
                    {page.widthMm - 10, 10},
                    {page.widthMm - 10, page.heightMm - 10},
                    {10, page.heightMm - 10}};
    frame.closed = true;
    page.polylines = {frame, {{{10, 10}, {page.widthMm - 10, page.heightMm - 10}}}};
    return page;
}

class OutputHarness : public AppHarness {
  public:
    OutputHarness() {
        start();
        fs::create_directories(jobFolder());
    }

    // Where the test's drawings and their PDFs live.
    fs::path jobFolder() const { return driveFile("job"); }
    std::string drawing(const std::string& name) const { return (jobFolder() / name).string(); }
    fs::path autoSaveFolder() const { return driveFile("pdftemp/autosave"); }
    std::vector<std::string> autoSaved() const {
        return platform::listFiles(autoSaveFolder(), "*.*");
    }

    // The sheets of one drawing plotted to the PDF printer.
    void plotToPrinter(const std::string& drawingName, int sheets = 1) {
        for (int n = 0; n < sheets; ++n)
            printer->receive(sheet(drawingName));
    }

    // The drawings of the main window's list, in place of the drawing start-up listed.
    void listDrawings(const std::vector<std::string>& paths) {
        form1().List2.clear();
        for (const std::string& path : paths)
            form1().List2.addItem(path);
    }
};

} // namespace morvane::output::testing
