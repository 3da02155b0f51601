// The on-screen pick: its geometry on a drawing of known rectangles, and the real dialog on the
// offscreen Qt platform, driven with mouse and key events, alone and through the CAD server.
#include "server_fixture.h"

#include "hosts/cad/qt/pick_dialog.h"
#include "hosts/cad/qt/pick_geometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <optional>

namespace morvane::hosts::cad::qt {
namespace {

// One application for the whole run, gone before the program's own statics are.
class QtApplication : public ::testing::Environment {
  public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // members. Declared before app_, they are also destroyed after it.
    int argc_ = 1;
    char name_[16] = "cad_qt_tests";
    // The names are mutable arrays because argv is a char**, and the closing null keeps the rule
    // that argv[argc] is null.
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// The initializer registers the environment during static initialization, before the tests are
// run. GoogleTest takes ownership of the object, so it must not be deleted here; the variable
// exists only to have something to initialize.
[[maybe_unused]] auto* const qtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

// Model space, in drawing units:
//   A (0,0)-(200,100) on TK, B (20,20)-(60,60) on TK inside A, C (120,20)-(180,60) on RED,
//   H a line across the middle on the frozen layer HIDDEN, T the text "图框" at (70,75) on TK.
struct Drawing {
    DxfBuilder builder;
    Handle a, b, c, h, t;
    Drawing() {
        builder.layer("TK", 7);
        builder.layer("RED", 1);
        builder.layer("HIDDEN", 3, /*frozen=*/true);
        a = builder.rect(0, 0, 200, 100, "TK");
        b = builder.rect(20, 20, 60, 60, "TK");
        c = builder.rect(120, 20, 180, 60, "RED");
        // At y = 50 this line runs through A, B and C, so a test that picks or looks for pixels
        // there notices if the frozen layer is not left out.
        h = builder.line(0, 50, 200, 50, "HIDDEN");
        t = builder.text(70, 75, 10, "图框", "TK");
    }
    const Document& document() { return builder.document(); }
    Handle space() { return builder.document().modelSpace()->handle; }
};

TEST(CadQtPickGeometry, TheViewFitsTheSpaceAndMapsBothWays) {
    Box frame;
    frame.add({0, 0, 0});
    frame.add({200, 100, 0});
    // The margin of 10 on each side leaves 400 by 300 pixels. The width allows 400 / 200 = 2
    // pixels per unit and the height 300 / 100 = 3; the smaller is taken so that both fit, and the
    // frame is centred.
    const ScreenView view = fitView(frame, 420, 320, 10);
    EXPECT_DOUBLE_EQ(view.scale, 2); // the height is the tighter fit: 300 px for 100 units
    const ScreenPoint centre = toScreen(view, {100, 50, 0});
    EXPECT_DOUBLE_EQ(centre.x, 210);
    EXPECT_DOUBLE_EQ(centre.y, 160);
    // Screen y grows downwards while drawing y grows upwards: 50 units above the centre is 160 -
    // 50 * 2 = 60.
    const ScreenPoint topLeft = toScreen(view, {0, 100, 0});
    EXPECT_DOUBLE_EQ(topLeft.x, 10);
    EXPECT_DOUBLE_EQ(topLeft.y, 60);
    // An arbitrary pixel off the centre: x is 100 + (37 - 210) / 2 = 13.5 and y is 50 - (211 -
    // 160) / 2 = 24.5, which must map back to the same pixel.
    const Vec3 back = toDrawing(view, {37, 211});
    const ScreenPoint again = toScreen(view, back);
    EXPECT_DOUBLE_EQ(again.x, 37);
    EXPECT_DOUBLE_EQ(again.y, 211);

    // The height is zero and can give no scale, so the length alone decides: 400 / 100 = 4. The
    // line itself lands on the middle row, 160.
    Box flat; // a single horizontal line is fitted by its length
    flat.add({0, 5, 0});
    flat.add({100, 5, 0});
    const ScreenView flatView = fitView(flat, 420, 320, 10);
    EXPECT_DOUBLE_EQ(flatView.scale, 4);
    EXPECT_DOUBLE_EQ(toScreen(flatView, {50, 5, 0}).y, 160);

    // The factor multiplies the scale, and the view shifts so that the drawing point under the
    // given pixel, here (20, 95), stays there.
    const ScreenView zoomed = zoomAt(view, {50, 70}, 2);
    EXPECT_DOUBLE_EQ(zoomed.scale, 4);
    const Vec3 before = toDrawing(view, {50, 70}), after = toDrawing(zoomed, {50, 70});
    EXPECT_DOUBLE_EQ(after.x, before.x);
    EXPECT_DOUBLE_EQ(after.y, before.y);
}

TEST(CadQtPickGeometry, DragDirectionChoosesWindowOrCrossing) {
    // Only the horizontal direction counts: left to right takes what is inside, right to left what
    // is crossed. The points are in pixels.
    EXPECT_EQ(windowMode({100, 100}, {300, 200}), WindowMode::Inside);
    EXPECT_EQ(windowMode({100, 200}, {300, 100}), WindowMode::Inside); // upwards too
    EXPECT_EQ(windowMode({300, 100}, {100, 200}), WindowMode::Crossing);
    EXPECT_EQ(windowMode({300, 200}, {100, 100}), WindowMode::Crossing);
}

// The distance is measured to outlines, not areas, and in drawing units. With a tolerance of 1,
// (20.5, 40) is 0.5 from B's left edge and hits, while (121.2, 40) is 1.2 from C's and misses. The
// middle of B hits nothing although A and B both surround it.
TEST(CadQtPickScene, AClickTakesTheNearestVisibleOutlineWithinTheTolerance) {
    Drawing d;
    const PickScene scene(d.document(), d.space());
    struct Case {
        const char* what;
        Vec3 at;
        std::optional<Handle> expected;
    } cases[] = {
        {"near the inner rectangle's edge", {20.5, 40, 0}, d.b},
        {"near the outer rectangle's edge", {0.5, 30, 0}, d.a},
        {"near a corner", {59.5, 20.4, 0}, d.b},
        {"inside a rectangle, far from its edges", {40, 40, 0}, std::nullopt},
        {"on a line of a frozen layer only", {100, 50, 0}, std::nullopt},
        {"just outside the tolerance", {121.2, 40, 0}, std::nullopt},
        {"near the text's outline", {69.7, 80, 0}, d.t},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scene.hit(c.at, 1), c.expected) << c.what;
}

// Inside needs the whole entity in the window: up to x = 100, B and T fit, but A reaches 200.
// Crossing needs the outline to meet or lie in the window, so a window wholly within B takes
// neither B nor A. The frozen line H crosses several of these windows and must never appear.
TEST(CadQtPickScene, AWindowTakesWhatLiesInsideACrossingWhatItsOutlineMeets) {
    Drawing d;
    const PickScene scene(d.document(), d.space());
    auto box = [](double x0, double y0, double x1, double y1) {
        Box b;
        b.add({x0, y0, 0});
        b.add({x1, y1, 0});
        return b;
    };
    struct Case {
        const char* what;
        Box window;
        WindowMode mode;
        std::vector<Handle> expected;
    } cases[] = {
        {"window around the inner rectangle", box(10, 10, 70, 70), WindowMode::Inside, {d.b}},
        {"window around two rectangles", box(10, 10, 190, 70), WindowMode::Inside, {d.b, d.c}},
        {"window over part of the outer one",
         box(-10, -10, 100, 110),
         WindowMode::Inside,
         {d.b, d.t}},
        {"crossing around the inner rectangle", box(10, 10, 70, 70), WindowMode::Crossing, {d.b}},
        {"crossing over the outer edge", box(-5, 30, 5, 40), WindowMode::Crossing, {d.a}},
        {"crossing inside a rectangle", box(30, 30, 50, 50), WindowMode::Crossing, {}},
        {"crossing two edges", box(50, 10, 130, 30), WindowMode::Crossing, {d.b, d.c}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scene.select(c.window, c.mode), c.expected) << c.what;
}

TEST(CadQtPickGeometry, PickedHandlesKeepTheirOrderAndNoDuplicates) {
    std::vector<Handle> picked;
    applyToPicked(picked, {5, 3}, false);
    // 3 is already picked, so it keeps its place and only 9 is appended.
    applyToPicked(picked, {3, 9}, false);
    EXPECT_EQ(picked, (std::vector<Handle>{5, 3, 9}));
    // With true the handles are taken away: 5 goes, and 7, which was not picked, is ignored rather
    // than added.
    applyToPicked(picked, {5, 7}, true);
    EXPECT_EQ(picked, (std::vector<Handle>{3, 9}));
}

// ---- the dialog ----

QPoint screenAt(const PickDialog& dialog, double x, double y) {
    // The view is asked for anew on each call, so positions follow a zoom. The result is in canvas
    // coordinates, which is why events go to the canvas and not to the dialog. Rounding to whole
    // pixels can move a point by up to half a pixel.
    const ScreenPoint p = toScreen(dialog.view(), {x, y, 0});
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}
void click(PickDialog& dialog, double x, double y, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(dialog.canvas(), Qt::LeftButton, keys, screenAt(dialog, x, y));
}
void drag(PickDialog& dialog, double x0, double y0, double x1, double y1) {
    // The order of the points matters: x0 < x1 makes a window, x0 > x1 a crossing.
    const QPoint from = screenAt(dialog, x0, y0), to = screenAt(dialog, x1, y1);
    QTest::mousePress(dialog.canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(dialog.canvas(), (from + to) / 2);
    QTest::mouseMove(dialog.canvas(), to);
    QTest::mouseRelease(dialog.canvas(), Qt::LeftButton, {}, to);
}

// Runs `script` on the pick dialog once the provider's modal loop runs; whatever happens, the
// dialog is closed at the end so the test cannot hang.
std::vector<Handle> pickWith(const std::function<void(PickDialog&)>& script,
                             const std::function<std::vector<Handle>()>& pick) {
    // The pick call blocks in its own event loop, so the script must be queued before it. A zero
    // timer fires only once an event loop runs, which here is the dialog's.
    QTimer::singleShot(0, [script] {
        // The cast gives null both when no modal widget is up and when it is of another type. The
        // failure is recorded without leaving the lambda, so the closing step below is still
        // reached.
        auto* dialog = dynamic_cast<PickDialog*>(QApplication::activeModalWidget());
        if (dialog)
            script(*dialog);
        else
            ADD_FAILURE() << "no pick dialog is shown";
        if (QWidget* open = QApplication::activeModalWidget())
            open->close();
    });
    return pick();
}

// The strongest colour near a screen point: lines are thin and antialiased.
struct Near {
    int dark = 0, red = 0, blue = 0; // pixels of each kind in the 7 x 7 square
};
Near near(const QImage& image, QPoint at) {
    Near n;
    // The point must lie at least 3 pixels inside the image, as pixelColor has no valid colour to
    // give beyond its edges.
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            // Dark means that all three channels are below 140, so a pure red line does not count,
            // while a black line blended half with white, about 127, still does.
            n.dark += std::max({c.red(), c.green(), c.blue()}) < 140;
            n.red += c.red() - c.green() > 80 && c.red() - c.blue() > 80;
            // The margin over green is smaller than over red, so a lighter blue such as (60, 140,
            // 200) counts too.
            n.blue += c.blue() - c.red() > 80 && c.blue() - c.green() > 40;
        }
    return n;
}

TEST(CadQtPickDialog, ShowsTheSpaceInItsColoursAndThePickedInBlue) {
    Drawing d;
    PickDialog dialog("总图.dwg", d.document(), d.space());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "总图.dwg - 请选择对象，按回车或\"完成\"结束");
    EXPECT_EQ(dialog.doneButton()->text().toStdString(), "完成");
    // QFontInfo tells which font is really used, not which was asked for, so this also fails where
    // the font is not installed.
    EXPECT_EQ(QFontInfo(dialog.font()).family().toStdString(), "Noto Sans CJK SC");

    // The canvas alone is grabbed because screenAt gives canvas positions. Image pixels match them
    // only at a device pixel ratio of 1.
    QImage shown = dialog.canvas()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(screenAt(dialog, 40, 40)), QColor(Qt::white)); // the background
    EXPECT_GT(near(shown, screenAt(dialog, 100, 0)).dark, 0) << "colour 7 is black";
    EXPECT_GT(near(shown, screenAt(dialog, 150, 20)).red, 0) << "the red layer";
    EXPECT_EQ(near(shown, screenAt(dialog, 100, 50)).dark, 0) << "the frozen layer is hidden";
    // The same spot is looked at again after the pick; without this check, blue found there later
    // would prove nothing.
    EXPECT_EQ(near(shown, screenAt(dialog, 40, 60)).blue, 0);
    int textPixels = 0;
    // The box from (70, 75) to (90, 85) in the drawing. The row loop starts at y = 85, since the
    // higher drawing point has the smaller pixel row.
    for (int x = screenAt(dialog, 70, 0).x(); x < screenAt(dialog, 90, 0).x(); ++x)
        for (int y = screenAt(dialog, 0, 85).y(); y < screenAt(dialog, 0, 75).y(); ++y)
            textPixels += shown.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(textPixels, 50) << "the text is drawn";

