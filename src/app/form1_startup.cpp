// Start-up of the main window, and the steps that the defaults repeat. The order matters:
// assigning a control runs its handler at once, and later steps rely on what earlier ones set.
#include "app/form1.h"
#include "app/form6.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "ui/runtime.h"

#include <filesystem>

namespace morvane::app {

namespace {

constexpr const char* PrintLayerFile = "printlayer.dat";

void fillOneToThirty(ui::ComboBox& list) {
    for (int n = 1; n <= 30; ++n)
        list.addItem(std::to_string(n));
}

} // namespace

void Form1::Load() {
    // Menus stored unavailable.
    pdfset.setEnabled(false);
    predo.setEnabled(false);
    help.setEnabled(false);

    program.DeviceEventsOn = DeviceEventsIgnored;
    dqw.setValue(1);
    program.OutputModeChosen = OutputModeNotChosen;
    dwgfile.setValue(1);
    fillOneToThirty(fenshu);
    fillOneToThirty(bilixiaoyu);
    fenshu.setText("1");
    program.StartupDone = StartupRunning;
    hiddenAnalysisOptions();
    prepareAutoSaveFolder();
    firstSettingControls();
    ListPlotScale();
    outputAndLayerStart();
    if (!checkPrinterInstalled())
        return;
    scanForPdfDevice();
    ListPaperSize();
    readPrintLayerName();
    enableOrientationOutput();
    pointPrinterAtAutoSaveFolder();
    lastStartValues();
    // The restore runs to its end before start-up goes on.
    syc.setValue(1);
    program.DeviceEventsOn = DeviceEventsActedOn;
    // Nothing restored: the defaults.
    if (Combo1.text().empty())
        moren.setValue(1);
    if (!onemulu.value())
        program.OutputModeChosen = OutputModePicked;
    ListActiveDrawing();
    if (!tkauto.value() && !tkzhiding.value() && !Option8.value())
        tkauto.setValue(true);
}

void Form1::hiddenAnalysisOptions() {
    Option4.setValue(true);
    sl1.setValue(true);
    quanzidong.setValue(true);
}

void Form1::prepareAutoSaveFolder() {
    if (folderExists(program, AutoSaveFolder))
        return;
    const platform::Drive& drive = program.platform().drive;
    std::error_code ignored;
    std::filesystem::create_directory(drive.toNative("c:\\pdftemp"), ignored);
    std::filesystem::create_directory(drive.toNative(AutoSaveFolder), ignored);
}

// Units, frame rule, order and plot space at their first values, and the controls of other
// subsystems tidied.
void Form1::firstSettingControls() {
    haomi.setValue(true);
    zhong.setValue(true);
    xhhl.setValue(true);
    modelprint.setValue(true);
    layselect.setEnabled(false);
    layselect.setValue(0);
    layoutprint.setValue(false);
    modellayoutprint.setValue(false);
    tidyOtherPartsControls();
    txtDenominator.setEnabled(false);
    txtNumerator.setEnabled(false);
    Label2.setEnabled(false);
}

void Form1::tidyOtherPartsControls() {
    for (ui::Control* control :
         std::initializer_list<ui::Control*>{&Command9, &Command1, &Text5, &text3, &Text4})
        control->setVisible(false);
    Option1.setValue(true);
    seehelp.setEnabled(false);
}

// The output mode, print range, outer frame and orientation at their first values, the
// print-layer name at its default and the auto-save folder listed.
void Form1::outputAndLayerStart() {
    watch.setEnabled(false);
    onepdf.setValue(true);
    allprint.setValue(true);
    partprint.setValue(false);
    printlayeroff.setValue(true);
    show();
    zongxiang.setValue(true);
    hengxiang.setValue(false);
    hengxiang.setEnabled(false);
    zongheng.setEnabled(false);
    zongheng.setValue(false);
    Text2.setText("print");
    Text2.setVisible(false);
    Text1.setVisible(false);
    Dir1.setPath(program.platform().drive.toNative(AutoSaveFolder).string());
    program.form6().Option1.setValue(true);
    program.form6().Option2.setValue(false);
}

// No printer: the message, then the program ends as the exit command does, without writing
// config.dat.
bool Form1::checkPrinterInstalled() {
    if (program.platform().printers.count() > 0)
        return true;
    program.runtime().msgBox("系统没有安装打印机！", ui::mb::OkOnly | ui::mb::Critical,
                             ProgramTitle);
    hide();
    endCompanion(program);
    program.runtime().end();
}

// Selects the first device that is the PDF printer; without one the first device stays
// selected and the per-drawing PDF modes stay unavailable.
void Form1::scanForPdfDevice() {
    for (int index = 0; index < Combo1.listCount(); ++index) {
        if (Combo1.list(index).find(PdfPrinterDevice) != std::string::npos) {
            Combo1.setListIndex(index);
            cadmulu.setEnabled(true);
            onemulu.setEnabled(true);
            return;
        }
        Combo1.setListIndex(0);
        cadmulu.setEnabled(false);
        onemulu.setEnabled(false);
    }
}

// The whole content of printlayer.dat, line breaks included; empty when it cannot be read.
void Form1::readPrintLayerName() {
    Text2.setText("");
    if (auto text = platform::readGbkFile(program.programFile(PrintLayerFile)))
        Text2.setText(*text);
}

void Form1::enableOrientationOutput() {
    hengxiang.setEnabled(true);
    zongheng.setEnabled(true);
    zongheng.setValue(true);
    onepdf.setEnabled(true);
    show();
}

void Form1::pointPrinterAtAutoSaveFolder() {
    platform::RegistryStore& registry = program.platform().registry;
    // The ten values go to the file in one write.
    platform::RegistryStore::Burst burst(registry);
    for (int n = 1; n <= 10; ++n)
        skip([&] {
            registry.setString("HKEY_CURRENT_USER\\Software\\FinePrint Software\\pdfFactory" +
                                   std::to_string(n),
                               "AutoSaveDir", AutoSaveFolder);
        });
}

void Form1::hiddenSpeedOptions() {
    Option6.setValue(true);
    ks.setValue(true);
}

// The frame layer plotted, model space, no offsets; the lists are filled by now.
void Form1::lastStartValues() {
    printlayeron.setValue(true);
    modelprint.setValue(true);
    program.StartupDone = StartupFinished;
    hiddenSpeedOptions();
    pianyi.setValue(0);
    offx.setText("");
    offy.setText("");
}

} // namespace morvane::app
