// The timed notice: its countdown texts, how long it stays, and what its buttons leave.
#include "app_harness.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::ElementsAre;

const std::string Head =
    "正在连接CAD或PDF虚拟打印机，请勿点击.\r\n欢迎使用功能强大的Morvane\r\n\r\n";

// countdown(4) ends in "将在 4 秒后自动执行". The opening text of a notice is worded differently, with no
// space after the 5 and with trailing blanks, so it cannot be built with this helper.
std::string countdown(int n) {
    return Head + "将在 " + std::to_string(n) + " 秒后自动执行";
}

class AppTimedNotice : public ::testing::Test {
  protected:
    // Start-up shows boxes of its own. Clearing them lets the tests expect exactly one recorded
    // box for one notice.
    void SetUp() override {
        app.start();
        app.responder.clearRecords();
    }
    AppHarness app;
};

TEST_F(AppTimedNotice, CountsDownAndClosesItself) {
    struct Case {
        const char* name;
        void (Form1::*notice)();
        // The opening text is followed by five countdown texts, 4 down to 0, so 2000 works out at
        // 400 ms a step and 5000 at 1000 ms.
        std::int64_t lasts;
    };
    for (Case c : {Case{"wait notice", &Form1::ShowWaitNotice, 2000},
                   Case{"delay notice", &Form1::ShowDelayNotice, 5000}}) {
        SCOPED_TRACE(c.name);
        app.responder.clearRecords();
        (app.form1().*c.notice)();
        EXPECT_EQ(app.responder.boxes().size(), 1u);
        if (app.responder.boxes().size() != 1u)
            continue;
        const ui::BoxRecord& box = app.responder.boxes().front();
        EXPECT_EQ(box.title, "Morvane");
        EXPECT_THAT(box.texts,
                    ElementsAre(Head + "将在 5秒后自动执行。" + std::string(20, ' '), countdown(4),
                                countdown(3), countdown(2), countdown(1), countdown(0)));
        // 3, 4 and 5 are the standard ids of Abort, Retry and Ignore. The box keeps these ids and
        // answers with them, although its captions are replaced.
        EXPECT_THAT(box.buttons, ElementsAre(std::pair<const int, std::string>(3, "Morvane..."),
                                             std::pair<const int, std::string>(4, "继续"),
                                             std::pair<const int, std::string>(5, "2009年4月")));
        EXPECT_TRUE(box.closedByItself);
        // Running out of time counts as pressing Retry, which is why Text1 gets the same sentence
        // as in the IdRetry case of the next test.
        EXPECT_EQ(box.answer, ui::mb::IdRetry);
        EXPECT_EQ(box.closedAt - box.shownAt, c.lasts);
        EXPECT_EQ(app.form1().Text1.text(), "按下 开始 或者 timeout ");
        EXPECT_FALSE(app.form1().Timer1.enabled());
    }
}

TEST_F(AppTimedNotice, EachButtonLeavesItsSentence) {
    struct Case {
        const char* name; // the button's caption
        int button;
        const char* sentence;
    };
    for (Case c : {Case{"Morvane...", ui::mb::IdAbort, "在 timeout 前 选择 按钮被按下"},
                   Case{"继续", ui::mb::IdRetry, "按下 开始 或者 timeout "},
                   Case{"2009年4月", ui::mb::IdIgnore, " timeout 前 按下 跳过 "}}) {
        SCOPED_TRACE(c.name);
        app.form1().Text1.setText("");
        app.responder.expectBox(c.button);
        std::int64_t before = app.clock.tickCount();
        app.form1().ShowWaitNotice();
        EXPECT_EQ(app.form1().Text1.text(), c.sentence);
        EXPECT_EQ(app.clock.tickCount(), before); // pressed at once: no wait
    }
    EXPECT_TRUE(app.responder.problems().empty());
}

} // namespace
} // namespace morvane::app::testing

namespace morvane::app::testing {
namespace {

// This fills the record by hand instead of going through Form1's notices, so the tick limit and
// the pressed button can vary.
TEST(AppTimedNoticeRecord, TheRecordDecidesWhenAndWhetherItPresses) {
    AppHarness app;
    app.start();
    struct Case {
        const char* name;
        int tickLimit;
        int pressButton;
        std::vector<std::string> texts; // after the caller's own text
        bool closesItself;
    };
    for (const Case& c :
         {Case{"one tick", 1, ui::mb::IdRetry, {countdown(4)}, true},
          Case{"a button the box lacks", 2, ui::mb::IdYes, {countdown(4), countdown(3)}, false}}) {
        SCOPED_TRACE(c.name);
        app.responder.clearRecords();
        TimedMsgBoxInfo& info = app.program->timedMsgBoxInfo;
        // The record is shared through the program, so it is reset to keep fields of the start-up
        // notices or of the previous case out of this one.
        info = TimedMsgBoxInfo{};
        info.HookWindow = info.OwnerWindow = &app.form1();
        info.BoxType = ui::mb::AbortRetryIgnore | ui::mb::Information;
        info.TimerOn = true;
        info.TickLimit = c.tickLimit;
        info.TickIntervalMs = 400;
        info.PressButtonId = c.pressButton;
        info.BoxCaption = "Fennory";
        info.BoxText = "own text";
        TimedMsgBox(*app.program, info);
        EXPECT_EQ(app.responder.boxes().size(), 1u);
        if (app.responder.boxes().size() != 1u)
            continue;
        const ui::BoxRecord& box = app.responder.boxes().front();
        std::vector<std::string> expected = {"own text"};
        // The countdown starts at 4 whatever the limit: a limit of 1 shows 4, a limit of 2 shows 4
        // and 3. These texts replace "own text" completely, with the standard heading in front.
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(box.texts, expected);
        EXPECT_EQ(box.title, "Fennory");
        EXPECT_EQ(box.closedByItself, c.closesItself);
        EXPECT_FALSE(app.form1().Timer1.enabled());
    }
}

} // namespace
} // namespace morvane::app::testing
