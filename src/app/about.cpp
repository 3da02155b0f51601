// The about box, the menus of the main window and the procedures that no control reaches.
#include "app/about.h"

#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "ui/form.h"
#include "ui/runtime.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace morvane::app {

namespace {

void openAddress(Program& program, const char* address) {
    program.platform().shell.open(address, platform::Shell::Show::Normal);
}

// A link label once opened: the button-text colour, without its underline.
void showVisited(ui::Label& link) {
    // The look changes whatever came of the opening, since openAddress passes no result back.
    link.setForeColor(ui::color::ButtonText);
    // Underline is cleared on a copy of the label's own font, so a size set at design time, such
    // as the 12 of the about box's link, survives.
    ui::Font font = link.font();
    font.underline = false;
    link.setFont(font);
}

} // namespace

// The origin 0, 0 is provisional: Load moves the box once the main window's place is known.
frmAbout::frmAbout(Program& program)
    : ui::Form(program.runtime(), "frmAbout", ProgramTitle, ui::Rect{0, 0, 5535, 3015}),
      program(program) {
    setWindowStyle(ui::FixedDialogNoButtons);
    // Enter and Esc press "确定".
    setDefaultButton(&cmdOK);
    setCancelButton(&cmdOK);
    cmdOK.onClick([this] { cmdOK_Click(); });
    Label6.onClick([this] { Label6_Click(); });
    lblTitle.setDesignLook(ui::color::ButtonText, ui::Font{.bold = true});
    Label6.setDesignLook(ui::color::Blue, ui::Font{.size = 12, .underline = true},
                         ui::MousePointer::Hand);
    Line1.setDesignLook(ui::color::ButtonShadow, ui::Font{});
}

void frmAbout::Load() {
    centreOn(*this, program.form1());
}

// Reached by a click, Enter or Esc alike, because the constructor makes this button both the
// default and the cancel button.
void frmAbout::cmdOK_Click() {
    unload();
}

void frmAbout::Label6_Click() {
    openAddress(program, HomePageAddress);
    showVisited(Label6);
}

// Tries the value as a string first and as a 32-bit number only when that gives nothing, so a
// missing value costs two reads before nullopt comes back.
std::optional<std::string> frmAbout::GetKeyValue(const std::string& key,
                                                 const std::string& valueName) {
    platform::RegistryStore& registry = program.platform().registry;
    // Without a NUL, find gives npos and substr keeps the whole string; with one, "abc\0def"
    // becomes "abc".
    if (std::optional<std::string> value = registry.getString(key, valueName))
        return value->substr(0, value->find('\0'));
    if (std::optional<std::uint32_t> number = registry.getDword(key, valueName)) {
        // Room for the eight hexadecimal digits of the largest 32-bit value and the terminator.
        // 255 gives "&hFF", without leading zeros.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%X", *number);
        return std::string("&h") + digits;
    }
    return std::nullopt;
}

// Looks in two places: PATH under the first key is taken as the full program path, and only when
// it cannot be read is the folder under the second key joined to the program's file name. A PATH
// that is present but fails to start does not lead on to the second key; it ends in the message.
void frmAbout::StartSysInfo() {
    platform::Platform& os = program.platform();
    std::optional<std::string> command =
        GetKeyValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH");
    if (!command) {
        std::optional<std::string> folder =
            GetKeyValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO");
        // With an error code, exists answers false on a failure instead of throwing, and the
        // message below is shown.
        std::error_code ignored;
        if (folder &&
            std::filesystem::exists(os.drive.toNative(*folder + "\\MSINFO32.EXE"), ignored))
            command = *folder + "\\MSINFO32.EXE";
    }
    // The value names a program, run as it stands: never through a command interpreter.
    if (command && os.processes.start(os.drive.toNative(*command), {}) != 0)
        return;
    // Arrives here when neither key gave a command or when start returned 0, its sign of failure.
    program.runtime().msgBox("此时系统信息不可用", ui::mb::OkOnly, ProgramTitle);
}

Form7::Form7(Program& program)
    : ui::Form(program.runtime(), "Form7", ProgramTitle, ui::Rect{0, 0, 9255, 5175}) {
    setWindowStyle(ui::FixedSingleNoButtons);
}

// ---- The main window's menus and labels ---------------------------------------------------

void Form1::about_Click() {
    program.frmAbout().show();
}

void Form1::help_Click() {
    shellOpen(program, program.programFile("软件使用说明.chm").string());
}

void Form1::http_Click() {
    openAddress(program, HomePageAddress);
}

void Form1::QQlianxi_Click() {
    openAddress(program, ContactLink1);
}

void Form1::Label6_Click() {
    openAddress(program, HomePageAddress);
    showVisited(Label6);
}

void Form1::Label6_MouseMove() {}

void Form1::Label10_Click() {
    openAddress(program, ContactLink1);
}

void Form1::Label11_Click() {
    openAddress(program, ContactLink2);
}

// Shows the pre-processing help without reading the box's state.
void Form1::Check1_Click() {
    program.form7().show();
}

// ---- Procedures nothing reaches -----------------------------------------------------------

void Form1::CopyAutosavedPdfs() {
    // The list is read anew, so that files written since it was last filled are counted.
    File1.refresh();
    if (File1.listCount() == 0)
        return;
    // Entries count from 0; the check for an empty list above keeps this index from becoming -1.
    std::filesystem::path saved =
        std::filesystem::path(File1.path()) / File1.list(File1.listCount() - 1);
    for (int i = 0; i < List2.listCount(); ++i) {
        std::string entry = List2.list(i);
        // The size is unsigned: for a shorter entry, size() - 4 would wrap around to a huge number
        // and substr would keep the whole name.
        if (entry.size() < 4)
            continue;
        std::error_code ignored;
        // Four characters are cut, a dot and three letters: "plan.dwg" becomes "plan.pdf". An
        // earlier PDF of that name is replaced, and a copy that fails is passed over so that the
        // remaining drawings still get theirs.
        std::filesystem::copy_file(saved, entry.substr(0, entry.size() - 4) + ".pdf",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
}

// 14190 twips across the whole window, its borders included.
void Form1::WidenMainWindow() {
    ui::Rect wide = rect();
    wide.width = 14190 - ui::WindowFrameWidth;
    setRect(wide);
}

void Form1::ShowSystemInfoOrphan() {
    program.frmAbout().StartSysInfo();
}

void Form1::pdfset_Click() {
    CommonDialog1.ShowPrinter(program.platform().printers.names());
}

void Form1::ShowPrinterDialogCopy() {
    pdfset_Click();
}

void Form1::ShowRemovedForm() {}
void Form1::ResetRemovedOptions() {}
void Form1::ClearRemovedChecks() {}
void Form1::UncheckRemovedBox1() {}
void Form1::UncheckRemovedBox2() {}
void Form1::UncheckRemovedBox3() {}
void Form1::RestyleRemovedLabel() {}

} // namespace morvane::app
