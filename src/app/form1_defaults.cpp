// "默认设置": every print setting back to its default, the devices detected again and the
// print-layer name read again. With "上一次打印设置" it forms a pair of which exactly one
// stays ticked.
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"

namespace morvane::app {

void Form1::moren_Click() {
    if (moren.value() == 1)
        syc.setValue(0);
    // Unticking the ticked box ticks it again (and so applies the defaults twice).
    if (moren.value() == 0 && syc.value() == 0)
        moren.setValue(1);

    txtDenominator.setText("");
    tkauto.setValue(true);
    // The top of the speed range is asked for beyond it; the slider refuses and stays.
    skip([&] { Sd1.setValue(4); });
    program.DeviceEventsOn = DeviceEventsIgnored;
    program.OutputModeChosen = OutputModeNotChosen;
    dwgfile.setValue(1);
    fenshu.clear();
    for (int n = 1; n <= 30; ++n)
        fenshu.addItem(std::to_string(n));
    fenshu.setText("1");
    program.StartupDone = StartupRunning;
    hiddenAnalysisOptions();
    prepareAutoSaveFolder();
    firstSettingControls();
    DisableCloseButton(*this);
    cboPlotScale.clear();
    ListPlotScale();
    outputAndLayerStart();
    checkPrinterInstalled();
    scanForPdfDevice();
    cboPaperSize.clear();
    userpaper.clear();
    ListPaperSize();
    readPrintLayerName();
    enableOrientationOutput();
    pointPrinterAtAutoSaveFolder();
    lastStartValues();
    program.DeviceEventsOn = DeviceEventsActedOn;
    pagecount1.setValue(0);
}

} // namespace morvane::app
