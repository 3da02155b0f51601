// The printer's window on the offscreen Qt platform, driven by a real printer that takes pages
// through its plot device; saved files are read back as PDFs.
#include "pdf_probe.h"

#include "hosts/pdfprinter/qt/printer_window.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace morvane::testing {
namespace {

using namespace morvane::hosts::pdfprinter;
using morvane::hosts::cad::plot::PlotPage;

constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\FinePrint Software\\pdfFactory";
// PDF sizes are in points, 72 to an inch of 25.4 mm, so 841 mm is about 2383.9 pt.
constexpr double kPtPerMm = 72 / 25.4;

// A sheet with its frame drawn, as the CAD server hands it to the device.
PlotPage sheet(const std::string& drawingName, double widthMm, double heightMm) {
    // The frame lies 10 mm inside the paper's edge, so both sides must be longer than 20 mm. Four
    // corners are enough, since closed adds the side back to the first.
    PlotPage page;
    page.drawingName = drawingName;
    page.widthMm = widthMm;
    page.heightMm = heightMm;
    hosts::cad::plot::PagePolyline frame;
    frame.points = {
        {10, 10}, {widthMm - 10, 10}, {widthMm - 10, heightMm - 10}, {10, heightMm - 10}};
    frame.closed = true;
    page.polylines.push_back(frame);
    return page;
}

class PdfPrinterQtWindow : public ::testing::Test {
  protected:
    PdfPrinterQtWindow() {
        platform_ = std::make_unique<platform::Platform>(clock_, root_ / "program", root_ / "c");
        printer_ = std::make_unique<PdfPrinter>(*platform_);
        window_ = std::make_unique<PrinterWindow>(*printer_);
    }
    // The window refers to the printer and the printer to the platform, so they are taken down in
    // the reverse of the order they were built.
    ~PdfPrinterQtWindow() override {
        window_.reset();
        printer_.reset();
        platform_.reset();
    }

    // The sheets differ in size, and the second has fractional millimetres, so a mixed-up order or
    // a rounded size shows in the list and in the PDF.
    void plotTwoSheets() {
        const auto device = printer_->device();
        ASSERT_TRUE(device->plot(sheet("A1.dwg", 841, 594)));
        ASSERT_TRUE(device->plot(sheet("总图.dwg", 215.9, 279.4)));
    }
    // Reads the rows from the widget rather than the pages from the printer, so it shows whether
    // the window has kept up.
    QStringList listedPages() const {
        QStringList lines;
        const auto* list = window_->findChild<QListWidget*>();
        for (int row = 0; row < list->count(); ++row)
            lines << list->item(row)->text();
        return lines;
    }
    // Finds the button by type alone; a second QPushButton in the window would make this
    // ambiguous.
    QPushButton* saveButton() const { return window_->findChild<QPushButton*>(); }
    // Clicks the save button with `path` as the user's choice.
    void saveThroughButton(const std::filesystem::path& path) {
        // The path is captured by value because the window keeps the chooser after this helper has
        // returned.
        window_->setPathChooser([path](QWidget*) { return path; });
        // click() runs the handler before it returns, so the save is finished, or has failed, when
        // the caller goes on.
        saveButton()->click();
    }

    // QApplication keeps references to argc and argv for its whole life, so they are members
    // declared ahead of it, not locals of the constructor.
    int argc_ = 1;
    char name_[32] = "pdfprinter_qt_test";
    char* argv_[2] = {name_, nullptr};
    // Widgets need a living QApplication. It is declared before window_, so it is created earlier
    // and destroyed later.
    QApplication app_{argc_, argv_};
    platform::VirtualClock clock_;
    const tests::TempFolder root_{"morvane-prnwin"};
    std::unique_ptr<platform::Platform> platform_;
    std::unique_ptr<PdfPrinter> printer_;
    std::unique_ptr<PrinterWindow> window_;
};

TEST_F(PdfPrinterQtWindow, ShowsWhilePagesAreHeldAndListsThem) {
    EXPECT_FALSE(window_->isVisible());

    plotTwoSheets();

    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->windowTitle(), "pdfFactory pro");
    // Whole sizes are listed without decimals and 215.9 keeps its one.
    EXPECT_EQ(listedPages(), QStringList({"A1.dwg — 841 × 594 mm", "总图.dwg — 215.9 × 279.4 mm"}));
    EXPECT_EQ(saveButton()->text(), "保存为PDF...");
    EXPECT_TRUE(saveButton()->isEnabled());
    // QFontInfo gives the font really in use, not the one asked for, so this fails where the
    // family is not installed.
    EXPECT_EQ(QFontInfo(window_->font()).family(), "Noto Sans CJK SC");

    const QPixmap picture = window_->grab();
    EXPECT_TRUE(picture.save(QString(MORVANE_BUILD_DIR) + "/PdfPrinterWindow.png", "PNG"));
}

