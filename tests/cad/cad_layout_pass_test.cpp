// One layout pass as the batch run drives it, through the automation objects only: mark,
// work layers, scan lines, the candidate set with the layout test, frames drawn and moved,
// the sheet set, a plot per sheet, then the undo back to the mark.

#include "server_fixture.h"

namespace morvane::hosts::cad {
namespace {

namespace ac = morvane::cad;

template <class F> void ignoringErrors(F&& f) {
    try {
        f();
    } catch (const ac::AutomationError&) {
    }
}

TEST_F(CadServerTest, ALayoutPassLeavesTheDrawingAsItFoundIt) {
    DxfBuilder b;
    b.layer("TK", 7);
    b.block("A3").rect(0, 0, 420, 297, "TK");
    b.model().insert("A3", 0, 0, 1, 1, 0, "TK");
    b.insert("A3", 500, 0, 1, 1, 0, "TK");
    b.text(10, 10, 5, "标题栏", "TK");
    b.layout("布局1", 1).rect(0, 0, 297, 210, "TK");
    auto doc = open(b);
    const std::string path = tmp_.file("a.dxf");
    Document before = *server_->drawing(path);

    doc->SetActiveLayout(doc->Layouts()->Item("Model"));
    doc->SetVariable("BACKGROUNDPLOT", 0);
    doc->SendCommand("_zoom\re\r");
    doc->SendCommand("ucs\rw\r");
    doc->SendCommand("undo\rm\r");
    for (auto name : {"printok100", "printok101", "20260302083000", "printok20260302"})
        doc->Layers()->Add(name);
    doc->Layers()->Item("20260302083000")->SetFreeze(true);

    // Vertical scan lines over the extents move what they hit to "printok100".
    auto lo = std::get<ac::Point3>(doc->GetVariable("EXTMIN"));
    auto hi = std::get<ac::Point3>(doc->GetVariable("EXTMAX"));
    for (int a = 0; a <= 10000; a += 1000) {
        ignoringErrors([&] { doc->SelectionSets()->Item("p1p2")->Delete(); });
        auto set = doc->SelectionSets()->Add("p1p2");
        double x = lo.x + a * (hi.x - lo.x) / 10000;
        set->Select(ac::acSelectionSetCrossing, {x, lo.y, lo.z}, {x, hi.y, lo.z},
                    {-4, 0, 0, 0, 0, 0, 0, -4},
                    {"<Or", "insert", "*POLY*", "*face", "line", "viewport", "region", "OR>"});
        for (auto e : *set) {
            e->SetLayer("printok100");
            e->Update();
        }
    }

    // The candidates of this layout, and a frame drawn on the frozen stamp layer.
    auto ss2 = doc->SelectionSets()->Add("SS2");
    ss2->Select(ac::acSelectionSetAll, {}, {}, {-4, -4, 0, 0, -4, -4, 8, 8, -4, -4},
                {"<And", "<Or", "insert", "*POLY*", "Or>", "<Or", "printok100", "20260302083000",
                 "Or>", "And>"});
    int inLayout = 0;
    for (auto e : *ss2)
        if (doc->ObjectIdToObject(e->OwnerID())->Layout()->Name() == "Model") {
            ++inLayout;
            e->SetLayer("printok20260302");
        }
    EXPECT_EQ(inLayout, 2);
    auto drawn = doc->ModelSpace()->AddLightWeightPolyline({0, 0, 10, 0, 10, 10, 0, 10, 0, 0});
    drawn->SetLayer("20260302083000");

    // The sheets, one plot each with its window.
    auto ss1 = doc->SelectionSets()->Add("SS1");
    ss1->Select(ac::acSelectionSetAll, {}, {}, {8}, {"printok20260302"});
    ASSERT_EQ(ss1->Count(), 2);
    auto layout = doc->ActiveLayout();
    layout->SetConfigName("pdfFactory Pro");
    layout->SetPlotType(4);
    for (auto sheet : *ss1) {
        ac::Point3 a, c;
        sheet->GetBoundingBox(a, c);
        layout->SetWindowToPlot(a, c);
        EXPECT_TRUE(doc->Plot()->PlotToDevice());
    }
    EXPECT_EQ(printer_->pages().size(), 2u);

    for (int round = 0; round < 11; ++round)
        for (auto name : {"p1p2", "SSline", "SS2", "SS1"})
            ignoringErrors([&] { doc->SelectionSets()->Item(name)->Delete(); });
    EXPECT_EQ(doc->SelectionSets()->Count(), 0);
    doc->SendCommand("undo\rb\r");

    const Document& after = *server_->drawing(path);
    EXPECT_EQ(after.layers.size(), before.layers.size());
    EXPECT_EQ(after.entities.size(), before.entities.size());
    for (const Entity& e : before.entities)
        EXPECT_EQ(after.entity(e.handle)->layer, e.layer);
    EXPECT_EQ(after.layouts[0].plot, before.layouts[0].plot);
}

} // namespace
} // namespace morvane::hosts::cad
