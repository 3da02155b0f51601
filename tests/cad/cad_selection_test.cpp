// Selections: every entity with the runs' filters, crossing windows, the layout test, the
// on-screen pick, bounding boxes and explode.

#include "server_fixture.h"

#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "drawing/spatial_index.h"
#include "drawing/text_layout.h"

#include <map>
#include <random>

namespace morvane::hosts::cad {
namespace {

namespace ac = morvane::cad;

// The two arrays are read in parallel: a code of -4 marks a grouping operator and a code of 0 a
// pattern for the entity type, so the eight codes need eight strings in the same order. An entity
// passes if any of the six patterns fits. Patterns may hold wildcards, and letter case does not
// matter: "insert" takes an AcDbBlockReference, "*POLY*" an AcDbPolyline.
const std::vector<int> kFrameCodes = {-4, 0, 0, 0, 0, 0, 0, -4};
const std::vector<std::string> kFrameTypes = {"<Or",  "insert",   "*POLY*", "*face",
                                              "line", "viewport", "region", "OR>"};

// Entries keep the order of the set, so a comparison with a written list checks the order of
// selection as well as its content.
std::vector<std::string> layersOf(ac::SelectionSetPtr set) {
    std::vector<std::string> out;
    for (auto e : *set)
        out.push_back(e->ObjectName() + "@" + e->Layer());
    return out;
}

// The layout test of the runs: the name of the layout of the item's owner block.
std::string layoutOf(ac::DocumentPtr doc, ac::EntityPtr e) {
    return doc->ObjectIdToObject(e->OwnerID())->Layout()->Name();
}

TEST_F(CadServerTest, SelectAllTakesEverySpaceAndFrozenLayers) {
    DxfBuilder b;
    // The third argument freezes the layer. The rectangle put on it below must still be selected,
    // unlike in a crossing pick.
    b.layer("TK").layer("Frozen", 7, true);
    b.block("FRAME").rect(0, 0, 10, 10, "TK");
    b.model().insert("FRAME", 0, 0, 1, 1, 0, "TK");
    b.rect(0, 0, 5, 5, "Frozen");
    b.text(0, 0, 2, "not a frame", "TK");
    b.circle(0, 0, 3, "TK");
    b.layout("布局1", 1).line(0, 0, 1, 1, "TK");
    auto doc = open(b);

    auto set = doc->SelectionSets()->Add("SS2");
    set->Select(ac::acSelectionSetAll, {}, {}, kFrameCodes, kFrameTypes);
    // The text and the circle drop out because no pattern names their types. The order is model
    // space first, then the paper layout, each in drawing order.
    EXPECT_EQ(layersOf(set), (std::vector<std::string>{"AcDbBlockReference@TK",
                                                       "AcDbPolyline@Frozen", "AcDbLine@TK"}));
    EXPECT_EQ(layoutOf(doc, set->Item(0)), "Model");
    EXPECT_EQ(layoutOf(doc, set->Item(2)), "布局1");
    EXPECT_EQ(set->Item(0)->Name(), "FRAME");
    // Entities of block definitions belong to no layout and are never selected.
    EXPECT_EQ(set->Count(), 3);

    auto onLayer = doc->SelectionSets()->Add("SS1");
    // The lower-case "tk" must match layer TK. Four entities lie on it outside block definitions:
    // the insert, the text, the circle and the line in the paper layout.
    onLayer->Select(ac::acSelectionSetAll, {}, {}, {-4, 8, -4}, {"<and", "tk", "and>"});
    EXPECT_EQ(onLayer->Count(), 4);
    // Selecting again adds nothing twice.
    onLayer->Select(ac::acSelectionSetAll, {}, {}, {8}, {"TK"});
    EXPECT_EQ(onLayer->Count(), 4);

    auto bad = doc->SelectionSets()->Add("bad");
    // A group that opens and closes without a condition is refused with an error, not taken as
    // matching everything or nothing.
    EXPECT_THROW(bad->Select(ac::acSelectionSetAll, {}, {}, {-4, -4}, {"<Or", "Or>"}),
                 ac::AutomationError);
    EXPECT_THROW(bad->Select(3), ac::AutomationError);
}

TEST_F(CadServerTest, CrossingTakesWhatTheWindowTouchesInTheActiveSpace) {
    DxfBuilder b;
    // The fourth argument switches a layer off, which is a state apart from frozen. Each gets a
    // rectangle of its own, so that either one being picked by mistake shows up.
    b.layer("TK").layer("Frozen", 7, true).layer("Off", 7, false, false);
    b.block("FRAME", 0, 0).rect(0, 0, 100, 50, "TK");
    b.model();
    auto big = b.rect(0, 0, 1000, 1000, "TK");
    auto small = b.rect(400, 400, 600, 600, "TK");
    auto diagonal = b.line(700, 100, 900, 300, "TK");
    auto circle = b.circle(200, 800, 50, "TK");
    auto frozen = b.rect(100, 100, 300, 300, "Frozen");
    auto off = b.rect(100, 100, 300, 300, "Off");
    // The block's rectangle turned a quarter and doubled: it covers x 1100..1200, y 0..200.
    auto insert = b.insert("FRAME", 1200, 0, 2, 2, 90, "TK");
    b.layout("Layout1", 1).rect(0, 0, 2000, 2000, "TK");
    auto doc = open(b);

    // The points are opposite corners of the window; equal x or equal y makes it a scan line. An
    // entity is expected only where the window meets its outline, not its box or the area inside.
    // The diagonal runs along y = x - 600, so at x = 880 it is at y = 280, far above a window that
    // ends at y = 120.
    struct Case {
        const char* what;
        ac::Point3 p1, p2;
        std::vector<Handle> expected;
    } cases[] = {
        {"scan line over both rectangles", {500, -10, 0}, {500, 1010, 0}, {big, small}},
        {"scan line inside the big one only", {300, 350, 0}, {300, 650, 0}, {}},
        {"window holding the small one", {390, 390, 0}, {610, 610, 0}, {small}},
        {"line through the box but beside the diagonal", {880, 110, 0}, {890, 120, 0}, {}},
        {"window on the diagonal", {795, 195, 0}, {805, 205, 0}, {diagonal}},
        {"scan line through the circle", {0, 800, 0}, {1000, 800, 0}, {big, circle}},
        {"window inside the circle", {190, 790, 0}, {210, 810, 0}, {}},
        {"scan line over the turned insert", {1150, -10, 0}, {1150, 50, 0}, {insert}},
        {"window in the insert's box, off its outline", {1120, 20, 0}, {1180, 180, 0}, {}},
        {"frozen and switched-off layers are not picked", {200, 50, 0}, {200, 150, 0}, {}},
    };
    for (auto& c : cases) {
        // A set for each case keeps earlier picks out of the result. Add refuses a name already in
        // use, so the descriptions must differ from one another.
        auto set = doc->SelectionSets()->Add(c.what);
        set->Select(ac::acSelectionSetCrossing, c.p1, c.p2);
        std::vector<Handle> got;
        for (auto e : *set)
            got.push_back(static_cast<Handle>(e->ObjectID()));
        // Both lists are compared in order, so the expected handles have to stand in drawing
        // order.
        EXPECT_EQ(got, c.expected) << c.what;
    }
    (void)frozen;
    (void)off;

    // In a paper layout the window looks at that layout's space only.
    doc->SetActiveLayout(doc->Layouts()->Item("Layout1"));
    auto paper = doc->SelectionSets()->Add("paper");
    // This line also crosses the two model rectangles at x = 500, so a count of one shows that
    // model space was left out.
    paper->Select(ac::acSelectionSetCrossing, {500, -10, 0}, {500, 3000, 0});
    ASSERT_EQ(paper->Count(), 1);
    EXPECT_EQ(layoutOf(doc, paper->Item(0)), "Layout1");
}

TEST_F(CadServerTest, BoundingBoxesOfInsertsAreTransformed) {
    DxfBuilder b;
    // The base point (5, 5) is the rectangle's own corner, so relative to an insertion point the
    // block covers 0..10 by 0..5. A box that ignored the base point would be off by 5 in every
    // case below.
    b.block("INNER", 5, 5).rect(5, 5, 15, 10);
    b.block("OUTER").insert("INNER", 100, 0, 1, 1, 0);
    // Naming a block again goes on filling it, so OUTER holds both the nested insert and this
    // circle.
    b.block("OUTER").circle(0, 0, 1);
    b.model();
    b.insert("INNER", 0, 0, 2, 3, 0);         // 0..20 x 0..15
    b.insert("INNER", 0, 0, 1, 1, 90);        // turned: x -5..0, y 0..10
    // Inside OUTER the inner copy covers x 100..110, y 0..5. Half a turn about (1000, 1000) takes
    // it to x 890..900, y 995..1000, and the circle adds 999..1001 both ways, which together give
    // 890..1001 by 995..1001.
    b.insert("OUTER", 1000, 1000, 1, 1, 180); // circle at 1000, inner copy to the left
    b.insert("INNER", 0, 0, -1, 1, 0);        // mirrored: x -10..0
    auto doc = open(b);
    struct Expect {
        ac::Point3 lo, hi;
    } expected[] = {
        {{0, 0, 0}, {20, 15, 0}},
        {{-5, 0, 0}, {0, 10, 0}},
        {{890, 995, 0}, {1001, 1001, 0}},
        {{-10, 0, 0}, {0, 5, 0}},
    };
    auto ms = doc->ModelSpace();
    // Stops the test here if the count is off, because the loop pairs item k with expected[k].
    ASSERT_EQ(ms->Count(), 4);
    for (int k = 0; k < 4; ++k) {
        ac::Point3 lo, hi;
        ms->Item(k)->GetBoundingBox(lo, hi);
        EXPECT_NEAR(lo.x, expected[k].lo.x, 1e-9) << k;
        EXPECT_NEAR(lo.y, expected[k].lo.y, 1e-9) << k;
        EXPECT_NEAR(hi.x, expected[k].hi.x, 1e-9) << k;
        EXPECT_NEAR(hi.y, expected[k].hi.y, 1e-9) << k;
    }
}

TEST(CadGeometry, TextBoxesFollowTheirJustification) {
    // Builds an entity ten units high. The MText branch uses only the string and the rotation;
    // hAlign and align count for single-line text alone.
    auto text = [](EntityType type, const char* s, int hAlign, Vec3 align, double rot = 0) {
        Entity e;
        if (type == EntityType::MText) {
            MText m;
            m.text = s;
            m.height = 10;
            m.rotation = rot;
            e.geometry = m;
            return e;
        }
        Text t;
        t.text = s;
        t.height = 10;
        t.hAlign = hAlign;
        t.alignPoint = align;
        t.rotation = rot;
        e.geometry = t;
        return e;
    };
    // "AB" as long as the plot font lays it out; capitals stand on the baseline and reach
    // the text's height.
    const double ab = textLength("AB") * 10;
    ASSERT_GT(ab, 12); // wider than the former estimate of 0.6 heights a letter
    // Alignment 0 starts at the origin, 1 centres on the align point, 2 ends there, and 3 fits the
    // text between the origin and that point. Fitting scales the height too: were ab 15, a span of
    // 30 would double the letters to 20. A quarter turn lays the length along y and the height
    // along negative x, and multiline text hangs below its point.
    struct Case {
        const char* what;
        Entity e;
        Vec3 lo, hi;
    } cases[] = {
        {"left", text(EntityType::Text, "AB", 0, {}), {0, 0, 0}, {ab, 10, 0}},
        {"centred",
         text(EntityType::Text, "AB", 1, {50, 0, 0}),
         {50 - ab / 2, 0, 0},
         {50 + ab / 2, 10, 0}},
        {"right", text(EntityType::Text, "AB", 2, {50, 0, 0}), {50 - ab, 0, 0}, {50, 10, 0}},
        // An aligned text grows whole to run between its points.
        {"aligned", text(EntityType::Text, "AB", 3, {30, 0, 0}), {0, 0, 0}, {30, 10 * 30 / ab, 0}},
        {"turned", text(EntityType::Text, "AB", 0, {}, 90), {-10, 0, 0}, {0, ab, 0}},
        {"multiline, top left", text(EntityType::MText, "AB", 0, {}), {0, -10, 0}, {ab, 0, 0}},
    };
    // An empty document is enough, since none of these entities refers to a block.
    Document d;
    for (auto& c : cases) {
        Box b = boundingBox(d, c.e);
        EXPECT_NEAR(b.min.x, c.lo.x, 1e-9) << c.what;
        EXPECT_NEAR(b.min.y, c.lo.y, 1e-9) << c.what;
        EXPECT_NEAR(b.max.x, c.hi.x, 1e-9) << c.what;
        EXPECT_NEAR(b.max.y, c.hi.y, 1e-9) << c.what;
    }
    // Ideographs take a full em of the CJK font each (1.36 heights), and their glyphs reach
    // below the baseline and above the capitals.
    const Box wide = boundingBox(d, text(EntityType::Text, "图框", 0, {}));
    EXPECT_NEAR(wide.min.x, 0, 1e-9);
    // Two ideographs of 1.36 heights at height 10 make 27.2.
    EXPECT_NEAR(wide.max.x, 2 * 13.6, 1e-6);
    EXPECT_LT(wide.min.y, -0.5);
    EXPECT_GT(wide.max.y, 10.5);
    // A paragraph wrapped at its reference width: three rows of 10 below the top, 1.66 apart.
    Entity wrapped;
    // The last two values are the height, 10, and the reference width, 20. Each pair of letters is
    // longer than 12, so two pairs cannot share a row and the text breaks into three.
    wrapped.geometry = MText{"AB CD EF", {}, 10, 20};
    const Box b = boundingBox(d, wrapped);
    // The first row takes 10 and each of the two others 16.6 more, so the bottom lies at -43.2.
    EXPECT_NEAR(b.min.y, -10 * (1 + 2 * 1.66), 1e-9);
    EXPECT_NEAR(b.max.x, 20, 1e-9);
}

// A wide polyline's box holds its stroke: half its width beyond its path.
TEST(CadGeometry, WidePolylineBoxesHoldTheirStroke) {
    LwPolyline bar;
    bar.points = {{0, 0, 0}, {10, 0, 0}};
    bar.bulges = {0, 0};
    // One pair of start and end widths for each vertex, in step with points and bulges. Half of 2
    // is added past the ends too, so x runs from -1 to 11.
    bar.widths = {{2, 2}, {2, 2}};
    Entity e;
    e.geometry = bar;
    const Box b = boundingBox(Document{}, e);
    EXPECT_NEAR(b.min.x, -1, 1e-9);
    EXPECT_NEAR(b.min.y, -1, 1e-9);
    EXPECT_NEAR(b.max.x, 11, 1e-9);
    EXPECT_NEAR(b.max.y, 1, 1e-9);
}

// Stands in for the user at the screen: it hands back a prepared list and notes which space it was
// asked about.
class ScriptedPick : public PickProvider {
  public:
    std::vector<Handle> picked;
    Handle space = 0;
    // Returns the list unfiltered, so whatever is missing from the selection set was removed by
    // the server.
    std::vector<Handle> pick(const Document&, Handle spaceBlock) override {
        space = spaceBlock;
        return picked;
    }
};

TEST_F(CadServerTest, OnScreenPickPassesThroughTheFilter) {
    DxfBuilder b;
    b.layer("printok1");
    auto frame = b.rect(0, 0, 10, 10, "printok1");
    auto other = b.rect(20, 0, 30, 10, "0");
    auto doc = open(b);
    // The test keeps its own shared pointer so that it can read the recorded space after the pick.
    auto pick = std::make_shared<ScriptedPick>();
    pick->picked = {frame, other};
    server_->setPickProvider(pick);

    auto set = doc->SelectionSets()->Add("SS1");
    // The entity on layer "0" was picked as well but fails the layer condition, which leaves the
    // frame alone.
    set->SelectOnScreen({8}, {"printok1"});
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(static_cast<Handle>(set->Item(0)->ObjectID()), frame);
    EXPECT_EQ(pick->space, static_cast<Handle>(doc->ModelSpace()->ObjectID()));
    auto& j = server_->journal();
    EXPECT_NE(std::find(j.begin(), j.end(), "SelectOnScreen SS1"), j.end());
}

TEST_F(CadServerTest, SelectionSetsByNameAndTheirLifetime) {
    DxfBuilder b;
    b.rect(0, 0, 1, 1);
    b.line(0, 0, 5, 5);
    auto doc = open(b);
    auto sets = doc->SelectionSets();
    auto ss = sets->Add("SSline");
    // Set names are compared without regard to letter case, while the spelling given first is the
    // one kept.
    EXPECT_THROW(sets->Add("SSLINE"), ac::AutomationError);
    EXPECT_EQ(sets->Item("ssline")->Name(), "SSline");
    ss->Select(ac::acSelectionSetAll);
    EXPECT_EQ(ss->Count(), 2);
    ss->Clear();
    EXPECT_EQ(ss->Count(), 0);

    // The runs delete a set several times over: later deletes fail and change nothing.
    ss->Delete();
    EXPECT_THROW(ss->Delete(), ac::AutomationError);
    EXPECT_THROW(sets->Item("SSline"), ac::AutomationError);
    EXPECT_EQ(sets->Count(), 0);
    // A deleted set frees its name for a new one.
    auto again = sets->Add("SSline");
    again->Select(ac::acSelectionSetAll, {}, {}, {0}, {"line"});
    // Erase removes the selected entities from the drawing and empties the set; Clear above only
    // emptied the set. The line goes and the rectangle stays.
    again->Erase();
    EXPECT_EQ(doc->ModelSpace()->Count(), 1);
    EXPECT_EQ(again->Count(), 0);
}

TEST_F(CadServerTest, ExplodeReturnsThePartsAndKeepsTheOriginal) {
    DxfBuilder b;
    // With the base point at the rectangle's corner, the block covers 0..10 by 0..5. At scale 2
    // from (100, 100) that becomes 100..120 by 100..110, the coordinates expected of the first
    // part.
    b.block("FRAME", 10, 0).rect(10, 0, 20, 5, "TK");
    b.block("FRAME").text(11, 1, 1, "title", "TK");
    b.model().insert("FRAME", 100, 100, 2, 2);
    b.rect(0, 0, 4, 3);
    b.line(0, 0, 1, 1);
    auto doc = open(b);
    auto ms = doc->ModelSpace();
    auto parts = ms->Item(0)->Explode();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->Coordinates(),
              (std::vector<double>{100, 100, 120, 100, 120, 110, 100, 110}));
    EXPECT_EQ(parts[0]->Layer(), "TK");
    EXPECT_EQ(parts[1]->ObjectName(), "AcDbText");
    // The parts belong to the space that holds the insert, no longer to the block definition.
    EXPECT_EQ(parts[0]->OwnerID(), ms->ObjectID());

