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
//   form1_frame_table.cpp the nested-frame filter over the frame table of frames/
//                         (Form1::zcwsf)
//   sheet_set.cpp         the sheet set SS1, on-screen pick, frame rebuild
//   layer_rules.cpp       layer states before plotting
//   sheet_order.cpp       rows first or columns first
//   sheet_plotting.cpp    the plot of each sheet with its window, rotation and paper
//   pdf_step.cpp          per-drawing PDF collection, page list, end of the run
//
// The single-sheet runs (runs/single) work through a BatchRun too: opening and closing a listed
// drawing, giving the CAD program back, the set-up and end of the run, the PDF step, the scale
// choice, the offsets and the layer rules are these steps, with the runs' differences as
// parameters.

#include "cad/automation.h"
#include "output/pdf_collection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::app {
class Program;
class Form1;
} // namespace morvane::app

namespace morvane::runs::batch {

// The report window's end sentence of a per-drawing PDF run, and the end box of the others.
inline constexpr const char* ReportCaption = "恭喜，转换完毕，请查看下面的转换报告，结果都为："
                                             "success 才正确，否则没有成功转换的文件需要重新转换";
inline constexpr const char* RunDoneText = "恭喜，<打印>或<转换一个大的PDF文件>完毕";

// The box that ends a print or one-large-PDF run.
struct EndBox {
    std::string text;
    int style = 0;
};

// How a step leaves the layout pass.
enum class PassOutcome {
    Continue,                // go on with the next step / the next layout
    RetryDrawing,            // start the drawing again at its opening step
    EndRunEarly,             // end the click: companion ended, progress window left shown
    EndRunEarlyHideProgress, // the same, with the progress window hidden
    EndRun,                  // the run ends here (the sheet-count confirmation's Cancel)
    SkipDrawing,             // the drawing is given up: reported as not converted
};

// A candidate frame in the user coordinate system, with its state: 0 kept, 99 dropped.
struct CandidateBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int state = 0;
};

// A sheet of the layout pass: its rounded box in world coordinates and its rank in the
// chosen reading order (5000: not ranked).
struct SheetExtent {
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    double height = 0, width = 0;
    bool onLayout = false;
    int rank = 5000;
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
    // Whether the drawing was one of those open in the CAD program when the run listed them.
    bool WasOpen = false;
    int DrawingPageCount = 0;
    // The pages the device took over all layouts, the sheets it took in the last layout
    // (each once, whatever the copies) and the sheets it refused (with the scan lines and
    // hits a failed CAD call took away: a frame may be lost with each).
    int DrawingSheetTotal = 0;
    int LayoutSheetsTaken = 0;
    int DrawingSheetsRefused = 0;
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
    int SheetCount = 0; // members of SS1 right after its selection

    // ---- The run up to the frames on the run layer (run_start.cpp to frame_elimination.cpp)
    // Whether the run itself opened the current drawing (so it may close it).
    bool OpenedByRun = false;
    std::string LayoutName; // the current layout's, for the layout test
    int LayoutTabOrder = 0;
    std::shared_ptr<cad::SelectionSet> SS2; // the candidates, by row of CandidateBoxes
    // Scan steps and grid ratio: kept for the whole run.
    double ScanStepX = 0, ScanStepY = 0, ScanRatio = 1;

    // The date and time as a text of digits: names the run's layers.
    std::string TimeStamp() const;
    // The click up to the head of the drawing loop; false when the click ends there.
    bool RunStart();
    // From the progress window shown to the first row made current (sized `progressWidth`
    // wide when given); false when the click ends there.
    bool PrepareRun(std::optional<int> progressWidth);
    // One entry of the drawing list, from opening to the drawing's PDF step.
    PassOutcome ProcessDrawing();
    // Before a drawing is opened: no turned pages yet, the auto-save folder empty, its row
    // current.
    void BeginDrawing();
    // Opens or activates the listed drawing and keeps it in `doc`; false when no document of
    // that path became ready within the wait, and at once when the CAD program refused the
    // file. The wait looks every few tens of milliseconds and lets the windows repaint; the
    // progress window names the drawing waited for. With `confirmFirst` the user is asked to
    // confirm that the drawing has opened fully once it is found, and again while it shows no
    // layout.
    bool OpenListedDrawing(bool confirmFirst = false);
    // The layout of that tab order among the first `layoutCount`; with "选择打印布局" only one
    // whose name the layout choice lists. Nothing when none is.
    cad::LayoutPtr LayoutOfTab(int tabOrder, int layoutCount);
    PassOutcome LayoutPasses();
    // False when the layout cannot be worked on without leaving changes in the drawing.
    bool PrepareLayout();
    PassOutcome LayoutPass();
    void CleanUpLayout();
    // Closes the drawing without saving, unless it was open before the run.
    void CloseListedDrawing();
    void ShowDrawingAwaited();
    void GiveCadBack();
    void EndRunEarly(bool hideProgress);

    // False when the drawing cannot be scanned: its extents could not be read, or reach too
    // far (then ScanRefusal says so).
    bool TitleBlockScan();
    std::string ScanRefusal;
    // Drops the pages this drawing sent to the PDF printer (in a per-drawing PDF mode).
    void DiscardDrawingPages();
    // Takes back a drawing the run cannot scan: nothing of it is plotted, and the user is told.
    void SkipUnscannableDrawing();
    void ScanHit(cad::Entity& item, bool firstOfTwo);
    void TitleBlockClean();
    PassOutcome LinePairRectangles();
    void CandidateFrames();
    void FrameEliminationPass();

    // ---- Steps of one layout pass, after the frames are on the run layer --------------------
    PassOutcome SheetSetSelection(); // sheet_set.cpp
    // With `freezeReserved` the layer "printX" is also frozen.
    void LayerPlotRules(bool freezeReserved = false); // layer_rules.cpp
    void SheetOrder();                                // sheet_order.cpp
    void SheetPlotting();                             // sheet_plotting.cpp
    // After each drawing, and after the last one.
    void DrawingPdfStep(); // pdf_step.cpp
    // In a per-drawing PDF mode: the drawing's PDF collected and reported with `sheets`, or
    // reported as "0" at once when the device took no page of it.
    void CollectPdf(int sheets, output::PrinterPause pause);
    void EndOfRun();
    void EndOfRun(const std::string& reportCaption, const EndBox& endBox);

    // ---- Sheets of the layout pass (sheet_set.cpp to sheet_plotting.cpp) ------------------
    std::vector<SheetExtent> SheetExtents; // one per member of SS1, by index
    double RowTolerance = 0;
    double ColumnTolerance = 0;
    // The adaptive scale of the last A-size sheet; kept for the whole run.
    std::optional<double> AdaptiveScaleDenominator;
    void FrameRectangleRebuild();
    // Maps the scale choice onto the current layout; frameShortSide feeds "自适应比例".
    void PlotScaleChoice(double frameShortSide);
    // The scale choice onto a layout; "自适应比例" sets 1 to what `adaptive` gives (nothing
    // when it gives none).
    void PlotScaleChoice(cad::Layout& l, const std::function<std::optional<double>()>& adaptive);
    // The frame's shorter side over the chosen A-size paper's; kept for the papers after it.
    std::optional<double> FrameAdaptiveScale(double frameShortSide);
    // Centred, or at the offsets "偏移量" gives (a text that is no number counts 0).
    void PlaceOnPaper(cad::Layout& l);

  private:
    app::Program& program_;
};

} // namespace morvane::runs::batch
