#pragma once
// Following the PDF printer while it saves a drawing's PDF, and closing its window afterwards.
//
// The printer shows a top-level window "pdfFactory pro" of its helper process while it holds a
// job; part 3 of that window's status bar reads "NN%" while the file is saved and a text
// without "%" otherwise. A watcher reads that part every 20 ms into its percent; the main
// window's Timer2 copies the percent into the progress window and stops the watcher at 100.
//
// Form1's members for this live in form1.h (Form1::a, StartProgressScan, Timer2_Timer) and are
// defined in print_progress.cpp.

#include "platform/service_error.h"
#include "platform/windows.h"

#include <array>
#include <functional>
#include <string>

namespace morvane::platform {
class Clock;
}
namespace morvane::app {
class Form1;
class Program;
} // namespace morvane::app
namespace morvane::ui {
class Control;
}

namespace morvane::output {

// The status text before its "%" is no 16-bit number: the scan ends at once with this.
class ScanError : public platform::ServiceError {
  public:
    using platform::ServiceError::ServiceError;
};

// The save percent a status-bar part shows: 100 when the text holds no "%"; otherwise the
// number before the first "%", rounded half to even. ScanError when that is not a number in
// the 16-bit range (a word before it, or nothing at all).
int percentOfStatusText(const std::string& text);

// The controls a user must not work while a run waits (for the printer, for the CAD program)
// and the windows go on processing what the user does: the OK button (a second run), and the
// output modes, whose handlers empty the auto-save folder the printer is saving into and may
// open the folder browser. They are unavailable while the lock is held.
class RunWaitLock {
  public:
    explicit RunWaitLock(app::Form1& form);
    ~RunWaitLock();
    RunWaitLock(const RunWaitLock&) = delete;
    RunWaitLock& operator=(const RunWaitLock&) = delete;

  private:
    std::array<ui::Control*, 4> locked_;
    std::array<bool, 4> wasEnabled_{};
};

// Watches the PDF printer's save progress.
class VBGetPrintProgress {
  public:
    VBGetPrintProgress(platform::WindowTable& windows, platform::Clock& clock);

    // True when no scan is running.
    bool m_bStop() const { return scanStopped_; }
    // The save percent last read: 0 after a scan starts and whenever the printer window
    // appeared or disappeared.
    int m_Percent() const { return percent_; }
    void set_m_Percent(int percent) { percent_ = percent; }

    // Runs the scan loop until StopScan: each cycle lets the windows process their events
    // (timers run then), looks for the printer window when none is held, reads the percent
    // from its status bar and sleeps 20 ms. There is no time limit. A ScanError passes out
    // with the scan left unfinished (m_bStop stays false, OnEndScan is not raised).
    void StartScan();
    // The loop ends after its current cycle.
    void StopScan() { stopRequested_ = true; }

    // Events, raised in the scan; nothing in the program needs them.
    std::function<void()> OnFindPrintWindow;
    std::function<void()> OnDestoryPrintWindow;
    std::function<void()> OnBegainScan;
    std::function<void()> OnEndScan;

  private:
    static constexpr platform::WindowHandle NoPrintWindow = 1;
    bool IsPrintWindow(platform::WindowHandle window) const;
    platform::WindowHandle FindPrintWindow() const;
    void readPercent(platform::WindowHandle window);
    static void raise(const std::function<void()>& event);

    platform::WindowTable& windows_;
    platform::Clock& clock_;
    bool windowFound_ = false;
    bool stopRequested_ = true;
    bool scanStopped_ = true;
    int percent_ = 0;
};

// Asks the printer window to close. When the request cannot be posted it says so and returns;
// when there is no printer window it says so and ends the program at once.
void ClosePdfPrinterWindow(app::Program& program);

// Whether the printer window's status bar says its save failed (a page it could not render,
// a file it could not write): the file it left, if any, is not the drawing's whole PDF.
bool PdfPrinterSaveFailed(app::Program& program);
// Whether the printer window shows at least `pages` pages held and no save under way (its
// percent part reads 100 or holds no "%"): the printer has taken the drawing's job.
bool PdfPrinterHoldsJob(app::Program& program, int pages);
// Whether no printer window is left.
bool PdfPrinterWindowGone(app::Program& program);
// Before a per-drawing PDF run: pages an earlier job left in the PDF printer (the page count
// of its window's status bar) would open the first drawing's PDF. The user saves them first
// (the printer window's save), discards them, or does not start; false when the run must not
// start (also when the save was not made).
bool ensureEmptyPdfPrinter(app::Program& program);

} // namespace morvane::output
