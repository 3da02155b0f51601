#pragma once
// The single-sheet runs: every listed drawing plotted without a title-block search, either each
// of its paper-space layouts as one sheet (the layout run, "布局单图") or its model space as one
// sheet (the model run, "模型单图"). OK hands over to them after its own first steps.
//
// The run works through a batch::BatchRun that holds the drawing in hand: opening the listed
// drawing, closing it, giving the CAD program back, the set-up and end of the run, the PDF step,
// the scale choice, the offsets and the layer rules are the batch run's steps.
//   single_run.cpp       set-up, the drawing loop and the end of the run
//   layout_plotting.cpp  one sheet per paper-space layout, in tab order
//   model_plotting.cpp   one sheet of the model extents

#include "runs/batch/batch_run.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane::app {
class Program;
class Form1;
} // namespace morvane::app

namespace morvane::runs::single {

enum class SheetSpace { Layouts, Model };

class SingleSheetRun {
  public:
    SingleSheetRun(app::Program& program, SheetSpace space);

    // Form1.bujud.Click or Form1.moxingd.Click, from set-up to the end of the run.
    void run();

  private:
    app::Form1& form1() const;
    void ProcessDrawing();
    void LayoutPlotting();
    void PlotLayoutSheet(const cad::LayoutPtr& layout, int tabOrder, bool picked);
    void ModelPlotting();
    void ShowLayoutProgress(int LayoutProgressCount);
    batch::EndBox EndBoxOfRun() const;
    // EXTMAX less EXTMIN of the active space; 0 by 0 when they cannot be read.
    struct Extent {
        double width = 0, height = 0;
    };
    Extent ExtentsOf(cad::Document& doc) const;

    app::Program& program_;
    const SheetSpace space_;
    batch::BatchRun steps_;

    // The picked layouts of the current drawing that the device took so far (layout choice).
    int PlottedPickedCount = 0;

    // What the device took of the run, for the end box.
    int SheetsPlotted = 0;
    std::vector<std::string> DrawingsWithoutSheets;
};

} // namespace morvane::runs::single
