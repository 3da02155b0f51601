// The title-block pre-processing as a user sees it: which frames end on the print layer in
// colour 3 once the drawings are saved and read back, the result window's rows, the boxes on
// the way, and the drawings that are not ours to change.
#include "prep_harness.h"

#include "app/program.h"
#include "output/windows.h"
#include "support/rows.h"
#include "titleblocks/ycauto.h"

#include <gmock/gmock.h>

namespace morvane::titleblocks::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The run shows this notice before it touches the first drawing, and again when a drawing is
// retried. Tests that queue their own answers must therefore queue one for it ahead of the answer
// to any later box.
const std::string FirstNotice = "務請確認第一個CAD檔已經完全打開再點擊<確定>\r\n"
                                "有時因為字體不全、顯示代理等原因需要手工幹預才能完全打開CAD檔";

using tests::rows;

// Candidates of every kind, each named by what should happen to it.
struct FrameDrawing {
    // The handles are kept because the entities are looked up by them again after the drawing has
    // been saved and read back.
    DxfBuilder b;
    Handle outer, titleInsert, wide100, tall100, wide101, flatLine, twinA, twinB, insidePaper,
        paperFrame;
    FrameDrawing() {
        // Colour 7 belongs to the layer. The entities get no colour of their own, so they read
        // back as 256, the DXF value for "by layer".
        b.layer("TK", 7);
        b.block("TITLE").rect(0, 0, 100, 30, "TK");
        // Returns the builder to model space. Without it the shapes below would be added to the
        // TITLE block's definition.
        b.model();
        outer = b.rect(0, 0, 420, 297, "TK");
        // Covers 300..400 by 10..40, strictly within the outer frame's 0..420 by 0..297, so it
        // counts as part of that frame.
        titleInsert = b.insert("TITLE", 300, 10, 1, 1, 0, "TK");           // inside the outer frame
        wide100 = b.polyline({{500, 0}, {600, 0}, {600, 1}}, false, "TK"); // 100 x 1
        // With wide100 and wide101 this pins the side ratio: 100:1 still counts as a frame in
        // either direction, 101:1 does not. None of the three is closed, so an open polyline
        // qualifies by its extents.
        tall100 = b.polyline({{700, 0}, {701, 0}, {701, 100}}, false, "TK"); // 1 x 100
        wide101 = b.polyline({{800, 0}, {901, 0}, {901, 1}}, false, "TK");   // 101 x 1
        flatLine = b.polyline({{1000, 0}, {1100, 0}}, false, "TK");          // no height
        twinA = b.rect(1200, 0, 1620, 297, "TK");
        // Same extents as twinA. Neither twin lies strictly inside the other, so both are expected
        // to move.
        twinB = b.rect(1200, 0, 1620, 297, "TK");
        // Stands alone in model space, but its coordinates are strictly inside the 0..5000 square
        // of the layout frame below. The other candidates, apart from the title insert, have an
        // edge at y = 0, shared with that square, and so are not inside it.
        insidePaper = b.rect(2000, 2000, 2100, 2060, "TK");
        b.circle(200, 150, 20, "TK");
        paperFrame = b.layout("布局1", 1).rect(0, 0, 5000, 5000, "TK");
    }
};

