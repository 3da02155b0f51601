// The plot of a layout's sheets: every copy as a whole, in rank order, each sheet with its own
// window, rotation and paper. Turned sheets are recorded so that their PDF pages can be turned
// back after the run.

#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/sheet_steps.h"
#include "output/windows.h"
#include "runs/batch/batch_run.h"
#include "titleblocks/choice_dialogs.h"
#include "titleblocks/part_sheets.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace morvane::runs::batch {

using app::need;
using app::skip;
using app::valueOr;

namespace {

constexpr const char* JobEndCommand = "Morvane-Enjoy-Print-Job\r";

// A frame's plot window in display coordinates, its size taken before any inset.
struct SheetWindow {
    cad::Point3 lowerLeft;
    cad::Point3 upperRight;
    double width = 0;
    double height = 0;
    bool plottable() const { return width != 0 && height != 0; }
};

template <class F> void repeat(int times, F&& statement) {
    for (int n = 0; n < times; ++n)
        skip(statement);
}

// The leading two digits of a frame's shorter side name its A-size paper, whatever the
// drawing's unit: 297, 2970 and 29.7 (held as 29) all give "A3".
const char* automaticPaper(double frameShortSide) {
    static const std::array<std::pair<int, const char*>, 5> papers{
        {{21, "A4"}, {29, "A3"}, {42, "A2"}, {59, "A1"}, {84, "A0"}}};
    std::string digits = std::to_string(static_cast<long long>(frameShortSide));
    int leading = std::atoi(digits.substr(0, 2).c_str());
    for (const auto& [prefix, paper] : papers)
        if (leading == prefix)
            return paper;
    return nullptr;
}

// The shorter side of the A-size paper named, in millimetres; 0 for any other paper.
double aPaperShortSide(const std::string& paper) {
    static const std::array<std::pair<const char*, double>, 5> sides{
        {{"A4", 210}, {"A3", 297}, {"A2", 420}, {"A1", 594}, {"A0", 841}}};
    for (const auto& [name, side] : sides)
        if (paper == name)
            return side;
    return 0;
}

// The standard scale number of a scale choice; nothing for the choices that are no standard
// scale.
std::optional<int> standardScaleOf(const std::string& choice) {
    static const std::array<std::pair<const char*, int>, 17> scales{{{"按图纸空间缩放", 0},
                                                                     {"1:1", 16},
                                                                     {"1:2", 17},
                                                                     {"1:4", 18},
                                                                     {"1:8", 19},
                                                                     {"1:10", 20},
                                                                     {"1:16", 21},
                                                                     {"1:20", 22},
                                                                     {"1:30", 23},
                                                                     {"1:40", 24},
                                                                     {"1:50", 25},
                                                                     {"1:100", 26},
                                                                     {"2:1", 27},
                                                                     {"4:1", 28},
                                                                     {"8:1", 29},
                                                                     {"10:1", 30},
                                                                     {"100:1", 31}}};
    for (const auto& [text, scale] : scales)
        if (choice == text)
            return scale;
    return std::nullopt;
}

// A number typed in a text box; `fallback` when the text is none.
double numberIn(const std::string& text, double fallback) {
    try {
        std::size_t used = 0;
        double value = std::stod(text, &used);
        return used > 0 ? value : fallback;
    } catch (const std::invalid_argument&) {
        return fallback;
    } catch (const std::out_of_range&) {
        return fallback;
    }
}

SheetWindow frameWindow(cad::Document& doc, cad::Entity& frame) {
    cad::Point3 lo, hi;
    frame.GetBoundingBox(lo, hi);
    cad::UtilityPtr utility = doc.Utility();
    SheetWindow window;
    window.upperRight =
        need(utility).TranslateCoordinates(hi, cad::acWorld, cad::acDisplayDCS, false);
    window.lowerLeft = utility->TranslateCoordinates(lo, cad::acWorld, cad::acDisplayDCS, false);
    window.upperRight.z = window.lowerLeft.z = 0;
    window.width = window.upperRight.x - window.lowerLeft.x;
    window.height = window.upperRight.y - window.lowerLeft.y;
    return window;
}

// "不打印": the window one millionth smaller on every side, so the frame's own lines fall
// outside it.
void insetByOneMillionth(SheetWindow& window) {
    window.lowerLeft.x += window.width / 1000000;
    window.lowerLeft.y += window.height / 1000000;
    window.upperRight.x -= window.width / 1000000;
    window.upperRight.y -= window.height / 1000000;
}

double shortSide(const SheetWindow& window) {
    double side = std::trunc(std::abs(window.width));
    if (std::abs(window.height) < std::abs(window.width))
        side = std::trunc(std::abs(window.height));
    return side;
}

int textAsInteger(const std::string& text, int fallback) {
    return static_cast<int>(std::trunc(numberIn(text, fallback)));
}

} // namespace

