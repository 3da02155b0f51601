#pragma once
// A layout's plot configuration. It is drawing state: an undo mark snapshots it with the rest
// of the document, and rolling back restores it.

#include <string>

namespace morvane::drawing {

struct Point2 {
    double x = 0;
    double y = 0;
    bool operator==(const Point2&) const = default;
};

enum class PlotType { Display = 0, Extents = 1, Limits = 2, View = 3, Window = 4, Layout = 5 };

struct PlotSettings {
    std::string configName;         // the plot device
    std::string canonicalMediaName; // for example "ISO_A4_(210.00_x_297.00_MM)"
    std::string styleSheet;         // plot style table, for example "monochrome.ctb"
    int paperUnits = 1;             // 0 inches, 1 millimetres
    bool centerPlot = false;
    Point2 plotOrigin;    // offset on the paper, in paper units
    int plotRotation = 0; // 0, 1 = 90 degrees, 2 = 180, 3 = 270
    PlotType plotType = PlotType::Extents;
    Point2 windowLowerLeft; // the plot window, in the layout's coordinates
    Point2 windowUpperRight;
    bool useStandardScale = true;
    int standardScale = 0;        // 0 = scale to fit; the standard scales by their numbers
    double customNumerator = 1;   // plotted units (paper units)
    double customDenominator = 1; // drawing units
    bool plotWithPlotStyles = true;
    bool plotWithLineweights = false;
    bool operator==(const PlotSettings&) const = default;
};

} // namespace morvane::drawing
