// The print-layer guide's step 1 as a user sees it: the layer, its colour and the current layer
// in every listed drawing once read back, the question on a drawing that shows nothing, and the
// drawings the user had open left as they were.
#include "prep_harness.h"

#include "app/program.h"
#include "titleblocks/prechuli.h"

#include <gmock/gmock.h>

namespace morvane::titleblocks::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string DoneNotice = "图层添加完毕，请在该图层上添加图框，然后可以打印&PDF";

// The user drags the window large enough to see its three steps.
prechuli& enlargedGuide(PrepHarness& h) {
    prechuli& guide = h.program->prechuli();
    guide.setRect(ui::Rect{0, 0, 12000, 13500});
    return guide;
}

std::string drawingWith(PrepHarness& h, const std::string& name, int entities) {
    DxfBuilder b;
    b.layer("TK", 1);
    for (int k = 0; k < entities; ++k)
        b.rect(500 * k, 0, 500 * k + 420, 297, "TK");
    return h.save(b, name);
}

TEST(PrintLayerGuide, EachColourChoiceGivesItsIndex) {
    PrepHarness h;
    prechuli& guide = h.program->prechuli();
    // Only the two pictures are in view at the design size.
    EXPECT_TRUE(guide.Picture3.reachable());
    EXPECT_FALSE(guide.Command1.reachable());
    EXPECT_TRUE(guide.Option1.value());
    EXPECT_EQ(guide.NewLayerColor, 1);
    enlargedGuide(h);
    for (auto [option, index] : std::vector<std::pair<ui::OptionButton*, int>>{
             {&guide.Option2, 2}, {&guide.Option3, 3}, {&guide.Option4, 5}, {&guide.Option5, 7}}) {
        option->userClick();
        EXPECT_EQ(guide.NewLayerColor, index) << option->caption();
    }
}

TEST(PrintLayerGuide, EveryListedDrawingGetsTheLayerAsItsCurrentOne) {
    PrepHarness h;
    const std::string a = drawingWith(h, "a.dxf", 1), b = drawingWith(h, "b.dxf", 2);
    h.list({a, b});
    h.form1().predo.setEnabled(true);
    h.form1().predo.userClick();
    prechuli& guide = enlargedGuide(h);
    EXPECT_TRUE(guide.visible());
    guide.Option5.userClick();
    guide.Text1.userType("框线");
    guide.Command1.userClick();

    for (const std::string& path : {a, b}) {
        SCOPED_TRACE(path);
        drawing::Document saved = h.reread(path);
        ASSERT_NE(saved.findLayer("框线"), nullptr);
        EXPECT_EQ(saved.findLayer("框线")->color, 7);
        EXPECT_EQ(saved.currentLayer, "框线");
        EXPECT_FALSE(h.isOpen(path));
    }
    EXPECT_THAT(h.boxTexts(), ElementsAre(DoneNotice));
    EXPECT_DOUBLE_EQ(guide.prechuliPB.value(), 1.0);

    // A layer the drawing has already takes the new colour and becomes current.
    h.responder.clearRecords();
    guide.Option4.userClick();
    guide.Text1.userType("TK");
    guide.Command1.press();
    drawing::Document saved = h.reread(a);
    EXPECT_EQ(saved.findLayer("TK")->color, 5);
    EXPECT_EQ(saved.currentLayer, "TK");
    EXPECT_EQ(saved.findLayer("框线")->color, 7);
}

