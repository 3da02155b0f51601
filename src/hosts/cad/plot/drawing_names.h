#pragma once
// The CAD server and its plotter work on the drawing library's types under their own names.

#include "drawing/model.h"

namespace morvane::hosts::cad {
using namespace morvane::drawing;
} // namespace morvane::hosts::cad

namespace morvane::hosts::cad::plot {
using drawing::PlotSettings;
using drawing::PlotType;
using drawing::Point2;
} // namespace morvane::hosts::cad::plot
