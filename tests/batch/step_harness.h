#pragma once
// One step of a layout pass on its own: the program started on the built-in hosts, a drawing
// written with the fixture builder and opened in the CAD server, and a BatchRun that holds
// that drawing and one of its layouts as the drawing loop would.

#include "app_harness.h"

#include "app/form1.h"
#include "runs/batch/batch_run.h"
#include "support/dxf_builder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace morvane::runs::batch::testing {

namespace fs = std::filesystem;
using drawing::DxfBuilder;

// The run's frame layer as the steps read it from Form1.Text2.
inline constexpr const char* FrameLayer = "printok20261227120000";

class StepHarness : public app::testing::AppHarness {
  public:
    StepHarness() {
        start();
        // The steps see only what a test lists and answers.
        form1().List2.clear();
        responder.clearRecords();
        fs::create_directories(driveFile("job"));
        form1().Text2.setText(FrameLayer);
        run = std::make_unique<BatchRun>(*program);
        run->RunStamp = "20261227120000";
    }

    // Saves the drawing, opens it and makes the layout of that name the run's current one.
    void open(DxfBuilder drawing, const std::string& layoutName = "Model",
              const std::string& name = "a.dxf") {
        const fs::path path = driveFile("job") / name;
        drawing.save(path);
        run->acad = server->application();
        run->doc = run->acad->Documents()->Open(path.string());
        run->layout = run->doc->Layouts()->Item(layoutName);
        run->doc->SetActiveLayout(run->layout);
        run->LayoutName = run->layout->Name();
        run->plot = run->doc->Plot();
        run->DrawingPath = path.string();
    }

    cad::LayerPtr layer(const std::string& name) { return run->doc->Layers()->Item(name); }

    // The ranks of the sheets, by member index of SS1.
    std::vector<int> ranks() const {
        std::vector<int> out;
        for (const SheetExtent& sheet : run->SheetExtents)
            out.push_back(sheet.rank);
        return out;
    }

    std::unique_ptr<BatchRun> run;
};

} // namespace morvane::runs::batch::testing
