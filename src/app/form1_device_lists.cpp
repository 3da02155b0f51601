// The device, paper, style and scale lists. Device, paper and style come from the CAD
// program's model-space layout of the active drawing; when the CAD program cannot be reached
// it is started by opening the template drawing through the shell.
#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "platform/clock.h"
#include "ui/runtime.h"

namespace morvane::app {

namespace {

constexpr const char* TemplateDrawing = "Morvane.dwg";
constexpr const char* CustomScale = "自定义比例";
constexpr const char* FitScale = "自适应比例";

const char* const ScaleChoices[] = {
    CustomScale, "按图纸空间缩放", "1:1",   "1:2", "1:4", "1:8", "1:10", "1:16",  "1:20",   "1:30",
    "1:40",      "1:50",           "1:100", "2:1", "4:1", "8:1", "10:1", "100:1", FitScale,
};

} // namespace

void Form1::ListPaperSize() {
    auto openTemplate = [this] {
        shellOpen(program, program.programFile(TemplateDrawing).string());
        platform::waitUntil(program.clock(), 1000, [] { return attachOnce() != nullptr; });
    };
    // Attach, as long as it takes. During start-up and the defaults the template is opened
    // after the third failed attempt only; afterwards after every one.
    cad::ApplicationPtr app;
    cad::DocumentPtr document;
    for (int attempts = 1;; ++attempts) {
        app = attachOnce();
        if (!app) {
            ShowWaitNotice();
            if (program.StartupDone == StartupFinished || attempts == ShellOpenAttempt)
                openTemplate();
            continue;
        }
        document = valueOr([&] { return app->ActiveDocument(); }, cad::DocumentPtr());
        if (document && valueOr([&] { return need(document->Layouts()).Count(); }, 0) > 0)
            break;
        openTemplate();
    }

    skip([&] { app->ZoomExtents(); });
    cad::LayoutPtr layout =
        valueOr([&] { return need(document->ModelSpace()).Layout(); }, cad::LayoutPtr());
    auto refresh = [&] { skip([&] { need(layout).RefreshPlotDeviceInfo(); }); };
    std::string device = program.StartupDone == StartupFinished ? Combo1.text() : PdfPrinterDevice;
    for (int n = 0; n < 10; ++n) {
        skip([&] { need(layout).SetConfigName(device); });
        refresh();
    }
    // Emptied first so that repeated fills do not repeat the names; the device text stays.
    skip([&] {
        auto names = need(layout).GetPlotDeviceNames();
        Combo1.clear();
        for (const std::string& name : names)
            Combo1.addItem(name);
    });
    refresh();
    skip([&] {
        for (const std::string& canonical : need(layout).GetCanonicalMediaNames()) {
            // A paper without a local name shows its canonical one, so that both lists keep
            // the same entry at the same position.
            cboPaperSize.addItem(
                valueOr([&] { return layout->GetLocaleMediaName(canonical); }, canonical));
        }
    });
    skip([&] {
        for (const std::string& canonical : need(layout).GetCanonicalMediaNames())
            userpaper.addItem(canonical);
    });
    refresh();
    skip([&] {
        auto styles = need(layout).GetPlotStyleTableNames();
        cboPlotStyleTableNames.clear();
        for (const std::string& style : styles)
            cboPlotStyleTableNames.addItem(style);
        cboPlotStyleTableNames.setListIndex(0);
    });
    show();
    selectA4();
    if (moren.value() == 0 && syc.value() == 0)
        program.runtime().msgBox("连接CAD成功，请点击《确定》",
                                 ui::mb::OkOnly | ui::mb::Information, ProgramTitle);
}

// Every entry reading "A4" becomes current in both paper lists; the last one wins.
void Form1::selectA4() {
    for (int index = 0; index < cboPaperSize.listCount(); ++index) {
        if (cboPaperSize.list(index) != "A4")
            continue;
        cboPaperSize.setListIndex(index);
        skip([&] { userpaper.setListIndex(index); });
    }
}

void Form1::ListPlotScale() {
    for (const char* choice : ScaleChoices)
        cboPlotScale.addItem(choice);
    cboPlotScale.setListIndex(1);
}

void Form1::Combo1_Click() {
    if (Combo1.text().find(PdfPrinterDevice) != std::string::npos) {
        cadmulu.setEnabled(true);
        onemulu.setEnabled(true);
        Frame3.setCaption("3.转换PDF");
        onepdf.setCaption("多个文件转换为一个PDF");
    } else {
        cadmulu.setEnabled(false);
        onemulu.setEnabled(false);
        cadmulu.setValue(false);
        onemulu.setValue(false);
        watch.setEnabled(false);
        Frame3.setCaption("3.直接在打印上输出");
        onepdf.setCaption("多个文件打印输出");
    }
    if (program.StartupDone == StartupFinished) {
        skip([&] {
            cboPaperSize.clear();
            userpaper.clear();
        });
        ListPaperSize();
    }
}

void Form1::Combo1_Change() {
    if (program.DeviceEventsOn == DeviceEventsActedOn)
        Combo1_Click();
}

void Form1::cboPlotScale_Click() {
    bool custom = cboPlotScale.text() == CustomScale;
    txtDenominator.setEnabled(custom);
    txtNumerator.setEnabled(custom);
    Label2.setEnabled(custom);
    const std::string& paper = cboPaperSize.text();
    if (cboPlotScale.text() == FitScale && paper != "A4" && paper != "A3")
        program.runtime().msgBox("自适应比例目前只适合A3,A4图纸，其他图纸暂时不适应；\r\n\r\n"
                                 "如有需要，请联系作者，联系方式见说明。",
                                 ui::mb::OkOnly | ui::mb::Information, ProgramTitle);
}

void Form1::autotukuang_Click() {
    if (autotukuang.value() == 1) {
        cboPaperSize.setEnabled(false);
    } else {
        cboPaperSize.setEnabled(true);
        selectA4();
    }
}

} // namespace morvane::app
