#include "pdf_probe.h"
#include "scene.h"

#include "hosts/cad/plot/plotter.h"
#include "hosts/pdfprinter/printer.h"
#include "platform/platform.h"
#include "support/full_disk.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace morvane::testing {
namespace {

using namespace morvane::hosts::pdfprinter;
using morvane::hosts::cad::plot::PlotPage;

// This is a prefix, not a complete key: a number from 1 to 10 is appended, giving for example
// "...\pdfFactory3".
constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\FinePrint Software\\pdfFactory";

// The fixture writes no auto-save key itself, so a test that does not call pointAutoSaveAt() runs
// without a folder and its pages wait for a save by hand.
class PdfPrinterTest : public ::testing::Test {
  protected:
    PdfPrinterTest() {
        // The folder root_ / "c" plays drive C, which is how "c:\\pdftemp\\autosave" in the
        // registry and autoSave_ come to mean the same place.
        platform_ = std::make_unique<platform::Platform>(clock_, root_ / "program", root_ / "c");
        autoSave_ = root_ / "c" / "pdftemp" / "autosave";
        std::filesystem::create_directories(autoSave_);
        printer_ = std::make_unique<PdfPrinter>(*platform_);
        // plotLayout() finds the printer by its device name in this registry, so the device must
        // be added before a sheet is plotted.
        devices_.add(printer_->device());
    }
    // The printer was built on a reference to the platform and has to go first; spelling the order
    // out keeps it right even if the members are rearranged.
    ~PdfPrinterTest() override {
        printer_.reset();
        platform_.reset();
    }

    // What the program's start-up writes: every pdfFactory key points at the folder.
    void pointAutoSaveAt(const std::string& folder) {
        for (int n = 1; n <= 10; ++n)
            platform_->registry.setString(kKey + std::to_string(n), "AutoSaveDir", folder);
    }

    // One sheet of a small drawing plotted to the printer as the CAD server plots it.
    void plotSheet(const std::string& drawingName, int rotation = 0) {
        Scene scene;
        scene.rectangle(scene.model(), 0, 0, 420, 297);
        hosts::cad::plot::PlotSettings settings;
        settings.configName = kDeviceName;
        settings.canonicalMediaName = "ISO_A4_(210.00_x_297.00_MM)";
        settings.plotType = hosts::cad::plot::PlotType::Window;
        // The window matches the rectangle drawn above. It is wider than the A4 sheet is, so both
        // rotations are worth plotting.
        settings.windowUpperRight = {420, 297};
        settings.plotRotation = rotation;
        settings.centerPlot = true;
        // A failed ASSERT leaves this helper but not the test that called it, so later checks may
        // fail as a consequence.
        ASSERT_EQ(
            plotLayout({scene.document(), scene.modelLayout(), drawingName}, settings, devices_),
            hosts::cad::plot::PlotResult::Plotted);
    }

    // Returns 0 while the printer has no window, which the tests use as the sign that no session
    // is showing.
    platform::WindowHandle printerWindow() const {
        return platform_->windows.findByTitle("pdfFactory pro");
    }
    // Part 3 of the printer window's status bar, as the program reads it.
    std::string progress() const {
        const auto bar = platform_->windows.findChild(printerWindow(), "msctls_statusbar32", "");
        // With no window there is no bar either, and the text in parentheses then stands in for
        // the progress; the "no window" case in TestSwitches expects exactly this text.
        return bar ? platform_->windows.statusBarPart(bar, 3) : "(no status bar)";
    }
    std::vector<std::string> autoSavedFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(autoSave_))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no fixed order, so the names are sorted before
        // they are compared with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The clock and the folder are declared first because the platform is built from them; members
    // die in reverse order, so both outlive it.
    platform::VirtualClock clock_;
    const tests::TempFolder root_{"morvane-printer"};
    std::filesystem::path autoSave_;
    std::unique_ptr<platform::Platform> platform_;
    std::unique_ptr<PdfPrinter> printer_;
    hosts::cad::plot::DeviceRegistry devices_;
};

