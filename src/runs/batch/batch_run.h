#pragma once
// The batch plot run: what OK does. One long procedure in the original shape of the job, cut
// into the steps of one drawing and one layout pass. The run has no settings record of its own:
// it reads the controls of the main window and its dialogs at the moment it needs a value.
//
// BatchRun holds the locals of one click (the run's stamp, the drawing being processed, the
// CAD objects kept while it is processed, the candidate frames of the layout pass). Each step
// is a member function defined in the file of its step:
//   run_start.cpp         the click up to the drawing loop, the PDF planning
//   drawing_loop.cpp      open or activate a listed drawing, walk its layouts, clean up, close
//   title_block_scan.cpp  scan lines over the extents, hits moved to the scan layer
//   line_pairs.cpp        rectangles from pairs of long lines
//   candidates.cpp        candidate frames from the scan and line-pair layers
//   frame_elimination.cpp nested and duplicate frames dropped, kept ones moved to the run layer
//   frame_table.cpp       the frame table and the nested-frame filter (Form1::zcwsf)
//   sheet_set.cpp         the sheet set SS1, on-screen pick, frame rebuild
//   layer_rules.cpp       layer states before plotting
//   sheet_order.cpp       rows first or columns first
//   sheet_plotting.cpp    the plot of each sheet with its window, rotation and paper
//   pdf_step.cpp          per-drawing PDF collection, page list, end of the run

#include "cad/automation.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane::app {
class Program;
class Form1;
} // namespace morvane::app

namespace morvane::runs::batch {

// How a step leaves the layout pass.
enum class PassOutcome {
    Continue,                 // go on with the next step / the next layout
    RetryDrawing,             // start the drawing again at its opening step
    EndRunEarly,              // end the click: companion ended, progress window left shown
    EndRunEarlyHideProgress,  // the same, with the progress window hidden
    EndRun,                   // the run ends here (the sheet-count confirmation's Cancel)
};

// A candidate frame in the user coordinate system, with its state: 0 kept, 99 dropped.
struct CandidateBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int state = 0;
};

class BatchRun {
public:
    explicit BatchRun(app::Program& program);

    // Form1.print.Click: runs to the end of the run or to one of its early ends.
    void run();

    app::Program& program() const { return program_; }
    app::Form1& form1() const;

    // ---- The run ---------------------------------------------------------------------------
    std::string RunStamp;
    std::string RunFrameLayer;

    // ---- The current drawing ---------------------------------------------------------------
    int DrawingIndex = 0;
    std::string DrawingPath;
    bool OpenBeforeRun = false;
    int DrawingPageCount = 0;
    int DrawingSheetTotal = 0;
    int FirstTabOrder = 0;
    int LastTabOrder = 0;
    // Kept while the drawing is processed.
    std::shared_ptr<cad::Application> acad;
    std::shared_ptr<cad::Document> doc;
    std::shared_ptr<cad::Layout> layout;
    std::shared_ptr<cad::Plot> plot;

    // ---- The current layout pass -----------------------------------------------------------
    std::string LayoutStampLayer;
    int BlockFrameCorrection = 0;
    std::vector<CandidateBox> CandidateBoxes;
    int SheetCount = 0;  // members of SS1 right after its selection

    // ---- Steps of one layout pass, after the frames are on the run layer --------------------
    PassOutcome SheetSetSelection();  // sheet_set.cpp
    void LayerPlotRules();            // layer_rules.cpp
    void SheetOrder();                // sheet_order.cpp
    void SheetPlotting();             // sheet_plotting.cpp
    // After each drawing, and after the last one.
    void DrawingPdfStep();  // pdf_step.cpp
    void EndOfRun();        // pdf_step.cpp

private:
    app::Program& program_;
};

} // namespace morvane::runs::batch
