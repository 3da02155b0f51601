#pragma once
// The front end of plotting: walks a layout's plot area and resolves what is drawn and how
// (layer states, plot style colours, block and plot transforms) into a PlotPage, which a
// device then takes.
//
// Placement on the paper: the page always has the paper's size as listed (portrait), and the
// plot area is turned on it clockwise by 90 degrees per rotation step, then scaled. So a
// 90-degree plot of a landscape window on A4 gives a 210 x 297 page with the window's top
// towards the page's right edge, filling the page's length with the window's width; a viewer
// that turns the page by -90 degrees (/Rotate 270) shows it upright. 180 degrees is upside
// down, 270 degrees turned counter-clockwise. Fitting uses the turned area's size; centred
// plots put the area's centre on the page's centre; otherwise the turned area's lower-left
// corner goes to the plot origin, in paper units from the page's lower-left corner.
// Everything is clipped to the page.

#include "hosts/cad/plot/devices.h"
#include "hosts/cad/plot/drawing_names.h"
#include "hosts/cad/plot/page.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvane::hosts::cad::plot {

// Paper units per drawing unit of the standard scales 16 (1:1) to 31 (100:1):
// 16 1:1, 17 1:2, 18 1:4, 19 1:8, 20 1:10, 21 1:16, 22 1:20, 23 1:30, 24 1:40, 25 1:50,
// 26 1:100, 27 2:1, 28 4:1, 29 8:1, 30 10:1, 31 100:1. Nothing for any other number; 0 is
// "scale to fit", which has no fixed ratio.
std::optional<double> standardScaleRatio(int standardScale);

// The handles of the model-space entities whose boxes meet a box, in drawing order.
using ModelFinder = std::function<std::vector<Handle>(const Box&)>;

// What is plotted: a layout of a document. `drawingName` (the file name, for example
// "plan.dwg") names the page. `modelNear`, when given, must answer for the document's model
// space as it is now (a SpatialIndex of it); window plots and viewports
// then visit only the entities near what they show instead of the whole model space.
struct PlotSource {
    const Document& document;
    const Layout& layout;
    std::string drawingName;
    ModelFinder modelNear = nullptr;
};

// The page that plotting the source with `settings` produces. The plot area: the window for
// PlotType::Window; the paper itself (at the layout's coordinates, in paper units) for
// PlotType::Layout of a paper-space layout; the space's extents otherwise. The paper is the
// one named by settings.canonicalMediaName (A4 when the name is unknown). An empty or flat
// plot area gives a blank page. A page that would cost more than one page may (entities
// visited, shapes or bytes held: nested inserts that fan out) is blank too, and `overBudget`
// says so. `visited` gets the entities visited: at most PageVisitBudget + 1.
PlotPage composePage(const PlotSource& source, const PlotSettings& settings,
                     bool* overBudget = nullptr, long* visited = nullptr);

// The entities one page may visit.
inline constexpr long PageVisitBudget = 1'000'000;

enum class PlotResult {
    Plotted,
    UnknownDevice, // settings.configName names no device of the registry
    DeviceFailed,  // the device refused the page
    PageTooLarge,  // the page costs more than one page may: nothing reaches the device
};

// Composes the page and hands it to the device named by settings.configName; `visited` as
// for composePage.
PlotResult plotLayout(const PlotSource& source, const PlotSettings& settings,
                      DeviceRegistry& devices, long* visited = nullptr);

} // namespace morvane::hosts::cad::plot
