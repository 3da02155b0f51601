// The device, paper and scale lists after start-up: choosing a device that is not the PDF
// printer, a saved device of that kind, and the scale choices.
#include "app_harness.h"

#include "support/rows.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::Contains;

constexpr const char* OfficePrinter = "Office-Laser";

int indexOf(ui::ComboBox& box, const std::string& text) {
    for (int i = 0; i < box.listCount(); ++i)
        if (box.list(i) == text)
            return i;
    return -1;
}

using tests::rows;

TEST(AppDeviceLists, ChoosingAPrinterTurnsThePdfModesOffAndBackOn) {
    AppHarness app({.systemPrinters = {OfficePrinter}});
    app.start();
    Form1& f = app.form1();
    f.cadmulu.userClick();
    ASSERT_TRUE(f.cadmulu.value());
    ASSERT_TRUE(f.watch.enabled());
    std::vector<std::string> devices = rows(f.Combo1);
    ASSERT_THAT(devices, Contains(OfficePrinter));

    f.Combo1.userPick(indexOf(f.Combo1, OfficePrinter));
    EXPECT_EQ(f.Combo1.text(), OfficePrinter);
    EXPECT_FALSE(f.cadmulu.value());
    EXPECT_FALSE(f.onemulu.value());
    EXPECT_FALSE(f.cadmulu.enabled());
    EXPECT_FALSE(f.onemulu.enabled());
    EXPECT_FALSE(f.watch.enabled());
    EXPECT_FALSE(f.onepdf.value()); // no output mode is chosen for the user
    EXPECT_EQ(f.Frame3.caption(), "3.直接在打印上输出");
    EXPECT_EQ(f.onepdf.caption(), "多个文件打印输出");
    // The lists were filled again for that device, each entry once.
    EXPECT_EQ(rows(f.Combo1), devices);
    EXPECT_EQ(f.cboPaperSize.text(), "A4");
    EXPECT_EQ(f.cboPaperSize.listIndex(), f.userpaper.listIndex());
    EXPECT_EQ(f.cboPlotStyleTableNames.listIndex(), 0);

    f.Combo1.userPick(indexOf(f.Combo1, "pdfFactory Pro"));
    EXPECT_TRUE(f.cadmulu.enabled());
    EXPECT_TRUE(f.onemulu.enabled());
    EXPECT_EQ(f.Frame3.caption(), "3.转换PDF");
    EXPECT_EQ(f.onepdf.caption(), "多个文件转换为一个PDF");
    EXPECT_EQ(rows(f.Combo1), devices);
    EXPECT_TRUE(app.responder.problems().empty());
}

TEST(AppDeviceLists, ASavedPrinterIsShownWithThePdfPrintersPapers) {
    std::vector<std::string> pdfPapers;
    {
        AppHarness first({.systemPrinters = {OfficePrinter}});
        first.start();
        pdfPapers = rows(first.form1().cboPaperSize);
    }
    AppHarness app({.systemPrinters = {OfficePrinter}});
    std::vector<std::string> lines(100);
    lines[0] = OfficePrinter;
    lines[23] = "False";
    lines[24] = "True"; // cadmulu, as saved
    app.writeConfig(lines);
    app.start();
    Form1& f = app.form1();
    EXPECT_EQ(f.Combo1.text(), OfficePrinter);
    EXPECT_EQ(rows(f.cboPaperSize), pdfPapers);
    // The output options stay as the restore left them until the user picks a device.
    EXPECT_TRUE(f.cadmulu.value());
    EXPECT_TRUE(f.cadmulu.enabled());
    EXPECT_EQ(f.moren.value(), 0);
}

TEST(AppDeviceLists, WithoutThePdfPrinterTheDefaultsTakeTheFirstDevice) {
    AppHarness app({.withPdfPrinter = false, .systemPrinters = {OfficePrinter}});
    app.start();
    Form1& f = app.form1();
    EXPECT_EQ(f.Combo1.text(), OfficePrinter);
    EXPECT_FALSE(f.cadmulu.enabled());
    EXPECT_FALSE(f.onemulu.enabled());
    EXPECT_EQ(f.Frame3.caption(), "3.直接在打印上输出");
}

TEST(AppDeviceLists, ScaleChoices) {
    AppHarness app;
    app.start();
    Form1& f = app.form1();
    const std::string fitWarning = "自适应比例目前只适合A3,A4图纸，其他图纸暂时不适应；\r\n\r\n"
                                   "如有需要，请联系作者，联系方式见说明。";
    struct Case {
        const char* scale;
        const char* paper;
        bool customInputs;
        bool warns;
    };
    for (Case c : {Case{"自定义比例", "A4", true, false}, Case{"1:100", "A4", false, false},
                   Case{"自适应比例", "A4", false, false}, Case{"自适应比例", "A3", false, false},
                   Case{"自适应比例", "Letter", false, true},
                   Case{"按图纸空间缩放", "Letter", false, false}}) {
        SCOPED_TRACE(std::string(c.scale) + " on " + c.paper);
        app.responder.clearRecords();
        f.cboPaperSize.userType(c.paper);
        f.cboPlotScale.userPick(indexOf(f.cboPlotScale, c.scale));
        EXPECT_EQ(f.cboPlotScale.text(), c.scale); // the choice stays as made
        EXPECT_EQ(f.txtNumerator.enabled(), c.customInputs);
        EXPECT_EQ(f.txtDenominator.enabled(), c.customInputs);
        EXPECT_EQ(f.Label2.enabled(), c.customInputs);
        EXPECT_EQ(app.boxesWithText(fitWarning), c.warns ? 1 : 0);
    }
    // Typing the custom choice is only a text: the inputs stay as they were.
    f.cboPlotScale.userPick(indexOf(f.cboPlotScale, "1:1"));
    f.cboPlotScale.userType("自定义比例");
    EXPECT_FALSE(f.txtNumerator.enabled());
}

} // namespace
} // namespace morvane::app::testing
