// The main window: its construction, the wiring of its handlers, and the handlers of the
// print-setting controls themselves.
#include "app/form1.h"

#include "app/program.h"
#include "ui/runtime.h"

namespace morvane::app {

Form1::Form1(Program& program)
    : ui::Form(program.runtime(), "Form1", ProgramTitle, ui::Rect{0, 0, 14130, 7290}),
      program(program) {
    // The output destination in the small serif face.
    outpath.setDesignLook(ui::color::ButtonText, ui::Font{.size = 7.5, .face = "宋体"});
    wireHandlers();
    wireOutputHandlers();
    wireListAndHelpers();
    wirePreparationHandlers();
}

// Connects control events to member functions. Several controls lead to methods shared with other
// callers instead of a handler of their own name: Command7, for instance, runs ShowWaitNotice and
// dangqianw runs ListActiveDrawing, so changing such a method also changes what the button does.
void Form1::wireHandlers() {
    quit.onClick([this] { quit_Click(); });
    syc.onClick([this] { syc_Click(); });
    moren.onClick([this] { moren_Click(); });

    haomi.onClick([this] { haomi_Click(); });
    yingc.onClick([this] { yingc_Click(); });
    pianyi.onClick([this] { pianyi_Click(); });
    printlayeron.onClick([this] { printlayeron_Click(); });
    printlayeroff.onClick([this] { printlayeroff_Click(); });
    allprint.onClick([this] { allprint_Click(); });
    xhhl.onClick([this] { xhhl_Click(); });
    xlhh.onClick([this] { xlhh_Click(); });
    hengxiang.onClick([this] { hengxiang_Click(); });
    zongxiang.onClick([this] { zongxiang_Click(); });
    modelprint.onClick([this] { modelprint_Click(); });
    layoutprint.onClick([this] { layoutprint_Click(); });
    modellayoutprint.onClick([this] { modellayoutprint_Click(); });
    modelone.onClick([this] { modelone_Click(); });
    layoutone.onClick([this] { layoutone_Click(); });
    Sd1.onClick([this] { Sd1_Click(); });
    Timer3.onTimer([this] { Timer3_Timer(); });

    Combo1.onClick([this] { Combo1_Click(); });
    Combo1.onChange([this] { Combo1_Change(); });
    cboPlotScale.onClick([this] { cboPlotScale_Click(); });
    autotukuang.onClick([this] { autotukuang_Click(); });

    Timer1.onTimer([this] { Timer1_Timer(); });
    Command3.onClick([this] { ShowDelayNotice(); });
    Command7.onClick([this] { ShowWaitNotice(); });
    Command8.onClick([this] { Command8_Click(); });

    Command10.onClick([this] { ListOpenDocuments(); });
    dangqianw.onClick([this] { ListActiveDrawing(); });
    moveup1.onClick([this] { moveup1_Click(); });

    onepdf.onClick([this] { onepdf_Click(); });
    cadmulu.onClick([this] { cadmulu_Click(); });
    onemulu.onClick([this] { onemulu_Click(); });
    outpath.onClick([this] { outpath_Click(); });
    pdfdelete.onClick([this] { pdfdelete_Click(); });
    Dir1.onChange([this] { Dir1_Change(); });

    tkauto.onClick([this] { tkauto_Click(); });
    tkzhiding.onClick([this] { tkzhiding_Click(); });
    Option8.onClick([this] { Option8_Click(); });
    zhiding.onClick([this] { zhiding_Click(); });
    layselect.onClick([this] { layselect_Click(); });
    Check3.onClick([this] { Check3_Click(); });
    partprint.onClick([this] { partprint_Click(); });

    print.onClick([this] { print_Click(); });
}

bool Form1::QueryUnload() {
    // Every close of the main window saves the settings and ends the program.
    quit_Click();
}

// ---- Units, offsets, outer frame, range, order, orientation -------------------------------

void Form1::haomi_Click() {
    // Both unit options are set explicitly, so the pair and the caption agree even when the
    // handler is called from code and not by a click. yingc_Click is the mirror image.
    yingc.setValue(false);
    haomi.setValue(true);
    Label1.setCaption("毫米=");
}

void Form1::yingc_Click() {
    haomi.setValue(false);
    yingc.setValue(true);
    Label1.setCaption("英寸=");
}

void Form1::pianyi_Click() {
    // Unticking leaves the offsets enabled; the runs ignore them then.
    if (pianyi.value() == 1) {
        offx.setEnabled(true);
        offy.setEnabled(true);
    }
}

void Form1::printlayeron_Click() {
    // printlayeron and printlayeroff are kept opposite by their two handlers; a change to one has
    // to be matched in the other.
    printlayeron.setValue(true);
    printlayeroff.setValue(false);
}

void Form1::printlayeroff_Click() {
    printlayeroff.setValue(true);
    printlayeron.setValue(false);
}

void Form1::allprint_Click() {
    allprint.setValue(true);
    partprint.setValue(false);
}

void Form1::xhhl_Click() {
    // Showing one and hiding the other in the same step leaves exactly one of hl and lh visible,
    // whichever was shown before.
    hl.setVisible(true);
    lh.setVisible(false);
}

void Form1::xlhh_Click() {
    lh.setVisible(true);
    hl.setVisible(false);
}

void Form1::hengxiang_Click() {
    // Sets the opposite option as well, so that hengxiang and zongxiang are never left both on by
    // these two handlers.
    zongxiang.setValue(false);
    hengxiang.setValue(true);
}

void Form1::zongxiang_Click() {
    zongxiang.setValue(true);
    hengxiang.setValue(false);
}

// ---- Plot space -------------------------------------------------------------------------

void Form1::showPlotSpacePicture(ui::Image* picture) {
    // Walks all four pictures and compares addresses, so the one passed in is shown and the other
    // three are hidden in one pass. A pointer to none of the four, null included, would hide them
    // all.
    for (ui::Image* image : {&imgmoxing, &imgbuju, &imgmd, &imgbd})
        image->setVisible(image == picture);
}

// The speed, special-frame and slider controls make no sense for the single-sheet runs.
void Form1::setSingleSheetControls(bool enabled) {
    // The list type is spelled out because the controls are of different classes; a plain braced
    // list of their addresses would have no common type to deduce.
    for (ui::Control* control :
         std::initializer_list<ui::Control*>{&ks, &zs, &ms, &wbcz, &wbcz1, &zhiding, &Sd1})
        control->setEnabled(enabled);
}

// Restores the full set of controls as well as choosing the space: after modelone_Click or
// layoutone_Click the speed and frame controls are disabled, and the call at the end enables them
// again.
void Form1::modelprint_Click() {
    modelprint.setValue(true);
    layoutprint.setValue(false);
    modellayoutprint.setValue(false);
    showPlotSpacePicture(&imgmoxing);
    // Cleared before it is disabled, so no layout selection stays ticked where the user can no
    // longer reach it.
    layselect.setValue(0);
    layselect.setEnabled(false);
    // The timer has to stop here, or its next tick would set imgmoxing and imgbuju again and
    // override the picture just chosen.
    Timer3.setEnabled(false);
    setSingleSheetControls(true);
}

void Form1::layoutprint_Click() {
    layoutprint.setValue(true);
    modelprint.setValue(false);
    modellayoutprint.setValue(false);
    showPlotSpacePicture(&imgbuju);
    layselect.setValue(0);
    // Made visible as well as enabled, since enabling alone would not bring back a hidden control.
    layselect.setVisible(true);
    layselect.setEnabled(true);
    Timer3.setEnabled(false);
    setSingleSheetControls(true);
}

void Form1::modellayoutprint_Click() {
    modellayoutprint.setValue(true);
    modelprint.setValue(false);
    layoutprint.setValue(false);
    layselect.setValue(0);
    layselect.setEnabled(true);
    // No picture is chosen here: while the timer is enabled, its ticks alternate imgmoxing and
    // imgbuju to stand for both spaces.
    Timer3.setEnabled(true);
}

void Form1::modelone_Click() {
    showPlotSpacePicture(&imgmd);
    layselect.setEnabled(false);
    // Disables seven controls at once; they stay that way until modelprint_Click or
    // layoutprint_Click passes true.
    setSingleSheetControls(false);
    zongheng.setValue(true);
}

void Form1::layoutone_Click() {
    showPlotSpacePicture(&imgbd);
    layselect.setVisible(true);
    layselect.setEnabled(true);
    setSingleSheetControls(false);
    zongheng.setValue(true);
}

void Form1::Timer3_Timer() {
    // The parity of the counter picks the picture: 1 shows imgbuju, 2 shows imgmoxing. The reset
    // keeps the counter between 0 and 1000. Since 1000 and the 0 that follows are both even,
    // imgmoxing stays for two ticks at the wrap.
    PictureSwapCount += 1;
    if (PictureSwapCount > 1000)
        PictureSwapCount = 0;
    bool even = PictureSwapCount % 2 == 0;
    imgmoxing.setVisible(even);
    imgbuju.setVisible(!even);
}

// ---- Speed --------------------------------------------------------------------------------

// What a slider position selects; the runs read the position itself.
void Form1::applySpeedPosition(int position) {
    // Each known position sets a speed option, quanzidong and the caption together. Positions 2
    // and 3 leave the same options set and differ only in the caption, so code that must tell them
    // apart has to use the slider value.
    switch (position) {
    case 1:
        ms.setValue(true);
        quanzidong.setValue(true);
        Frame17.setCaption("调速器：慢");
        break;
    case 2:
        zs.setValue(true);
        quanzidong.setValue(true);
        Frame17.setCaption("调速器：中");
        break;
    case 3:
        // The fast position selects the middle option, as the middle position does.
        zs.setValue(true);
        quanzidong.setValue(true);
        Frame17.setCaption("调速器：快");
        break;
    // A position outside 1 to 3 leaves the options and the caption as they were.
    default:
        break;
    }
}

void Form1::Sd1_Click() {
    applySpeedPosition(Sd1.value());
}

} // namespace morvane::app
