#pragma once
// What the plot tests share: papers, plot settings, drawings read from DXF groups, pages
// plotted to PDF, and measures of what a page holds.

#include "pdf_probe.h"
#include "scene.h"

#include "drawing/dxf.h"
#include "hosts/cad/plot/plotter.h"
#include "hosts/cad/plot/render.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane::testing {

using namespace morvane::hosts::cad::plot;
using tests::TempFolder;

inline constexpr const char* kA4 = "ISO_A4_(210.00_x_297.00_MM)";
inline constexpr const char* kA3 = "ISO_A3_(297.00_x_420.00_MM)";
inline constexpr double kPtPerMm = 72.0 / 25.4;

inline PlotPage blankPage(double width, double height) {
    PlotPage page;
    page.drawingName = "a.dwg";
    page.widthMm = width;
    page.heightMm = height;
    return page;
}

inline PlotSettings windowPlot(double x0, double y0, double x1, double y1, const char* paper = kA4,
                               int rotation = 0) {
    PlotSettings s;
    s.configName = "Recorder";
    s.canonicalMediaName = paper;
    s.styleSheet = "acad.ctb";
    s.plotType = PlotType::Window;
    s.windowLowerLeft = {x0, y0};
    s.windowUpperRight = {x1, y1};
    s.plotRotation = rotation;
    s.centerPlot = true;
    s.standardScale = 0;
    return s;
}

// The smallest page rectangle holding a fill: x0, y0, x1, y1.
inline std::array<double, 4> boxOf(const PageFill& fill) {
    std::array<double, 4> box{1e9, 1e9, -1e9, -1e9};
    for (const PagePoint& p : fill.points)
        box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x),
               std::max(box[3], p.y)};
    return box;
}

inline std::filesystem::path plotToPdf(Scene& scene, const Layout& layout,
                                       const PlotSettings& settings,
                                       const std::filesystem::path& pdf) {
    const PlotPage page = composePage({scene.document(), layout, "plan.dwg"}, settings);
    EXPECT_TRUE(renderPdf({page}, pdf));
    return pdf;
}

// The thickness of the ink across a horizontal line, in mm: the ink's area between x0 and x1
// (and y0..y1) over that length.
inline double bandMm(const Raster& raster, int dpi, double x0, double x1, double y0, double y1) {
    const double mmPerPixel = 25.4 / dpi;
    return raster.inkCount(x0, y0, x1, y1) * mmPerPixel * mmPerPixel / (x1 - x0);
}

// The page of a window plot (0, 0)-(100, 100) of the model space of a drawing read from DXF.
inline PlotPage plotOfModel(const std::string& dxf) {
    const Document d = parseDxf(dxf);
    return composePage({d, *d.modelLayout(), "a.dwg"}, windowPlot(0, 0, 100, 100));
}

// The settings of a 1:1 plot of A4 in millimetres: drawing units are paper millimetres.
inline PlotSettings fullSizeA4() {
    PlotSettings settings = windowPlot(0, 0, 210, 297);
    settings.useStandardScale = true;
    settings.standardScale = 16;
    settings.centerPlot = false;
    return settings;
}

inline Document readEntities(const std::string& entities) {
    return drawing::parseDxf("0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
}

inline PlotPage composeFullSize(const Document& d) {
    return composePage({d, *d.modelLayout(), "hatch.dxf"}, fullSizeA4());
}

// How far a page point lies from the nearest piece of a point path (closed: its last point
// joined to its first).
inline double distanceToPath(const std::vector<PagePoint>& path, bool closed, const PagePoint& p) {
    double nearest = 1e9;
    const std::size_t pieces =
        closed ? path.size() : path.size() - std::min<std::size_t>(1, path.size());
    for (std::size_t k = 0; k < pieces; ++k) {
        const PagePoint a = path[k], b = path[(k + 1) % path.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double t =
            l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return nearest;
}

} // namespace morvane::testing