TEST_F(PdfPrinterTest, WindowWhileHoldingPagesAndProgressOnTheClock) {
    pointAutoSaveAt("c:\\pdftemp\\autosave");
    EXPECT_EQ(printerWindow(), 0);
    EXPECT_FALSE(platform_->processes.running("fppdis3a.exe"));

    plotSheet("plan.dwg", 1);
    plotSheet("plan.dwg", 0);
    const auto window = printerWindow();
    ASSERT_NE(window, 0);
    EXPECT_EQ(platform_->windows.ownerProcess(window), "fppdis3a.exe");
    EXPECT_TRUE(platform_->processes.running("FPPDIS3A.EXE"));
    EXPECT_NE(platform_->windows.findChild(window, "Button", "&Print..."), 0);
    EXPECT_EQ(progress(), "0%");
    clock_.advance(kSaveMs / 2);
    EXPECT_EQ(progress(), "50%");
    EXPECT_TRUE(autoSavedFiles().empty());
    clock_.advance(kSaveMs / 2);
    EXPECT_EQ(progress().find('%'), std::string::npos) << progress();
    ASSERT_EQ(autoSavedFiles(), std::vector<std::string>{"plan.pdf"});
    const auto pages = pdfPages(autoSave_ / "plan.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_LT(pages[0].widthPt, pages[0].heightPt); // the turned sheet keeps the paper's size
    EXPECT_LT(pages[1].widthPt, pages[1].heightPt);

    EXPECT_TRUE(platform_->windows.postClose(window));
    EXPECT_FALSE(platform_->windows.exists(window));
    EXPECT_FALSE(platform_->processes.running("fppdis3a.exe"));
    EXPECT_TRUE(printer_->pages().empty());
}

TEST_F(PdfPrinterTest, EachPageStartsTheSaveAgainAndTheFileHoldsThemAll) {
    pointAutoSaveAt("c:\\pdftemp\\autosave");
    plotSheet("a.dwg");
    clock_.advance(kSaveMs * 3 / 4);
    EXPECT_EQ(progress(), "75%");
    plotSheet("b.dwg");
    EXPECT_EQ(progress(), "0%");
    clock_.advance(kSaveMs);
    EXPECT_EQ(progress(), "已保存");
    ASSERT_EQ(autoSavedFiles(), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(pdfPages(autoSave_ / "a.pdf").size(), 2u);
}

// A save the disk cannot hold leaves no file, says so in the status bar, and a later save
// with room writes the file whole.
TEST_F(PdfPrinterTest, ASaveTheDiskCannotHoldLeavesNoFileAndSaysSo) {
    pointAutoSaveAt("c:\\pdftemp\\autosave");
    plotSheet("plan.dwg");
    clock_.advance(kSaveMs);
    const auto byHand = root_ / "c" / "by-hand.pdf";
    std::ofstream(byHand) << "an older PDF";
    {
        // The save time passed before the disk became full, yet the save fails here: the printer
        // does the due save when it is next asked, in this case by progress(), not while the clock
        // moves. Reading the status bar must therefore stay inside this block.
        FullDisk full(256);
        EXPECT_EQ(progress(), "保存失败");
        EXPECT_FALSE(printer_->saveAs(byHand));
    }
    EXPECT_TRUE(printer_->saveFailed());
    EXPECT_TRUE(autoSavedFiles().empty());
    // The failed save by hand must leave the older file as it was, not truncated or removed.
    std::ifstream in(byHand);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older PDF");

    plotSheet("plan.dwg");
    // A new page clears the failure at once, before its save has run. The page from the failed
    // save is still held, so the later file has two.
    EXPECT_FALSE(printer_->saveFailed());
    clock_.advance(kSaveMs);
    EXPECT_EQ(progress(), "已保存");
    ASSERT_EQ(autoSavedFiles(), std::vector<std::string>{"plan.pdf"});
    EXPECT_EQ(pdfPages(autoSave_ / "plan.pdf").size(), 2u);
}

// A page the renderer cannot take (a text of an absurd height) is refused and not held; the
// job's save writes the pages that do render and says it failed, until the session ends.
TEST_F(PdfPrinterTest, APageThatCannotBeRenderedIsRefusedAndTheSaveSaysSo) {
    pointAutoSaveAt("c:\\pdftemp\\autosave");
    plotSheet("plan.dwg");
    // Copying a page that was accepted leaves the text height as the one thing that can get it
    // refused.
    PlotPage broken = printer_->pages().front();
    broken.texts.push_back({"A-2", {20, 20}, 1e300, 0, {0, 0, 0}});
    // The page goes straight to the device, since plotLayout() builds its own pages and offers no
    // way to pass this one in.
    EXPECT_FALSE(devices_.find(kDeviceName)->plot(broken));
    EXPECT_EQ(printer_->pages().size(), 1u);
    clock_.advance(kSaveMs);
    // One good page is written and the status still reports failure, because the job as a whole
    // lacks a page.
    EXPECT_EQ(progress(), "保存失败");
    ASSERT_EQ(autoSavedFiles(), std::vector<std::string>{"plan.pdf"});
    EXPECT_EQ(pdfPages(autoSave_ / "plan.pdf").size(), 1u);

    // Ending the session clears the failure; without this call the next save would still report
    // it.
    printer_->endSession();
    plotSheet("next.dwg");
    clock_.advance(kSaveMs);
    EXPECT_EQ(progress(), "已保存");
}

// The clock is not moved between plot and close, so the file can only come from the close itself.
TEST_F(PdfPrinterTest, CloseRequestSavesWhatIsUnsaved) {
    pointAutoSaveAt("c:\\pdftemp\\autosave");
    plotSheet("plan.dxf");
    ASSERT_TRUE(platform_->windows.postClose(printerWindow()));
    EXPECT_EQ(printerWindow(), 0);
    ASSERT_EQ(autoSavedFiles(), std::vector<std::string>{"plan.pdf"});
    EXPECT_EQ(pdfPages(autoSave_ / "plan.pdf").size(), 1u);
    // A new plot opens a new session with a new window.
    plotSheet("next.dwg");
    EXPECT_NE(printerWindow(), 0);
    EXPECT_EQ(printer_->pages().size(), 1u);
}

TEST_F(PdfPrinterTest, FileIsNamedAfterTheFirstPagesDrawing) {
    pointAutoSaveAt("c:\\pdftemp\\autosave");
    // The last extension is replaced, so "a.b.dxf" gives "a.b.pdf"; folder parts are dropped, and
    // an empty name falls back to "Untitled".
    const std::pair<const char*, const char*> cases[] = {{"plan.dwg", "plan.pdf"},
                                                         {"a.b.dxf", "a.b.pdf"},
                                                         {"图纸 1.dwg", "图纸 1.pdf"},
                                                         {"../../up.dwg", "up.pdf"},
                                                         {"", "Untitled.pdf"}};
    for (const auto& [drawing, file] : cases) {
        plotSheet(drawing);
        // Closing both forces the save and ends the session, so the next drawing is again a first
        // page and names its own file.
        platform_->windows.postClose(printerWindow());
        EXPECT_EQ(autoSavedFiles(), std::vector<std::string>{file}) << drawing;
        std::filesystem::remove(autoSave_ / file);
    }
    // Taken literally, "../../up" from c/pdftemp/autosave would land in c, so this is where a file
    // would appear if the folder part were kept.
    EXPECT_FALSE(std::filesystem::exists(root_ / "c" / "up.pdf"));
}

TEST_F(PdfPrinterTest, AutoSaveFolderIsTheFirstKeyThatHasOne) {
    // Key 1 is present but empty and key 2 is missing; both are passed over, and key 3 wins over
    // key 4.
    platform_->registry.setString(kKey + std::string("1"), "AutoSaveDir", "");
    platform_->registry.setString(kKey + std::string("3"), "AutoSaveDir", "c:\\out3");
    platform_->registry.setString(kKey + std::string("4"), "AutoSaveDir", "c:\\out4");
    std::filesystem::create_directories(root_ / "c" / "out3");
    EXPECT_EQ(printer_->autoSaveFolder(), root_ / "c" / "out3");
    plotSheet("plan.dwg");
    platform_->windows.postClose(printerWindow());
    EXPECT_TRUE(std::filesystem::exists(root_ / "c" / "out3" / "plan.pdf"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "c" / "out4" / "plan.pdf"));
}

// Without an auto-save folder the pages wait for the user, who saves them by hand.
TEST_F(PdfPrinterTest, WithoutAutoSaveFolderPagesWaitToBeSavedByHand) {
    struct Watcher : PrinterObserver {
        const PdfPrinter* printer = nullptr;
        std::vector<std::size_t> seen;
        void printerChanged() override { seen.push_back(printer->pages().size()); }
    } watcher;
    // The callback reads through this pointer, so it is set before the observer is attached.
    watcher.printer = printer_.get();
    printer_->setObserver(&watcher);
    plotSheet("a.dwg");
    plotSheet("a.dwg");
    // This is 25 times the 400 ms a save takes, so an auto-save would long since have run.
    clock_.advance(10000);
    EXPECT_EQ(progress(), "就绪");
    EXPECT_TRUE(autoSavedFiles().empty());
    ASSERT_TRUE(printer_->saveAs(root_ / "by hand.pdf"));
    EXPECT_EQ(pdfPages(root_ / "by hand.pdf").size(), 2u);
    platform_->windows.postClose(printerWindow());
    // One call came for each page and one for the close, when no pages were left. The save by hand
    // in between neither notified nor dropped pages.
    EXPECT_EQ(watcher.seen, (std::vector<std::size_t>{1, 2, 0}));
    EXPECT_FALSE(printer_->saveAs(root_ / "nothing.pdf"));
    // The watcher is a local that dies before the printer does, so it must be detached here.
    printer_->setObserver(nullptr);
}

TEST_F(PdfPrinterTest, TestSwitches) {
    pointAutoSaveAt("c:\\pdftemp\\autosave");
    struct Case {
        const char* what;
        PrinterSwitches switches;
        bool window;
        std::string progressAfterLongWait;
        std::vector<std::string> filesAfterClose;
    };
    // "save nothing" claims success without a file, while "stalled" stays at 40% however long the
    // wait and still writes its file on closing.
    const Case cases[] = {
        {"save nothing", {.saveNothing = true}, true, "已保存", {}},
        {"two files", {.saveTwoFiles = true}, true, "已保存", {"plan.pdf", "plan_2.pdf"}},
        {"no window", {.neverShowWindow = true}, false, "(no status bar)", {"plan.pdf"}},
        {"stalled", {.stallAtPercent = 40}, true, "40%", {"plan.pdf"}},
    };
    for (const Case& c : cases) {
        printer_->setSwitches(c.switches);
        plotSheet("plan.dwg");
        EXPECT_EQ(printerWindow() != 0, c.window) << c.what;
        clock_.advance(60000);
        EXPECT_EQ(progress(), c.progressAfterLongWait) << c.what;
        // Without a window there is nothing to send a close to, so the session is ended directly.
        if (printerWindow())
            platform_->windows.postClose(printerWindow());
        else
            printer_->endSession();
        EXPECT_EQ(autoSavedFiles(), c.filesAfterClose) << c.what;
        // The cases share a drawing name, so files left by one would be mistaken for the next
        // one's.
        std::filesystem::remove_all(autoSave_);
        std::filesystem::create_directories(autoSave_);
    }
}

// The counterpart of CloseRequestSavesWhatIsUnsaved: killing the process must not save. Moving the
// clock well past 400 ms shows that no pending save survives it.
TEST_F(PdfPrinterTest, EndingItsProcessDropsThePagesUnsaved) {
    pointAutoSaveAt("c:\\pdftemp\\autosave");
    plotSheet("plan.dwg");
    EXPECT_TRUE(platform_->processes.killFirst("fppdis3a.exe"));
    EXPECT_EQ(printerWindow(), 0);
    EXPECT_TRUE(printer_->pages().empty());
    clock_.advance(1000);
    EXPECT_TRUE(autoSavedFiles().empty());
}

TEST_F(PdfPrinterTest, InstallsItselfAsAPrinter) {
    // With the system's own printers switched off, the list depends on this printer alone and not
    // on the machine running the test.
    platform_->printers.setSystemPrintersEnabled(false);
    EXPECT_EQ(platform_->printers.names(), std::vector<std::string>{"pdfFactory Pro"});
    // Destroying the printer removes its entry. The fixture's destructor resets the pointer again,
    // which does nothing once it is empty.
    printer_.reset();
    EXPECT_EQ(platform_->printers.count(), 0);
}

} // namespace
} // namespace morvane::testing