TEST(Preprocess, AutomaticModeMovesTheOuterModelFramesOfEachDrawingAndSavesIt) {
    PrepHarness h;
    FrameDrawing a;
    DxfBuilder b;
    b.block("A4").rect(0, 0, 297, 210);
    Handle frameB = b.model().insert("A4", 0, 0);
    const std::string pathA = h.save(a.b, "a.dxf"), pathB = h.save(b, "b.dxf");
    h.list({pathA, pathB});
    h.form1().yuxianchuli.press();

    EXPECT_THAT(h.boxTexts(), ElementsAre(FirstNotice));
    const LayerAndColor moved{"print", 3}, tk{"TK", 256};
    drawing::Document savedA = h.reread(pathA);
    for (auto [handle, expected] :
         std::vector<std::pair<Handle, LayerAndColor>>{{a.outer, moved},
                                                       {a.wide100, moved},
                                                       {a.tall100, moved},
                                                       {a.twinA, moved},
                                                       {a.twinB, moved},
                                                       {a.titleInsert, tk},
                                                       {a.wide101, tk},
                                                       {a.flatLine, tk},
                                                       {a.insidePaper, tk},
                                                       {a.paperFrame, tk}})
        EXPECT_EQ(of(savedA, handle), expected) << handle;
    EXPECT_EQ(of(h.reread(pathB), frameB), moved);
    // Opened again in the CAD program, the print layer is the current one.
    EXPECT_EQ(h.server->application()->Documents()->Open(pathA)->ActiveLayer()->Name(), "print");
    h.server->application()->ActiveDocument()->Close(false);
    for (const std::string& path : {pathA, pathB}) {
        SCOPED_TRACE(path);
        drawing::Document saved = h.reread(path);
        ASSERT_NE(saved.findLayer("print"), nullptr);
        EXPECT_EQ(saved.findLayer("print")->color, 3);
        EXPECT_EQ(saved.currentLayer, "print");
        EXPECT_FALSE(h.isOpen(path));
    }

    titleblocks::ycauto& results = h.program->ycauto();
    EXPECT_TRUE(results.visible());
    EXPECT_EQ(results.Label1.caption(),
              "圖層添加完畢，且圖框處理到(print)圖層中，以下是處理結果，請查看");
    EXPECT_THAT(rows(results.List1),
                ElementsAre(pathA + "------>成功處理圖框5个", pathB + "------>成功處理圖框1个"));
    EXPECT_TRUE(results.List1.selected(0) && results.List1.selected(1));
    EXPECT_FALSE(results.closeButtonEnabled());
    EXPECT_FALSE(h.program->form5().visible());
    EXPECT_TRUE(h.form1().seehelp.enabled());

    // Its menu hides it; "查看處理結果" shows the same rows again.
    results.close.userClick();
    EXPECT_FALSE(results.visible());
    h.form1().seehelp.press();
    EXPECT_TRUE(results.visible());
    EXPECT_EQ(results.List1.listCount(), 2);
}

// Option2 selects the mode that adds the layer and leaves the frames to the user. No frame is
// counted, so the result list stays empty and its window hidden, while form5 remains on screen at
// 100%.
TEST(Preprocess, OnlyAddingTheLayerLeavesTheFramesWhereTheyWere) {
    PrepHarness h;
    FrameDrawing a;
    const std::string path = h.save(a.b, "a.dxf");
    h.list({path});
    h.form1().Option2.setValue(true);
    h.form1().yuxianchuli.press();

    drawing::Document saved = h.reread(path);
    EXPECT_EQ(saved.findLayer("print")->color, 3);
    EXPECT_EQ(saved.currentLayer, "print");
    EXPECT_EQ(of(saved, a.outer), (LayerAndColor{"TK", 256}));
    EXPECT_EQ(h.boxTexts().back(), "圖層添加完畢，請手工處理圖框到 (print)層中");
    EXPECT_EQ(h.program->ycauto().List1.listCount(), 0);
    EXPECT_FALSE(h.program->ycauto().visible());
    EXPECT_TRUE(h.program->form5().visible());
    EXPECT_EQ(h.program->form5().Label1.caption(), "100%");
}

// Ticking one row narrows the run to it, and the unticked row is gone from List2 afterwards. Text2
// holds the print layer's name; when it is empty no layer is created, so the frame stays on "0"
// and just takes colour 3.
TEST(Preprocess, TickedDrawingsAloneAreProcessedAndAnEmptyPrintLayerOnlyRecolours) {
    PrepHarness h;
    DxfBuilder one, two;
    Handle frame = one.rect(0, 0, 420, 297);
    two.rect(0, 0, 420, 297);
    const std::string first = h.save(one, "one.dxf"), second = h.save(two, "two.dxf");
    const std::string secondBytes = h.bytes(second);
    h.list({first, second});
    h.form1().List2.setSelected(0, true);
    h.form1().Text2.setText("");
    h.form1().yuxianchuli.press();

    EXPECT_THAT(rows(h.form1().List2), ElementsAre(first));
    EXPECT_EQ(h.bytes(second), secondBytes);
    drawing::Document saved = h.reread(first);
    EXPECT_EQ(of(saved, frame), (LayerAndColor{"0", 3}));
    EXPECT_EQ(saved.layers.size(), 1u);
    EXPECT_THAT(rows(h.program->ycauto().List1), ElementsAre(first + "------>成功處理圖框1个"));
}

