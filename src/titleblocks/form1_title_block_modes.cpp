// The title-block modes of the main window's frame "图框特性".
#include "app/form1.h"
#include "app/program.h"
#include "titleblocks/form4.h"
#include "ui/runtime.h"

namespace morvane::app {

// The active drawing listed when "默认打印当前文件" asks for it; false, after saying so, when
// no drawing is listed.
bool Form1::drawingToDefineFrom() {
    if (dqw.value() == 1)
        ListActiveDrawing();
    if (List2.listCount() > 0)
        return true;
    program.runtime().msgBox("没有选择需要打印的CAD文件，请选择...",
                             ui::mb::OkOnly | ui::mb::Information, ProgramTitle);
    return false;
}

void Form1::tkauto_Click() {
    if (quietTitleBlockMode_)
        return;
    chosenTitleBlockMode_ = &tkauto;
    program.TitleBlockMode = TitleBlockModeAutomatic;
}

void Form1::tkzhiding_Click() {
    if (quietTitleBlockMode_)
        return;
    chosenTitleBlockMode_ = &tkzhiding;
    titleblocks::Form4& form4 = program.form4();
    if (!drawingToDefineFrom())
        return;
    ListLayers();
    // After a restore the layers are loaded and the boxes set, the window stays hidden.
    if (program.TitleBlockMode > TitleBlockModeRestored)
        form4.show(ui::ShowMode::Modeless);
    if (form4.juxing.value() == 0 && form4.tukuai.value() == 0 && form4.sitiaoxian.value() == 0 &&
        form4.mianyu.value() == 0) {
        form4.juxing.setValue(1);
        form4.tukuai.setValue(1);
        form4.sitiaoxian.setValue(1);
        form4.mianyu.setValue(1);
        form4.buzhidao.setValue(1);
    }
    // The first copy of a repeated layer stays. (Marking copies with a text appended would
    // also drop any layer whose own name holds that text.)
    form4.dropRepeatedLayersKeepingFirst();
}

// "指定" (outside the window): the dialog shown whatever the mode, with "我不知道" ticked.
void Form1::zhiding_Click() {
    if (!drawingToDefineFrom())
        return;
    ListLayers();
    titleblocks::Form4& form4 = program.form4();
    form4.show(ui::ShowMode::Modeless);
    form4.buzhidao.setValue(1);
}

// ---- Procedures nothing reaches -----------------------------------------------------------

void Form1::ShowTitleBlockDialog() {
    program.form4().show();
}

void Form1::AnalyseFirstDrawingCopy() {
    if (dqw.value() == 1)
        ListActiveDrawing();
    if (List2.listCount() >= 1) {
        ListLayers();
        program.form4().show();
    } else {
        program.runtime().msgBox("没有选择需要打印的CAD文件，请选择...",
                                 ui::mb::OkOnly | ui::mb::Information, ProgramTitle);
    }
}

} // namespace morvane::app
