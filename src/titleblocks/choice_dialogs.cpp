// The layer and layout choice dialogs: their buttons, and the check boxes of the main window
// that show them.
#include "titleblocks/choice_dialogs.h"

#include "app/form1.h"
#include "app/helpers.h"
#include "app/program.h"
#include "ui/runtime.h"

namespace morvane::titleblocks {

namespace {

int untickedRows(ui::ListBox& list) {
    return list.listCount() - list.selCount();
}

} // namespace

Form2::Form2(app::Program& program)
    : ui::Form(program.runtime(), "Form2", app::ProgramTitle, ui::Rect{0, 0, 7110, 5310}),
      program(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    Command1.onClick([this] { Command1_Click(); });
    Command2.onClick([this] { Command2_Click(); });
}

// Only 确定 and 取消 leave the dialog.
void Form2::Load() {
    app::DisableCloseButton(*this);
}

// The unticked rows are the choice; the runs read them from the list.
void Form2::Command1_Click() {
    if (untickedRows(List1) == 0) {
        runtime().msgBox(
            "没有选择不需要打印的图层；\r\n\r\n请重新选择或点击上一级界面上的《取消》退出。",
            ui::mb::OkOnly | ui::mb::Information, app::ProgramTitle);
        return;
    }
    hide();
}

void Form2::Command2_Click() {
    program.form1().Check3.setValue(0);
    hide();
}

laysel::laysel(app::Program& program)
    : ui::Form(program.runtime(), "laysel", app::ProgramTitle, ui::Rect{0, 0, 6810, 6135}),
      program(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    List1.onClick([this] { List1_Click(); });
    Command1.onClick([this] { Command1_Click(); });
    Command2.onClick([this] { Command2_Click(); });
}

bool laysel::layoutChosen(const std::string& layoutName) {
    for (int row = 0; row < List1.listCount(); ++row)
        if (List1.selected(row) && List1.list(row) == layoutName)
            return true;
    return false;
}

void laysel::Load() {
    app::DisableCloseButton(*this);
}

void laysel::List1_Click() {
    show();
}

// 确定: the ticked names in row order, the model layout's row first with "模型和布局".
void laysel::Command1_Click() {
    List2.clear();
    if (List1.selCount() == 0) {
        runtime().msgBox(
            "没有选择需要打印的布局；\r\n\r\n请重新选择或点击上一级界面上的《取消》退出。",
            ui::mb::OkOnly | ui::mb::Information, app::ProgramTitle);
        return;
    }
    hide();
    if (program.form1().modellayoutprint.value())
        List2.addItem(List1.list(0));
    for (int row = 0; row < List1.listCount(); ++row)
        if (List1.selected(row))
            List2.addItem(List1.list(row));
    if (List2.listCount() > 1 && List2.list(1) == List2.list(0))
        List2.removeItem(1);
    List2.refresh();
}

void laysel::Command2_Click() {
    hide();
    program.form1().layselect.setValue(0);
}

} // namespace morvane::titleblocks

namespace morvane::app {

// The rule both choice boxes follow: nothing without a drawing, the dialog as it was when its
// list has rows, else the first drawing's names loaded and the dialog shown.
void Form1::showChoiceWhenTicked(ui::CheckBox& box, ChoiceDialog choice) {
    ui::ListBox& names =
        choice == ChoiceDialog::Layouts ? program.laysel().List1 : program.form2().List1;
    if (box.value() == 1 && List2.listCount() == 0) {
        program.runtime().msgBox("没有选择CAD文件，请重新选择",
                                 ui::mb::OkOnly | ui::mb::Information, ProgramTitle);
        return;
    }
    if (box.value() != 1)
        return;
    if (names.listCount() > 0) {
        showChoiceDialog(choice);
        return;
    }
    ListLayersAndLayouts(choice);
}

void Form1::showChoiceDialog(ChoiceDialog choice) {
    if (choice == ChoiceDialog::Layouts) {
        show();
        program.laysel().show();
    } else {
        program.form2().show();
    }
}

void Form1::layselect_Click() {
    showChoiceWhenTicked(layselect, ChoiceDialog::Layouts);
}

void Form1::Check3_Click() {
    showChoiceWhenTicked(Check3, ChoiceDialog::Layers);
}

} // namespace morvane::app
