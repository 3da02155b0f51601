#pragma once
// The running program: the services it is given, its windows, and its module-level state.
//
// Every window is one class holding a Program&; handlers reach the other windows and the
// shared state through it (program.form4().List1, program.OutputModeChosen). The CAD program
// is reached through cad::RunningObjects::GetObject, the spreadsheet program through the
// sheets::Spreadsheet it is given, windows only through ui/, everything of the operating system
// through platform::Platform.
//
// Module state keeps the names the rest of the program knows it by. Windows are created with
// the program but load on their first touch, as a form does.

#include "app/timed_notice.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace morvane::ui {
class Runtime;
}
namespace morvane::platform {
class Clock;
class Platform;
} // namespace morvane::platform
namespace morvane::sheets {
class Spreadsheet;
}
namespace morvane::titleblocks {
class Form4;
class Form2;
class laysel;
class partprintform;
class ycauto;
class prechuli;
class test;
class Form3;
class A3A4choose;
} // namespace morvane::titleblocks
namespace morvane::output {
class Form5;
class Form11;
class RotatePDF;
} // namespace morvane::output

namespace morvane::app {

class Form1;
class Form6;
class Form7;
class frmAbout;
class blackconfig;

// The progId under which the CAD program's application object runs.
inline constexpr const char* CadProgId = "AutoCAD.Application";
// The device name that marks the PDF virtual printer.
inline constexpr const char* PdfPrinterDevice = "pdfFactory Pro";
// The PDF printer's auto-save folder, as a Windows path (the platform maps it).
inline constexpr const char* AutoSaveFolder = "c:\\pdftemp\\autosave";
// The companion executable that the program ends by name.
inline constexpr const char* CompanionExe = "Tellwick.exe";
extern const char* const ProgramTitle;

// The values of the module state's flags (Program::OutputModeChosen and the rest below).
// OutputModeChosen:
inline constexpr int OutputModeNotChosen = 0;
inline constexpr int OutputModePicked = 2;
// TitleBlockMode:
inline constexpr int TitleBlockModeNone = 0;
inline constexpr int TitleBlockModeRestored = 1;
inline constexpr int TitleBlockModeAutomatic = 3;
// StartupDone:
inline constexpr int StartupRunning = 0;
inline constexpr int StartupFinished = 1;
// DeviceEventsOn:
inline constexpr int DeviceEventsIgnored = 0;
inline constexpr int DeviceEventsActedOn = 1;
// UseOpenDrawings:
inline constexpr int ListFromFiles = 0;
inline constexpr int ListFromOpenDrawings = 1;

// The frame table: the boxes of the items of one selection, in whole drawing units, and their
// marks (99: skip the item). The batch run's scan lines and the title-block pick fill it.
struct FrameTable {
    static constexpr int Size = 3001;
    std::array<double, Size> FrameMinX{}, FrameMinY{}, FrameMaxX{}, FrameMaxY{};
    std::array<double, Size> FrameState{};
    // The boxes entered by the last fill (0 when its selection did not fit the table).
    std::int16_t FrameCount = 0;
};

// The last page position `Program::RotatePages` records.
inline constexpr int LastRotatePage = 1000;

class Program {
  public:
    // The services: the window runtime (which holds the clock), the operating system, whose
    // program folder holds config.dat, printlayer.dat and the template drawing, and the
    // spreadsheet program.
    Program(ui::Runtime& runtime, platform::Platform& platform, sheets::Spreadsheet& spreadsheet);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ui::Runtime& runtime() const { return runtime_; }
    platform::Clock& clock() const;
    platform::Platform& platform() const { return platform_; }
    sheets::Spreadsheet& spreadsheet() const { return spreadsheet_; }
    const std::filesystem::path& programFolder() const { return programFolder_; }
    // A file of the program folder.
    std::filesystem::path programFile(const std::string& name) const;

    // Starts the program: loads the main window, whose Load runs the start-up.
    void start();

