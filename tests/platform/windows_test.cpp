/*
 * Checks how WindowTable finds windows, passes on close requests, keeps child controls and splits
 * status bar text. Each test builds its own table, so no handle carries over from one to the next.
 * A handle of 0 means that no window was found or made.
 */
#include "platform/windows.h"

#include <gtest/gtest.h>

using namespace morvane::platform;

TEST(PlatformWindows, FindByExactTitleFirstCreatedFirst) {
    WindowTable table;
    WindowHandle first = table.create("pdfFactory pro", "FactoryWnd", "fppdis3a.exe", nullptr);
    WindowHandle second = table.create("pdfFactory pro", "FactoryWnd", "fppdis2a.exe", nullptr);
    EXPECT_NE(first, 0);
    EXPECT_EQ(table.findByTitle("pdfFactory pro"), first);
    EXPECT_EQ(table.findByTitle("pdfFactory Pro"), 0); // exact title only
    EXPECT_EQ(table.ownerProcess(second), "fppdis2a.exe");
    table.destroy(first);
    EXPECT_EQ(table.findByTitle("pdfFactory pro"), second);
    EXPECT_EQ(table.topLevel(), (std::vector<WindowHandle>{second}));
}

TEST(PlatformWindows, CloseRequestReachesTheOwnerOrFails) {
    WindowTable table;
    int closes = 0;
    // Declared before create() because the callback captures it by reference: it gets its value
    // once create() returns, and the callback reads it only when a close request arrives.
    WindowHandle window = 0;
    window = table.create("pdfFactory pro", "FactoryWnd", "fppdis3a.exe", [&] {
        ++closes;
        table.destroy(window); // the owner may destroy its window in answer
    });
    table.setRefusesMessages(window, true);
    EXPECT_FALSE(table.postClose(window));
    table.setRefusesMessages(window, false);
    EXPECT_TRUE(table.postClose(window));
    // One call after two requests: the refused one never ran the callback.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(table.exists(window));
    EXPECT_FALSE(table.postClose(window)); // gone
    EXPECT_EQ(closes, 1);
}

TEST(PlatformWindows, ChildControlsAndStatusBarParts) {
    WindowTable table;
    WindowHandle window = table.create("pdfFactory pro", "FactoryWnd", "fppdis3a.exe", nullptr);
    WindowHandle button = table.addChild(window, "Button", "&Print...");
    WindowHandle bar = table.addChild(window, "msctls_statusbar32", "");
    EXPECT_EQ(table.children(window), (std::vector<WindowHandle>{button, bar}));
    EXPECT_EQ(table.findChild(window, "Button", "&Print..."), button);
    EXPECT_EQ(table.findChild(window, "Button", "打印(&P)..."), 0);
    EXPECT_EQ(table.className(bar), "msctls_statusbar32");
    EXPECT_EQ(table.ownerProcess(bar), "fppdis3a.exe");

    // Tabs separate the parts, and two in a row leave an empty one: part 1 is "第 1 页", part 2 is
    // empty, part 3 is "保存 45%". An index past the end or below 0 also reads as empty.
    table.setText(bar, "就绪\t第 1 页\t\t保存 45%");
    EXPECT_EQ(table.statusBarPart(bar, 0), "就绪");
    EXPECT_EQ(table.statusBarPart(bar, 2), "");
    EXPECT_EQ(table.statusBarPart(bar, 3), "保存 45%");
    EXPECT_EQ(table.statusBarPart(bar, 4), "");
    EXPECT_EQ(table.statusBarPart(bar, -1), "");

    table.destroy(window); // children go with their window
    EXPECT_FALSE(table.exists(bar));
    EXPECT_EQ(table.addChild(window, "Button", "x"), 0);
}

TEST(PlatformWindows, ALiveTextIsComputedWhenReadUntilAFixedTextReplacesIt) {
    WindowTable table;
    WindowHandle window = table.create("pdfFactory pro", "FactoryWnd", "fppdis3a.exe", nullptr);
    WindowHandle bar = table.addChild(window, "msctls_statusbar32", "");
    int percent = 10;
    // The source captures percent by reference, so the change to 55 shows without another call on
    // the table.
    table.setTextSource(bar, [&] { return "a\tb\tc\t" + std::to_string(percent) + "%"; });
    EXPECT_EQ(table.statusBarPart(bar, 3), "10%");
    percent = 55;
    EXPECT_EQ(table.statusBarPart(bar, 3), "55%");
    table.setText(bar, "a\tb\tc\t完成");
    // Changed after setText() to show that the earlier source is no longer asked.
    percent = 99;
    EXPECT_EQ(table.statusBarPart(bar, 3), "完成");
}
