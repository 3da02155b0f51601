// The control runtime on the virtual clock, answered by the scripted responder.

#include "platform/clock.h"
#include "support/rows.h"
#include "ui/form.h"
#include "ui/runtime.h"
#include "ui/scripted.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <type_traits>

namespace morvane::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The scripted front end takes the user's place: it answers boxes and dialogs and records them, so
// no window is needed. The runtime is declared last because it refers to the other two.
struct UiRuntime : ::testing::Test {
    platform::VirtualClock clock;
    ScriptedFrontEnd responder;
    Runtime runtime{clock, responder};
};

// Two option groups in two frames, check boxes, a combo box and a folder list whose handlers
// record the order in which they run.
class CascadeForm : public Form {
  public:
    // The handlers are set after the controls exist, since member initialisers run before this
    // body although they stand below it.
    explicit CascadeForm(Runtime& rt) : Form(rt, "Cascade", "级联", Rect{0, 0, 9000, 6000}) {
        // Each handler copies the pointer c, so it names its own control and not the last one of
        // the loop.
        for (Control* c : std::vector<Control*>{&A1, &A2, &B1, &B2, &Check1})
            c->onClick([this, c] { calls.push_back(c->name() + ".Click"); });
        Check2.onClick([this] {
            calls.push_back("Check2.Click begin");
            // Sets off a second handler from inside the first. The two entries around it show
            // whether that one finishes before this one goes on.
            Combo1.setListIndex(0);
            calls.push_back("Check2.Click end");
        });
        // Index 0 alone leads on to B1, so a case that picks index 1 sees the combo box's own
        // click and nothing more.
        Combo1.onClick([this] {
            calls.push_back("Combo1.Click");
            if (Combo1.listIndex() == 0)
                B1.setValue(true);
        });
        Combo1.onChange([this] { calls.push_back("Combo1.Change"); });
        Dir1.onChange([this] { calls.push_back("Dir1.Change"); });
    }

    std::vector<std::string> calls;
    int loads = 0;
    int unloads = 0;

    Frame& FrameA = add<Frame>("FrameA", nullptr, Rect{120, 120, 3000, 1500}, "甲");
    OptionButton& A1 = add<OptionButton>("A1", &FrameA, Rect{120, 240, 1200, 255}, "一");
    OptionButton& A2 = add<OptionButton>("A2", &FrameA, Rect{120, 600, 1200, 255}, "二");
    Frame& FrameB = add<Frame>("FrameB", nullptr, Rect{3240, 120, 3000, 1500}, "乙");
    OptionButton& B1 = add<OptionButton>("B1", &FrameB, Rect{120, 240, 1200, 255}, "三");
    OptionButton& B2 = add<OptionButton>("B2", &FrameB, Rect{120, 600, 1200, 255}, "四");
    CheckBox& Check1 = add<CheckBox>("Check1", nullptr, Rect{120, 1800, 1500, 255}, "勾一");
    CheckBox& Check2 = add<CheckBox>("Check2", nullptr, Rect{120, 2160, 1500, 255}, "勾二");
    ComboBox& Combo1 = add<ComboBox>("Combo1", nullptr, Rect{120, 2520, 2400, 300}, "Combo1");
    DirListBox& Dir1 = add<DirListBox>("Dir1", nullptr, Rect{120, 3000, 2400, 1200});
    // An interval of 400 ms, switched off until a test enables it.
    Timer& Timer1 = add<Timer>("Timer1", 400, false);

    // Option values of both groups, then the check boxes: "A1 A2 B1 B2 | C1 C2".
    std::string state() {
        // Each control gives one character; a check box can hold 0, 1 or 2, where 2 is greyed.
        // With A2 and B1 on and Check1 greyed the result is "0110|20". Reading the values loads
        // the form if it is not loaded.
        auto bit = [](bool on) { return on ? '1' : '0'; };
        return {bit(A1.value()),
                bit(A2.value()),
                bit(B1.value()),
                bit(B2.value()),
                '|',
                char('0' + Check1.value()),
                char('0' + Check2.value())};
    }

  protected:
    // Adds without clearing, which works because unloading empties the combo box. The counter lets
    // a test tell one load from two.
    void Load() override {
        ++loads;
        Combo1.addItem("第一");
        Combo1.addItem("第二");
    }
    void Unload() override { ++unloads; }
};

