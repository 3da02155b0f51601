// The candidate frames of a layout pass: block references, polylines, faces, viewports and
// regions on the scan layer, the layout's stamp layer (the line-pair rectangles) and
// "printok101", gathered into SS2 and measured in the user coordinate system.
#include "runs/batch/batch_run.h"

#include "app/ignore.h"
#include "app/program.h"
#include "frames/frame_table.h"
#include "frames/sheet_steps.h"
#include "output/windows.h"

namespace morvane::runs::batch {

using app::need;
using app::skip;
using app::valueOr;

void BatchRun::CandidateFrames() {
    output::Form5& progress = program_.form5();
    cad::Document& d = *doc;

    SS2 = frames::sheet_steps::freshSet(d, "SS2");
    skip([&] {
        need(SS2).Select(cad::acSelectionSetAll, {}, {},
                         {-4, -4, 0, 0, 0, 0, 0, -4, -4, 8, 8, 8, -4, 410, -4},
                         {"<And", "<Or", "insert", "*POLY*", "*face", "viewport", "region", "OR>",
                          "<Or", "printok100", LayoutStampLayer, "printok101", "OR>",
                          frames::sheet_steps::layoutFilterValue(LayoutName), "And>"});
    });
    const int m = valueOr([&] { return need(SS2).Count(); }, 0);
    CandidateBoxes.assign(m + 1, CandidateBox{});
    skip([&] { progress.Label1.setCaption("图框分析(3/4)..."); });
    skip([&] { progress.PBar1.setMax(m - 1); });

    cad::UtilityPtr utility = valueOr([&] { return d.Utility(); }, cad::UtilityPtr());
    for (int i = 0; i < m; ++i) {
        skip([&] { progress.PBar1.setValue(i); });
        CandidateBox& row = CandidateBoxes[i];
        // A candidate of another layout, or one without a box, is no frame of this pass: it is
        // never moved to the run layer.
        row.state = static_cast<int>(frames::FrameSkipMark);
        skip([&] {
            cad::EntityPtr item = SS2->Item(i);
            if (!frames::sheet_steps::onLayout(d, need(item), LayoutName))
                return;
            cad::Point3 lo, hi;
            item->GetBoundingBox(lo, hi);
            lo = need(utility).TranslateCoordinates(lo, cad::acWorld, cad::acUCS, false);
            hi = utility->TranslateCoordinates(hi, cad::acWorld, cad::acUCS, false);
            row = CandidateBox{lo.x, lo.y, hi.x, hi.y, 0};
        });
    }
}

} // namespace morvane::runs::batch
