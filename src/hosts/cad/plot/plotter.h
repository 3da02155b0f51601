#pragma once
// The front end of plotting: walks a layout's plot area and resolves what is drawn and how
// (layer states, plot style colours, block and plot transforms) into a PlotPage, which a
// device then takes.
//
// Placement on the paper: the plot area is turned counter-clockwise by 90 degrees per
// rotation step and scaled; the paper itself is turned for odd steps, as a printer in
// landscape mode does, so a 90-degree plot on A4 (210 x 297) gives an upright drawing on a
// 297 x 210 page, a 180-degree plot an upside-down drawing on a 210 x 297 page. Centred plots
// put the area's centre on the page's centre; otherwise the area's lower-left corner (after
// turning) goes to the plot origin, in paper units from the page's lower-left corner.
// Everything is clipped to the page.

#include "hosts/cad/plot/devices.h"
#include "hosts/cad/plot/page.h"
#include "hosts/cad/plot/settings.h"

#include <optional>

namespace morvane::hosts::cad {
struct Document;
struct Layout;
} // namespace morvane::hosts::cad

namespace morvane::hosts::cad::plot {

// Paper units per drawing unit of the standard scales 16 (1:1) to 31 (100:1):
// 16 1:1, 17 1:2, 18 1:4, 19 1:8, 20 1:10, 21 1:16, 22 1:20, 23 1:30, 24 1:40, 25 1:50,
// 26 1:100, 27 2:1, 28 4:1, 29 8:1, 30 10:1, 31 100:1. Nothing for any other number; 0 is
// "scale to fit", which has no fixed ratio.
std::optional<double> standardScaleRatio(int standardScale);

// The page that plotting `layout` of `document` with `settings` produces. The paper is the
// one named by settings.canonicalMediaName (A4 when the name is unknown).
PlotPage composePage(const Document& document, const Layout& layout, const PlotSettings& settings);

enum class PlotResult {
    Plotted,
    UnknownDevice, // settings.configName names no device of the registry
    DeviceFailed,  // the device refused the page
};

// Composes the page and hands it to the device named by settings.configName.
PlotResult plotLayout(const Document& document, const Layout& layout, const PlotSettings& settings,
                      DeviceRegistry& devices);

} // namespace morvane::hosts::cad::plot
