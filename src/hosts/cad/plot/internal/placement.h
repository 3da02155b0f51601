#pragma once
// Where the plot area lies and how it is put on the paper (see plotter.h).

#include "hosts/cad/plot/papers.h"
#include "hosts/cad/plot/plotter.h"

namespace morvane::hosts::cad::plot::front_end {

// The paper settings.canonicalMediaName names; A4 when the name is unknown.
const Paper& paperOf(const PlotSettings& settings);

// The plot area in the layout's coordinates: the window, the layout's paper or the space's
// extents, as the settings choose.
Box plotArea(const PlotSource& source, const PlotSettings& settings, const PlotPage& page);

// Whether an area has a width and a height to plot.
bool usable(const Box& area);

// Plot-area coordinates to page millimetres: turned clockwise by 90 degrees per rotation step
// and scaled, then centred or put with its lower-left corner (as turned) at the plot origin.
Transform placement(const Box& area, const PlotSettings& settings, const PlotPage& page);

} // namespace morvane::hosts::cad::plot::front_end
