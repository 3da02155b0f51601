#pragma once
// The back end: draws plotted pages into a PDF file with cairo, one PDF page per PlotPage at
// its size in points. Texts use a CJK-capable font through fontconfig.

#include "hosts/cad/plot/page.h"

#include <filesystem>
#include <vector>

namespace morvane::hosts::cad::plot {

// Writes the file atomically (a temporary file, then a rename). False when nothing could be
// written; an existing file is then left as it was. An empty page list writes nothing.
bool renderPdf(const std::vector<PlotPage>& pages, const std::filesystem::path& path);

// Whether the page can be drawn at all (cairo takes every shape and text of it), without
// writing anything; a page that cannot would fail the whole file it goes into.
bool pageRenders(const PlotPage& page);

} // namespace morvane::hosts::cad::plot
