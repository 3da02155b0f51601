#pragma once
// Drawings with title-block frames, for the tests and as the sample drawings shipped in
// data/samples for new users. A sheet is a frame on the layer "TK" with a title block in its
// lower right corner, a little drawing and its name written large in the middle, so that each
// page of a PDF shows which sheet it is.

#include "support/dxf_builder.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace morvane::runs::batch::testing {

using drawing::DxfBuilder;

struct Sheet {
    double x0, y0, x1, y1;
    std::string name;
};

inline void drawSheet(DxfBuilder& b, const Sheet& s) {
    const double w = s.x1 - s.x0, h = s.y1 - s.y0, small = std::min(w, h);
    b.rect(s.x0, s.y0, s.x1, s.y1, "TK");
    b.rect(s.x1 - w * 0.4, s.y0, s.x1, s.y0 + h * 0.15, "TK");
    b.text(s.x1 - w * 0.38, s.y0 + h * 0.05, small * 0.04, "Morvane " + s.name, "TK");
    b.line(s.x0 + w * 0.1, s.y0 + h * 0.3, s.x0 + w * 0.5, s.y0 + h * 0.7);
    b.circle(s.x0 + w * 0.7, s.y0 + h * 0.6, small * 0.1);
    b.text(s.x0 + w * 0.3, s.y0 + h * 0.45, small * 0.08, s.name);
}

// Frames in model space.
inline DxfBuilder sheetsDrawing(const std::vector<Sheet>& sheets) {
    DxfBuilder b;
    b.layer("TK", 3);
    for (const Sheet& s : sheets)
        drawSheet(b, s);
    return b;
}

// The sample drawings: file name and drawing.
inline std::vector<std::pair<std::string, DxfBuilder>> sampleDrawings() {
    std::vector<std::pair<std::string, DxfBuilder>> samples;
    // Four A3 sheets in two rows of two, drawn 1:1 in millimetres.
    samples.emplace_back("plant-floor.dxf", sheetsDrawing({{0, 500, 420, 797, "P-01"},
                                                           {500, 500, 920, 797, "P-02"},
                                                           {0, 0, 420, 297, "P-03"},
                                                           {500, 0, 920, 297, "P-04"}}));
    // Sheets of three sizes in one row: A2 and A4 at 1:1, an A3 drawn ten times larger.
    samples.emplace_back("pump-details.dxf", sheetsDrawing({{0, 0, 594, 420, "D-01"},
                                                            {700, 0, 910, 297, "D-02"},
                                                            {1000, 0, 5200, 2970, "D-03"}}));
    // Two model-space sheets and two paper-space layouts with sheets of their own.
    DxfBuilder site = sheetsDrawing({{0, 0, 420, 297, "S-01"}, {500, 0, 920, 297, "S-02"}});
    site.layout("布局1", 1);
    drawSheet(site, {0, 0, 420, 297, "L1-01"});
    drawSheet(site, {500, 0, 710, 297, "L1-02"});
    site.layout("布局2", 2);
    drawSheet(site, {0, 0, 297, 210, "L2-01"});
    samples.emplace_back("site-layouts.dxf", std::move(site));
    return samples;
}

} // namespace morvane::runs::batch::testing