TEST_F(UiRuntime, CascadeRuleRunsHandlersInOrder) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    using Step = std::function<void(CascadeForm&)>;
    // setup brings the form to its starting point and act is the step under test; calls and state
    // are what act must leave behind.
    struct Case {
        const char* what;
        Step setup;
        Step act;
        std::vector<std::string> calls;
        std::string state;
    };
    const Step none = [](CascadeForm&) {};
    // The rule in the table: a value that changes runs the handler, setting the same value again
    // does not, and an option going off is silent.
    const std::vector<Case> cases{
        {"check box to a new value",
         none,
         [](auto& f) { f.Check1.setValue(1); },
         {"Check1.Click"},
         "0000|10"},
        {"check box to its own value",
         [](auto& f) { f.Check1.setValue(1); },
         [](auto& f) { f.Check1.setValue(1); },
         {},
         "0000|10"},
        {"check box greyed",
         [](auto& f) { f.Check1.setValue(1); },
         [](auto& f) { f.Check1.setValue(2); },
         {"Check1.Click"},
         "0000|20"},
        {"user click toggles",
         [](auto& f) { f.Check1.setValue(1); },
         [](auto& f) { f.Check1.userClick(); },
         {"Check1.Click"},
         "0000|00"},
        {"option on while off",
         [](auto& f) { f.B2.setValue(true); },
         [](auto& f) { f.A1.setValue(true); },
         {"A1.Click"},
         "1001|00"},
        {"option switches its group off silently, not the other group",
         [](auto& f) {
             // One option on in each frame. Switching A2 on then clears A1 without a click and
             // leaves B1 alone, which gives "0110".
             f.A1.setValue(true);
             f.B1.setValue(true);
         },
         [](auto& f) { f.A2.setValue(true); },
         {"A2.Click"},
         "0110|00"},
        {"option on again",
         [](auto& f) { f.A1.setValue(true); },
         [](auto& f) { f.A1.setValue(true); },
         {},
         "1000|00"},
        {"option off",
         [](auto& f) { f.A1.setValue(true); },
         [](auto& f) { f.A1.setValue(false); },
         {},
         "0000|00"},
        {"combo list index",
         none,
         [](auto& f) { f.Combo1.setListIndex(1); },
         {"Combo1.Click"},
         "0000|00"},
        {"combo text",
         none,
         [](auto& f) { f.Combo1.setText("自定义"); },
         {"Combo1.Change"},
         "0000|00"},
        {"combo same text", none, [](auto& f) { f.Combo1.setText("Combo1"); }, {}, "0000|00"},
        {"folder path", none, [&](auto& f) { f.Dir1.setPath(folder); }, {"Dir1.Change"}, "0000|00"},
        {"nested handlers run to their end first",
         none,
         [](auto& f) { f.Check2.setValue(1); },
         {"Check2.Click begin", "Combo1.Click", "B1.Click", "Check2.Click end"},
         "0010|01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so values do not leak from one row to the next.
        CascadeForm form(runtime);
        c.setup(form);
        // Drops what setup recorded, so the comparison sees the handlers of act alone.
        form.calls.clear();
        c.act(form);
        // In the nested case, Check2 picks combo index 0, the combo's click switches B1 on, and
        // B1's click runs, all before Check2 writes its "end".
        EXPECT_EQ(form.calls, c.calls);
        EXPECT_EQ(form.state(), c.state);
    }
}

TEST_F(UiRuntime, ComboTextAndIndexFollowEachOther) {
    CascadeForm form(runtime);
    form.Combo1.setListIndex(1);
    EXPECT_EQ(form.Combo1.text(), "第二");
    // Text equal to an entry selects that entry, here the first.
    form.Combo1.setText("第一");
    EXPECT_EQ(form.Combo1.listIndex(), 0);
    // Text that matches no entry is kept, and the index says so with -1.
    form.Combo1.setText("别的");
    EXPECT_EQ(form.Combo1.listIndex(), -1);
    // With two entries the valid indexes are 0 and 1, so 2 is refused.
    EXPECT_THROW(form.Combo1.setListIndex(2), PropertyError);
    form.Combo1.clear();
    // Clearing removes the entries but leaves the text in the edit part.
    EXPECT_EQ(form.Combo1.text(), "别的");
    EXPECT_EQ(form.Combo1.listCount(), 0);
}

