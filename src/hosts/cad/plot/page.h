#pragma once
// One plotted sheet as the back end draws it: the page as written (the paper's size as listed,
// whatever the rotation, which turns only the drawing) and vector primitives in paper
// millimetres. Coordinates have their origin at the
// paper's lower-left corner with y pointing up, as on a drawing; the back end flips them.
//
// Every shape carries its place in the drawing order: what comes later covers what came
// earlier, whatever its kind. Shapes of equal order go fills first, then lines, arcs and texts.

#include "drawing/plot_settings.h"
#include "platform/fonts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::hosts::cad::plot {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// A point on the paper, in millimetres: the drawing library's point of the plane.
using PagePoint = drawing::Point2;

// The thinnest line drawn, so that zero-width lines stay visible.
inline constexpr double kThinnestLineMm = 0.1;

// How far the straight pieces a curve is drawn with may stray from the curve on the paper.
inline constexpr double kCurveToleranceMm = 0.025;

// The dashes a line is drawn with, in paper millimetres: positive a dash, negative a gap, 0 a
// dot, repeated along the line from `offsetMm` into the pattern on (the line's start lies that
// far into it). Empty: a continuous line.
struct LinePattern {
    std::vector<double> dashesMm;
    double offsetMm = 0;
    bool operator==(const LinePattern&) const = default;
};

struct PagePolyline {
    std::vector<PagePoint> points;
    bool closed = false;
    double widthMm = 0; // 0: the thinnest line the device draws
    Rgb colour;
    std::uint32_t order = 0;
    LinePattern pattern = {}; // runs on along the whole polyline
    // A wide polyline's stroke: its corners mitred and its ends cut square (else both round).
    bool mitred = false;
};

// A circular arc, counter-clockwise from start to end (degrees; 0 to 360 is a circle).
struct PageArc {
    PagePoint centre;
    double radius = 0;
    double startDeg = 0;
    double endDeg = 360;
    double widthMm = 0;
    Rgb colour;
    std::uint32_t order = 0;
    LinePattern pattern = {}; // from the arc's start on
};

struct PageFill {
    std::vector<PagePoint> points; // a closed polygon, filled with the non-zero rule
    Rgb colour;
    std::uint32_t order = 0;
    // Further closed loops (holes, islands): the fill then covers what lies inside an odd
    // number of all its loops.
    std::vector<std::vector<PagePoint>> loops = {};
};

enum class TextAlign { Left, Center, Right };
enum class TextBaseline { Baseline, Bottom, Middle, Top };

struct PageText {
    std::string text; // UTF-8, one line
    PagePoint position;
    double heightMm = 0;
    double angleDeg = 0; // counter-clockwise
    Rgb colour;
    std::string font = platform::CjkFont;
    TextAlign align = TextAlign::Left;
    TextBaseline baseline = TextBaseline::Baseline;
    double widthFactor = 1; // glyphs stretched (> 1) or narrowed (< 1) along the line
    double obliqueDeg = 0;  // glyphs slanted from the upright, leaning right when positive
    std::uint32_t order = 0;
    // When above 0, the length the line runs from its position: a fitted text is stretched
    // along the line to it, an aligned one (`keepAspect`) grows or shrinks whole.
    double fitMm = 0;
    bool keepAspect = false;
};

struct PlotPage {
    std::string drawingName; // the drawing's file name, for example "plan.dwg"
    double widthMm = 0;
    double heightMm = 0;
    std::vector<PageFill> fills; // each kind in drawing order
    std::vector<PagePolyline> polylines;
    std::vector<PageArc> arcs;
    std::vector<PageText> texts;
};

} // namespace morvane::hosts::cad::plot
