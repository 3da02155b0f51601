// The server as the program meets it: start and attach on the clock, documents, layers,
// layouts and plot settings, undo marks, commands, saving, and calls made to fail.

#include "server_fixture.h"

#include "drawing/dxf.h"
#include "hosts/cad/plot/plotter.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "support/kept_kinds_dxf.h"

#include <fstream>
#include <iterator>

namespace morvane::hosts::cad {
namespace {

namespace ac = morvane::cad;

TEST_F(CadServerTest, StartsOnlyAfterAShellOpenAndItsDelay) {
    EXPECT_THROW(app(), ac::AutomationError);
    DxfBuilder b;
    b.rect(0, 0, 10, 10);
    b.save(tmp_.file("one.dxf"));
    b.save(tmp_.file("two.dxf"));

    server_->shellOpen(tmp_.file("one.dxf"));
    clock_.advance(CadServer::kStartDelayMs - 1);
    EXPECT_THROW(app(), ac::AutomationError);
    clock_.advance(1);
    auto doc = app()->ActiveDocument();
    EXPECT_EQ(doc->Path(), tmp_.path().string());
    EXPECT_EQ(doc->Name(), "one.dxf");

    // While running, a shell open takes a short while; an open drawing is activated instead.
    server_->shellOpen(tmp_.file("two.dxf"));
    EXPECT_EQ(app()->Documents()->Count(), 1);
    clock_.advance(CadServer::kShellOpenDelayMs);
    EXPECT_EQ(app()->Documents()->Count(), 2);
    EXPECT_EQ(app()->ActiveDocument()->Name(), "two.dxf");
    server_->shellOpen(tmp_.file("one.dxf"));
    clock_.advance(CadServer::kShellOpenDelayMs);
    EXPECT_EQ(app()->Documents()->Count(), 2);
    EXPECT_TRUE(doc->Active());
    // The desktop's shell hands drawings over by their extension, in any letter case.
    platform::ProcessTable processes(clock_);
    platform::Shell shell(processes, tmp_.path());
    server_->registerWith(shell);
    b.save(tmp_.file("three.DWG"));
    EXPECT_TRUE(shell.open(tmp_.file("three.DWG")));
    clock_.advance(CadServer::kShellOpenDelayMs);
    EXPECT_EQ(app()->ActiveDocument()->Name(), "three.DWG");
    // The programmatic identifier is not case-sensitive.
    EXPECT_NO_THROW(ac::RunningObjects::GetObject("AutoCAD.application"));
}

TEST_F(CadServerTest, ABoundedJournalKeepsItsLastLines) {
    DxfBuilder b;
    b.rect(0, 0, 10, 10);
    open(b, "one.dxf");
    server_->setJournalLimit(2);
    open(b, "two.dxf");
    open(b, "three.dxf");
    EXPECT_EQ(server_->journal(), (std::vector<std::string>{"Open " + tmp_.file("two.dxf"),
                                                            "Open " + tmp_.file("three.dxf")}));
}

// Entities of kinds the server cannot draw are counted per drawing in its log file; a
// drawing without any leaves no line.
TEST_F(CadServerTest, KindsNotDrawnAreLoggedPerDrawing) {
    const auto log = tmp_.file("cad-server.log");
    server_->setLogFile(log);
    const std::string entities = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                                 "0\n3DSOLID\n8\n0\n100\nAcDbModelerGeometry\n70\n1\n"
                                 "0\nMESH\n8\n0\n100\nAcDbSubDMesh\n71\n2\n72\n0\n"
                                 "0\nMESH\n8\n0\n100\nAcDbSubDMesh\n71\n2\n72\n0\n";
    const auto odd = tmp_.file("odd.dxf");
    std::ofstream(odd) << "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    server_->shellOpen(odd);
    clock_.advance(CadServer::kStartDelayMs);
    DxfBuilder plain;
    plain.line(0, 0, 1, 1);
    open(plain, "plain.dxf");
    ASSERT_NE(app()->ActiveDocument(), nullptr);
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, odd + ": not drawn: 1 3DSOLID, 2 MESH\n");
}

// How many fills, polylines, arcs and texts the model's extents plot on A3.
std::string shapesPlotted(const Document& d) {
    plot::PlotSettings settings;
    settings.canonicalMediaName = "ISO_A3_(297.00_x_420.00_MM)";
    settings.plotType = plot::PlotType::Extents;
    const plot::PlotPage page = plot::composePage({d, *d.modelLayout(), "plan.dxf"}, settings);
    return std::to_string(page.fills.size()) + " " + std::to_string(page.polylines.size()) + " " +
           std::to_string(page.arcs.size()) + " " + std::to_string(page.texts.size());
}

// A drawing changed and saved in place keeps what the server draws as another kind or not at
// all (a table, a multileader, proxy entities, a solid): reopened, each is there again with
// its type, handle and layer, the solid is logged as not drawn as before, and the drawing
// plots the same shapes.
TEST_F(CadServerTest, ASaveInPlaceKeepsKindsReadAsAnotherOrNotRead) {
    const auto log = tmp_.file("cad-server.log");
    server_->setLogFile(log);
    const auto path = tmp_.file("plan.dxf");
    std::ofstream(path, std::ios::binary) << tests::keptKindsDrawing();
    const Document before = readDxf(path);
    server_->shellOpen(path);
    clock_.advance(CadServer::kStartDelayMs);
    auto doc = app()->ActiveDocument();
    doc->Layers()->Add("NEW");
    doc->Close(true, path);
    app()->Documents()->Open(path);

    const Document after = readDxf(path);
    ASSERT_NE(after.findLayer("NEW"), nullptr);
    EXPECT_EQ(tests::entitiesOf(after), tests::entitiesOf(before));
    EXPECT_EQ(shapesPlotted(after), shapesPlotted(before));
    EXPECT_NE(shapesPlotted(before), "0 0 0 0");
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, path + ": not drawn: 1 3DSOLID\n" + path + ": not drawn: 1 3DSOLID\n");
}