// Drawings the user had open stay open and unchanged, also while a listed drawing that does
// not open is waited for; a listed one among them is unticked and named. Only what the step
// opened is closed.
TEST(PrintLayerGuide, DrawingsOpenBeforeStayOpenAndUnchanged) {
    PrepHarness h;
    const std::string listedOpen = drawingWith(h, "listed-open.dxf", 1),
                      other = drawingWith(h, "other.dxf", 1),
                      fresh = drawingWith(h, "fresh.dxf", 1);
    const std::string broken = (h.driveFile("job") / "broken.dxf").string();
    app::testing::writeBytes(broken, "not a drawing");
    const std::string listedBytes = h.bytes(listedOpen), otherBytes = h.bytes(other);
    h.openWithUnsavedLayer(listedOpen, "mine");
    h.openWithUnsavedLayer(other, "mine");
    h.list({listedOpen, broken, fresh});
    for (int row = 0; row < 3; ++row)
        h.form1().List2.setSelected(row, true);
    h.responder.expectBox(ui::mb::IdIgnore);
    enlargedGuide(h).Text1.userType("print");
    h.program->prechuli().Command1.userClick();

    for (const std::string& path : {listedOpen, other}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(h.isOpen(path));
        EXPECT_THAT(h.layerNames(path), ElementsAre("0", "TK", "mine"));
    }
    EXPECT_EQ(h.bytes(listedOpen), listedBytes);
    EXPECT_EQ(h.bytes(other), otherBytes);
    EXPECT_EQ(h.bytes(broken), "not a drawing");
    EXPECT_EQ(h.reread(fresh).currentLayer, "print");
    EXPECT_FALSE(h.isOpen(fresh));
    EXPECT_FALSE(h.form1().List2.selected(0));
    EXPECT_FALSE(h.form1().List2.selected(1));
    EXPECT_TRUE(h.form1().List2.selected(2));
    ASSERT_EQ(h.boxTexts().size(), 3u);
    EXPECT_THAT(h.boxTexts()[0], HasSubstr("文件：" + broken));
    EXPECT_EQ(h.boxTexts()[1], "以下文件没有添加打印层：\r\n" + listedOpen +
                                   "（已经在CAD中打开，请保存并关闭后再处理）");
    EXPECT_EQ(h.boxTexts()[2], DoneNotice);
}

// A drawing that shows nothing asks after ten counts a second apart; after Retry it asks again
// after eight more. Ignore unticks it: the next row goes on, the last row ends the step.
TEST(PrintLayerGuide, ADrawingThatShowsNothingAsksWhatToDo) {
    PrepHarness h;
    const std::string empty = drawingWith(h, "empty.dxf", 0), good = drawingWith(h, "good.dxf", 1);
    h.list({empty, good});
    enlargedGuide(h).Text1.userType("print");
    std::vector<std::int64_t> asked;
    auto answer = [&](const std::string& path, int id) {
        h.responder.expectBox([&, path, id](ui::MessageBox& box) {
            EXPECT_EQ(box.title(), "Fennory");
            EXPECT_EQ(box.style(),
                      ui::mb::AbortRetryIgnore | ui::mb::Information | ui::mb::DefaultButton2);
            EXPECT_THAT(box.text(), HasSubstr("文件：" + path + "\r\n\r\n处理建议："));
            asked.push_back(h.clock.tickCount());
            box.press(id);
        });
    };
    answer(empty, ui::mb::IdRetry);
    answer(empty, ui::mb::IdIgnore);
    h.program->prechuli().Command1.press();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1] - asked[0], 8 * 1000);
    EXPECT_FALSE(h.form1().List2.selected(0));
    EXPECT_EQ(h.reread(good).currentLayer, "print");
    EXPECT_FALSE(h.isOpen(empty)); // opened by the step, closed at its end
    EXPECT_EQ(h.boxTexts().back(), DoneNotice);

    // Ignore on the last row, and Abort anywhere, end the step at once without the notice.
    for (int id : {ui::mb::IdIgnore, ui::mb::IdAbort}) {
        SCOPED_TRACE(id == ui::mb::IdIgnore ? "Ignore" : "Abort");
        h.responder.clearRecords();
        const std::string last = drawingWith(h, "last" + std::to_string(id) + ".dxf", 0);
        h.list({last});
        answer(last, id);
        h.program->prechuli().Command1.press();
        EXPECT_EQ(h.boxTexts().size(), 1u);
        EXPECT_TRUE(h.isOpen(last));
    }
}

TEST(PrintLayerGuide, AnEmptyListOnlyShowsTheNotice) {
    PrepHarness h;
    h.list({});
    h.server->clearJournal();
    h.program->prechuli().Command1.press();
    EXPECT_THAT(h.boxTexts(), ElementsAre(DoneNotice));
    EXPECT_EQ(h.journalCount("Close false"), 0);
}

} // namespace
} // namespace morvane::titleblocks::testing