void BatchRun::PlotScaleChoice(double frameShortSide) {
    if (layout)
        PlotScaleChoice(*layout, [&] { return FrameAdaptiveScale(frameShortSide); });
}

void BatchRun::PlotScaleChoice(cad::Layout& l,
                               const std::function<std::optional<double>()>& adaptive) {
    app::Form1& f = form1();
    const std::string choice = valueOr([&] { return f.cboPlotScale.text(); }, std::string());
    if (choice == "自定义比例") {
        skip([&] { l.SetCustomScale(f.txtNumerator.text(), f.txtDenominator.text()); });
    } else if (choice == "自适应比例") {
        // Before the first A-size sheet there is no scale to set.
        if (std::optional<double> denominator = adaptive())
            skip([&] { l.SetCustomScale(1.0, *denominator); });
    } else if (std::optional<int> scale = standardScaleOf(choice)) {
        skip([&] { l.SetStandardScale(*scale); });
    }
}

std::optional<double> BatchRun::FrameAdaptiveScale(double frameShortSide) {
    double paperSide =
        aPaperShortSide(valueOr([&] { return form1().cboPaperSize.text(); }, std::string()));
    if (paperSide > 0)
        AdaptiveScaleDenominator = frameShortSide / paperSide;
    return AdaptiveScaleDenominator;
}

void BatchRun::PlaceOnPaper(cad::Layout& l) {
    app::Form1& f = form1();
    if (f.pianyi.value() == 1) {
        cad::Point3 origin{numberIn(f.offx.text(), 0), numberIn(f.offy.text(), 0), 0};
        skip([&] { l.SetCenterPlot(false); });
        skip([&] { l.SetPlotOrigin(origin); });
    } else {
        skip([&] { l.SetCenterPlot(true); });
    }
}

// Selects the row of that exact text in the shown paper list and the same row of the
// canonical one; nothing when no row has it.
static void selectPaperRow(app::Form1& f, const std::string& paper) {
    int rows = valueOr([&] { return f.cboPaperSize.listCount(); }, 0);
    for (int row = 0; row < rows; ++row) {
        if (valueOr([&] { return f.cboPaperSize.list(row); }, std::string()) != paper)
            continue;
        skip([&] { f.cboPaperSize.setListIndex(row); });
        skip([&] { f.userpaper.setListIndex(row); });
        return;
    }
}

static void showSheetProgress(output::Form5& progress, const std::string& drawingPath,
                              const std::string& layoutName, int copyPage, int sheetsToPlot) {
    skip([&] { progress.Label5.setCaption("当前文件-->" + drawingPath); });
    skip([&] { progress.PBar1.setMax(sheetsToPlot); });
    skip([&] { progress.PBar1.setValue(copyPage); });
    skip([&] {
        progress.Label1.setCaption("当前文件打印进度：第" + std::to_string(copyPage) + "页/" +
                                   layoutName + "->共需要打印" + std::to_string(sheetsToPlot) +
                                   "页");
    });
}

// After each first sheet, ten times: the job-end text on the command line, with Text7 holding
// the focus and "111".
static void SendJobEnd(app::Form1& f, cad::Document& d) {
    for (int n = 0; n < 10; ++n) {
        skip([&] { f.Text7.setFocus(); });
        skip([&] { f.Text7.setText("111"); });
        skip([&] { d.SendCommand(JobEndCommand); });
        skip([&] { f.Text7.setText("111"); });
    }
}

// Writes the layout's plot configuration for one sheet, in the order the CAD program takes
// it (the paper again after the device, the styles after the window), then plots it as page
// `page` of the drawing. False when the device did not take the sheet: it is no page then.
static bool SheetPlotSetup(BatchRun& run, SheetWindow window, int page) {
    app::Form1& f = run.form1();
    app::Program& p = run.program();
    cad::Layout& l = need(run.layout);
    cad::Document& d = need(run.doc);
    if (f.printlayeroff.value())
        insetByOneMillionth(window);
    const double frameShortSide = shortSide(window);

    if (f.autotukuang.value() == 1)
        if (const char* paper = automaticPaper(frameShortSide))
            selectPaperRow(f, paper);
    const bool turned = window.height < window.width && page <= app::LastRotatePage;
    if (window.height < window.width) {
        skip([&] { l.SetPlotRotation(1); });
        if (turned)
            p.RotatePages[page] = static_cast<std::int16_t>(page);
    } else {
        skip([&] { l.SetPlotRotation(0); });
    }

    auto paper = [&] { l.SetCanonicalMediaName(f.userpaper.text()); };
    auto device = [&] { l.SetConfigName(f.Combo1.text()); };
    auto styles = [&] { l.SetStyleSheet(f.cboPlotStyleTableNames.text()); };
    auto foreground = [&] { d.SetVariable("BACKGROUNDPLOT", std::int32_t{0}); };
    repeat(10, paper);
    skip(foreground);
    skip(device);
    repeat(10, paper);
    skip(foreground);
    skip([&] { l.SetPaperUnits(cad::acMillimeters); });
    skip(styles);
    skip([&] { l.SetWindowToPlot(window.lowerLeft, window.upperRight); });
    skip([&] { l.SetPlotType(cad::acWindow); });
    skip(device);
    skip(styles);
    skip(paper);
    skip([&] { l.SetPaperUnits(f.haomi.value() ? cad::acMillimeters : cad::acInches); });
    run.PlotScaleChoice(frameShortSide);
    repeat(100, [&] { l.SetCenterPlot(true); });
    run.PlaceOnPaper(l);
    for (int n = 0; n < 101; ++n) {
        skip(styles);
        skip([&] { l.SetPlotWithPlotStyles(true); });
    }
    const bool taken = valueOr([&] { return need(run.plot).PlotToDevice(l.ConfigName()); }, false);
    if (!taken && turned)
        p.RotatePages[page] = 0;
    return taken;
}

