// Start-up of the main window on the built-in hosts: what the user sees after the program
// has come up, with and without saved settings, and without any printer.
#include "app_harness.h"

#include "app/form6.h"
#include "titleblocks/form4.h"

#include "support/rows.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

using tests::rows;

// No config.dat is written before start(), so each value below comes from the start-up defaults,
// not from a restore. The checks are EXPECTs on independent controls, so one changed default
// reports itself without hiding the others.
TEST(AppStartup, FirstStartWithoutSettingsAppliesTheDefaults) {
    AppHarness app;
    app.start();
    Form1& f = app.form1();

    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.caption(), "Morvane");
    // Form sizes are in units of 1/15 pixel: the Qt window test expects 14130 / 15 = 942 pixels
    // across, and 7290 / 15 = 486 is the least height it accepts.
    EXPECT_EQ(f.rect().width, 14130);
    EXPECT_EQ(f.rect().height, 7290);
    // The connection is confirmed once, before anything is restored.
    EXPECT_EQ(app.boxesWithText("连接CAD成功，请点击《确定》"), 1);

    // The defaults ran: the pair, the PDF printer chosen, the window's Close command gone.
    EXPECT_EQ(f.moren.value(), 1);
    // moren and syc exclude each other: here the defaults leave 1 and 0, while a restored settings
    // file leaves moren at 0 and syc at 1.
    EXPECT_EQ(f.syc.value(), 0);
    EXPECT_EQ(f.Combo1.text(), "pdfFactory Pro");
    EXPECT_THAT(rows(f.Combo1), Contains("pdfFactory Pro"));
    EXPECT_TRUE(f.cadmulu.enabled());
    EXPECT_TRUE(f.onemulu.enabled());
    EXPECT_EQ(f.Frame3.caption(), "3.转换PDF");
    EXPECT_EQ(f.onepdf.caption(), "多个文件转换为一个PDF");
    // The settings-file test that closes the window by hand writes a config.dat first for this
    // reason: after a start on the defaults there is no Close command to use.
    EXPECT_FALSE(f.closeButtonEnabled());

    // Lists filled from the CAD server, each once.
    EXPECT_EQ(f.cboPaperSize.text(), "A4");
    // The visible paper list and the hidden userpaper list run in parallel, so a row number must
    // mean the same in both. Only the index and the count are compared here, not the texts.
    EXPECT_EQ(f.cboPaperSize.listIndex(), f.userpaper.listIndex());
    EXPECT_EQ(f.cboPaperSize.listCount(), f.userpaper.listCount());
    EXPECT_GT(f.cboPlotStyleTableNames.listCount(), 0);
    EXPECT_EQ(f.cboPlotStyleTableNames.listIndex(), 0);
    EXPECT_EQ(f.cboPlotScale.listCount(), 19);
    EXPECT_EQ(f.cboPlotScale.text(), "按图纸空间缩放");
    EXPECT_EQ(f.fenshu.listCount(), 30);
    EXPECT_EQ(f.fenshu.text(), "1");

    // The settings the user sees.
    EXPECT_TRUE(f.onepdf.value());
    EXPECT_EQ(f.outpath.caption(), "PDF输出->手工保存");
    EXPECT_TRUE(f.modelprint.value());
    EXPECT_TRUE(f.haomi.value());
    EXPECT_EQ(f.Label1.caption(), "毫米=");
    EXPECT_TRUE(f.xhhl.value());
    EXPECT_TRUE(f.printlayeron.value());
    EXPECT_TRUE(f.allprint.value());
    EXPECT_TRUE(f.tkauto.value());
    // The mode is held twice, as the ticked option button and as this program variable; both have
    // to change together.
    EXPECT_EQ(app.program->TitleBlockMode, TitleBlockModeAutomatic);
    // 2 is the middle position of the slider: 1 is captioned slow, and a saved 9 is refused as out
    // of range.
    EXPECT_EQ(f.Sd1.value(), 2);
    EXPECT_FALSE(f.txtDenominator.enabled());
    EXPECT_FALSE(f.watch.enabled());
    EXPECT_FALSE(f.pdfset.enabled());
    // Hidden state: the orientation, the print-layer name from printlayer.dat.
    EXPECT_TRUE(f.zongheng.value());
    // Text2 and zongheng carry values although the user cannot reach them, so a control being
    // hidden does not mean that it is unused.
    EXPECT_EQ(f.Text2.text(), "print");
    EXPECT_FALSE(f.Text2.reachable());
    EXPECT_FALSE(f.zongheng.reachable());
    EXPECT_TRUE(app.program->form6().Option1.value());
    EXPECT_EQ(app.program->OutputModeChosen, OutputModePicked);
    EXPECT_EQ(app.program->StartupDone, StartupFinished);
    EXPECT_EQ(app.program->DeviceEventsOn, DeviceEventsActedOn);

    // The drawing active in the CAD program is the drawing list.
    ASSERT_EQ(f.List2.listCount(), 1);
    // The row holds the full path, not the bare file name, and it is already selected, so the user
    // need not pick it before printing.
    EXPECT_EQ(f.List2.list(0), app.programFile("Morvane.dwg").string());
    EXPECT_TRUE(f.List2.selected(0));
    EXPECT_EQ(app.program->UseOpenDrawings, ListFromOpenDrawings);

    // The PDF printer's auto-save folder exists and the printer is pointed at it.
    EXPECT_TRUE(fs::is_directory(app.driveFile("pdftemp/autosave")));
    // The registry has one key for each printer instance, pdfFactory1 to pdfFactory10, and all ten
    // must name the folder. They hold its Windows spelling, while driveFile gives the place on the
    // test's own disk that stands for it. Setting all ten still counts as a single file write
    // below.
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(
            app.platform.registry.getString(
                "HKEY_CURRENT_USER\\Software\\FinePrint Software\\pdfFactory" + std::to_string(n),
                "AutoSaveDir"),
            "c:\\pdftemp\\autosave");
    // Pointed once: one write of the registry file, whatever the start-up sets again.
    EXPECT_EQ(app.platform.registry.fileWrites(), 1);
    EXPECT_EQ(f.File1.path(), app.driveFile("pdftemp/autosave").string());
    EXPECT_TRUE(app.responder.problems().empty());
}