// Retry after the user drew a frame goes through the drawing again; Cancel leaves the drawing
// open and unsaved and ends the run.
TEST(Preprocess, ADrawingWithoutFramesAsksToRetryOrCancel) {
    // Answers are used in the order they are queued: OK for the opening notice, then the handler
    // for the question about missing frames.
    PrepHarness h;
    DxfBuilder empty;
    empty.circle(0, 0, 10);
    const std::string path = h.save(empty, "empty.dxf");
    h.list({path});
    h.responder.expectBox(ui::mb::IdOk);
    h.responder.expectBox([&](ui::MessageBox& box) {
        EXPECT_EQ(box.style(), ui::mb::RetryCancel | ui::mb::Critical | ui::mb::DefaultButton2);
        EXPECT_THAT(box.text(), HasSubstr("請注意：以下原因導致CAD不能正常執行\r\n"));
        // Draws into the active document, so the drawing being processed must be the active one
        // while the question is open. The array holds x, y pairs for the corners of a 420 x 297
        // frame, which the retry then finds and counts as 1.
        h.server->application()->ActiveDocument()->ModelSpace()->AddLightWeightPolyline(
            {0, 0, 420, 0, 420, 297, 0, 297});
        box.press(ui::mb::IdRetry);
    });
    h.form1().yuxianchuli.press();
    EXPECT_EQ(h.boxesWithText(FirstNotice), 2);
    EXPECT_THAT(rows(h.program->ycauto().List1), ElementsAre(path + "------>成功處理圖框1个"));
    EXPECT_FALSE(h.isOpen(path));

    const std::string bytes = h.bytes(path);
    h.responder.clearRecords();
    // The first run enabled this button. Clearing it here lets the check below show that a
    // cancelled run does not enable it.
    h.form1().seehelp.setEnabled(false);
    DxfBuilder none;
    none.circle(0, 0, 10);
    const std::string other = h.save(none, "none.dxf");
    const std::string otherBytes = h.bytes(other);
    // The drawing without frames comes first, so the unchanged bytes of the second prove that
    // Cancel stops the whole run and not just the current row.
    h.list({other, path});
    h.responder.expectBox(ui::mb::IdOk);
    h.responder.expectBox(ui::mb::IdCancel);
    h.form1().yuxianchuli.press();
    EXPECT_TRUE(h.isOpen(other));
    EXPECT_EQ(h.bytes(other), otherBytes);
    EXPECT_EQ(h.bytes(path), bytes);
    EXPECT_EQ(h.program->ycauto().List1.listCount(), 0);
    EXPECT_FALSE(h.form1().seehelp.enabled());
    EXPECT_TRUE(h.program->form5().visible());
}

// A drawing the user has open, one that never opens and one whose save fails are listed as
// not processed; the drawing that is active meanwhile is never saved in their place.
TEST(Preprocess, OnlyTheListedDocumentIsChangedAndFailuresAreListed) {
    // The good drawing is listed last, so its success row shows that the two failures before it do
    // not end the run. Rows appear in list order.
    PrepHarness h;
    DxfBuilder mine, good;
    mine.rect(0, 0, 420, 297);
    good.rect(0, 0, 420, 297);
    const std::string minePath = h.save(mine, "mine.dxf"), goodPath = h.save(good, "good.dxf");
    const std::string broken = (h.driveFile("job") / "broken.dxf").string();
    app::testing::writeBytes(broken, "not a drawing");
    const std::string template_ = h.programFile("Morvane.dwg").string();
    const std::string mineBytes = h.bytes(minePath), templateBytes = h.bytes(template_);
    h.openWithUnsavedLayer(minePath, "unsaved");
    // Opened after the user's drawing and not listed, so another document is already open and in
    // front when the run starts. Its bytes are compared afterwards to catch a save that went to
    // the wrong document.
    h.openBeforeRun(template_);
    h.list({minePath, broken, goodPath});
    h.form1().yuxianchuli.press();

    EXPECT_THAT(rows(h.program->ycauto().List1),
                ElementsAre(minePath + "------>已在CAD中打開，未處理（請先保存並關閉）",
                            broken + "------>未能打開，未處理",
                            goodPath + "------>成功處理圖框1个"));
    EXPECT_TRUE(h.isOpen(minePath));
    // No print layer may appear here, and the user's unsaved layer must survive in the open
    // document.
    EXPECT_THAT(h.layerNames(minePath), ElementsAre("0", "unsaved"));
    EXPECT_EQ(h.bytes(minePath), mineBytes);
    EXPECT_TRUE(h.isOpen(template_));
    EXPECT_EQ(h.bytes(template_), templateBytes);
    EXPECT_FALSE(h.isOpen(goodPath));

    // A save that fails is not reported as done, and the file keeps its content.
    const std::string before = h.bytes(goodPath);
    h.list({goodPath});
    // The run saves as part of closing, so a failing Close is what produces the save-failure row.
    // The failure is switched off again right after the run.
    h.server->failMember("Close");
    h.form1().yuxianchuli.press();
    h.server->failMember("Close", false);
    EXPECT_THAT(rows(h.program->ycauto().List1), ElementsAre(goodPath + "------>保存失敗，未處理"));
    EXPECT_EQ(h.bytes(goodPath), before);
}

