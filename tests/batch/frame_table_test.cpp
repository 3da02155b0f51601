// The frame table and its nested-frame filter (Form1::zcwsf): which boxes of one selection are
// skipped, and the bounds of the table.
#include "app_harness.h"

#include "app/program.h"
#include "frames/frame_table.h"
#include "support/dxf_builder.h"

#include <gmock/gmock.h>

namespace morvane::frames::testing {
namespace {

using ::testing::ElementsAreArray;
namespace fs = std::filesystem;

struct Box {
    double x1, y1, x2, y2;
};

// The marks the filter leaves on the boxes: true for a skipped box.
std::vector<bool> marks(app::Program& program, const std::vector<Box>& boxes) {
    app::FrameTable& t = program.FrameBoxes;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        t.FrameMinX[k] = boxes[k].x1;
        t.FrameMinY[k] = boxes[k].y1;
        t.FrameMaxX[k] = boxes[k].x2;
        t.FrameMaxY[k] = boxes[k].y2;
        t.FrameState[k] = 0;
    }
    t.FrameCount = static_cast<std::int16_t>(boxes.size());
    program.form1().zcwsf();
    std::vector<bool> out;
    for (std::size_t k = 0; k < boxes.size(); ++k)
        out.push_back(FrameSkipped(t, static_cast<int>(k)));
    return out;
}

TEST(BatchFrameTable, TheFilterMarksBoxesLyingInAnotherOrRepeatingOne) {
    app::testing::AppHarness h;
    const Box big{0, 0, 100, 100};
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::vector<bool> skipped;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"one", {{10, 10, 20, 20}}, {false}},
        {"wholly inside", {{0, 0, 100, 50}, {10, 10, 20, 20}}, {false, true}},
        {"lower-left corners equal", {big, {0, 0, 10, 10}}, {false, true}},
        {"lower-right corners equal", {big, {50, 0, 100, 10}}, {false, true}},
        {"upper-left corners equal", {big, {0, 90, 10, 100}}, {false, true}},
        {"upper-right corners equal", {big, {90, 90, 100, 100}}, {false, true}},
        {"overlap, lower left inside", {big, {50, 50, 150, 150}}, {false, true}},
        {"overlap, no rule holds", {big, {-50, 50, 50, 150}}, {false, false}},
        {"overlap, the first's lower left inside", {big, {-50, -50, 50, 50}}, {true, false}},
        {"full-width strip", {big, {0, 40, 100, 60}}, {false, false}},
        {"full-width strip on the bottom edge", {big, {0, 0, 100, 10}}, {false, false}},
        {"full-height strip", {big, {40, 0, 60, 100}}, {false, false}},
        {"line inside", {big, {10, 50, 90, 50}}, {false, true}},
        {"line on the bottom edge", {big, {10, 0, 90, 0}}, {false, false}},
        {"two equal boxes", {{200, 0, 300, 50}, big, {200, 0, 300, 50}}, {false, false, true}},
        {"three equal boxes: the last stays",
         {big, {200, 0, 300, 50}, big, {400, 0, 500, 50}, big},
         {true, false, true, false, false}},
        // A box already inside another takes no part in the duplicate pass.
        {"marked boxes are not duplicates",
         {big, {10, 10, 20, 20}, {10, 10, 20, 20}},
         {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(marks(*h.program, c.boxes), ElementsAreArray(c.skipped));
    }
}

// Boxes of a selection enter the table rounded, halves to the even whole number.
TEST(BatchFrameTable, SelectionBoxesAreRoundedHalvesToEven) {
    app::testing::AppHarness h({.cadRunning = true});
    h.start();
    drawing::DxfBuilder b;
    b.rect(0.5, 1.5, 2.5, 3.5);
    b.rect(-0.5, -1.5, 100.49, 99.51);
    const fs::path path = h.driveFile("r.dxf");
    b.save(path);
    cad::DocumentPtr doc = h.server->application()->Documents()->Open(path.string());
    cad::SelectionSetPtr set = doc->SelectionSets()->Add("t");
    set->Select(cad::acSelectionSetAll);
    app::FrameTable& t = h.program->FrameBoxes;
    FillFrameBoxes(t, *set);
    ASSERT_EQ(t.FrameCount, 2);
    EXPECT_EQ((std::vector<double>{t.FrameMinX[0], t.FrameMinY[0], t.FrameMaxX[0], t.FrameMaxY[0]}),
              (std::vector<double>{0, 2, 2, 4}));
    EXPECT_EQ((std::vector<double>{t.FrameMinX[1], t.FrameMinY[1], t.FrameMaxX[1], t.FrameMaxY[1]}),
              (std::vector<double>{-0.0, -2, 100, 100}));
}

// A selection that does not fit the table enters nothing, and the filter never reads past
// the table's last entry: none of its items is marked.
TEST(BatchFrameTable, ASelectionTooLargeForTheTableLeavesEveryItemUnmarked) {
    app::testing::AppHarness h({.cadRunning = true});
    h.start();
    drawing::DxfBuilder b;
    for (int k = 0; k < 3000; ++k)
        b.rect(0, 0, 10 + k, 10 + k); // each inside the next
    const fs::path path = h.driveFile("many.dxf");
    b.save(path);
    cad::DocumentPtr doc = h.server->application()->Documents()->Open(path.string());
    cad::SelectionSetPtr set = doc->SelectionSets()->Add("t");
    set->Select(cad::acSelectionSetAll);
    app::FrameTable& t = h.program->FrameBoxes;
    t.FrameState.fill(99); // what an earlier selection left
    FillFrameBoxes(t, *set);
    h.form1().zcwsf();
    EXPECT_EQ(t.FrameCount, 0);
    for (int k : {0, 2999, 3000, 3500})
        EXPECT_FALSE(FrameSkipped(t, k)) << k;

    t.FrameCount = 32767; // however large a count, the filter stays inside the table
    h.form1().zcwsf();
}

} // namespace
} // namespace morvane::frames::testing