    // The click is on B's left edge and the colour is checked on its top edge, so the whole
    // outline has to change.
    click(dialog, 20, 40);
    EXPECT_EQ(dialog.picked(), std::vector<Handle>{d.b});
    const QImage picked = dialog.grab().toImage();
    // The picture is kept for people to look at; no check depends on it.
    picked.save(QString(MORVANE_BUILD_DIR) + "/cad_qt_pick.png");
    shown = dialog.canvas()->grab().toImage();
    EXPECT_GT(near(shown, screenAt(dialog, 40, 60)).blue, 0) << "the picked rectangle";
}

TEST(CadQtPickDialog, EveryWayOutReturnsWhatIsPickedSoFar) {
    struct Case {
        const char* what;
        std::function<void(PickDialog&)> end;
    } cases[] = {
        {"Enter", [](PickDialog& d) { QTest::keyClick(d.canvas(), Qt::Key_Return); }},
        {"Esc", [](PickDialog& d) { QTest::keyClick(d.canvas(), Qt::Key_Escape); }},
        {"the done button", [](PickDialog& d) { d.doneButton()->click(); }},
        {"closing the window", [](PickDialog& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        // A new drawing and provider for each case, so no pick carries over from the one before.
        Drawing d;
        QtPickProvider provider;
        bool ended = false;
        auto picked = pickWith(
            [&](PickDialog& dialog) {
                click(dialog, 20, 40);  // B
                click(dialog, 0.4, 30); // A
                // A click on nothing must leave the earlier picks alone.
                click(dialog, 40, 40);  // nothing there
                c.end(dialog);
                // This is read before pickWith closes a dialog still open; that fallback would
                // otherwise hide a way out that does not work.
                ended = !dialog.isVisible();
            },
            [&] { return provider.pick("a.dxf", d.document(), d.space()); });
        EXPECT_TRUE(ended) << c.what;
        EXPECT_EQ(picked, (std::vector<Handle>{d.b, d.a})) << c.what;
    }
}

TEST(CadQtPickDialog, TheWheelZoomsAboutTheCursor) {
    Drawing d;
    PickDialog dialog("a.dxf", d.document(), d.space());
    dialog.show();
    const ScreenView before = dialog.view();
    const QPointF cursor = screenAt(dialog, 20, 40);
    // A wheel notch is 120 units, so 240 is two, each zooming by 1.2: 1.2 * 1.2 = 1.44.
    QWheelEvent wheel(cursor, dialog.canvas()->mapToGlobal(cursor), {}, {0, 240}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(dialog.canvas(), &wheel);
    EXPECT_NEAR(dialog.view().scale, before.scale * 1.44, 1e-9); // two notches
    const Vec3 under = toDrawing(dialog.view(), {cursor.x(), cursor.y()});
    // The cursor sits on a whole pixel, so the point under it is only near (20, 40), hence the
    // wide tolerance.
    EXPECT_NEAR(under.x, 20, 0.2);
    EXPECT_NEAR(under.y, 40, 0.2);
    click(dialog, 20, 30); // the click follows the zoomed view
    EXPECT_EQ(dialog.picked(), std::vector<Handle>{d.b});
}

// A paper-space layout is shown and picked like model space; an empty one shows nothing to
// pick.
TEST(CadQtPickDialog, PicksInAPaperLayoutAndNothingInAnEmptySpace) {
    DxfBuilder b;
    b.layer("TK", 7);
    // A large model-space rectangle that must neither be shown nor picked in the paper layout.
    b.model().rect(0, 0, 1000, 1000, "TK");
    const Handle frame = b.layout("布局1", 1).rect(10, 10, 287, 200, "TK");
    b.layout("布局2", 2);
    const Document& drawing = b.document();
    auto spaceOf = [&](const std::string& name) {
        for (const Layout& l : drawing.layouts)
            if (l.name == name)
                return l.block;
        return Handle{0};
    };
    const Handle paperSpace = spaceOf("布局1"), emptySpace = spaceOf("布局2");

    PickDialog dialog("a.dxf", drawing, paperSpace);
    dialog.show();
    EXPECT_GT(near(dialog.canvas()->grab().toImage(), screenAt(dialog, 150, 10)).dark, 0);
    click(dialog, 150, 10.2);
    EXPECT_EQ(dialog.picked(), std::vector<Handle>{frame});

    // There is nothing to fit the view to, yet drag and click still convert their points through
    // it, so it has to give usable pixels.
    PickDialog empty("a.dxf", drawing, emptySpace);
    empty.show();
    drag(empty, 0, 0, 50, 50);
    click(empty, 0, 0);
    EXPECT_TRUE(empty.picked().empty());
}

// The derived class gives the fixture a suite name of its own in this group of tests.
class CadQtPickThroughServer : public CadServerTest {};

TEST_F(CadQtPickThroughServer, TheUsersPickPassesTheSelectionFilter) {
    Drawing d;
    // The server is not running yet, so open starts it with this file and advances the virtual
    // clock past the start delay. The handles in d are compared with the opened document's below,
    // so saving and reading must keep them.
    auto doc = open(d.builder, "总图.dxf");
    server_->setPickProvider(std::make_shared<QtPickProvider>());
    auto set = doc->SelectionSets()->Add("SS1");
    std::vector<Handle> inDialog;
    std::string title;
    pickWith(
        [&](PickDialog& dialog) {
            title = dialog.windowTitle().toStdString();
            click(dialog, 20, 40);                     // B
            // Left to right around C; A's edges lie outside the window, so A is not taken.
            drag(dialog, 110, 10, 190, 70);            // window: C
            click(dialog, 0.4, 30);                    // A
            click(dialog, 0.4, 30, Qt::ShiftModifier); // and A away again
            // Right to left, from within the text's outline out through its bottom edge at y = 75.
            // A window this way would take nothing, as the text is not wholly inside.
            drag(dialog, 85, 80, 75, 70);              // crossing: the text
            // Copied before Return ends the dialog, since it cannot be asked afterwards.
            inDialog = dialog.picked();
            QTest::keyClick(dialog.canvas(), Qt::Key_Return);
        },
        [&] {
            // Group code 8 is the layer, so only entities on TK pass. The call returns when the
            // dialog closes and the result goes into the set; the empty vector only satisfies
            // pickWith's signature.
            set->SelectOnScreen({8}, {"TK"});
            return std::vector<Handle>{};
        });
    EXPECT_EQ(title, "总图.dxf - 请选择对象，按回车或\"完成\"结束");
    // The dialog itself does not filter: C is among its picks and drops out only on the way into
    // the set, where the order of the others is kept.
    EXPECT_EQ(inDialog, (std::vector<Handle>{d.b, d.c, d.t}));
    ASSERT_EQ(set->Count(), 2); // C lies on another layer
    EXPECT_EQ(static_cast<Handle>(set->Item(0)->ObjectID()), d.b);
    EXPECT_EQ(static_cast<Handle>(set->Item(1)->ObjectID()), d.t);
}

} // namespace
} // namespace morvane::hosts::cad::qt