TEST_F(UiRuntime, FormLoadsOnFirstTouchAndUnloadResets) {
    CascadeForm form(runtime);
    // Building the form and setting its handlers does not count as touching it.
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(form.loads, 0);
    EXPECT_EQ(form.Check1.value(), 0); // the first touch of any control loads the form
    EXPECT_TRUE(form.loaded());
    form.A1.caption();
    form.show();
    // The read of the check box, the caption and show() together caused a single Load.
    EXPECT_EQ(form.loads, 1);
    EXPECT_EQ(form.Combo1.listCount(), 2);

    // Changes one property of several kinds, so the checks after the unload cover values, text,
    // captions and the timer.
    form.Check1.setValue(1);
    form.A2.setValue(true);
    form.Combo1.setText("改过");
    form.FrameA.setCaption("改过");
    form.Timer1.setEnabled(true);
    form.setCaption("改过");
    // A running timer reports when it is due; a stopped one reports -1, as it does after the
    // unload.
    EXPECT_GE(form.Timer1.nextDue(), 0);

    form.unload();
    EXPECT_EQ(form.unloads, 1);
    // Asked before any control value is read, since reading one would load the form again.
    EXPECT_FALSE(form.loaded());
    EXPECT_FALSE(form.visible());
    EXPECT_EQ(form.Timer1.nextDue(), -1);

    form.calls.clear();
    // Reading the state loads the form a second time, which the load count below confirms.
    EXPECT_EQ(form.state(), "0000|00"); // back to the design state, no handler ran
    EXPECT_THAT(form.calls, IsEmpty());
    EXPECT_EQ(form.loads, 2);
    EXPECT_EQ(form.Combo1.text(), "Combo1");
    EXPECT_EQ(form.Combo1.listCount(), 2); // filled once by the new Load, not twice
    EXPECT_EQ(form.FrameA.caption(), "甲");
    EXPECT_EQ(form.caption(), "级联");
    // A timer that was running at the unload does not start by itself in the newly loaded form.
    EXPECT_FALSE(form.Timer1.enabled());
}

