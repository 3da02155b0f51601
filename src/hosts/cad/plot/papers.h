#pragma once
// The papers every plot device offers: ISO A0..A10, B0..B10 and the common US sizes.
//
// Each size is listed once, portrait: the width is the shorter side. The canonical name states
// width x height, e.g. "ISO_A4_(210.00_x_297.00_MM)" and "ISO_A1_(594.00_x_841.00_MM)". Local
// names are short and unique ("A4", "B5", "Letter"), so a pick by local name finds exactly one
// paper. A page always has its paper's size as listed; turning a sheet is the plot rotation's
// job, which turns the drawing on the page.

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