// The default harness has no CAD program running, so start-up has to launch one and shows wait
// notices until the connection is made.
TEST(AppStartup, StartsTheCadProgramThroughTheTemplateAfterThreeWaitNotices) {
    AppHarness app;
    app.start();
    std::vector<std::string> texts = app.boxTexts();
    // The whole text must match here. The assertion after it stops the test if the box never came,
    // since the range up to it would otherwise take in every box shown.
    auto connected = std::find(texts.begin(), texts.end(), "连接CAD成功，请点击《确定》");
    ASSERT_NE(connected, texts.end());
    // Only the beginning of a notice is compared, so the rest of its text may vary.
    long notices = std::count_if(texts.begin(), connected, [](const std::string& t) {
        return t.find("正在连接CAD或PDF虚拟打印机") == 0;
    });
    EXPECT_GE(notices, 3);
    // The count alone would let another box slip in between; this loop requires each box before
    // the confirmation to be a wait notice.
    for (auto it = texts.begin(); it != connected; ++it)
        EXPECT_EQ(it->find("正在连接CAD或PDF虚拟打印机"), 0u) << *it;
}

TEST(AppStartup, ConnectsToARunningCadProgramWithoutNotices) {
    AppHarness app({.cadRunning = true});
    app.start();
    // front() on an empty vector is undefined, so an empty list has to end the test here. Checking
    // the first box then proves that no notice came before the confirmation.
    ASSERT_FALSE(app.boxTexts().empty());
    EXPECT_EQ(app.boxTexts().front(), "连接CAD成功，请点击《确定》");
}