void BatchRun::SheetPlotting() {
    app::Form1& f = form1();
    app::Program& p = program();
    output::Form5& progress = p.form5();
    if (!doc || !layout)
        return;
    cad::Document& d = *doc;
    cad::SelectionSetPtr ss1 =
        valueOr([&] { return d.SelectionSets()->Item("SS1"); }, cad::SelectionSetPtr());
    const std::string layoutName = valueOr([&] { return need(layout).Name(); }, std::string());
    const int items = static_cast<int>(SheetExtents.size());

    int layoutSheetCount = 0;
    for (int i = 0; i < std::min(SheetCount, items); ++i)
        layoutSheetCount += SheetExtents[i].onLayout;

    const int drawings = valueOr([&] { return f.List2.listCount(); }, 0);
    const bool allSheets = f.allprint.value();
    const bool partPrint = f.partprint.value();
    const bool pickedOnScreen = partPrint && drawings == 1;
    const int copies = textAsInteger(valueOr([&] { return f.fenshu.text(); }, std::string()), 1);

    // The sheets (by member of SS1) the device took in some copy, and those it was given.
    std::set<int> taken, tried;
    const int pagesBefore = DrawingPageCount;
    for (int copy = 1; copy <= copies; ++copy) {
        int copyPageNumber = 0;
        for (int r = 1; r <= items; ++r) {
            for (int i = 0; i < items; ++i) {
                if (SheetExtents[i].rank != r)
                    continue;
                int sheetsToPlot = layoutSheetCount;
                if (partPrint && drawings > 1) {
                    sheetsToPlot = textAsInteger(p.partprintform().Text1.text(), 0);
                    if (sheetsToPlot >= layoutSheetCount)
                        sheetsToPlot = layoutSheetCount;
                }
                p.CurrentSheetCount = sheetsToPlot;

                bool marked =
                    r < static_cast<int>(p.PartPrintFlags.size()) && p.PartPrintFlags[r] == 1;
                bool chosen = allSheets || (partPrint && (marked || pickedOnScreen));
                if (!SheetExtents[i].onLayout || !chosen)
                    continue;
                std::optional<SheetWindow> window;
                skip([&] { window = frameWindow(d, need(need(ss1).Item(i))); });
                // A frame without area gives no page: it is neither counted nor numbered, nor
                // is a sheet the device refused.
                if (!window || !window->plottable())
                    continue;

                showSheetProgress(progress, DrawingPath, layoutName, copyPageNumber + 1,
                                  sheetsToPlot);
                const int page = DrawingPageCount + 1;
                tried.insert(i);
                if (!SheetPlotSetup(*this, *window, page))
                    continue;
                DrawingPageCount = page;
                ++copyPageNumber;
                taken.insert(i);
                if (r == 1)
                    SendJobEnd(f, d);
            }
        }
        skip([&] { progress.PBar2.setValue(DrawingIndex + 1); });
        skip([&] {
            progress.Label2.setCaption("总文件打印进度：第" + std::to_string(DrawingIndex + 1) +
                                       "个文件/共" + std::to_string(drawings) + "个文件)");
        });
        skip([&] { progress.PBar2.refresh(); });
        skip([&] { progress.Label2.refresh(); });
    }
    // The report counts only what the device took: "布局多图" every page of every layout,
    // the other spaces the sheets of the last layout, each once whatever the copies.
    DrawingSheetTotal += DrawingPageCount - pagesBefore;
    LayoutSheetsTaken = static_cast<int>(taken.size());
    DrawingSheetsRefused += static_cast<int>(tried.size() - taken.size());
}

} // namespace morvane::runs::batch
