// Which candidates are title-block frames: with "中规则" a candidate with a corner inside
// another, a flat one and one sharing a corner with a larger one are dropped; exact repeats are
// always reduced to one. The kept candidates move to the run's frame layer.
#include "runs/batch/batch_run.h"

#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/frame_table.h"
#include "frames/sheet_steps.h"
#include "output/windows.h"
#include "titleblocks/ycauto.h"

#include <cmath>
#include <string>

namespace morvane::runs::batch {

using app::need;
using app::skip;
using app::valueOr;

namespace {

constexpr int Dropped = static_cast<int>(frames::FrameSkipMark);

double area(const CandidateBox& b) {
    return std::abs(b.maxX - b.minX) * std::abs(b.maxY - b.minY);
}

bool strictlyInside(double x, double y, const CandidateBox& j) {
    return j.minX < x && x < j.maxX && j.minY < y && y < j.maxY;
}

bool cornerInside(const CandidateBox& i, const CandidateBox& j) {
    return strictlyInside(i.minX, i.minY, j) || strictlyInside(i.maxX, i.minY, j) ||
           strictlyInside(i.maxX, i.maxY, j) || strictlyInside(i.minX, i.maxY, j);
}

bool sharesCorner(const CandidateBox& i, const CandidateBox& j) {
    return (i.minX == j.minX && i.minY == j.minY) || (i.maxX == j.maxX && i.minY == j.minY) ||
           (i.maxX == j.maxX && i.maxY == j.maxY) || (i.minX == j.minX && i.maxY == j.maxY);
}

bool sameBox(const CandidateBox& a, const CandidateBox& b) {
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

// Row i is dropped because of row j (the state of either does not matter here).
bool droppedBy(const CandidateBox& i, const CandidateBox& j) {
    return cornerInside(i, j) || i.maxX - i.minX == 0 || i.maxY - i.minY == 0 ||
           (sharesCorner(i, j) && area(j) > area(i));
}

} // namespace

void BatchRun::FrameEliminationPass() {
    app::Form1& f = form1();
    output::Form5& progress = program_.form5();
    const int n = static_cast<int>(CandidateBoxes.size()) - 1;

    for (int k = 0; k < n; ++k) {
        CandidateBox& b = CandidateBoxes[k];
        for (double* v : {&b.minX, &b.minY, &b.maxX, &b.maxY})
            *v = frames::sheet_steps::roundedCoordinate(*v);
    }
    if (f.zhong.value())
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (j != i && droppedBy(CandidateBoxes[i], CandidateBoxes[j])) {
                    CandidateBoxes[i].state = Dropped;
                    break;
                }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (j != i && CandidateBoxes[i].state != Dropped &&
                CandidateBoxes[j].state != Dropped &&
                sameBox(CandidateBoxes[i], CandidateBoxes[j])) {
                CandidateBoxes[j].state = Dropped;
                break;
            }

    skip([&] { progress.PBar1.setMax(n - 1); });
    const std::string frameLayer = valueOr([&] { return f.Text2.text(); }, std::string());
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        skip([&] { progress.Label5.setCaption("当前文件-->" + DrawingPath); });
        skip([&] { progress.PBar1.setValue(k); });
        // With a single candidate there is no percentage: the label keeps its text.
        if (n > 1) {
            skip([&] {
                progress.Label1.setCaption(
                    "当前文件图框分析处理进度(4/4)：" +
                    frames::sheet_steps::percentText(static_cast<double>(k) / (n - 1) * 100));
            });
            skip([&] { progress.Label1.refresh(); });
        }
        if (CandidateBoxes[k].state == Dropped)
            continue;
        skip([&] {
            cad::EntityPtr item = need(SS2).Item(k);
            skip([&] { need(item).SetLayer(frameLayer); });
            skip([&] { need(item).Update(); });
        });
        ++kept;
    }
    skip([&] { f.List3.addItem(std::to_string(kept) + " 图框"); });
    skip([&] {
        program_.ycauto().List1.addItem(DrawingPath + "------>成功处理图框" + std::to_string(kept) +
                                        "个");
    });
}

} // namespace morvane::runs::batch
