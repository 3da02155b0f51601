// The PDF printer's own window beside a run: pages a one-large-PDF run left in the printer and
// the user then saved from that window are done with, so the next per-drawing run starts
// without asking about them.
#include "pdf_run_harness.h"

#include "hosts/pdfprinter/qt/printer_window.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QPushButton>

namespace morvane::runs::batch::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(BatchPrinterWindow, PagesSavedFromThePrintersWindowAreNotLeftOver) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "printer_window_run_test";
    char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    PdfRun h;
    hosts::pdfprinter::PrinterWindow window(*h.printer);
    h.form1().onepdf.userClick();
    h.list({h.drawing({{0, 0, 210, 297, "A-1"}}, "a.dxf")});
    h.pressOk();
    ASSERT_EQ(h.printer->pages().size(), 1u);
    ASSERT_TRUE(window.isVisible());

    const fs::path big = h.driveFile("job") / "一个大的.pdf";
    window.setPathChooser([&](QWidget*) { return std::optional<fs::path>(big); });
    window.findChild<QPushButton*>()->click();
    EXPECT_THAT(pageTexts(big), ElementsAre("A-1MorvaneA-1"));
    EXPECT_FALSE(window.isVisible());

    h.form1().cadmulu.userClick();
    h.list({h.drawing({{0, 0, 210, 297, "B-1"}}, "b.dxf")});
    h.responder.clearRecords();
    h.pressOk();

    for (const std::string& text : h.responder.boxTexts())
        EXPECT_EQ(text.find("PDF虚拟打印机中还有上次打印留下的"), std::string::npos) << text;
    EXPECT_THAT(pageTexts(h.pdf("b.pdf")), ElementsAre("B-1MorvaneB-1"));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("1"));
    EXPECT_THAT(pageTexts(big), ElementsAre("A-1MorvaneA-1"));
}

} // namespace
} // namespace morvane::runs::batch::testing