TEST_F(CadServerTest, DocumentsOpenCloseAndSaveUnderTheirNames) {
    DxfBuilder b;
    b.layer("TK", 1).rect(0, 0, 420, 297, "TK");
    auto first = open(b, "first.dxf");
    auto second = open(b, "second.dwg");
    auto docs = app()->Documents();
    ASSERT_EQ(docs->Count(), 2);
    EXPECT_EQ(docs->Item(0)->Path() + "/" + docs->Item(0)->Name(), tmp_.file("first.dxf"));
    EXPECT_TRUE(second->Active());
    first->Activate();
    EXPECT_EQ(app()->ActiveDocument()->Name(), "first.dxf");

    // Files that are not drawings fail to open and change nothing.
    std::ofstream(tmp_.file("bad.dwg")) << "not a drawing\n";
    EXPECT_THROW(docs->Open(tmp_.file("bad.dwg")), ac::AutomationError);
    EXPECT_THROW(docs->Open(tmp_.file("missing.dwg")), ac::AutomationError);
    EXPECT_EQ(docs->Count(), 2);

    // Changes are saved only when asked, and under the name given.
    const auto before = std::filesystem::last_write_time(tmp_.file("first.dxf"));
    first->Layers()->Add("NEW")->SetColor(4);
    first->ModelSpace()->AddLightWeightPolyline({0, 0, 10, 0, 10, 10});
    first->Close(true, tmp_.file("copy.dxf"));
    EXPECT_THROW(first->Name(), ac::AutomationError);
    EXPECT_EQ(std::filesystem::last_write_time(tmp_.file("first.dxf")), before);
    Document copy = readDxf(tmp_.file("copy.dxf"));
    ASSERT_NE(copy.findLayer("NEW"), nullptr);
    EXPECT_EQ(copy.findLayer("NEW")->color, 4);
    EXPECT_EQ(copy.modelSpace()->entities.size(), 2u);

    second->Layers()->Add("DROPPED");
    second->Close(false, tmp_.file("second.dwg"));
    EXPECT_EQ(readDxf(tmp_.file("second.dwg")).findLayer("DROPPED"), nullptr);
    EXPECT_EQ(docs->Count(), 0);
    EXPECT_THROW(app()->ActiveDocument(), ac::AutomationError);
    auto& j = server_->journal();
    EXPECT_NE(std::find(j.begin(), j.end(), "Close true " + tmp_.file("copy.dxf")), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "Close false " + tmp_.file("second.dwg")), j.end());
}

