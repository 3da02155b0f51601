/*
 * Collects plotted pages into one print job, shows the job as a window and process in the
 * platform's tables, and writes it to PDF. Pages come in through the plot device, which forwards
 * them to receive; with an auto-save folder set, receive marks a save pending and stamps the
 * clock. No timer runs here: asking for the progress text compares the clock with that stamp and
 * does the write once the time is up. A job ends through endSession, saveToAndEnd or the end of
 * the registered process, and each removes the window and clears the pages before its last notify.
 */
#include "hosts/pdfprinter/printer.h"

#include "hosts/cad/plot/render.h"

#include <algorithm>

namespace morvane::hosts::pdfprinter {
namespace {

constexpr const char* kRegistryKey = "HKEY_CURRENT_USER\\Software\\FinePrint Software\\pdfFactory";
constexpr const char* kAutoSaveValue = "AutoSaveDir";

class PrinterDevice final : public cad::plot::PlotDevice {
  public:
    explicit PrinterDevice(PdfPrinter& printer) : printer_(printer) {}
    std::string name() const override { return kDeviceName; }
    bool plot(const cad::plot::PlotPage& page) override { return printer_.receive(page); }

  private:
    PdfPrinter& printer_;
};

// The file a drawing's pages are saved under: its name less the extension, and ".pdf". Only
// the file name counts, so a drawing name cannot lead the file out of the folder.
std::string pdfNameFor(const std::string& drawingName) {
    std::string stem = std::filesystem::path(drawingName).filename().stem().string();
    // An empty name, or one ending in a slash such as "jobs/", leaves no stem, and ".." is its own
    // stem. A stem loses one extension only: "A1.v2.dwg" is saved as "A1.v2.pdf".
    if (stem.empty() || stem == "." || stem == "..")
        stem = "Untitled";
    return stem + ".pdf";
}

} // namespace

PdfPrinter::PdfPrinter(platform::Platform& platform) : platform_(platform) {
    platform_.printers.registerPrinter(kDeviceName);
}

PdfPrinter::~PdfPrinter() {
    removeWindow();
    platform_.printers.unregisterPrinter(kDeviceName);
}

std::shared_ptr<cad::plot::PlotDevice> PdfPrinter::device() {
    return std::make_shared<PrinterDevice>(*this);
}

bool PdfPrinter::receive(const cad::plot::PlotPage& page) {
    // Pages count from 1: with two held and refusedPage 3, 2 + 1 matches and this page is refused.
    // The default 0 can't match.
    const bool refused = switches_.refusedPage == static_cast<int>(pages_.size()) + 1;
    if (refused || !cad::plot::pageRenders(page)) {
        // Held, the page would fail every save of the job; the pages that render are kept.
        pageRefused_ = true;
        notify();
        return false;
    }
    pages_.push_back(page);
    // A new page clears an earlier write failure, but pageRefused_ stays set until the job ends.
    saveFailed_ = false;
    if (!window_ && !switches_.neverShowWindow)
        showWindow();
    if (autoSaveFolder()) {
        savePending_ = true;
        saveStartedAt_ = platform_.clock.tickCount();
    }
    notify();
    return true;
}

bool PdfPrinter::saveAs(const std::filesystem::path& path) const {
    return !pages_.empty() && cad::plot::renderPdf(pages_, path);
}

std::optional<std::filesystem::path> PdfPrinter::autoSaveFolder() const {
    for (int n = 1; n <= 10; ++n) {
        // The registry is read on every call, so a changed setting counts from the next one. An
        // empty value is passed over like a missing one.
        const auto folder =
            platform_.registry.getString(kRegistryKey + std::to_string(n), kAutoSaveValue);
        if (folder && !folder->empty())
            return platform_.drive.toNative(*folder);
    }
    return std::nullopt;
}

std::string PdfPrinter::progressText() {
    if (!savePending_ && (saveFailed_ || pageRefused_))
        return kSaveFailedText;
    // With no save pending, held pages read "就绪" only when no auto-save folder is set, as they
    // then wait for the user.
    if (!savePending_)
        return pages_.empty() || autoSaveFolder() ? "已保存" : "就绪";
    const std::int64_t elapsed = platform_.clock.tickCount() - saveStartedAt_;
    // With saveMs 200 and 50 ticks gone, 50 * 100 / 200 gives 25. The lower bound of 1 prevents a
    // division by zero, and the cap at 100 comes before the narrowing to int.
    int percent = static_cast<int>(
        std::min<std::int64_t>(elapsed * 100 / std::max<std::int64_t>(switches_.saveMs, 1), 100));
    // Returning here skips completeSave, so a stalled save is not written by looking at the
    // progress; endSession still writes it.
    if (switches_.stallAtPercent >= 0 && percent >= switches_.stallAtPercent)
        return std::to_string(switches_.stallAtPercent) + "%";
    if (percent < 100)
        return std::to_string(percent) + "%";
    completeSave();
    return saveFailed_ || pageRefused_ ? kSaveFailedText : "已保存";
}

void PdfPrinter::endSession() {
    // This must come before the pages are cleared, since the save reads them. A pending save is
    // written at once, however far its progress has come.
    completeSave();
    removeWindow();
    pages_.clear();
    saveFailed_ = false;
    pageRefused_ = false;
    notify();
}

void PdfPrinter::saveAndEnd() {
    std::optional<std::filesystem::path> path = saveChooser_ ? saveChooser_() : std::nullopt;
    if (path)
        saveToAndEnd(*path);
}

bool PdfPrinter::saveToAndEnd(const std::filesystem::path& path) {
    // Nothing is changed until the write has succeeded, so a failure leaves the pages, the window
    // and a pending auto-save as they were.
    if (!saveAs(path))
        return false;
    savePending_ = false;
    saveFailed_ = false;
    pageRefused_ = false;
    removeWindow();
    pages_.clear();
    notify();
    return true;
}

void PdfPrinter::showWindow() {
    window_ = platform_.windows.create(kWindowTitle, "pdfFactoryPro", kProcessName,
                                       [this] { endSession(); });
    platform_.windows.addChild(window_, "Button", kPrintButtonCaption);
    platform::WindowHandle save = platform_.windows.addChild(window_, "Button", kSaveButtonCaption);
    platform_.windows.setClickHandler(save, [this] { saveAndEnd(); });
    statusBar_ = platform_.windows.addChild(window_, kStatusBarClass, "");
    platform_.windows.setTextSource(statusBar_, [this] { return statusBarText(); });
    // Ending the process by name ends the session without saving, as killing it would.
    processId_ = platform_.processes.registerProcess(kProcessName, [this] {
        // Zeroed first, so that removeWindow does not unregister the process that is already
        // ending.
        processId_ = 0;
        savePending_ = false;
        pageRefused_ = false;
        removeWindow();
        pages_.clear();
        notify();
    });
}

void PdfPrinter::removeWindow() {
    if (processId_)
        platform_.processes.unregisterProcess(processId_);
    processId_ = 0;
    if (window_)
        platform_.windows.destroy(window_);
    window_ = statusBar_ = 0;
}

std::string PdfPrinter::statusBarText() {
    // Tabs separate the parts, counted from 0: in "pdfFactory Pro\t3 页\t\t45%" part 2 is empty and
    // part 3 is the progress.
    return std::string(kDeviceName) + "\t" + std::to_string(pages_.size()) + " 页\t\t" +
           progressText();
}

void PdfPrinter::completeSave() {
    if (!savePending_)
        return;
    // Cleared before the write and the notification, so an observer that asks for the progress
    // text does not start the same save again.
    savePending_ = false;
    saveFailed_ = !writeAutoSave();
    notify();
}

bool PdfPrinter::writeAutoSave() {
    const auto folder = autoSaveFolder();
    if (!folder || pages_.empty() || switches_.saveNothing)
        return true;
    const std::string name = pdfNameFor(pages_.front().drawingName);
    bool saved = saveAs(*folder / name);
    // The copy of "A1.pdf" is "A1_2.pdf". saveAs stands left of the &&, so the copy is tried even
    // after the first write failed, and either failure makes the result false.
    if (switches_.saveTwoFiles)
        saved = saveAs(*folder / (std::filesystem::path(name).stem().string() + "_2.pdf")) && saved;
    return saved;
}

void PdfPrinter::notify() {
    if (observer_)
        observer_->printerChanged();
}

} // namespace morvane::hosts::pdfprinter
