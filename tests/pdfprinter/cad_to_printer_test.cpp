// Sheets of a DXF drawing plotted through the CAD server's automation objects, as the
// program plots them, arrive at the built-in printer and come out as one PDF.

#include "pdf_probe.h"

#include "hosts/cad/server.h"
#include "hosts/pdfprinter/printer.h"
#include "platform/platform.h"
#include "support/dxf_builder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace morvane::testing {
namespace {

namespace ac = morvane::cad;
using drawing::DxfBuilder;
using hosts::cad::CadServer;
using hosts::pdfprinter::PdfPrinter;

const std::filesystem::path kPlotStyles =
    std::filesystem::path(MORVANE_TEST_DATA).parent_path().parent_path() / "data" / "plotstyles";

class PdfPrinterFromCadServer : public ::testing::Test {
  protected:
    PdfPrinterFromCadServer() {
        platform_ = std::make_unique<platform::Platform>(clock_, root_ / "program", root_ / "c");
        std::filesystem::create_directories(root_ / "c" / "pdftemp" / "autosave");
        for (int n = 1; n <= 10; ++n)
            platform_->registry.setString(
                "HKEY_CURRENT_USER\\Software\\FinePrint Software\\pdfFactory" + std::to_string(n),
                "AutoSaveDir", "c:\\pdftemp\\autosave");
        printer_ = std::make_unique<PdfPrinter>(*platform_);
        devices_.add(printer_->device());
        server_ = std::make_unique<CadServer>(clock_, kPlotStyles, devices_);
    }
    ~PdfPrinterFromCadServer() override {
        server_.reset();
        printer_.reset();
        platform_.reset();
    }

    ac::DocumentPtr open(DxfBuilder& drawing, const std::string& name) {
        drawing.save(root_ / name);
        server_->shellOpen((root_ / name).string());
        clock_.advance(CadServer::kStartDelayMs);
        return server_->application()->ActiveDocument();
    }

    // What the program sets before each sheet, then the plot.
    static void plotSheet(const ac::DocumentPtr& doc, ac::Point3 lowerLeft, ac::Point3 upperRight,
                          const std::string& scale) {
        auto layout = doc->ActiveLayout();
        layout->SetCanonicalMediaName("ISO_A4_(210.00_x_297.00_MM)");
        layout->SetPlotRotation(upperRight.y - lowerLeft.y < upperRight.x - lowerLeft.x ? 1 : 0);
        layout->SetConfigName("pdfFactory Pro");
        layout->SetPaperUnits(1);
        layout->SetStyleSheet("monochrome.ctb");
        layout->SetWindowToPlot(lowerLeft, upperRight);
        layout->SetPlotType(4);
        if (scale == "fit")
            layout->SetStandardScale(0);
        else
            layout->SetCustomScale("1", scale);
        layout->SetCenterPlot(true);
        layout->SetPlotWithPlotStyles(true);
        ASSERT_TRUE(doc->Plot()->PlotToDevice(layout->ConfigName()));
    }

    platform::VirtualClock clock_;
    const tests::TempFolder root_{"morvane-cadprint"};
    std::unique_ptr<platform::Platform> platform_;
    std::unique_ptr<PdfPrinter> printer_;
    hosts::cad::plot::DeviceRegistry devices_;
    std::unique_ptr<CadServer> server_;
};

TEST_F(PdfPrinterFromCadServer, SheetsPlottedThroughAutomationArriveAsOnePdf) {
    DxfBuilder drawing;
    drawing.layer("TK", 1);
    drawing.rect(0, 0, 420, 297, "TK"); // a landscape A3-sized frame
    drawing.text(20, 20, 10, "图号 001");
    drawing.rect(500, 0, 710, 297, "TK"); // a portrait A4-sized frame
    drawing.circle(605, 148.5, 50);
    auto doc = open(drawing, "job.dxf");
    ASSERT_NE(doc, nullptr);
    plotSheet(doc, {0, 0, 0}, {420, 297, 0}, "fit");
    plotSheet(doc, {500, 0, 0}, {710, 297, 0}, "2"); // custom 1:2, after a fitted one

    clock_.advance(hosts::pdfprinter::kSaveMs);
    const auto bar = platform_->windows.findChild(platform_->windows.findByTitle("pdfFactory pro"),
                                                  "msctls_statusbar32", "");
    EXPECT_EQ(platform_->windows.statusBarPart(bar, 3).find('%'), std::string::npos);
    const auto pdf = root_ / "c" / "pdftemp" / "autosave" / "job.pdf";
    const auto pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].widthPt, 595.28, 0.01); // A4, the landscape frame turned on it
    EXPECT_NEAR(pages[0].heightPt, 841.89, 0.01);
    EXPECT_NEAR(pages[1].widthPt, 595.28, 0.01);
    EXPECT_NEAR(pages[1].heightPt, 841.89, 0.01);
    EXPECT_NE(pdfText(pdf).find("图号 001"), std::string::npos);
    // At 1:2 the frame is half size in the page's middle and the circle's radius 25 mm; the
    // red frame layer plots black through the monochrome table.
    Raster second(pdf, 2, 50);
    for (double x : {105.0 - 52.5, 105.0 - 25, 105.0 + 25, 105.0 + 52.5})
        EXPECT_GT(second.inkCount(x - 0.5, 140, x + 0.5, 150), 0) << x;
    EXPECT_EQ(second.inkCount(90, 135, 120, 162), 0); // inside the circle
    EXPECT_EQ(second.inkCount(0, 0, 50, 297), 0);
    for (double x = 0.25; x < 210; x += 0.5)
        ASSERT_FALSE(second.at(x, 148.5).red()) << x;
}

} // namespace
} // namespace morvane::testing
