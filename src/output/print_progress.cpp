// The PDF printer watch: the watcher, Form1's scan and its 100 ms timer, and the close request.
#include "output/print_progress.h"

#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/windows.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "ui/runtime.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace morvane::output {

namespace {

constexpr const char* PrinterWindowTitle = "pdfFactory pro";
constexpr const char* StatusBarClass = "msctls_statusbar32";
constexpr int StatusPercentPart = 3;
constexpr int ScanCycleMs = 20;
constexpr const char* SaveFailedStatus = "保存失败";
constexpr int StatusPagesPart = 1;
constexpr const char* PrinterSaveButton = "保存为PDF...";
constexpr const char* PagesLeftText = "PDF虚拟打印机中还有上次打印留下的-";
constexpr const char* PagesLeftTail = "-页没有保存，开始打印后这些页会并入第一个文件的PDF。\r\n\r\n"
                                      "《先保存》在pdfFactory窗口中保存这些页，再开始打印；\r\n"
                                      "《放弃》丢弃这些页，开始打印；\r\n"
                                      "《不打印》不开始打印。";
constexpr const char* PrinterProcesses[] = {"fppdis3a.exe", "fppdis2a.exe"};
constexpr const char* PrintButtonCaptions[] = {"&Print...", "打印(&P)...", "列印(&P)..."};

// Strips spaces only, so tabs and line ends stay; text that is empty or all spaces gives "".
std::string trimBlanks(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// std::round takes a half away from zero, so an exact half is redone at half scale and doubled:
// 2.5 becomes 2 * round(1.25) = 2, and 3.5 becomes 2 * round(1.75) = 4.
double roundHalfToEven(double value) {
    double rounded = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5)
        rounded = 2.0 * std::round(value / 2.0);
    return rounded;
}

} // namespace

// Each control's enabled state is saved before it is turned off, since events still run while the
// scan blocks and a click could otherwise start or change a run midway.
RunWaitLock::RunWaitLock(app::Form1& form)
    : locked_{&form.print, &form.onepdf, &form.cadmulu, &form.onemulu} {
    for (std::size_t i = 0; i < locked_.size(); ++i) {
        wasEnabled_[i] = locked_[i]->enabled();
        locked_[i]->setEnabled(false);
    }
}

// Puts back the saved state rather than plain true, so a control that was already disabled stays
// so. Being a destructor, it also runs when the scan leaves with an exception.
RunWaitLock::~RunWaitLock() {
    for (std::size_t i = 0; i < locked_.size(); ++i)
        locked_[i]->setEnabled(wasEnabled_[i]);
}

// Text without a percent sign counts as 100, so a status that has stopped showing progress reads
// as done. Otherwise the whole part before the sign must be one number: " 45 %" gives 45, while
// "4x%" or a lone "%" throws ScanError.
int percentOfStatusText(const std::string& text) {
    std::size_t sign = text.find('%');
    if (sign == std::string::npos)
        return 100;
    std::string number = trimBlanks(text.substr(0, sign));
    // std::from_chars accepts a minus sign but no plus sign.
    if (!number.empty() && number.front() == '+')
        number.erase(0, 1);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        throw ScanError("类型不匹配");
    double rounded = roundHalfToEven(value);
    // The range is tested after rounding: 32767.4 passes as 32767, while 32767.5 rounds to 32768
    // and throws.
    if (rounded < -32768 || rounded > 32767)
        throw ScanError("溢出");
    return static_cast<int>(rounded);
}

VBGetPrintProgress::VBGetPrintProgress(platform::WindowTable& windows, platform::Clock& clock)
    : windows_(windows), clock_(clock) {}

// Handlers are optional; calling an empty std::function would throw.
void VBGetPrintProgress::raise(const std::function<void()>& event) {
    if (event)
        event();
}

// Blocks until stopRequested_ is set, with no time limit of its own. The events run by doEvents
// are what let Timer2_Timer see the percentage and ask for the stop, so the timer has to be
// enabled before the scan starts.
void VBGetPrintProgress::StartScan() {
    windowFound_ = false;
    stopRequested_ = false;
    scanStopped_ = false;
    percent_ = 0;
    raise(OnBegainScan);
    platform::WindowHandle held = 0;
    while (!stopRequested_) {
        clock_.doEvents();
        // The window found earlier is kept as long as it exists; the search over all top-level
        // windows runs only while there is none.
        if (!windows_.exists(held))
            held = FindPrintWindow();
        bool found = held != NoPrintWindow;
        // Events are raised on a change only, not in each cycle. windowFound_ still holds the
        // previous state here, so true means the window has just gone; it is updated after the
        // handler returns.
        if (found != windowFound_) {
            percent_ = 0;
            raise(windowFound_ ? OnDestoryPrintWindow : OnFindPrintWindow);
            windowFound_ = found;
        }
        if (found)
            readPercent(held);
        clock_.sleep(ScanCycleMs);
    }
    scanStopped_ = true;
    raise(OnEndScan);
}

// The window table names each window's owning process, so no process snapshot is needed to
// tell the printer's helper processes apart.
bool VBGetPrintProgress::IsPrintWindow(platform::WindowHandle window) const {
    std::string process = trimBlanks(windows_.ownerProcess(window));
    bool printerProcess = false;
    for (const char* name : PrinterProcesses)
        printerProcess = printerProcess || ::strcasecmp(process.c_str(), name) == 0;
    if (!printerProcess)
        return false;
    // One matching caption is enough; the three cover the printer's window in different languages.
    for (const char* caption : PrintButtonCaptions)
        if (windows_.findChild(window, "Button", caption) > 0)
            return true;
    return false;
}

