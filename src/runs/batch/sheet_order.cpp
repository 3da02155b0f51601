// The order in which a layout's sheets are plotted: rows from top to bottom, each from left to
// right ("先行后列"), or columns from left to right, each from top to bottom ("先列后行").
// Two frames share a row when their lower edges differ by less than the lowest frame's
// height, a column when their left edges differ by less than the narrowest frame's width.

#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/sheet_steps.h"
#include "runs/batch/batch_run.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace morvane::runs::batch {

using app::need;
using app::valueOr;
namespace steps = frames::sheet_steps;

namespace {

constexpr int Unranked = 5000;

// An item whose box cannot be read has no place on the page: it is left off the layout.
SheetExtent measure(cad::Document& doc, const cad::SelectionSetPtr& set, int index,
                    const std::string& layoutName) {
    SheetExtent sheet;
    cad::EntityPtr item = valueOr([&] { return need(set).Item(index); }, cad::EntityPtr());
    if (!item || !steps::onLayout(doc, *item, layoutName))
        return sheet;
    try {
        cad::Point3 lo, hi;
        item->GetBoundingBox(lo, hi);
        sheet.minX = steps::roundedCoordinate(lo.x);
        sheet.minY = steps::roundedCoordinate(lo.y);
        sheet.maxX = steps::roundedCoordinate(hi.x);
        sheet.maxY = steps::roundedCoordinate(hi.y);
    } catch (const platform::ServiceError&) {
        return sheet;
    }
    sheet.height = static_cast<double>(std::int64_t{sheet.maxY} - sheet.minY);
    sheet.width = static_cast<double>(std::int64_t{sheet.maxX} - sheet.minX);
    sheet.onLayout = true;
    return sheet;
}

// Smallest value over the sheets on the layout; 0 when there is none.
template <class Field> double smallest(const std::vector<SheetExtent>& sheets, Field field) {
    double least = std::numeric_limits<double>::infinity();
    for (const SheetExtent& sheet : sheets)
        if (sheet.onLayout && field(sheet) < least)
            least = field(sheet);
    return least == std::numeric_limits<double>::infinity() ? 0 : least;
}

double gap(std::int32_t a, std::int32_t b) {
    return static_cast<double>(std::llabs(std::int64_t{a} - b));
}

// j comes before i reading rows first.
bool beforeInRow(const SheetExtent& i, const SheetExtent& j, double rowTolerance) {
    if (gap(i.minY, j.minY) < rowTolerance)
        return j.minX < i.minX;
    return static_cast<double>(std::int64_t{j.minY} - i.minY) >= rowTolerance;
}

// j comes before i reading columns first.
bool beforeInColumn(const SheetExtent& i, const SheetExtent& j, double columnTolerance) {
    if (gap(i.minX, j.minX) < columnTolerance)
        return j.minY > i.minY;
    return static_cast<double>(std::int64_t{i.minX} - j.minX) >= columnTolerance;
}

template <class Before> void rank(std::vector<SheetExtent>& sheets, Before before) {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        int ahead = 0;
        for (std::size_t j = 0; j < sheets.size(); ++j)
            if (j != i && sheets[j].onLayout && before(sheets[i], sheets[j]))
                ++ahead;
        sheets[i].rank = 1 + ahead;
    }
}

} // namespace

void BatchRun::SheetOrder() {
    app::Form1& f = form1();
    SheetExtents.clear();
    if (!doc)
        return;
    cad::Document& d = *doc;
    cad::SelectionSetPtr ss1 =
        valueOr([&] { return d.SelectionSets()->Item("SS1"); }, cad::SelectionSetPtr());
    const int items = valueOr([&] { return need(ss1).Count(); }, 0);
    const std::string layoutName = valueOr([&] { return need(layout).Name(); }, std::string());
    for (int i = 0; i < items; ++i)
        SheetExtents.push_back(measure(d, ss1, i, layoutName));

    RowTolerance = smallest(SheetExtents, [](const SheetExtent& s) { return s.height; });
    ColumnTolerance = smallest(SheetExtents, [](const SheetExtent& s) { return s.width; });
    for (SheetExtent& sheet : SheetExtents)
        sheet.rank = Unranked;
    if (f.xhhl.value())
        rank(SheetExtents, [this](const SheetExtent& i, const SheetExtent& j) {
            return beforeInRow(i, j, RowTolerance);
        });
    else if (f.xlhh.value())
        rank(SheetExtents, [this](const SheetExtent& i, const SheetExtent& j) {
            return beforeInColumn(i, j, ColumnTolerance);
        });
}

} // namespace morvane::runs::batch