    // Item 1 is still the rectangle, because the insert stays in place and its parts are appended
    // after the existing entities.
    auto lines = ms->Item(1)->Explode();
    ASSERT_EQ(lines.size(), 4u);
    // A line gives x, y, z for both ends, whereas the polyline above gives x, y pairs. The third
    // side runs from (4, 3) back to (0, 3).
    EXPECT_EQ(lines[2]->Coordinates(), (std::vector<double>{4, 3, 0, 0, 3, 0}));
    EXPECT_THROW(ms->Item(2)->Explode(), ac::AutomationError); // a line does not explode
    // Three originals, two parts of the insert and four sides; the failed explode of the line
    // added nothing.
    EXPECT_EQ(ms->Count(), 3 + 2 + 4);

    // An erased entity neither explodes nor answers.
    auto text = doc->Blocks()->Item("FRAME")->Item(1);
    text->Erase();
    EXPECT_THROW(text->Explode(), ac::AutomationError);
    EXPECT_EQ(doc->Blocks()->Item("FRAME")->Count(), 1);
}

// Exploding a wide polyline gives lines without width that keep its lineweight; a wide
// polyline out of an exploded insert keeps its width at the insert's scale; undoing the
// explode brings the width back. Checked in the saved drawings.
TEST_F(CadServerTest, ExplodeDropsPolylineWidthAndUndoBringsItBack) {
    DxfBuilder b;
    b.layer("TK");
    b.block("FRAME").rect(0, 0, 10, 5, "TK", 0.5);
    b.model().insert("FRAME", 100, 100, 2, 2);
    Entity wide;
    LwPolyline widePolyline;
    // Three points left open make two segments, hence two lines after the explode.
    widePolyline.points = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
    widePolyline.bulges = {0, 0, 0};
    widePolyline.widths.assign(3, {1, 1});
    wide.geometry = widePolyline;
    wide.lineweight = 50;
    // The handle is kept to find this same polyline again after the undo.
    const Handle polyline = b.add(wide);

    auto doc = open(b);
    doc->SendCommand("_ai_selall\rX\r");
    doc->Close(true, tmp_.file("exploded.dxf"));
    const Document exploded = readDxf(tmp_.file("exploded.dxf"));
    std::map<EntityType, int> kinds;
    for (Handle h : exploded.modelSpace()->entities) {
        const Entity& e = *exploded.entity(h);
        ++kinds[e.type()];
        if (e.type() == EntityType::Line)
            EXPECT_EQ(e.lineweight, 50);
        else
            EXPECT_EQ(constantWidth(*e.vertices()), 1.0); // the block's 0.5 at scale 2
    }
    // Explode goes one level deep: the insert yields its block's polyline whole, and only the
    // polyline that stood directly in model space breaks into lines.
    EXPECT_EQ(kinds,
              (std::map<EntityType, int>{{EntityType::Line, 2}, {EntityType::LwPolyline, 1}}));

    doc = open(b, "b.dxf");
    // The mark has to be set before the explode, because "undo b" goes back to the last mark and
    // changes nothing without one.
    doc->SendCommand("undo\rm\r");
    doc->SendCommand("_ai_selall\rX\r");
    doc->SendCommand("undo\rb\r");
    doc->Close(true, tmp_.file("undone.dxf"));
    const Document undone = readDxf(tmp_.file("undone.dxf"));
    ASSERT_EQ(undone.modelSpace()->entities.size(), 2u);
    ASSERT_NE(undone.entity(polyline), nullptr);
    EXPECT_EQ(undone.entity(polyline)->vertices()->widths, widePolyline.widths);
    EXPECT_EQ(undone.entity(polyline)->lineweight, 50);
}

TEST(CadSpatialIndex, QueriesFindWhatAFullScanFinds) {
    // A fixed seed repeats the same sequence on each run, so a failing query number can be looked
    // up again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-1000, 1000), size(0, 80);
    DxfBuilder b;
    for (int k = 0; k < 3000; ++k) {
        double x = pos(rng), y = pos(rng);
        if (k % 3 == 0)
            b.line(x, y, x + size(rng), y - size(rng));
        else if (k % 3 == 1)
            b.rect(x, y, x + size(rng), y + size(rng));
        else
            b.circle(x, y, size(rng) / 4);
    }
    b.rect(-5000, -5000, 5000, 5000); // spans every cell
    const Document& d = b.document();
    std::vector<SpatialIndex::Item> items;
    for (Handle h : d.modelSpace()->entities)
        items.push_back({h, boundingBox(d, *d.entity(h))});
    SpatialIndex index;
    index.build(items);
    for (int q = 0; q < 300; ++q) {
        Box w;
        double x = pos(rng), y = pos(rng);
        w.add({x, y, 0});
        // Odd queries are vertical scan lines of zero width, even ones small rectangles.
        w.add(q % 2 ? Vec3{x, y + 400, 0} : Vec3{x + size(rng), y + size(rng), 0});
        // The full scan tests the same boxes the index was built from, so a difference can only
        // come from the lookup. Results are positions in items, in ascending order, not handles.
        std::vector<std::uint32_t> brute;
        for (std::uint32_t i = 0; i < items.size(); ++i)
            if (items[i].box.intersects(w))
                brute.push_back(i);
        ASSERT_EQ(index.query(w), brute) << q;
    }
}

// Entities at the ends of the number range make extents wider than a double holds; the index
// still finds what lies in a window.
TEST(CadSpatialIndex, ExtentsBeyondTheNumberRangeStillIndex) {
    DxfBuilder b;
    // Each coordinate fits in a double, but the width of 3.4e308 overflows to infinity, so a cell
    // size worked out from it would be useless.
    b.line(-1.7e308, -1.7e308, 1.7e308, 1.7e308);
    const Handle small = b.line(1, 1, 2, 2);
    b.line(1.7e308, 0, 1.7e308, 1);
    const Document& d = b.document();
    const SpatialIndex index = SpatialIndex::of(d, *d.modelSpace());
    Box window;
    window.add({0, 0, 0});
    window.add({3, 3, 0});
    const std::vector<Handle> found = index.handlesMeeting(window);
    // Only the small line is required. The long diagonal's box meets the window as well, so the
    // result may hold more than one handle.
    EXPECT_NE(std::find(found.begin(), found.end(), small), found.end());
}

TEST(CadSpatialIndex, LookingIntoInsertsThroughTheirIndexFindsWhatAWalkFinds) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(-100, 100), turn(0, 360), scale(0.2, 3);
    DxfBuilder b;
    b.block("INNER", 3, 4);
    for (int k = 0; k < 40; ++k)
        b.line(pos(rng), pos(rng), pos(rng), pos(rng));
    b.block("OUTER", -5, 0);
    b.circle(0, 0, 30);
    // Inserts nested in OUTER make the lookup ask for a second block's index while it is still
    // using the first.
    for (int k = 0; k < 5; ++k)
        b.insert("INNER", pos(rng), pos(rng), scale(rng), scale(rng), turn(rng));
    b.model();
    for (int k = 0; k < 30; ++k) {
        double sx = scale(rng) * (k % 3 == 0 ? -1 : 1); // some mirrored
        b.insert(k % 2 ? "INNER" : "OUTER", pos(rng) * 5, pos(rng) * 5, sx, scale(rng), turn(rng));
    }
    Document d = b.document();
    // A std::map keeps references to its elements valid as it grows. The function below hands out
    // such references, and a nested lookup may add an entry while one is in use.
    std::map<Handle, SpatialIndex> indexes;
    BlockIndex blockIndex = [&](const Block& block) -> const SpatialIndex& {
        auto& index = indexes[block.handle];
        // An index is built on the first request for its block; no items means it has not been
        // built yet.
        if (index.items().empty()) {
            std::vector<SpatialIndex::Item> items;
            for (Handle h : block.entities)
                items.push_back({h, boundingBox(d, *d.entity(h))});
            index.build(items);
        }
        return index;
    };
    int hits = 0;
    for (int q = 0; q < 400; ++q) {
        Box w;
        double x = pos(rng) * 5, y = pos(rng) * 5;
        w.add({x, y, 0});
        w.add(q % 2 ? Vec3{x, y + 300, 0} : Vec3{x + scale(rng) * 20, y + scale(rng) * 20, 0});
        for (Handle h : d.modelSpace()->entities) {
            const Entity& e = *d.entity(h);
            Box box = boundingBox(d, e);
            // Without the last argument the block's entities are walked one by one. That answer is
            // the yardstick for the indexed call on the same box and window.
            bool walked = crossesWindow(d, e, box, w);
            ASSERT_EQ(crossesWindow(d, e, box, w, blockIndex), walked) << q << " " << h;
            hits += walked;
        }
    }
    // Guards against an empty success: if no window met an insert, both ways would agree on false
    // throughout.
    EXPECT_GT(hits, 100); // the windows do meet the inserts
}

} // namespace
} // namespace morvane::hosts::cad