platform::WindowHandle VBGetPrintProgress::FindPrintWindow() const {
    for (platform::WindowHandle window : windows_.topLevel())
        if (IsPrintWindow(window))
            return window;
    return NoPrintWindow;
}

// Without a status bar the last percentage stands. A text that is no number throws ScanError
// through StartScan to its caller.
void VBGetPrintProgress::readPercent(platform::WindowHandle window) {
    platform::WindowHandle statusBar = windows_.findChild(window, StatusBarClass, "");
    if (statusBar == 0)
        return;
    percent_ = percentOfStatusText(windows_.statusBarPart(statusBar, StatusPercentPart));
}

// Only posts the close request and returns, so a caller that needs the window gone has to wait
// afterwards. A missing window ends the program after the message.
void ClosePdfPrinterWindow(app::Program& program) {
    platform::WindowTable& windows = program.platform().windows;
    ui::Runtime& runtime = program.runtime();
    platform::WindowHandle window = windows.findByTitle(PrinterWindowTitle);
    if (window != 0) {
        if (!windows.postClose(window))
            runtime.msgBox("置入消息錯誤！", ui::mb::OkOnly, app::ProgramTitle);
        return;
    }
    runtime.msgBox(
        "pdfFactory沒有打開，請重新啟動軟體並檢查：1.是否安裝pdfFactory pro虛擬印表機；2."
        "是否選擇pdfFactory pro虛擬印表機",
        ui::mb::OkOnly, app::ProgramTitle);
    runtime.end();
}

// The failure text has no percent sign and so reads as 100 to the scan; this check is what tells a
// failed save from a finished one. It needs the status bar, so it must come before the window is
// closed.
bool PdfPrinterSaveFailed(app::Program& program) {
    platform::WindowTable& windows = program.platform().windows;
    platform::WindowHandle window = windows.findByTitle(PrinterWindowTitle);
    platform::WindowHandle statusBar = window ? windows.findChild(window, StatusBarClass, "") : 0;
    return statusBar != 0 &&
           trimBlanks(windows.statusBarPart(statusBar, StatusPercentPart)) == SaveFailedStatus;
}

// std::atoi reads the leading digits and gives 0 when there are none, so a page text without a
// number holds back any job of one page or more.
bool PdfPrinterHoldsJob(app::Program& program, int pages) {
    platform::WindowTable& windows = program.platform().windows;
    platform::WindowHandle window = windows.findByTitle(PrinterWindowTitle);
    platform::WindowHandle statusBar = window ? windows.findChild(window, StatusBarClass, "") : 0;
    if (statusBar == 0 ||
        std::atoi(windows.statusBarPart(statusBar, StatusPagesPart).c_str()) < pages)
        return false;
    // An unreadable percentage means "not yet" here, so a caller that polls simply tries again.
    try {
        return percentOfStatusText(windows.statusBarPart(statusBar, StatusPercentPart)) >= 100;
    } catch (const ScanError&) {
        return false;
    }
}

bool PdfPrinterWindowGone(app::Program& program) {
    return program.platform().windows.findByTitle(PrinterWindowTitle) == 0;
}

bool ensureEmptyPdfPrinter(app::Program& program) {
    platform::WindowTable& windows = program.platform().windows;
    platform::WindowHandle window = windows.findByTitle(PrinterWindowTitle);
    platform::WindowHandle statusBar = windows.findChild(window, StatusBarClass, "");
    const int pages = std::atoi(windows.statusBarPart(statusBar, StatusPagesPart).c_str());
    if (window == 0 || pages <= 0)
        return true;
    // The third button, which starts nothing, is the default, so a stray Enter neither saves nor
    // discards pages.
    int answer =
        program.runtime().msgBox(PagesLeftText + std::to_string(pages) + PagesLeftTail,
                                 ui::mb::YesNoCancel | ui::mb::Exclamation | ui::mb::DefaultButton3,
                                 app::ProgramTitle, [](ui::MessageBox& box) {
                                     box.setItemText(ui::mb::IdYes, "先保存");
                                     box.setItemText(ui::mb::IdNo, "放弃");
                                     box.setItemText(ui::mb::IdCancel, "不打印");
                                 });
    if (answer == ui::mb::IdYes) {
        // The printer's own save; its window goes once the pages are saved.
        windows.click(windows.findChild(window, "Button", PrinterSaveButton));
        // Printing may start only if the window is already gone when the click returns; a window
        // still open may still hold the pages.
        return !windows.exists(window);
    }
    if (answer == ui::mb::IdNo)
        return windows.postClose(window) && !windows.exists(window);
    return false;
}

} // namespace morvane::output

namespace morvane::app {

void Form1::wireOutputHandlers() {
    Command9.onClick([this] { StartProgressScan(); });
    Timer2.onTimer([this] { Timer2_Timer(); });
    watch.onClick([this] { watch_Click(); });
}

// The watcher is stored in the form before the scan because StartScan does not return until the
// end, and Timer2_Timer reads it meanwhile. The local pointer keeps it alive throughout.
void Form1::StartProgressScan() {
    auto watcher =
        std::make_shared<output::VBGetPrintProgress>(program.platform().windows, program.clock());
    a = watcher;
    output::RunWaitLock lock(*this);
    watcher->StartScan();
}

void Form1::Timer2_Timer() {
    if (!a)
        return;
    int percent = a->m_Percent();
    Text5.setText(std::to_string(percent));
    skip([&] { program.form5().PBar3.setValue(percent); });
    // The decision rests on the text read back from Text5; text that does not parse gives -1 and
    // leaves the scan running.
    int shown = valueOr([&] { return std::stoi(Text5.text()); }, -1);
    if (shown == 100) {
        a->StopScan();
        Timer2.setEnabled(false);
    }
}

} // namespace morvane::app
