#pragma once
// The drawings the benchmarks open: A3 title-block frames (420 x 297) in rows of 20, each with
// a border, an inner border, a title block of lines and texts, and drawing content of circles
// and short lines on the layers TK, TEXT and DIM.

#include "support/dxf_builder.h"

#include <string>

namespace morvane::bench {

struct FrameOrigin {
    double x = 0;
    double y = 0;
};

// The lower-left corner of frame `index`: rows of 20 frames, 450 apart across and 320 up.
inline FrameOrigin frameOrigin(int index) {
    constexpr int kColumns = 20;
    return {(index % kColumns) * 450.0, (index / kColumns) * 320.0};
}

inline void addFrameLayers(drawing::DxfBuilder& b) {
    b.layer("TK", 7).layer("TEXT", 3).layer("DIM", 2);
}

// One frame of `entities` entities with its lower-left corner at (x0, y0), added where the
// builder adds entities now.
inline void addFrame(drawing::DxfBuilder& b, double x0, double y0, int entities) {
    b.rect(x0, y0, x0 + 420, y0 + 297, "TK");
    b.rect(x0 + 25, y0 + 5, x0 + 415, y0 + 292, "TK");
    int n = 2;
    for (int k = 0; k < 8; ++k, ++n)
        b.line(x0 + 235, y0 + 5 + k * 7, x0 + 415, y0 + 5 + k * 7, "TK");
    for (int k = 0; k < 40; ++k, ++n)
        b.text(x0 + 240 + (k % 5) * 35, y0 + 7 + (k / 5) * 7, 3, "图号 A-" + std::to_string(k),
               "TEXT");
    for (; n < entities; ++n) {
        const double px = x0 + 30 + (n * 37 % 380), py = y0 + 60 + (n * 53 % 220);
        if (n % 3 == 0)
            b.circle(px, py, 4, "DIM");
        else
            b.line(px, py, px + 12, py + (n % 7), "DIM");
    }
}

} // namespace morvane::bench