// The saved pages are done with: the printer holds none, and its window (which the program
// reads for pages left over from an earlier job) is gone until the next plot.
TEST_F(PdfPrinterQtWindow, SaveWritesEveryHeldPageIntoOnePdfAndEndsTheJob) {
    plotTwoSheets();
    const auto path = root_ / "用户选的.pdf";

    saveThroughButton(path);

    const auto pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].widthPt, 841 * kPtPerMm, 0.5);
    EXPECT_NEAR(pages[0].heightPt, 594 * kPtPerMm, 0.5);
    EXPECT_NEAR(pages[1].widthPt, 215.9 * kPtPerMm, 0.5);
    EXPECT_NEAR(pages[1].heightPt, 279.4 * kPtPerMm, 0.5);
    EXPECT_TRUE(printer_->pages().empty());
    EXPECT_EQ(platform_->windows.findByTitle("pdfFactory pro"), 0);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(listedPages().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The next plot is a job of its own: only its page is held and saved.
    ASSERT_TRUE(printer_->device()->plot(sheet("A3.dwg", 420, 297)));
    EXPECT_EQ(listedPages(), QStringList({"A3.dwg — 420 × 297 mm"}));
    const auto next = root_ / "下一个.pdf";
    saveThroughButton(next);
    EXPECT_EQ(pdfPages(next).size(), 1u);
    EXPECT_EQ(pdfPages(path).size(), 2u);
}

TEST_F(PdfPrinterQtWindow, CancellingTheChoiceWritesNothing) {
    plotTwoSheets();
    bool asked = false;
    window_->setPathChooser([&](QWidget*) -> std::optional<std::filesystem::path> {
        // Proves that the click reached the chooser; otherwise a dead button would pass the checks
        // below as well.
        asked = true;
        return std::nullopt;
    });

    saveButton()->click();

    EXPECT_TRUE(asked);
    // The whole temporary tree is searched, so a PDF written to an unexpected folder is found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path()))
        EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(printer_->pages().size(), 2u);
}

TEST_F(PdfPrinterQtWindow, AFailedSaveIsReportedInAMessageBox) {
    plotTwoSheets();
    // The parent folder does not exist, which is what makes the save fail.
    const auto path = root_ / "没有的文件夹" / "图.pdf";
    QString shown;
    // The message box blocks inside click() in its own event loop. The timer is queued beforehand
    // and fires in that loop, where it reads the text and accepts the box; without it the test
    // would hang.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });

    saveThroughButton(path);

    EXPECT_EQ(shown, "无法保存PDF文件：\n" + QString::fromStdString(path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(printer_->pages().size(), 2u);
}

TEST_F(PdfPrinterQtWindow, ClosingTheWindowEndsThePrintersSession) {
    plotTwoSheets();
    ASSERT_NE(platform_->windows.findByTitle("pdfFactory pro"), 0);

    // Closing the Qt window must also end the session behind it, so the platform's window and the
    // held pages go as well.
    EXPECT_TRUE(window_->close());

    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(printer_->pages().empty());
    EXPECT_EQ(platform_->windows.findByTitle("pdfFactory pro"), 0);
    EXPECT_TRUE(listedPages().isEmpty());
}

TEST_F(PdfPrinterQtWindow, ClosingBeforeTheAutoSaveCompletesSavesFirst) {
    // The fixture sets no auto-save folder, so this test writes the keys itself.
    for (int n = 1; n <= 10; ++n)
        platform_->registry.setString(kKey + std::to_string(n), "AutoSaveDir",
                                      "c:\\pdftemp\\autosave");
    const auto folder = root_ / "c" / "pdftemp" / "autosave";
    std::filesystem::create_directories(folder);
    plotTwoSheets();
    // Stops halfway through the save, so the file checked below has to come from the close. It is
    // named after the first sheet and holds both.
    clock_.advance(kSaveMs / 2);

    window_->close();

    EXPECT_EQ(pdfPages(folder / "A1.pdf").size(), 2u);
    EXPECT_TRUE(printer_->pages().empty());
}

TEST_F(PdfPrinterQtWindow, HidesWhenTheProgramClosesThePrintersWindow) {
    plotTwoSheets();

    // The opposite direction to the tests above: the platform's window is closed and the Qt window
    // has to follow.
    ASSERT_TRUE(platform_->windows.postClose(platform_->windows.findByTitle("pdfFactory pro")));

    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(listedPages().isEmpty());

    // A new plot starts a new session.
    ASSERT_TRUE(printer_->device()->plot(sheet("A3.dwg", 420, 297)));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(listedPages(), QStringList({"A3.dwg — 420 × 297 mm"}));
}

TEST_F(PdfPrinterQtWindow, StaysHiddenWhenThePrinterShowsNoWindow) {
    // Set before the first plot, since that is what would bring the window up.
    printer_->setSwitches({.neverShowWindow = true});

    plotTwoSheets();

    EXPECT_FALSE(window_->isVisible());
}

} // namespace
} // namespace morvane::testing