TEST_F(CadServerTest, LayersAddFindAndChange) {
    DxfBuilder b;
    b.layer("A", 1).layer("B", 2, true).layer("C", 3);
    auto doc = open(b);
    auto layers = doc->Layers();
    std::vector<std::string> names;
    for (auto layer : ac::Each(layers))
        names.push_back(layer->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "A", "B", "C"}));
    EXPECT_TRUE(layers->Item("B")->Freeze());
    EXPECT_EQ(layers->Item("a")->Name(), "A"); // tables ignore letter case

    // Adding an existing name returns it unchanged.
    layers->Item("A")->SetColor(5);
    auto again = layers->Add("A");
    EXPECT_EQ(again->Color(), 5);
    EXPECT_EQ(layers->Count(), 4);
    EXPECT_THROW(layers->Add("bad<name>"), ac::AutomationError);

    auto stamp = layers->Add("20260302083000");
    stamp->SetFreeze(true);
    stamp->SetLayerOn(false);
    stamp->SetPlottable(false);
    EXPECT_TRUE(stamp->Freeze());
    EXPECT_FALSE(stamp->LayerOn());
    EXPECT_FALSE(stamp->Plottable());

    // New polylines go on the current layer, in the space they are added to.
    doc->SetActiveLayer(layers->Item("C"));
    EXPECT_THROW(doc->SetActiveLayer(layers->Item("B")), ac::AutomationError); // frozen
    auto poly = doc->PaperSpace()->AddLightWeightPolyline({0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
    EXPECT_EQ(poly->Layer(), "C");
    EXPECT_EQ(poly->ObjectName(), "AcDbPolyline");
    EXPECT_EQ(poly->Coordinates().size(), 10u);
    auto owner = doc->ObjectIdToObject(poly->OwnerID());
    EXPECT_EQ(owner->Layout()->Name(), "Layout1");
    EXPECT_THROW(doc->ModelSpace()->AddLightWeightPolyline({0, 0, 1}), ac::AutomationError);
}

TEST_F(CadServerTest, UndoBackRestoresTheMarkedDrawing) {
    DxfBuilder b;
    b.layer("TK", 7).layer("Other", 2);
    b.block("FRAME").rect(0, 0, 10, 10, "TK");
    b.block("FRAME").text(1, 1, 2, "note", "TK");
    b.model();
    auto kept = b.rect(0, 0, 100, 100, "TK");
    auto erased = b.line(0, 0, 5, 5, "TK");
    b.insert("FRAME", 200, 0);
    auto doc = open(b);
    auto layout = doc->ActiveLayout();
    layout->SetConfigName("pdfFactory Pro");
    // The saved form shows all drawing state; the handle seed alone may move on.
    auto saved = [&] {
        Document d = *server_->drawing(tmp_.file("a.dxf"));
        d.nextHandle = 0;
        return formatDxf(d);
    };
    const std::string before = saved();

    doc->SendCommand("undo\rm\r");
    doc->Layers()->Add("printok100");
    doc->Layers()->Item("Other")->SetFreeze(true);
    auto k = doc->ObjectIdToObject(static_cast<ac::ObjectId>(kept));
    auto entity = std::dynamic_pointer_cast<ac::Entity>(k);
    entity->SetLayer("printok100");
    std::dynamic_pointer_cast<ac::Entity>(doc->ObjectIdToObject(static_cast<ac::ObjectId>(erased)))
        ->Erase();
    auto added = doc->ModelSpace()->AddLightWeightPolyline({0, 0, 1, 1});
    const auto addedHandle = added->Handle();
    doc->Blocks()->Item("FRAME")->Item(1)->Erase();
    layout->SetPlotRotation(1);
    layout->SetCustomScale(1, 50);
    doc->SendCommand("undo\rb\r");

    EXPECT_EQ(saved(), before);
    EXPECT_EQ(entity->Layer(), "TK");
    EXPECT_THROW(added->Layer(), ac::AutomationError);
    EXPECT_EQ(doc->Blocks()->Item("FRAME")->Count(), 2);
    EXPECT_EQ(layout->PlotRotation(), 0);
    // A new object after the undo never takes the handle of an undone one.
    auto next = doc->ModelSpace()->AddLightWeightPolyline({0, 0, 2, 2});
    EXPECT_NE(next->Handle(), addedHandle);
    EXPECT_THROW(added->Coordinates(), ac::AutomationError);
    // Without a mark, undo back changes nothing.
    doc->SendCommand("undo\rb\r");
    EXPECT_EQ(doc->ModelSpace()->Count(), 4);
}

TEST_F(CadServerTest, CommandTextsDoWhatTheyName) {
    DxfBuilder b;
    b.block("FRAME").rect(0, 0, 10, 10, "TK");
    b.block("FRAME").line(0, 0, 10, 10, "TK");
    b.model().insert("FRAME", 100, 100, 2, 2);
    b.rect(0, 0, 5, 5);
    b.text(0, 0, 1, "stays");
    auto doc = open(b);
    server_->clearJournal();

    doc->SendCommand("_zoom\re\r");
    doc->SendCommand("zoom e ");
    doc->SendCommand("ucs\rw\r");
    doc->SendCommand("lts\r2.5\r");
    doc->SendCommand("lts\rabc\r"); // not a number: the scale stays
    doc->SendCommand("_.qsave\r");
    EXPECT_EQ(std::get<double>(doc->GetVariable("LTSCALE")), 2.5);
    auto& j = server_->journal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "ZoomExtents"), 2);
    EXPECT_NE(std::find(j.begin(), j.end(), "SendCommand _.qsave\r"), j.end());

    // Select everything in the active space and explode it: the insert becomes its block's
    // entities in place, the polyline its four lines; the text does not explode and stays.
    doc->SendCommand("_ai_selall\rX\r");
    std::map<std::string, int> kinds;
    for (auto e : *doc->ModelSpace()) // the collection outlives the call that returned it
        ++kinds[e->ObjectName()];
    kinds.clear();
    for (auto e : ac::Each(doc->ModelSpace()))
        ++kinds[e->ObjectName()];
    EXPECT_EQ(kinds,
              (std::map<std::string, int>{{"AcDbLine", 5}, {"AcDbPolyline", 1}, {"AcDbText", 1}}));
    ac::Point3 lo, hi;
    for (auto e : ac::Each(doc->ModelSpace()))
        if (e->ObjectName() == "AcDbPolyline") {
            e->GetBoundingBox(lo, hi);
            EXPECT_EQ(lo, (ac::Point3{100, 100, 0}));
            EXPECT_EQ(hi, (ac::Point3{120, 120, 0}));
        }
}

