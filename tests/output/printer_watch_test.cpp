// The PDF printer watch on the built-in printer, its close request, and the progress window.
#include "output_harness.h"

#include "output/print_progress.h"
#include "output/windows.h"

#include <gmock/gmock.h>

namespace morvane::output::testing {
namespace {

using ::testing::ElementsAre;

TEST(OutputPrinterWatch, StatusTextsGiveThePercent) {
    struct Case {
        std::string text;
        int percent;
    };
    for (const Case& c : std::vector<Case>{{"45%", 45},
                                           {"99.5%", 100},
                                           {"0.5%", 0},
                                           {"1.5%", 2},
                                           {" 7 %", 7},
                                           {"已保存", 100},
                                           {"", 100}})
        EXPECT_EQ(percentOfStatusText(c.text), c.percent) << '"' << c.text << '"';
    for (const char* text : {"%", "约45%", "40000%", "45 页%"})
        EXPECT_THROW(percentOfStatusText(text), ScanError) << text;
}

TEST(OutputPrinterWatch, ScanFollowsTheSaveUntilTimer2SeesHundred) {
    OutputHarness app;
    app::Form1& f = app.form1();
    f.cadmulu.userClick();
    // A printer whose save takes four of Timer2's rounds.
    hosts::pdfprinter::PrinterSwitches slow;
    slow.saveMs = 400;
    app.printer->setSwitches(slow);
    app.plotToPrinter("plan.dwg");

    // What the user sees and can do while the run waits: the percent moves, the OK button and
    // the output modes do nothing.
    std::vector<std::string> shown;
    bool modesLocked = true;
    f.Text5.onChange([&] {
        shown.push_back(f.Text5.text());
        modesLocked = modesLocked && !f.onemulu.operable() && !f.onepdf.operable() &&
                      !f.print.operable() && !f.cadmulu.operable();
        f.onemulu.userClick();
        f.onepdf.userClick();
    });
    std::int64_t started = app.clock.tickCount();
    f.Timer2.setEnabled(true);
    f.StartProgressScan();

    // Timer2 shows, every 100 ms, what the watcher read 20 ms before.
    EXPECT_THAT(shown, ElementsAre("20", "45", "70", "95", "100"));
    EXPECT_EQ(app.clock.tickCount() - started, 520);
    EXPECT_TRUE(modesLocked);
    EXPECT_TRUE(f.cadmulu.value());
    EXPECT_TRUE(app.responder.folderDialogs().empty());
    EXPECT_THAT(app.autoSaved(), ElementsAre("plan.pdf"));
    EXPECT_EQ(app.program->form5().PBar3.value(), 100);
    EXPECT_FALSE(f.Timer2.enabled());
    EXPECT_TRUE(f.a->m_bStop());
    for (ui::Control* control : std::vector<ui::Control*>{&f.onemulu, &f.onepdf, &f.print})
        EXPECT_TRUE(control->operable()) << control->name();
}

TEST(OutputPrinterWatch, PrinterWindowAppearingDuringTheScanIsFound) {
    OutputHarness app;
    app::Form1& f = app.form1();
    // Built by hand to record the events in order, then put in the form's place for its watcher
    // before Timer2 is enabled.
    auto watcher = std::make_shared<VBGetPrintProgress>(app.platform.windows, app.clock);
    std::vector<std::string> events;
    watcher->OnBegainScan = [&] { events.push_back("begin"); };
    watcher->OnFindPrintWindow = [&] { events.push_back("find"); };
    watcher->OnDestoryPrintWindow = [&] { events.push_back("gone"); };
    watcher->OnEndScan = [&] { events.push_back("end"); };
    f.a = watcher;
    f.Timer2.setEnabled(true);
    // The first page reaches the printer while the scan already runs.
    app.runtime.post([&] { app.plotToPrinter("late.dwg"); });
    watcher->StartScan();

    // The window is found after the scan began, and "gone" is missing because the scan ends at 100
    // without reporting the window as closed.
    EXPECT_THAT(events, ElementsAre("begin", "find", "end"));
    EXPECT_EQ(watcher->m_Percent(), 100);
    EXPECT_THAT(app.autoSaved(), ElementsAre("late.pdf"));
}

// A printer window of the helper process "fppdis2a.exe" whose status bar shows `status` in
// its part 3, as the printer computes it.
platform::WindowHandle fakePrinterWindow(AppHarness& app, const std::string& status) {
    platform::WindowTable& windows = app.platform.windows;
    // The process name has blanks around it and is in capitals, so finding this window means the
    // comparison ignores both.
    platform::WindowHandle window =
        windows.create("pdfFactory pro", "pdfFactoryPro", " FPPDIS2A.EXE ", [] {});
    windows.addChild(window, "Button", "列印(&P)...");
    platform::WindowHandle statusBar = windows.addChild(window, "msctls_statusbar32", "");
    // Tabs separate the parts, counted from 0: the program name is part 0, "1 页" part 1, an empty
    // one part 2, and `status` lands in part 3. It is captured by value because the text is asked
    // for after this function has returned.
    windows.setTextSource(statusBar, [status] { return "pdfFactory Pro\t1 页\t\t" + status; });
    return window;
}

TEST(OutputPrinterWatch, StatusWithAWordBeforeTheNumberEndsTheScanAsAFailure) {
    OutputHarness app;
    app::Form1& f = app.form1();
    fakePrinterWindow(app, "约45%");
    f.Timer2.setEnabled(true);

    EXPECT_THROW(f.StartProgressScan(), ScanError);
    // An error leaves the scan by another way than a normal end: the stop flag stays false and
    // Timer2 stays on, yet the output modes are unlocked.
    EXPECT_FALSE(f.a->m_bStop());
    EXPECT_TRUE(f.Timer2.enabled());
    EXPECT_TRUE(f.onemulu.operable());
}

TEST(OutputClosePrinter, PostsTheCloseOrSaysWhyNot) {
    const std::string missing = "pdfFactory沒有打開，請重新啟動軟體並檢查：1.是否安裝pdfFactory "
                                "pro虛擬印表機；2.是否選擇pdfFactory pro虛擬印表機";
    {
        OutputHarness app;
        app.plotToPrinter("a.dwg");
        ClosePdfPrinterWindow(*app.program);
        EXPECT_EQ(app.platform.windows.findByTitle("pdfFactory pro"), 0);
        // Closing the window does not cost the save: the PDF is there although no scan waited for
        // it.
        EXPECT_THAT(app.autoSaved(), ElementsAre("a.pdf"));
        EXPECT_EQ(app.boxesWithText(missing), 0);
    }
    {
        OutputHarness app;
        platform::WindowHandle window = fakePrinterWindow(app, "100%");
        // The window exists but does not take the posted message, which gives a different text
        // from a missing window and leaves the program running.
        app.platform.windows.setRefusesMessages(window, true);
        ClosePdfPrinterWindow(*app.program);
        EXPECT_EQ(app.boxesWithText("置入消息錯誤！"), 1);
        EXPECT_EQ(app.responder.boxes().back().title, "Morvane");
        EXPECT_TRUE(app.platform.windows.exists(window));
    }
    {
        OutputHarness app;
        // Without a printer window the message comes first, then EndProgram leaves the call, so
        // code after the close request is not reached.
        EXPECT_THROW(ClosePdfPrinterWindow(*app.program), ui::EndProgram);
        EXPECT_EQ(app.responder.boxes().back().text, missing);
        EXPECT_EQ(app.responder.boxes().back().title, "Morvane");
        // Ended at once: the settings were not saved.
        EXPECT_FALSE(fs::exists(app.programFile("config.dat")));
    }
}

TEST(OutputProgressWindow, TopMostAtTheLowerRightWithTheSaveBarBelowTheSmallHeight) {
    OutputHarness app;
    Form5& w = app.program->form5();
    w.show();
    ui::Rect screen = app.responder.screen();
    EXPECT_TRUE(w.topMost());
    EXPECT_EQ(w.caption(), "Morvane");
    EXPECT_EQ(w.rect().width, 5100);
    EXPECT_EQ(w.rect().height, 1635);
    // The whole window, frame included, at the right edge and 1000 twips above the bottom.
    EXPECT_EQ(w.rect().left + 5100 + Form5::FrameWidth, screen.width);
    EXPECT_EQ(w.rect().top + 1635 + Form5::FrameHeight, screen.height - 1000);
    EXPECT_EQ(w.Label3.caption(), "Printing；Please wait ...");
    EXPECT_EQ(w.Label6.caption(), "PDF保存进度");
    EXPECT_EQ(w.Label7.caption(), "（请勿手工关闭虚拟打印机）");
    EXPECT_EQ(w.PBar1.max(), 1);
    EXPECT_EQ(w.PBar2.max(), 1);
    EXPECT_EQ(w.PBar3.max(), 100);

    // The sizes the runs give it: the save bar, its caption and the warning show only at the
    // taller one; the time, the text beneath and the button never.
    struct Size {
        int width, height;
        bool saveBarSeen;
    };
    // A size that would reach past the right screen edge moves the window just left enough;
    // otherwise the top-left corner stays.
    const ui::Rect corner = w.rect();
    for (Size size : {Size{5940, 1515, false}, Size{5190, 2115, true}, Size{5940, 2115, true}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const int left = w.rect().left;
        w.setWindowSize(size.width, size.height);
        EXPECT_EQ(w.rect().left, std::min(left, screen.width - size.width)) << size.width;
        EXPECT_EQ(w.rect().top, corner.top);
        EXPECT_TRUE(w.Label3.reachable()) << size.height;
        EXPECT_TRUE(w.PBar2.reachable()) << size.height;
        for (ui::Control* saveBar : std::vector<ui::Control*>{&w.Label6, &w.PBar3, &w.Label7})
            EXPECT_EQ(saveBar->reachable(), size.saveBarSeen)
                << saveBar->name() << " " << size.height;
        for (ui::Control* hidden : std::vector<ui::Control*>{&w.Label4, &w.Label5, &w.Command1})
            EXPECT_FALSE(hidden->reachable()) << hidden->name() << " " << size.height;
    }
}

TEST(OutputProgressWindow, CountsSecondsAndItsHiddenButtonShows111) {
    OutputHarness app;
    Form5& w = app.program->form5();
    w.show();
    // Moves one second at a time and runs the due timers after each, so the window's timer fires
    // three separate times.
    for (int second = 0; second < 3; ++second) {
        app.clock.advance(1000);
        app.runtime.runDueTimers();
    }
    EXPECT_EQ(w.elapsedSeconds(), 3);
    EXPECT_EQ(w.Label4.caption(), "用时3秒");

    // Pressed from code, since the button is not reachable for the user at the tested sizes.
    w.Command1.press();
    EXPECT_EQ(app.responder.boxes().back().text, "111");
    EXPECT_EQ(app.responder.boxes().back().title, "Morvane");
}

} // namespace
} // namespace morvane::output::testing