// The first drawing's box comes once the CAD program answers, not while it does not yet.
TEST(Preprocess, TheFirstDrawingIsConfirmedOnceTheCadProgramAnswers) {
    PrepHarness h;
    FrameDrawing a;
    const std::string path = h.save(a.b, "a.dxf");
    h.list({path});
    h.server->failMemberCalls("GetObject", {1, 2, 3, 4});
    const std::int64_t pressedAt = h.clock.tickCount();
    h.form1().yuxianchuli.press();
    ASSERT_EQ(h.responder.boxes().size(), 1u);
    EXPECT_EQ(h.responder.boxes()[0].text, FirstNotice);
    EXPECT_GE(h.responder.boxes()[0].shownAt - pressedAt, 2 * 2000);
    EXPECT_THAT(rows(h.program->ycauto().List1), ElementsAre(path + "------>成功處理圖框5个"));
}

// The result window is centred on the screen each time it is shown, wherever it was.
TEST(Preprocess, TheResultWindowIsCentredEachTimeItIsShown) {
    PrepHarness h;
    h.list({});
    h.form1().yuxianchuli.press();
    titleblocks::ycauto& results = h.program->ycauto();
    const ui::Rect centred = results.rect();
    const ui::Rect screen = h.responder.screen();
    EXPECT_EQ(centred.left, screen.left + (screen.width - centred.width) / 2);
    EXPECT_EQ(centred.top, screen.top + (screen.height - centred.height) / 2);
    results.close.userClick();
    results.setRect(ui::Rect{15, 30, centred.width, centred.height});
    h.form1().seehelp.press();
    EXPECT_TRUE(results.visible());
    EXPECT_EQ(results.rect().left, centred.left);
    EXPECT_EQ(results.rect().top, centred.top);
}

// With nothing to open, even the opening notice is skipped, yet the result window still appears
// and can be reopened through seehelp.
TEST(Preprocess, AnEmptyListShowsTheEmptyResultWindow) {
    PrepHarness h;
    h.list({});
    h.form1().yuxianchuli.press();
    EXPECT_TRUE(h.boxTexts().empty());
    EXPECT_TRUE(h.program->ycauto().visible());
    EXPECT_EQ(h.program->ycauto().List1.listCount(), 0);
    EXPECT_TRUE(h.form1().seehelp.enabled());
}

// The batch run adds one row per frame scan; it neither clears the list nor shows the window.
TEST(Preprocess, TheBatchRunAddsARowPerFrameScan) {
    // Model space holds two frames and the layout one, and each is scanned separately, giving a
    // row of 2 and a row of 1 for the same path. These rows use simplified characters where the
    // pre-processing rows use traditional ones, so the texts are not interchangeable.
    PrepHarness h;
    DxfBuilder b;
    b.layer("TK");
    b.rect(0, 0, 420, 297, "TK");
    b.rect(500, 0, 920, 297, "TK");
    b.layout("First", 1).rect(0, 0, 297, 210, "TK");
    const std::string path = h.save(b, "set.dxf");
    // A row placed beforehand shows that the batch run appends, unlike a pre-processing run, which
    // starts from an empty list.
    h.program->ycauto().List1.addItem("earlier");
    h.list({path});
    h.form1().modellayoutprint.setValue(true);
    h.pressOk();
    EXPECT_THAT(
        rows(h.program->ycauto().List1),
        ElementsAre("earlier", path + "------>成功处理图框2个", path + "------>成功处理图框1个"));
    EXPECT_FALSE(h.program->ycauto().visible());
}

} // namespace
} // namespace morvane::titleblocks::testing
