// Frames drawn as four separate lines: the axis-parallel lines the scan moved to "printok100"
// are paired where a line meets one of the other direction at its start point, and each pair
// becomes a rectangle on the layout's stamp layer, where the candidate step finds it.
#include "runs/batch/batch_run.h"

#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/sheet_steps.h"
#include "output/windows.h"
#include "ui/runtime.h"

#include <cmath>
#include <string>
#include <vector>

namespace morvane::runs::batch {

using app::need;
using app::skip;
using app::valueOr;
using frames::sheet_steps::roundedCoordinate;

namespace {

// Above this many lines the pairing is slow enough to ask first.
constexpr int LinesBeforeQuestion = 20000;
// A start point this fraction of a line's length away still meets it.
constexpr double JoinDivisor = 300;
constexpr int RectangleColour = 3;

const char* const TooManyLinesText =
    "请注意：需要打印的CAD文件图元过多；导致图框识别速度很慢；\r\n解决方法：\r\n\r\n"
    "1）请点击《取消》，返回主界面设置图框所在图层后重新打印&PDF\r\n\r\n"
    "2）点击《重试》继续执行程序，需要等待较长图框分析时间";

// A line of the current layout that runs along an axis, from its start (the box's minimum
// corner) to its end; other items take no part.
struct LineRow {
    bool usable = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool horizontal() const { return usable && roundedCoordinate(minY) == roundedCoordinate(maxY); }
    bool vertical() const { return usable && roundedCoordinate(minX) == roundedCoordinate(maxX); }
};

bool joins(const LineRow& a, const LineRow& b) {
    if (a.horizontal() && b.vertical()) {
        double d = std::hypot(a.minX - b.minX, a.minY - b.minY);
        return d < (a.maxX - a.minX) / JoinDivisor || d < (b.maxY - b.minY) / JoinDivisor;
    }
    return a.vertical() && b.horizontal() &&
           roundedCoordinate(a.minX) == roundedCoordinate(b.minX) &&
           roundedCoordinate(a.minY) == roundedCoordinate(b.minY);
}

// The rectangle of a first line and its partner, returning to its first vertex.
std::vector<double> pairOutline(const LineRow& a, const LineRow& b) {
    return {a.minX, a.minY, a.maxX, a.maxY, a.maxX, b.maxY, b.maxX, b.maxY, a.minX, a.minY};
}

} // namespace

PassOutcome BatchRun::LinePairRectangles() {
    app::Program& program = program_;
    app::Form1& f = form1();
    output::Form5& progress = program.form5();
    cad::Document& d = *doc;

    cad::SelectionSetPtr lines = frames::sheet_steps::freshSet(d, "SSline");
    skip([&] {
        need(lines).Select(cad::acSelectionSetAll, {}, {}, {-4, -4, 0, 0, -4, 8, 410, -4},
                           {"<And", "<OR", "LINE", "*LINE", "OR>", "printok100",
                            frames::sheet_steps::layoutFilterValue(LayoutName), "And>"});
    });
    const int n = valueOr([&] { return need(lines).Count(); }, 0);
    if (n > LinesBeforeQuestion) {
        int answer = program.runtime().msgBox(
            TooManyLinesText, ui::mb::RetryCancel | ui::mb::Critical | ui::mb::DefaultButton2,
            "Fennory");
        if (answer != ui::mb::IdRetry) {
            // The drawing goes back as it was before the run touched this layout.
            CleanUpLayout();
            return PassOutcome::EndRunEarlyHideProgress;
        }
    } else if (valueOr([&] { return f.zhixianp.listCount(); }, 0) == 0) {
        frames::sheet_steps::deleteSet(d, "SSline");
        return PassOutcome::Continue;
    }

    std::vector<LineRow> rows(n);
    if (DrawingIndex == 0)
        skip([&] { progress.show(); });
    skip([&] { progress.Label1.setCaption("图框分析(1/4)..."); });
    skip([&] { progress.PBar1.setMax(n - 1); });
    for (int i = 0; i < n; ++i) {
        skip([&] { progress.PBar1.setValue(i); });
        skip([&] {
            cad::EntityPtr item = lines->Item(i);
            if (!frames::sheet_steps::onLayout(d, need(item), LayoutName))
                return;
            cad::Point3 lo, hi;
            item->GetBoundingBox(lo, hi);
            LineRow row{true, lo.x, lo.y, hi.x, hi.y};
            if (row.horizontal() || row.vertical())
                rows[i] = row;
        });
    }

    skip([&] { progress.PBar1.setMax(n - 1); });
    skip([&] { progress.Label1.setCaption("图框分析(2/4)..."); });
    cad::BlockPtr space = valueOr(
        [&] { return LayoutTabOrder == 0 ? d.ModelSpace() : d.PaperSpace(); }, cad::BlockPtr());
    for (int a = 0; a < n; ++a) {
        skip([&] { progress.PBar1.setValue(a); });
        if (!rows[a].usable)
            continue;
        for (int b = 0; b < n; ++b) {
            if (b == a || !joins(rows[a], rows[b]))
                continue;
            skip([&] {
                cad::EntityPtr outline =
                    need(space).AddLightWeightPolyline(pairOutline(rows[a], rows[b]));
                skip([&] { need(outline).SetLayer(LayoutStampLayer); });
                skip([&] { need(outline).SetColor(RectangleColour); });
            });
            break;
        }
    }
    frames::sheet_steps::deleteSet(d, "SSline");
    return PassOutcome::Continue;
}

} // namespace morvane::runs::batch
