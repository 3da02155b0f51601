/*
 * Two small windows about mixing A3 and A4 sheets, both of which lead to the same workbook through
 * openModelMix. The handlers keep no state beyond the controls themselves: a box's value decides
 * its sheet size, and its caption and colour are worked out again from that value. A3A4choose
 * builds its 30 check boxes in the constructor, and the handlers index that array without testing
 * for null. The main window opens A3A4choose through ShowMixedSheetDialog.
 */
#include "titleblocks/a3a4.h"

#include "app/form1.h"
#include "app/program.h"
#include "sheets/spreadsheet.h"
#include "ui/runtime.h"

#include <filesystem>
#include <string>

namespace morvane::titleblocks {

void openModelMix(app::Program& program) {
    sheets::Opened opened =
        program.spreadsheet().openForEditing(program.programFile("modelmix.xls"));
    // A missing workbook gets its own message; a result other than Yes or FileMissing is reported
    // as no program being able to open the file.
    if (opened == sheets::Opened::FileMissing)
        program.runtime().msgBox("程序目录中没有工作簿modelmix.xls。",
                                 ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
    else if (opened != sheets::Opened::Yes)
        program.runtime().msgBox("系统中没有打开.xls文件的程序，无法打开modelmix.xls。",
                                 ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
}

// ---- Form3 --------------------------------------------------------------------------------

Form3::Form3(app::Program& program)
    : ui::Form(program.runtime(), "Form3", app::ProgramTitle, ui::Rect{0, 0, 6855, 3330}),
      program(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    Option1.setDesignLook(ui::color::WindowText, ui::Font{});
    Label1.setDesignLook(ui::color::ButtonText, ui::Font{.size = 10.5, .face = "宋体"});
    Option1.onClick([this] { Option1_Click(); });
    Command2.onClick([this] { Command2_Click(); });
}

void Form3::Load() {
    Option1.setValue(false);
}

void Form3::Option1_Click() {
    Option1.setValue(true);
    openModelMix(program);
}

// Only hides the window; the option keeps its state.
void Form3::Command2_Click() {
    hide();
}

// ---- A3A4choose ---------------------------------------------------------------------------

A3A4choose::A3A4choose(app::Program& program)
    : ui::Form(program.runtime(), "A3A4choose", app::ProgramTitle, ui::Rect{0, 0, 8805, 5565}),
      program(program) {
    setWindowStyle({.border = ui::BorderStyle::Sizable, .minButton = true, .maxButton = false});
    // Five boxes to a row: i = 7 falls in column 2 of row 1, at x = 120 + 2 * 1680 = 3480 and y =
    // 1020 + 480 = 1500, with the caption "8".
    for (int i = 0; i < 30; ++i) {
        ui::Rect place{120 + (i % 5) * 1680, 1020 + (i / 5) * 480, 1455, 255};
        Check1[i] = &add<ui::CheckBox>("Check1(" + std::to_string(i) + ")", &Frame1, place,
                                       std::to_string(i + 1));
        Check1[i]->onClick([this] { Check1_Click(); });
    }
    Check2.setDesignLook(ui::color::Red, ui::Font{.underline = true});
    Check3.onClick([this] { Check3_Click(); });
    Option2.onClick([this] { Option2_Click(); });
}

void A3A4choose::Load() {
    Option1.setValue(true);
}

// The handler isn't told which box was clicked, so it redoes all 30. The first click therefore
// turns every plain number into a marked one: box 4 reads "5-A4" when ticked and "5-A3" otherwise.
void A3A4choose::Check1_Click() {
    for (int i = 0; i < 30; ++i) {
        const bool a4 = Check1[i]->value() == 1;
        Check1[i]->setCaption(std::to_string(i + 1) + (a4 ? "-A4" : "-A3"));
        Check1[i]->setForeColor(a4 ? ui::color::ButtonText : ui::color::Red);
    }
}

// Ticked or unticked, it opens the workbook.
void A3A4choose::Check3_Click() {
    Option1.setValue(true);
    openModelMix(program);
}

// Batch setting starts with every sheet as A4; the user then unticks the A3 ones.
void A3A4choose::Option2_Click() {
    for (ui::CheckBox* box : Check1)
        box->setValue(1);
    Check3.setValue(0);
}

} // namespace morvane::titleblocks

namespace morvane::app {

void Form1::ShowMixedSheetDialog() {
    program.a3a4choose().show();
    cboPaperSize.setEnabled(false);
}

} // namespace morvane::app