// The lines an exploded polyline becomes keep its linetype and its linetype scale.
TEST_F(CadServerTest, ExplodedPolylineKeepsItsLinetypeAndScale) {
    DxfBuilder b;
    LwPolyline path;
    path.points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    Entity polyline;
    polyline.geometry = std::move(path);
    polyline.linetype = "DASHED";
    polyline.linetypeScale = 2;
    b.add(std::move(polyline));
    auto doc = open(b);
    doc->SendCommand("_ai_selall\rX\r");
    doc->Close(true, tmp_.file("exploded.dxf"));
    const Document saved = readDxf(tmp_.file("exploded.dxf"));
    ASSERT_EQ(saved.modelSpace()->entities.size(), 2u);
    for (Handle h : saved.modelSpace()->entities) {
        EXPECT_EQ(saved.entity(h)->type(), EntityType::Line);
        EXPECT_EQ(saved.entity(h)->linetype, "DASHED");
        EXPECT_EQ(saved.entity(h)->linetypeScale, 2);
    }
}

TEST_F(CadServerTest, PlotConfigurationOfALayout) {
    DxfBuilder b;
    b.rect(0, 0, 297, 210);
    auto doc = open(b);
    auto layout = doc->ModelSpace()->Layout();
    EXPECT_EQ(layout->Name(), "Model");
    EXPECT_EQ(layout->TabOrder(), 0);

    EXPECT_EQ(layout->GetPlotDeviceNames(), devices_.names());
    EXPECT_THROW(layout->SetConfigName("No Such Printer"), ac::AutomationError);
    layout->SetConfigName("pdfFactory Pro");
    EXPECT_EQ(layout->ConfigName(), "pdfFactory Pro");
    auto papers = layout->GetCanonicalMediaNames();
    ASSERT_FALSE(papers.empty());
    bool hasA4 = false;
    for (auto& p : papers)
        hasA4 |= layout->GetLocaleMediaName(p) == "A4";
    EXPECT_TRUE(hasA4);
    EXPECT_THROW(layout->GetLocaleMediaName("nonsense"), ac::AutomationError);

    struct ScaleCase {
        const char* num;
        const char* den;
        bool ok;
    } cases[] = {{"1", "50", true}, {" 2 ", "1.5", true}, {"abc", "1", false},
                 {"1", "0", false}, {"", "1", false},     {"1", "-2", false}};
    for (auto& c : cases) {
        SCOPED_TRACE("\"" + std::string(c.num) + "\" : \"" + c.den + "\"");
        if (c.ok) {
            layout->SetCustomScale(c.num, c.den);
            double n = 0, d = 0;
            layout->GetCustomScale(n, d);
            EXPECT_EQ(n, std::stod(c.num));
            EXPECT_EQ(d, std::stod(c.den));
        } else {
            EXPECT_THROW(layout->SetCustomScale(c.num, c.den), ac::AutomationError) << c.num;
        }
    }
    EXPECT_THROW(layout->SetPlotRotation(4), ac::AutomationError);
    layout->SetPlotType(4);
    layout->SetWindowToPlot({0, 0, 0}, {297, 210, 0});
    layout->SetPlotRotation(1);
    layout->SetCanonicalMediaName(papers.front());
    layout->SetUseStandardScale(true);
    layout->SetStandardScale(0);

    auto plot = doc->Plot();
    plot->SetNumberOfCopies(2);
    EXPECT_TRUE(plot->PlotToDevice());
    EXPECT_EQ(printer_->pages().size(), 2u);
    doc->SetVariable("BACKGROUNDPLOT", 0);
    EXPECT_EQ(std::get<std::int32_t>(doc->GetVariable("BACKGROUNDPLOT")), 0);
    EXPECT_THROW(doc->GetVariable("NOSUCHVAR"), ac::AutomationError);
}

