#pragma once
// The built-in PDF virtual printer "pdfFactory Pro".
//
// Plots sent to it are held as pages. While it holds pages it shows a top-level window
// "pdfFactory pro" of the process "fppdis3a.exe", with a button "&Print..." and a status bar
// whose part 3 shows the save progress: "NN%" while it saves, a text without "%" otherwise.
// With an auto-save folder in the registry ("AutoSaveDir" under
// HKEY_CURRENT_USER\Software\FinePrint Software\pdfFactory1 .. 10, the first that has it) it
// saves all held pages as one PDF named after the drawing of the first page; every new page
// starts that save again, and it completes kSaveMs of clock time after the last page. The
// progress is worked out from the clock whenever it is looked at, so it moves on the virtual
// clock of the tests as on the real one; the file is written when the progress is first seen
// complete. A close request for the window ends the session: what is unsaved is saved, the
// window goes and the pages are dropped.
//
// Without an auto-save folder the pages wait for the user: a window lists them through the
// observer and saves them with saveToAndEnd, which ends the job.

#include "hosts/cad/plot/devices.h"
#include "hosts/cad/plot/page.h"
#include "platform/platform.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::hosts::pdfprinter {

inline constexpr const char* kDeviceName = "pdfFactory Pro";
inline constexpr const char* kWindowTitle = "pdfFactory pro";
inline constexpr const char* kProcessName = "fppdis3a.exe";
inline constexpr const char* kStatusBarClass = "msctls_statusbar32";
inline constexpr const char* kPrintButtonCaption = "&Print...";
// Part 3 of the status bar after an auto-save that could not be written (a full disk, a
// folder that cannot be written): no file is left in the folder, and no older file is touched.
// It also ends every save of a session that was sent a page it could not render.
inline constexpr const char* kSaveFailedText = "保存失败";
// The button of its window that saves every held page where the user chooses.
inline constexpr const char* kSaveButtonCaption = "保存为PDF...";
// Clock time a save takes, from the last page received to the file written.
inline constexpr std::int64_t kSaveMs = 100;

// Ways to make the printer misbehave, for tests of the program that watches it.
struct PrinterSwitches {
    bool saveNothing = false;      // the progress completes, but no file is written
    bool saveTwoFiles = false;     // each save writes a second copy beside the first
    bool neverShowWindow = false;  // pages are held and saved without any window
    int stallAtPercent = -1;       // 0..99: the progress stops there and never completes
    std::int64_t saveMs = kSaveMs; // the clock time each save takes (a slower printer)
    int refusedPage = 0;           // 1..: that page of a job is refused as one that cannot render
};

class PrinterObserver {
  public:
    virtual ~PrinterObserver() = default;
    // Pages arrived, a save completed, or the session ended.
    virtual void printerChanged() = 0;
};

class PdfPrinter {
  public:
    // Installs itself as a printer of the platform; the platform must outlive it.
    explicit PdfPrinter(platform::Platform& platform);
    ~PdfPrinter();
    PdfPrinter(const PdfPrinter&) = delete;
    PdfPrinter& operator=(const PdfPrinter&) = delete;

    // The plot device "pdfFactory Pro" that hands its pages to this printer; valid while
    // the printer lives.
    std::shared_ptr<cad::plot::PlotDevice> device();
    // Holds the page; false, holding nothing, for a page that cannot be rendered (a text the
    // renderer cannot take): the job then lacks a page, and its saves end "保存失败" although
    // they write the pages held, until the session ends.
    bool receive(const cad::plot::PlotPage& page);

    const std::vector<cad::plot::PlotPage>& pages() const { return pages_; }
    // Writes every held page into one PDF; false when nothing is held or writing failed.
    bool saveAs(const std::filesystem::path& path) const;
    // The auto-save folder as a native path; nothing when the registry names none.
    std::optional<std::filesystem::path> autoSaveFolder() const;

    platform::WindowHandle window() const { return window_; }
    // Part 3 of the status bar.
    std::string progressText();
    // Whether the last auto-save failed; cleared by new pages and by the end of the session.
    bool saveFailed() const { return saveFailed_; }
    // Ends the session as a close request does.
    void endSession();

    // The save button of the window (its click through the window table): asks `chooser`
    // where to save, and once every held page is saved there the job is done: the pages are
    // dropped and the window goes. A cancelled or failed save keeps everything.
    using SaveChooser = std::function<std::optional<std::filesystem::path>()>;
    void setSaveChooser(SaveChooser chooser) { saveChooser_ = std::move(chooser); }
    void saveAndEnd();
    // Saves every held page at `path`; once saved, the job is done as with saveAndEnd. False,
    // keeping everything, when the save failed.
    bool saveToAndEnd(const std::filesystem::path& path);

    void setSwitches(const PrinterSwitches& switches) { switches_ = switches; }
    void setObserver(PrinterObserver* observer) { observer_ = observer; }

  private:
    void showWindow();
    void removeWindow();
    std::string statusBarText();
    // Writes the pending save, if any.
    void completeSave();
    // False when a file could not be written completely.
    bool writeAutoSave();
    void notify();

    platform::Platform& platform_;
    PrinterSwitches switches_;
    PrinterObserver* observer_ = nullptr;
    SaveChooser saveChooser_;
    std::vector<cad::plot::PlotPage> pages_;
    bool savePending_ = false;
    bool saveFailed_ = false;  // the last auto-save; until new pages come or the session ends
    bool pageRefused_ = false; // a page of this session could not be rendered
    std::int64_t saveStartedAt_ = 0;
    platform::WindowHandle window_ = 0;
    platform::WindowHandle statusBar_ = 0;
    int processId_ = 0;
};

} // namespace morvane::hosts::pdfprinter