TEST_F(UiRuntime, RangesRefuseValuesOutside) {
    class RangeForm : public Form {
      public:
        using Form::Form;
        // Its range before any change is 0 to 100, fractions included, so 100 fits and 100.5 does
        // not.
        ProgressBar& Bar = add<ProgressBar>("Bar", nullptr, Rect{0, 0, 3000, 300});
        Slider& Sd1 = add<Slider>("Sd1", nullptr, Rect{0, 400, 3000, 300}, 1, 3, 2);
    } form(runtime, "Range", "范围", Rect{0, 0, 4000, 1000});
    struct Case {
        const char* what;
        std::function<void()> assign;
        bool refused;
    };
    // The cases share one form and run in order: after the first the bar stands at 100, and the
    // refused ones that follow must leave it there.
    const std::vector<Case> cases{
        {"bar inside", [&] { form.Bar.setValue(100); }, false},
        {"bar above max", [&] { form.Bar.setValue(100.5); }, true},
        {"bar below min", [&] { form.Bar.setValue(-1); }, true},
        {"bar max below min", [&] { form.Bar.setMax(-1); }, true},
        {"bar min below 0", [&] { form.Bar.setMin(-1); }, true},
        {"slider inside", [&] { form.Sd1.setValue(3); }, false},
        {"slider above", [&] { form.Sd1.setValue(4); }, true},
        {"slider below", [&] { form.Sd1.setValue(0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before each case, because an accepted case moves the value that the next one has to
        // keep.
        double bar = form.Bar.value();
        int slider = form.Sd1.value();
        if (c.refused) {
            EXPECT_THROW(c.assign(), PropertyError);
            // A refused assignment changes nothing, neither its own control nor the other.
            EXPECT_EQ(form.Bar.value(), bar);
            EXPECT_EQ(form.Sd1.value(), slider);
        } else {
            EXPECT_NO_THROW(c.assign());
        }
    }
}

TEST_F(UiRuntime, ReachableOnlyInsideFormAndFrameAndUncovered) {
    class PlaceForm : public Form {
      public:
        using Form::Form;
        // Declared first, so it lies above what it overlaps.
        ListBox& List = add<ListBox>("List", nullptr, Rect{100, 100, 3000, 1500}, true);
        // Lies from 200 to 1200 across and 200 to 575 down, wholly within the list's 100 to 3100
        // and 100 to 1600.
        CommandButton& UnderList =
            add<CommandButton>("UnderList", nullptr, Rect{200, 200, 1000, 375}, "下");
        // Reaches to 3500 across while the list ends at 3100. The strip of 400 that sticks out is
        // enough for the user to click it.
        CommandButton& HalfUnder =
            add<CommandButton>("HalfUnder", nullptr, Rect{2500, 200, 1000, 375}, "半");
        Frame& Box = add<Frame>("Box", nullptr, Rect{4000, 100, 2000, 2000}, "框");
        CheckBox& InBox = add<CheckBox>("InBox", &Box, Rect{100, 300, 1500, 255}, "里");
        // Positions count from the frame, which is 2000 high, so a box starting at 2100 is below
        // its edge.
        CheckBox& BelowBox = add<CheckBox>("BelowBox", &Box, Rect{100, 2100, 1500, 255}, "外");
        Frame& Hidden = add<Frame>("Hidden", nullptr, Rect{100, 2000, 2000, 1000}, "隐");
        CheckBox& InHidden = add<CheckBox>("InHidden", &Hidden, Rect{100, 300, 1500, 255}, "藏");
        // Starts at 7800 on a form 4000 high.
        CheckBox& OffForm = add<CheckBox>("OffForm", nullptr, Rect{100, 7800, 1500, 255}, "远");
        // Enabled, but a timer has no place on the form, so the user cannot reach it.
        Timer& Tick = add<Timer>("Tick", 100, true);
    } form(runtime, "Place", "位置", Rect{0, 0, 7000, 4000});
    // Hides the frame alone; InHidden keeps its own setting and is out of reach through its
    // parent.
    form.Hidden.setVisible(false);

    struct Case {
        Control& control;
        bool reachable;
    };
    // The form is not shown in this test, so reachable() judges place, cover and the visible
    // settings, not whether the window is open.
    const std::vector<Case> cases{
        {form.List, true},    {form.UnderList, false}, {form.HalfUnder, true},
        {form.Box, true},     {form.InBox, true},      {form.BelowBox, false},
        {form.Hidden, false}, {form.InHidden, false},  {form.OffForm, false},
        {form.Tick, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.control.reachable(), c.reachable) << c.control.name();

    // A hidden cover hides nothing; the user reaches only what is reachable.
    form.List.setVisible(false);
    EXPECT_TRUE(form.UnderList.reachable());
    int clicks = 0;
    form.InHidden.onClick([&] { ++clicks; });
    // A click on a control out of reach is dropped: the handler does not run and the tick does not
    // change.
    form.InHidden.userClick();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form.InHidden.value(), 0);
}

// A line is drawn on its container: it covers nothing, the user cannot reach it, and its
// box spans its two points at least one pixel across.
TEST_F(UiRuntime, ALineCoversNothingAndSpansItsPoints) {
    class LineForm : public Form {
      public:
        using Form::Form;
        Line& Rule = add<Line>("Rule", nullptr, 120, 1080, 6360, 1080);
        CheckBox& UnderRule = add<CheckBox>("UnderRule", nullptr, Rect{120, 1000, 6000, 255}, "下");
        Line& Slant = add<Line>("Slant", nullptr, 900, 500, 300, 200);
    } form(runtime, "Lines", "线", Rect{0, 0, 7000, 2000});
    EXPECT_FALSE(form.Rule.reachable());
    EXPECT_TRUE(form.UnderRule.reachable());
    EXPECT_EQ(form.Rule.foreColor(), color::WindowText);
    EXPECT_EQ(form.Rule.rect().width, 6240);
    EXPECT_EQ(form.Rule.rect().height, 15);
    const Rect slant = form.Slant.rect();
    EXPECT_EQ(std::vector<int>({slant.left, slant.top, slant.width, slant.height}),
              std::vector<int>({300, 200, 600, 300}));
}

// Face, size and background colour of the design come back when the form unloads.
TEST_F(UiRuntime, TheDesignLookComesBackAfterUnload) {
    class LookForm : public Form {
      public:
        LookForm(Runtime& rt) : Form(rt, "Look", "样子", Rect{0, 0, 4000, 2000}) {
            Note.setDesignLook(color::ButtonText, Font{.size = 10.5, .face = "宋体"});
            Note.setDesignBackColor(color::InactiveTitleBar);
        }
        Label& Note = add<Label>("Note", nullptr, Rect{120, 120, 3000, 600}, "说明");
        Label& Plain = add<Label>("Plain", nullptr, Rect{120, 840, 3000, 255}, "");
    } form(runtime);
    const Font songTi{.size = 10.5, .face = "宋体"};
    EXPECT_EQ(form.Note.font(), songTi);
    form.Note.setBackColor(0x00FF00);
    form.Note.setFont(Font{});
    form.Plain.setBackColor(0x00FF00);
    form.unload();
    EXPECT_EQ(form.Note.backColor(), color::InactiveTitleBar);
    EXPECT_EQ(form.Note.font(), songTi);
    EXPECT_EQ(form.Plain.backColor(), color::ButtonFace);
}

TEST_F(UiRuntime, ListTicksApartFromCurrentRow) {
    class ListForm : public Form {
      public:
        using Form::Form;
        ListBox& List2 = add<ListBox>("List2", nullptr, Rect{0, 0, 3000, 2000}, true);
    } form(runtime, "Lists", "列表", Rect{0, 0, 4000, 3000});
    std::vector<std::string> calls;
    form.List2.onClick([&] { calls.push_back("Click " + std::to_string(form.List2.listIndex())); });
    form.List2.onItemCheck([&](int row) { calls.push_back("ItemCheck " + std::to_string(row)); });

    form.List2.addItem("a.dxf");
    form.List2.addItem("c.dxf");
    // Inserted at row 1, which gives a, b, c and moves c to row 2.
    form.List2.addItem("b.dxf", 1);
    EXPECT_EQ(form.List2.list(1), "b.dxf");
    form.List2.setListIndex(2);
    // Ticking from code reports the tick but leaves the current row at 2 and runs no click.
    form.List2.setSelected(0, true);
    form.List2.setSelected(0, true); // no change, no ItemCheck
    EXPECT_EQ(form.List2.listIndex(), 2);
    EXPECT_FALSE(form.List2.selected(2)); // current, not ticked
    EXPECT_EQ(form.List2.selCount(), 1);

    form.List2.userTick(1, true); // the user's tick makes the row current as well
    // A user's tick reports the tick first and the move to the row after it; the second
    // setSelected on row 0 left no entry.
    EXPECT_THAT(calls, ElementsAre("Click 2", "ItemCheck 0", "ItemCheck 1", "Click 1"));
    EXPECT_EQ(form.List2.selCount(), 2);

    // The rows are now first, a, b, c. The entry b was current and ticked at row 1 and is both at
    // row 2.
    form.List2.addItem("first", 0); // the current row moves with its entry
    EXPECT_EQ(form.List2.listIndex(), 2);
    EXPECT_TRUE(form.List2.selected(2));
    // Removing the current entry leaves no current row instead of passing to a neighbour. Its tick
    // goes with it, so a's is the one left.
    form.List2.removeItem(2);
    EXPECT_EQ(form.List2.listIndex(), -1);
    EXPECT_EQ(form.List2.selCount(), 1);
    // Three rows remain, first, a and c, so row 3 is one past the end.
    EXPECT_THROW(form.List2.list(3), PropertyError);
    form.List2.clear();
    EXPECT_EQ(form.List2.listCount(), 0);
    EXPECT_EQ(form.List2.selCount(), 0);

    // Fills the list up to its limit; the next entry is refused and the count stays as it was.
    for (int i = 0; i < ListBox::MaxCount; ++i)
        form.List2.addItem("x");
    EXPECT_THROW(form.List2.addItem("one too many"), PropertyError);
    EXPECT_EQ(form.List2.listCount(), ListBox::MaxCount);
}

// A notice that counts down in its own text every 400 ms and presses its button 4 itself.
TEST_F(UiRuntime, FileListIsASnapshotOfItsFolderAndPattern) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "ui_file_list";
    fs::remove_all(folder);
    // A folder whose name fits the pattern, to show that folders are not listed.
    fs::create_directories(folder / "sub.pdf");
    // A.PDF tests that the pattern ignores case, and the name with a leading dot that hidden files
    // are left out.
    for (const char* name : {"b.pdf", "A.PDF", "notes.txt", ".hidden.pdf"})
        std::ofstream(folder / name) << "x";

    class FileForm : public Form {
      public:
        using Form::Form;
        FileListBox& File1 = add<FileListBox>("File1", nullptr, Rect{0, 0, 2000, 2000});
    } form(runtime, "Files", "文件", Rect{0, 0, 3000, 3000});
    // Reads the rows anew at each call, so a difference between two calls comes from the control.
    auto names = [&] { return tests::rows(form.File1); };

    form.File1.setPath(folder.string());
    EXPECT_THAT(names(), ElementsAre("A.PDF", "b.pdf", "notes.txt"));
    // A new pattern takes effect at once, without a refresh.
    form.File1.setPattern("*.pdf");
    EXPECT_THAT(names(), ElementsAre("A.PDF", "b.pdf"));
    fs::remove(folder / "b.pdf");
    EXPECT_THAT(names(), ElementsAre("A.PDF", "b.pdf")); // until it is read again
    form.File1.refresh();
    EXPECT_THAT(names(), ElementsAre("A.PDF"));
    // A folder that does not exist is refused and the old path stays.
    EXPECT_THROW(form.File1.setPath((folder / "missing").string()), PropertyError);
    EXPECT_EQ(form.File1.path(), folder.string());
    fs::remove_all(folder);
    // Here the folder has vanished after it was set; a refresh then gives an empty list and does
    // not throw.
    form.File1.refresh();
    EXPECT_THAT(names(), IsEmpty());
}

TEST_F(UiRuntime, TimedBoxCountsDownOnTheVirtualClock) {
    class NoticeForm : public Form {
      public:
        using Form::Form;
        Timer& Timer1 = add<Timer>("Timer1", 0, false);
    } form(runtime, "Notice", "提示", Rect{0, 0, 3000, 2000});
    int ticks = 0;
    form.Timer1.onTimer([&] {
        // The timer is enabled before the box opens but fires while msgBox waits, so there is an
        // open box to fetch.
        MessageBox* box = runtime.openMessageBox();
        ++ticks;
        // At the first tick this reads 5 - 1 = 4 seconds, at the fifth 0.
        box->setItemText(mb::TextControlId, "将在 " + std::to_string(5 - ticks) + " 秒后自动执行");
        if (ticks == 5) {
            // Stopped before the box goes, since a further tick would find no open box to write
            // to.
            form.Timer1.setEnabled(false);
            // Posted, not called here, so that the timer's handler has returned before the box
            // closes.
            runtime.post([box] { box->press(mb::IdRetry); });
        }
    });
    form.Timer1.setInterval(400);
    form.Timer1.setEnabled(true);

    // Tells the responder to leave the box to the program instead of answering it.
    responder.expectBoxRuns();
    const std::int64_t start = clock.tickCount();
    int result = runtime.msgBox("请稍候", mb::AbortRetryIgnore | mb::Information, "Morvane",
                                [](MessageBox& box) { box.setItemText(mb::IdRetry, "继续"); });

    EXPECT_EQ(result, mb::IdRetry);
    // Five ticks of 400 ms on the virtual clock; no real time is spent waiting.
    EXPECT_EQ(clock.tickCount() - start, 2000);
    ASSERT_EQ(responder.boxes().size(), 1u);
    const BoxRecord& box = responder.boxes()[0];
    // The button set contributes 0x2 and the information icon 0x40.
    EXPECT_EQ(box.style, 0x42);
    EXPECT_EQ(box.title, "Morvane");
    // The opening text and one text for each of the five ticks, in order.
    EXPECT_THAT(box.texts,
                ElementsAre("请稍候", "将在 4 秒后自动执行", "将在 3 秒后自动执行",
                            "将在 2 秒后自动执行", "将在 1 秒后自动执行", "将在 0 秒后自动执行"));
    EXPECT_EQ(box.lastText, "将在 0 秒后自动执行");
    EXPECT_EQ(box.buttons.at(mb::IdRetry), "继续");
    // A button that was not relabelled keeps its usual caption.
    EXPECT_EQ(box.buttons.at(mb::IdAbort), "中止");
    EXPECT_TRUE(box.closedByItself);
    EXPECT_EQ(box.closedAt - box.shownAt, 2000);
    EXPECT_THAT(responder.problems(), IsEmpty());
    // Once msgBox has returned there is no open box to fetch.
    EXPECT_EQ(runtime.openMessageBox(), nullptr);
}

TEST_F(UiRuntime, TimersFireOnEventsNotDuringSleep) {
    CascadeForm form(runtime);
    int ticks = 0;
    form.Timer1.onTimer([&] { ++ticks; });
    form.Timer1.setEnabled(true);
    // Moves the clock past two due times, at 400 and 800, without running events.
    clock.sleep(1000);
    EXPECT_EQ(ticks, 0);
    clock.doEvents(); // overdue: fires once, then 400 ms from now
    EXPECT_EQ(ticks, 1);
    // The timer fired at 1000 and is next due at 1400, so events at the same moment find nothing
    // to run.
    clock.doEvents();
    EXPECT_EQ(ticks, 1);
    // Moves the clock on to the next due time and fires the timer there.
    EXPECT_TRUE(runtime.advanceToNextTimer());
    EXPECT_EQ(ticks, 2);
    // An interval of 0 stops the timer although it is still enabled, so there is nothing to
    // advance to.
    form.Timer1.setInterval(0);
    EXPECT_FALSE(runtime.advanceToNextTimer());
}

TEST_F(UiRuntime, ResponderLetsAnUndrivenBoxRunOnlyUntilItsIdleLimit) {
    CascadeForm form(runtime);
    int ticks = 0;
    form.Timer1.onTimer([&] { ++ticks; }); // a timer that never touches the box
    form.Timer1.setEnabled(true);
    // Lets boxes stay open while timers run, but accepts that none of them may close the box.
    responder.letBoxesRun();
    const std::int64_t start = clock.tickCount();
    EXPECT_EQ(runtime.msgBox("完成", mb::OkCancel), mb::IdOk);
    // The responder gives up after 10000 ms and presses the default button. The timer fired 10000
    // / 400 = 25 times by then.
    EXPECT_EQ(clock.tickCount() - start, 10000);
    EXPECT_EQ(ticks, 25);
    EXPECT_THAT(responder.problems(), IsEmpty());

    // Stricter than letBoxesRun: the box must be closed by the program, so ending it at the limit
    // is recorded as a problem.
    responder.expectBoxRuns(); // asked to close by itself, it does not
    form.Timer1.setEnabled(false);
    EXPECT_EQ(runtime.msgBox("等待", mb::RetryCancel), mb::IdRetry);
    EXPECT_EQ(responder.problems().size(), 1u);
}

TEST_F(UiRuntime, ResponderAnswersFromItsQueueThenDefaults) {
    // Queued answers are used in order, one for each box.
    responder.expectBox(mb::IdNo);
    responder.expectBox(mb::IdAbort); // not a button of the box
    EXPECT_EQ(runtime.msgBox("继续吗？", mb::YesNo | mb::Question, "提示"), mb::IdNo);
    // The queued Abort does not fit a box with Yes and No, so it is noted as a problem and the
    // default button, Yes, is taken.
    EXPECT_EQ(runtime.msgBox("继续吗？", mb::YesNo), mb::IdYes);
    // The queue is empty and the style makes the third button the default, which is Cancel.
    EXPECT_EQ(runtime.msgBox("保存吗？", mb::YesNoCancel | mb::DefaultButton3), mb::IdCancel);
    EXPECT_EQ(runtime.msgBox("请选择目录"), mb::IdOk);
    EXPECT_THAT(responder.boxTexts(),
                ElementsAre("继续吗？", "继续吗？", "保存吗？", "请选择目录"));
    // The misfit answer is the one problem; falling back to a default with an empty queue is not
    // counted.
    EXPECT_EQ(responder.problems().size(), 1u);
    EXPECT_EQ(responder.boxes().at(0).title, "提示");
    EXPECT_EQ(responder.boxes().at(1).title, "Morvane"); // none given: the program's title

    // Serves a single dialog, so the second request below comes back empty.
    responder.answerOpenFile({"/d/a.dxf", "/d/b.dxf"});
    OpenFileRequest request{"打开", "CAD文件 (*.dxf)|*.dxf", "", true};
    EXPECT_THAT(runtime.openFileDialog(request), ElementsAre("/d/a.dxf", "/d/b.dxf"));
    EXPECT_THAT(runtime.openFileDialog(request), IsEmpty()); // nothing queued: cancelled
    EXPECT_EQ(responder.fileDialogs().at(0).request.filter, request.filter);
    EXPECT_EQ(runtime.browseForFolder(""), std::nullopt);
}

TEST_F(UiRuntime, ModalFormRunsItsScriptAndEndUnwinds) {
    CascadeForm form(runtime);
    // The script is found by the form's name and runs while the form is shown modally; when it
    // returns, the form is hidden and show() comes back.
    responder.onModal("Cascade", [](Form& f) {
        auto& cascade = static_cast<CascadeForm&>(f);
        cascade.Check1.userClick();
    });
    form.show(ShowMode::Modal);
    EXPECT_EQ(form.Check1.value(), 1);
    EXPECT_FALSE(form.visible());
    EXPECT_THAT(responder.modalForms(), ElementsAre("Cascade"));

    // Keeps a handler for std::exception from swallowing the end of the program.
    static_assert(!std::is_base_of_v<std::exception, EndProgram>);
    int after = 0;
    form.Check2.onClick([&] {
        // Posted before the end, yet it must not run afterwards; the increment behind end() must
        // not be reached either.
        runtime.post([&] { ++after; });
        runtime.end(3);
        ++after;
    });
    try {
        // The exception passes through the control's own code and comes out of the assignment that
        // ran the handler.
        form.Check2.setValue(1);
        FAIL() << "end() returned";
    } catch (const EndProgram& end) {
        EXPECT_EQ(end.exitCode, 3);
    }
    runtime.doEvents(); // nothing runs once the program has ended
    EXPECT_EQ(after, 0);
}

TEST_F(UiRuntime, SystemMenuOffersOnlyWhatTheWindowsStyleAllows) {
    struct Case {
        const char* name;
        WindowStyle style;
        std::vector<std::string> menu;
    };
    for (const Case& c : {
             Case{
                 "fixed single with a minimise button", {}, {"还原", "移动", "最小化", "", "关闭"}},
             Case{"a fixed dialog",
                  {.border = BorderStyle::FixedDialog, .minButton = false, .maxButton = false},
                  {"移动", "", "关闭"}},
             Case{"sizable",
                  {.border = BorderStyle::Sizable, .minButton = true, .maxButton = true},
                  {"还原", "移动", "大小", "最小化", "最大化", "", "关闭"}},
         }) {
        SCOPED_TRACE(c.name);
        Form form(runtime, "Styled", "Morvane", Rect{0, 0, 3000, 2000});
        form.setWindowStyle(c.style);
        EXPECT_EQ(form.systemMenu(), c.menu);
        form.removeLastSystemMenuItem();
        form.unload();
        EXPECT_EQ(form.systemMenu(), c.menu) << "unloading brings the designed menu back";
    }
}

TEST_F(UiRuntime, EnterAndEscClickTheDefaultAndCancelButtonsOnlyWhenTheUserCould) {
    Form form(runtime, "Ask", "Morvane", Rect{0, 0, 3000, 2000});
    std::vector<std::string> clicks;
    // Built directly on the form instead of through add(). As locals declared after it, they are
    // destroyed before it.
    CommandButton ok(form, "ok", nullptr, Rect{120, 120, 1200, 375}, "确定");
    CommandButton cancel(form, "cancel", nullptr, Rect{1440, 120, 1200, 375}, "取消");
    ok.onClick([&] { clicks.push_back("ok"); });
    cancel.onClick([&] { clicks.push_back("cancel"); });
    // The return value says whether a button was clicked.
    EXPECT_FALSE(form.userPressEnter()) << "no default button, and not shown";
    form.setDefaultButton(&ok);
    form.setCancelButton(&cancel);
    EXPECT_FALSE(form.userPressEnter()) << "not shown";
    form.show();
    EXPECT_TRUE(form.userPressEnter());
    EXPECT_TRUE(form.userPressEscape());
    // One button is disabled and the other hidden; either is enough to make its key do nothing.
    cancel.setEnabled(false);
    ok.setVisible(false);
    EXPECT_FALSE(form.userPressEnter());
    EXPECT_FALSE(form.userPressEscape());
    // One click each, from the two presses that returned true; the refused ones ran no handler.
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(UiRuntime, SystemMenuLosesCloseAndRefusesTheCloseBox) {
    CascadeForm form(runtime);
    form.show();
    EXPECT_EQ(form.systemMenu().back(), "关闭");
    EXPECT_TRUE(form.removeLastSystemMenuItem());
    EXPECT_FALSE(form.closeButtonEnabled());
    // Stands for the user clicking the close box. With the menu entry gone it is ignored, and the
    // form stays loaded and visible.
    form.userClose();
    EXPECT_TRUE(form.visible());
    EXPECT_EQ(form.unloads, 0);
}

} // namespace
} // namespace morvane::ui