// Start-up ends by throwing EndProgram, which must get past the code that saves settings at exit.
TEST(AppStartup, WithoutAnyPrinterStopsAndKeepsTheSettingsFile) {
    AppHarness app({.withPdfPrinter = false});
    // This is not a real hundred-line settings file, so any rewrite by the program would change
    // its bytes and fail the last check.
    std::string saved = "saved settings\r\n";
    writeBytes(app.programFile("config.dat"), saved);
    EXPECT_THROW(app.start(), ui::EndProgram);
    EXPECT_THAT(app.boxTexts(), ElementsAre("系统没有安装打印机！"));
    // As in the Windows message box style, the bits under 0xF0 select the icon and the low four
    // the buttons, so the mask compares the icon alone. at(0) throws if no box was shown, which
    // fails the test instead of reading past the end.
    EXPECT_EQ(app.responder.boxes().at(0).style & 0xF0, ui::mb::Critical);
    EXPECT_EQ(app.responder.boxes().at(0).title, "Morvane");
    EXPECT_EQ(readBytes(app.programFile("config.dat")), saved);
}

} // namespace
} // namespace morvane::app::testing

namespace morvane::app::testing {
namespace {

// Controls are looked up by name at run time, so renaming one breaks this test when it runs, not
// when it is compiled. A control that is added to the form belongs in one of the two lists;
// otherwise nothing here covers it.
TEST(AppStartup, TheUserReachesTheSettingsAndNotTheHiddenControls) {
    AppHarness app;
    app.start();
    Form1& f = app.form1();
    const char* shown[] = {"dwgfile",
                           "dxffile",
                           "Command11",
                           "Command12",
                           "dangqianw",
                           "dangqianq",
                           "List2",
                           "syc",
                           "moren",
                           "Combo1",
                           "cboPlotStyleTableNames",
                           "heibai",
                           "cboPaperSize",
                           "cboPlotScale",
                           "haomi",
                           "yingc",
                           "Label1",
                           "txtNumerator",
                           "txtDenominator",
                           "Label2",
                           "xxb1",
                           "xxbili",
                           "fenshu",
                           "printlayeron",
                           "printlayeroff",
                           "pianyi",
                           "offx",
                           "offy",
                           "allprint",
                           "partprint",
                           "xhhl",
                           "xlhh",
                           "tkauto",
                           "Option8",
                           "tkzhiding",
                           "tkmodi",
                           "modelprint",
                           "layoutprint",
                           "modelone",
                           "layoutone",
                           "layselect",
                           "Sd1",
                           "dqw",
                           "pagecount1",
                           "onepdf",
                           "cadmulu",
                           "onemulu",
                           "outpath",
                           "print"};
    const char* hidden[] = {
        "userpaper",  "Text2",      "Text1",       "autotukuang", "modellayoutprint",
        "quanzidong", "zhiding",    "tucengyizhi", "gao",         "zhong",
        "di",         "wbcz",       "wbcz1",       "Check3",      "ks",
        "zs",         "ms",         "zongxiang",   "hengxiang",   "zongheng",
        "bilix",      "bilixiaoyu", "Option3",     "Option4",     "Option5",
        "Option6",    "Option7",    "sl1",         "sl2",         "sl3",
        "Command7",   "Command8",   "dqq",         "openfile",    "Dir1",
        "File1",      "pdfdelete",  "Command3",    "Command10",   "moveup1",
        "Option1",    "seehelp"};
    for (const char* name : shown) {
        ui::Control* control = f.find(name);
        EXPECT_NE(control, nullptr) << name;
        // A missing control is reported once and skipped, so the remaining names are still
        // checked.
        if (control == nullptr)
            continue;
        EXPECT_TRUE(control->reachable()) << name;
    }
    for (const char* name : hidden) {
        ui::Control* control = f.find(name);
        EXPECT_NE(control, nullptr) << name;
        if (control == nullptr)
            continue;
        // Hidden controls must still exist: wbcz1, for one, has its own line in the saved
        // settings.
        EXPECT_FALSE(control->reachable()) << name;
    }
    // The 36 spaces push the closing marks to the right, past the dxffile box that sits on the
    // caption's line. The Qt window test measures that gap in pixels, so a change to the number
    // has to satisfy both tests.
    EXPECT_EQ(f.Frame1.caption(), "1.选择文件<<" + std::string(36, ' ') + ">>");
    EXPECT_EQ(f.print.caption(), "确    定（OK）");
}

} // namespace
} // namespace morvane::app::testing
