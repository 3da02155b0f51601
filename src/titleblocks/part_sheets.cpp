// The part-sheet dialog: sheets chosen with its 30 boxes, or in the workbook qev.xls for up
// to 500 ranks, which opens with the desktop's program for .xls files and is read back on
// confirmation.
#include "titleblocks/part_sheets.h"

#include "app/form1.h"
#include "app/helpers.h"
#include "app/program.h"
#include "sheets/spreadsheet.h"
#include "ui/runtime.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace morvane::titleblocks {

namespace {

constexpr int GroupSize = 10;

void tellUser(ui::Runtime& runtime, const std::string& text) {
    runtime.msgBox(text, ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
}

std::string cellName(int row, int column) {
    std::string letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

} // namespace

std::optional<PartSheetChoice> readPartSheetChoice(sheets::Spreadsheet& spreadsheet,
                                                   const std::filesystem::path& file,
                                                   std::string* error) {
    std::unique_ptr<const sheets::Cells> book = spreadsheet.readCells(file, error);
    if (!book)
        return std::nullopt;
    auto wholeNumber = [&](int row, int column) -> std::optional<std::int16_t> {
        auto value = book->int16(row, column);
        if (!value && error)
            *error = "cell " + cellName(row, column) + " of " + file.string() +
                     " holds no whole number from -32768 to 32767: \"" + book->text(row, column) +
                     "\"";
        return value;
    };
    PartSheetChoice choice;
    for (int sheet = 1; sheet <= PartSheetChoice::kSheets; ++sheet) {
        auto flag = wholeNumber(sheet + 1, 2);
        if (!flag)
            return std::nullopt;
        choice.flags[sheet] = *flag;
    }
    auto count = wholeNumber(9, 5);
    if (!count)
        return std::nullopt;
    choice.count = *count;
    return choice;
}

partprintform::partprintform(app::Program& program)
    : ui::Form(program.runtime(), "partprintform", app::ProgramTitle, ui::Rect{0, 0, 7665, 4425}),
      program(program) {
    setWindowStyle(ui::FixedDialogNoButtons);
    Label1.setDesignLook(ui::color::ButtonText, ui::Font{.bold = true});
    Check5.setDesignLook(ui::color::Red, ui::Font{.underline = true});
    Check2.onClick([this] { tickGroup(Check2, 0); });
    Check3.onClick([this] { tickGroup(Check3, GroupSize); });
    Check4.onClick([this] { tickGroup(Check4, 2 * GroupSize); });
    moreprintselect.onClick([this] { moreprintselect_Click(); });
    Command2.onClick([this] { Command2_Click(); });
    Check5.onClick([this] { Check5_Click(); });
    Command1.onClick([this] { Command1_Click(); });
}

// Each group two rows of five, its group box to the right.
std::array<ui::CheckBox*, partprintform::SheetBoxes> partprintform::sheetBoxes() {
    std::array<ui::CheckBox*, SheetBoxes> boxes{};
    for (int i = 0; i < SheetBoxes; ++i) {
        const int group = i / GroupSize, row = i % GroupSize / 5, column = i % 5;
        const ui::Rect place{240 + column * 1080, 300 + group * 840 + row * 360, 855, 255};
        boxes[i] = &add<ui::CheckBox>("Check1(" + std::to_string(i) + ")", &Frame1, place,
                                      std::to_string(i + 1));
    }
    return boxes;
}

void partprintform::Load() {
    Text1.setVisible(false);
    for (ui::CheckBox* group : {&Check2, &Check3, &Check4})
        group->setValue(0);
    for (ui::CheckBox* box : Check1)
        box->setValue(0);
    Check5.setValue(0);
}

// A group box ticks or unticks its ten sheets; a single sheet leaves its group box alone.
void partprintform::tickGroup(ui::CheckBox& group, int first) {
    const int value = group.value() == 1 ? 1 : 0;
    for (int i = first; i < first + GroupSize; ++i)
        Check1[i]->setValue(value);
}

// The workbook for the user to fill in and save; without it, or without a program for .xls
// files, the boxes stay the way to choose.
void partprintform::moreprintselect_Click() {
    if (moreprintselect.value() != 1)
        return;
    sheets::Opened opened = program.spreadsheet().openForEditing(program.programFile(Workbook));
    if (opened == sheets::Opened::FileMissing) {
        tellUser(runtime(), "程序目录中没有工作簿qev.xls，请用上面的复选框选择图纸。");
        moreprintselect.setValue(0);
        return;
    }
    if (opened != sheets::Opened::Yes) {
        tellUser(runtime(), "系统中没有打开.xls文件的程序，无法打开qev.xls。\r\n"
                            "请用上面的复选框选择图纸。");
        moreprintselect.setValue(0);
    }
}

// 确定: every press confirms, also when the confirmation box is ticked already.
void partprintform::Command2_Click() {
    if (Check5.value() == 1)
        Check5_Click();
    else
        Check5.setValue(1);
}

void partprintform::Check5_Click() {
    if (moreprintselect.value() == 1) {
        if (!confirmFromWorkbook())
            return;
    } else {
        confirmFromBoxes();
    }
    hide();
}

// Flags of sheets 1 to 500 from B2..B501 and the count from E9, as the workbook was saved. A
// workbook that cannot be read changes nothing; the dialog stays for another try.
bool partprintform::confirmFromWorkbook() {
    std::optional<PartSheetChoice> choice =
        readPartSheetChoice(program.spreadsheet(), program.programFile(Workbook));
    if (!choice) {
        tellUser(runtime(), "无法读取qev.xls中的图纸选择，"
                            "请检查工作簿并保存后再点击《确定》。");
        return false;
    }
    for (int n = 1; n <= PartSheetChoice::kSheets; ++n)
        program.PartPrintFlags[n] = choice->flags[n];
    Text1.setText(std::to_string(choice->count));
    return true;
}

// Sheets 1 to 30 from the boxes; the ranks beyond them are not chosen, whatever an earlier
// workbook said.
void partprintform::confirmFromBoxes() {
    auto& flags = program.PartPrintFlags;
    int count = 0;
    for (int i = 0; i < SheetBoxes; ++i) {
        flags[i + 1] = Check1[i]->value() == 1 ? 1 : 0;
        count += flags[i + 1];
    }
    std::fill(flags.begin() + SheetBoxes + 1, flags.end(), 0);
    hide();
    Text1.setText(std::to_string(count));
}

void partprintform::Command1_Click() {
    hide();
    app::Form1& form1 = program.form1();
    form1.allprint.setValue(true);
    form1.partprint.setValue(false);
}

} // namespace morvane::titleblocks

namespace morvane::app {

// "部分" with two or more drawings: the dialog with its workbook box unticked.
void Form1::partprint_Click() {
    if (List2.listCount() < 2)
        return;
    partprint.setValue(true);
    allprint.setValue(false);
    titleblocks::partprintform& dialog = program.partprintform();
    dialog.moreprintselect.setValue(0);
    centreOn(dialog, *this);
    dialog.show();
}

} // namespace morvane::app
