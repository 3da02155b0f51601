#pragma once
// Plot style tables: the *.ctb files of the server's plot-style folder. The table decides the
// colour of what is plotted: "monochrome.ctb" and "black_white.ctb" plot everything black,
// any other table plots the drawing's colours.

#include "hosts/cad/plot/page.h"

#include <filesystem>
#include <string>
#include <vector>

namespace morvane::hosts::cad::plot {

// The file names of the *.ctb files in `folder` (extension in any case), sorted without regard
// to letter case; empty when the folder is missing.
std::vector<std::string> plotStyleTableNames(const std::filesystem::path& folder);

// True for the tables that plot everything black (name compared without regard to case).
bool isMonochromeTable(const std::string& styleSheet);

// The colour of a drawing colour index (ACI 1..255) on white paper: 7 (white on a dark
// screen) is black; indices outside 1..255 (by block, by layer left unresolved) are black.
Rgb aciColour(int colourIndex);

// The colour that reaches the paper for a drawing colour under a style table: a colour index,
// or a true colour (kTrueColor | 0xRRGGBB), which plots as itself where the table keeps colours.
Rgb plottedColour(int colour, const std::string& styleSheet, bool plotWithPlotStyles);

} // namespace morvane::hosts::cad::plot
