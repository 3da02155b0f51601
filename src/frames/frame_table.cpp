// The frame table and the nested-frame filter.
#include "frames/frame_table.h"

#include "app/ignore.h"
#include "app/program.h"
#include "cad/automation.h"
#include "frames/sheet_steps.h"

#include <algorithm>

namespace morvane::frames {

namespace {

// Selections of this many items or more do not fit the table.
constexpr int FillLimit = 3000;

struct Box {
    double x1, y1, x2, y2;
};

Box boxAt(const app::FrameTable& t, int k) {
    return {t.FrameMinX[k], t.FrameMinY[k], t.FrameMaxX[k], t.FrameMaxY[k]};
}

bool strictlyInside(double x, double y, const Box& j) {
    return j.x1 < x && x < j.x2 && j.y1 < y && y < j.y2;
}

// Box i lies in box j: its lower-left corner strictly inside j, or another corner strictly
// inside j while i shares an edge with j that keeps it from poking out.
bool liesIn(const Box& i, const Box& j) {
    return strictlyInside(i.x1, i.y1, j) ||
           (strictlyInside(i.x2, i.y2, j) && (i.x1 == j.x1 || i.y1 == j.y1)) ||
           (strictlyInside(i.x1, i.y2, j) && (i.x2 == j.x2 || i.y1 == j.y1)) ||
           (strictlyInside(i.x2, i.y1, j) && (i.x1 == j.x1 || i.y2 == j.y2));
}

bool sameBox(const Box& a, const Box& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

} // namespace

void FillFrameBoxes(app::FrameTable& table, cad::SelectionSet& set) {
    int count = app::valueOr([&] { return set.Count(); }, 0);
    if (count <= 0 || count >= FillLimit) {
        table.FrameCount = 0;
        return;
    }
    for (int k = 0; k < count; ++k) {
        table.FrameState[k] = 0;
        try {
            cad::Point3 lo, hi;
            app::need(set.Item(k)).GetBoundingBox(lo, hi);
            table.FrameMinX[k] = sheet_steps::roundedCoordinate(lo.x);
            table.FrameMinY[k] = sheet_steps::roundedCoordinate(lo.y);
            table.FrameMaxX[k] = sheet_steps::roundedCoordinate(hi.x);
            table.FrameMaxY[k] = sheet_steps::roundedCoordinate(hi.y);
        } catch (const platform::ServiceError&) {
            table.FrameMinX[k] = table.FrameMinY[k] = table.FrameMaxX[k] = table.FrameMaxY[k] = 0;
            table.FrameState[k] = FrameSkipMark;
        }
    }
    table.FrameCount = static_cast<std::int16_t>(count);
}

void MarkNestedFrames(app::FrameTable& table) {
    const int n = std::clamp<int>(table.FrameCount, 0, app::FrameTable::Size);
    std::vector<Box> boxes(n);
    for (int k = 0; k < n; ++k)
        boxes[k] = boxAt(table, k);
    // A box already marked still marks the boxes that lie in it.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (j != i && liesIn(boxes[i], boxes[j])) {
                table.FrameState[i] = FrameSkipMark;
                break;
            }
    auto kept = [&](int k) { return table.FrameState[k] != FrameSkipMark; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (j != i && kept(i) && kept(j) && sameBox(boxes[i], boxes[j])) {
                table.FrameState[j] = FrameSkipMark;
                break;
            }
}

bool FrameSkipped(const app::FrameTable& table, int item) {
    return item >= 0 && item < table.FrameCount && table.FrameState[item] == FrameSkipMark;
}

} // namespace morvane::frames
