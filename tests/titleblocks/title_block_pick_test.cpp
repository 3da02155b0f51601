// "点选图框": the user picks the frame in the CAD server's on-screen pick; its types and layer
// become the title-block definition, and a batch run then finds frames by it.
#include "pdf_views.h"
#include "run_harness.h"

#include "support/rows.h"
#include "titleblocks/form4.h"

#include <gmock/gmock.h>

#include <deque>

namespace morvane::titleblocks::testing {
namespace {

using hosts::cad::DxfBuilder;
using hosts::cad::Handle;
using runs::batch::testing::Frame;
using runs::batch::testing::rows;
using runs::batch::testing::RunHarness;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The user in front of the pick window: each pick takes the next of the queued selections;
// with none left the user picks nothing.
class QueuedPicks : public hosts::cad::PickProvider {
  public:
    std::deque<std::vector<Handle>> picks;
    int asked = 0;
    std::vector<Handle> pick(const hosts::cad::Document&, Handle) override {
        ++asked;
        if (picks.empty())
            return {};
        std::vector<Handle> next = picks.front();
        picks.pop_front();
        return next;
    }
};

using tests::rows;
using tests::tickedRows;

std::vector<std::string> tickedBoxes(Form4& form4) {
    std::vector<std::string> out;
    for (ui::CheckBox* box :
         {&form4.juxing, &form4.tukuai, &form4.sitiaoxian, &form4.mianyu, &form4.buzhidao})
        if (box->value() == 1)
            out.push_back(box->name());
    return out;
}

class PickHarness : public RunHarness {
  public:
    PickHarness() : picks(std::make_shared<QueuedPicks>()) {
        server->setPickProvider(picks);
        form1().modelprint.setValue(true);
    }
    Form4& form4() { return program->form4(); }
    std::shared_ptr<QueuedPicks> picks;
};

// A sheet set whose frames come in each of the kinds a title block is drawn as, with the
// drawing's other content on other layers. Each case picks one sheet's frame.
TEST(TitleBlockPick, ThePickedFrameDefinesWhatTheRunFindsAsFrames) {
    struct Case {
        const char* what;
        std::function<std::vector<Handle>(DxfBuilder&)> draw; // returns what the user picks
        std::vector<std::string> boxes;
        std::string layer;
        std::vector<std::string> patterns;
        std::vector<Frame> found;
    };
    const std::vector<Case> cases = {
        {"a closed polyline",
         [](DxfBuilder& b) { return std::vector<Handle>{b.rect(0, 0, 420, 297, "TK")}; },
         {"juxing"},
         "TK",
         {"*POLYLINE"},
         {{0, 0, 420, 297}, {500, 0, 920, 297}}},
        {"a block reference",
         [](DxfBuilder& b) {
             b.block("A3").rect(0, 0, 420, 297);
             b.model();
             return std::vector<Handle>{b.insert("A3", 1000, 0, 1, 1, 0, "TUKUANG")};
         },
         {"tukuai"},
         "TUKUANG",
         {"insert"},
         {{1000, 0, 1420, 297}, {1500, 0, 1920, 297}}},
        {"four lines",
         [](DxfBuilder& b) {
             return std::vector<Handle>{
                 b.line(2000, 0, 2420, 0, "XIAN"), b.line(2000, 0, 2000, 297, "XIAN"),
                 b.line(2420, 0, 2420, 297, "XIAN"), b.line(2000, 297, 2420, 297, "XIAN")};
         },
         {"sitiaoxian"},
         "XIAN",
         {"LINE"},
         {{2000, 0, 2420, 297}}},
        {"a frame with its title strip inside, picked together",
         [](DxfBuilder& b) {
             Handle outer = b.rect(0, 0, 420, 297, "TK");
             Handle strip = b.rect(220, 0, 420, 60, "STRIP");
             return std::vector<Handle>{outer, strip};
         },
         {"juxing"},
         "TK",
         {"*POLYLINE"},
         {{0, 0, 420, 297}, {500, 0, 920, 297}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickHarness h;
        DxfBuilder b;
        for (const char* layer : {"TK", "TUKUANG", "XIAN", "STRIP", "DIM"})
            b.layer(layer);
        const std::vector<Handle> picked = c.draw(b);
        // One more sheet of each kind, and a polyline on another layer that is no frame.
        b.model();
        b.rect(500, 0, 920, 297, "TK");
        b.block("A3B").rect(0, 0, 420, 297);
        b.model().insert("A3B", 1500, 0, 1, 1, 0, "TUKUANG");
        b.rect(3000, 0, 3100, 50, "DIM");
        const std::string path = h.save(b, "frames.dxf");
        h.list({path});
        h.picks->picks.push_back(picked);

        h.form1().Option8.userClick();

        EXPECT_THAT(h.boxTexts(), ElementsAre("请在CAD中选择图框",
                                              "已经成功指定图框特性，请选择《确定》继续打印"));
        Form4& form4 = h.form4();
        EXPECT_THAT(tickedBoxes(form4), ElementsAreArray(c.boxes));
        EXPECT_THAT(tickedRows(form4.List1), ElementsAre(c.layer));
        EXPECT_THAT(rows(form4.List2), ElementsAreArray(c.patterns));
        // Each 确定 of the pick remembers the ticked layer.
        EXPECT_THAT(rows(form4.List3), ElementsAre(c.layer, c.layer));
        EXPECT_FALSE(form4.visible());
        EXPECT_TRUE(h.form1().visible());
        EXPECT_TRUE(h.form1().Option8.value());

        h.watchPasses(1);
        h.pressOk();
        ASSERT_EQ(h.passes().size(), 1u);
        EXPECT_THAT(h.passes()[0].frames, ElementsAreArray(c.found));
    }
}

// Nothing picked, or only what the frame rule drops: the question comes again until the user
// picks a frame, or cancels it, which leaves the mode and the definition as they were.
TEST(TitleBlockPick, APickThatFindsNothingAsksAgainOrIsCancelled) {
    PickHarness h;
    DxfBuilder b;
    b.layer("TK").layer("OTHER");
    const Handle frame = b.rect(0, 0, 420, 297, "TK");
    const Handle twin = b.rect(0, 0, 420, 297, "OTHER");
    h.list({h.save(b, "frame.dxf")});
    // The manual definition the user had made before.
    h.form1().tkzhiding.userClick();
    Form4& form4 = h.form4();
    for (ui::CheckBox* box : {&form4.tukuai, &form4.sitiaoxian, &form4.mianyu, &form4.buzhidao})
        box->setValue(0);
    form4.List1.userTick(2, true);
    form4.Command1.userClick();
    const Form4::Definition before = form4.definition();
    ASSERT_THAT(tickedRows(form4.List1), ElementsAre("OTHER"));

    // Cancelled at the question: the manual mode and its definition come back unchanged.
    h.responder.clearRecords();
    h.responder.expectBox(ui::mb::IdOk);
    h.responder.expectBox(ui::mb::IdCancel);
    h.form1().Option8.userClick();
    EXPECT_THAT(h.boxTexts(),
                ElementsAre("请在CAD中选择图框", "没有成功指定图框特性，请选择重新选择图框"));
    EXPECT_TRUE(h.form1().tkzhiding.value());
    EXPECT_FALSE(h.form1().Option8.value());
    EXPECT_FALSE(form4.visible());
    const Form4::Definition after = form4.definition();
    EXPECT_EQ(after.boxes, before.boxes);
    EXPECT_EQ(after.layers, before.layers);
    EXPECT_EQ(after.patterns, before.patterns);
    EXPECT_EQ(after.remembered, before.remembered);
    EXPECT_TRUE(h.form1().visible());

    // Nothing, then the twin boxes (the later one dropped): the first listed one is kept. The
    // question is answered with Enter, its default button: pick again.
    h.picks->picks = {{}, {frame, twin}};
    h.responder.clearRecords();
    h.responder.expectBox(ui::mb::IdOk); // 请在CAD中选择图框
    h.form1().Option8.userClick();
    EXPECT_THAT(h.boxTexts(),
                ElementsAre("请在CAD中选择图框", "没有成功指定图框特性，请选择重新选择图框",
                            "已经成功指定图框特性，请选择《确定》继续打印"));
    EXPECT_EQ(h.responder.boxes()[1].style,
              ui::mb::OkCancel | ui::mb::Information | ui::mb::DefaultButton1);
    EXPECT_EQ(h.responder.boxes()[1].answer, ui::mb::IdOk);
    EXPECT_THAT(tickedRows(form4.List1), ElementsAre("TK"));
    EXPECT_EQ(h.picks->asked, 3); // one for the cancelled pick, two for this one
}

// A drawing list without drawings, and a first drawing that cannot be opened: nothing hangs.
TEST(TitleBlockPick, WithoutADrawingToPickInThePickSaysSo) {
    PickHarness h;
    h.list({});
    h.form1().Option8.userClick();
    EXPECT_THAT(h.boxTexts(),
                ElementsAre("请在CAD中选择图框", "没有选择需要打印的CAD文件，请选择..."));
    EXPECT_TRUE(h.form1().visible());

    const std::string missing = h.driveFile("job/missing.dxf").string();
    h.list({missing});
    h.form1().tkauto.userClick();
    h.responder.clearRecords();
    const std::int64_t started = h.clock.tickCount();
    h.form1().Option8.userClick();
    EXPECT_THAT(h.boxTexts(),
                ElementsAre("请在CAD中选择图框",
                            "无法在CAD中打开第一个CAD文件，点选图框没有完成：\r\n" + missing));
    EXPECT_LT(h.clock.tickCount() - started, 120000);
    EXPECT_TRUE(h.form1().tkauto.value());
    EXPECT_TRUE(h.form1().visible());
    EXPECT_EQ(h.picks->asked, 0);
}

} // namespace
} // namespace morvane::titleblocks::testing