// The style tables are listed once, and again when the folder changes: a table put into the
// folder can be assigned at once, one taken away no longer.
TEST_F(CadServerTest, StyleTablesFollowThePlotStyleFolder) {
    DxfBuilder b;
    b.rect(0, 0, 297, 210);
    auto layout = open(b)->ModelSpace()->Layout();
    EXPECT_THROW(layout->SetStyleSheet("new.ctb"), ac::AutomationError);
    std::ofstream(tmp_.file("new.ctb")) << "";
    layout->SetStyleSheet("new.ctb");
    EXPECT_EQ(layout->StyleSheet(), "new.ctb");
    const auto names = layout->GetPlotStyleTableNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "new.ctb"), names.end());
    std::filesystem::remove(tmp_.file("new.ctb"));
    EXPECT_THROW(layout->SetStyleSheet("new.ctb"), ac::AutomationError);
    layout->RefreshPlotDeviceInfo();
    layout->SetStyleSheet("");
    EXPECT_EQ(layout->StyleSheet(), "");
}

TEST_F(CadServerTest, MembersSwitchedToFailFailAndOthersGoOn) {
    DxfBuilder b;
    b.rect(0, 0, 1, 1);
    auto doc = open(b);
    server_->failMember("Layers");
    server_->failMember("SetFreeze");
    EXPECT_THROW(doc->Layers(), ac::AutomationError);
    EXPECT_NO_THROW(doc->Layouts()->Count());
    server_->failMember("Layers", false);
    auto layer = doc->Layers()->Item("0");
    EXPECT_THROW(layer->SetFreeze(false), ac::AutomationError);
    EXPECT_NO_THROW(layer->Freeze());

    server_->failMember("GetObject");
    EXPECT_THROW(app(), ac::AutomationError);
    server_->failMember("GetObject", false);
    EXPECT_NO_THROW(app());
}

TEST_F(CadServerTest, ExtentsFollowTheActiveSpace) {
    DxfBuilder b;
    b.rect(-10, -20, 30, 40);
    b.circle(100, 0, 5);
    auto doc = open(b);
    EXPECT_EQ(std::get<ac::Point3>(doc->GetVariable("EXTMIN")), (ac::Point3{-10, -20, 0}));
    EXPECT_EQ(std::get<ac::Point3>(doc->GetVariable("EXTMAX")), (ac::Point3{105, 40, 0}));
    doc->SetActiveLayout(doc->Layouts()->Item("Layout1"));
    EXPECT_EQ(doc->ActiveSpace(), ac::acPaperSpace);
    EXPECT_EQ(std::get<ac::Point3>(doc->GetVariable("EXTMIN")), (ac::Point3{1e20, 1e20, 1e20}));
    EXPECT_EQ(std::get<ac::Point3>(doc->GetVariable("EXTMAX")), (ac::Point3{-1e20, -1e20, -1e20}));
    EXPECT_EQ(doc->Utility()->TranslateCoordinates({1, 2, 3}, ac::acWorld, ac::acUCS, false),
              (ac::Point3{1, 2, 3}));
}

} // namespace
} // namespace morvane::hosts::cad