    Form1& form1() const { return *form1_; }
    Form6& form6() const { return *form6_; }
    app::frmAbout& frmAbout() const { return *frmAbout_; }
    Form7& form7() const { return *form7_; }
    app::blackconfig& blackconfig() const { return *blackconfig_; }
    titleblocks::Form4& form4() const { return *form4_; }
    titleblocks::Form2& form2() const { return *form2_; }
    titleblocks::laysel& laysel() const { return *laysel_; }
    titleblocks::partprintform& partprintform() const { return *partprintform_; }
    titleblocks::ycauto& ycauto() const { return *ycauto_; }
    titleblocks::prechuli& prechuli() const { return *prechuli_; }
    titleblocks::test& test() const { return *test_; }
    titleblocks::Form3& form3() const { return *form3_; }
    titleblocks::A3A4choose& a3a4choose() const { return *a3a4choose_; }
    output::Form5& form5() const { return *form5_; }
    output::Form11& form11() const { return *form11_; }
    output::RotatePDF& rotatePdf() const { return *rotatePdf_; }

    // ---- Module state ---------------------------------------------------------------------
    // The folder of the chosen-folder PDF mode; restored from and saved to config.dat.
    std::string PdfOutputFolder;
    // Picked once the user (or start-up) picked an output mode; decides whether the
    // chosen-folder mode asks for its folder.
    int OutputModeChosen = OutputModeNotChosen;
    // Restored after the restore's first step, Automatic after the automatic title-block mode.
    int TitleBlockMode = TitleBlockModeNone;
    // Running while start-up or the defaults run: selects the device whose papers are listed.
    int StartupDone = StartupRunning;
    // Acted on once start-up has finished: device text changes are acted on only then.
    int DeviceEventsOn = DeviceEventsIgnored;
    // When the drawing list was filled from the drawings open in the CAD program.
    int UseOpenDrawings = ListFromFiles;
    // The record of the timed notice, shared by every caller.
    TimedMsgBoxInfo timedMsgBoxInfo;
    // Sheet ranks marked for a part print (index 0 unused).
    std::array<std::int16_t, 1001> PartPrintFlags{};
    // The number of sheets to plot in the current drawing.
    int CurrentSheetCount = 0;
    // Sheet numbers of the current drawing that were plotted turned.
    std::array<std::int16_t, LastRotatePage + 1> RotatePages{};
    // Per listed drawing: its path and the number of sheets output.
    std::array<std::string, 1001> ConvertedFileNames;
    std::array<std::string, 1001> ConvertedSheetCounts;
    // Per listed drawing: the sheets of the last run that the device refused. Such a drawing
    // is not converted whole, whatever its count says.
    std::array<int, 1001> RefusedSheetCounts{};
    // The PDFs the current per-drawing run has written (emptied at its set-up): none of them
    // is replaced by a later drawing's PDF.
    std::set<std::string> PdfsWrittenThisRun;
    // Candidate title-block frames of the last selection (Form1::zcwsf marks them).
    FrameTable FrameBoxes;

  private:
    ui::Runtime& runtime_;
    platform::Platform& platform_;
    sheets::Spreadsheet& spreadsheet_;
    std::filesystem::path programFolder_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form6> form6_;
    std::unique_ptr<app::frmAbout> frmAbout_;
    std::unique_ptr<Form7> form7_;
    std::unique_ptr<app::blackconfig> blackconfig_;
    std::unique_ptr<titleblocks::Form4> form4_;
    std::unique_ptr<titleblocks::Form2> form2_;
    std::unique_ptr<titleblocks::laysel> laysel_;
    std::unique_ptr<titleblocks::partprintform> partprintform_;
    std::unique_ptr<titleblocks::ycauto> ycauto_;
    std::unique_ptr<titleblocks::prechuli> prechuli_;
    std::unique_ptr<titleblocks::test> test_;
    std::unique_ptr<titleblocks::Form3> form3_;
    std::unique_ptr<titleblocks::A3A4choose> a3a4choose_;
    std::unique_ptr<output::Form5> form5_;
    std::unique_ptr<output::Form11> form11_;
    std::unique_ptr<output::RotatePDF> rotatePdf_;
};

// Runs the program as the composition root does: `run` builds, starts and drives it. Ending
// the program returns its exit code (0 when `run` returns). Any other exception is a fault of
// the program itself: it is shown in a message box and the program ends with FaultExitCode,
// leaving the settings file as the last exit wrote it.
int runUntilEnd(ui::Runtime& runtime, const std::function<void()>& run);
inline constexpr int FaultExitCode = 1;

} // namespace morvane::app
