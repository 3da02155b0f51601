#pragma once
// The papers every plot device offers: ISO A0..A10, B0..B10 and the common US sizes.
//
// Each size is listed once, in the orientation a roll or sheet feeds: A3/B3 and larger (and
// ANSI C, D, E) landscape, A4/B4 and smaller (and Letter, Legal, Tabloid) portrait. The
// canonical name states width x height as listed, e.g. "ISO_A4_(210.00_x_297.00_MM)" and
// "ISO_A1_(841.00_x_594.00_MM)". Local names are short and unique ("A4", "B5", "Letter"), so a
// pick by local name finds exactly one paper. Turning a sheet is the plot rotation's job.

#include <string>
#include <string_view>
#include <vector>

namespace morvane::hosts::cad::plot {

struct Paper {
    std::string canonicalName;
    std::string localName;
    double widthMm = 0;
    double heightMm = 0;
};

// In a fixed order: A0..A10, B0..B10, then the US sizes.
const std::vector<Paper>& standardPapers();

// Exact, case-sensitive matches; nullptr when no paper has the name.
const Paper* findPaperByCanonicalName(std::string_view canonicalName);
const Paper* findPaperByLocalName(std::string_view localName);

} // namespace morvane::hosts::cad::plot
