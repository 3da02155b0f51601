/*
 * Picks the paper and the area to plot, and builds the transform from drawing coordinates to page
 * millimetres. plotArea gives a box in drawing or layout units, and placement turns, scales and
 * moves that box onto the page. Scaling to fit divides by the box's sides, so the box should pass
 * usable before placement gets it. Both read the size of the PlotPage, which must be set by then.
 */
#include "internal/placement.h"

#include "drawing/geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace morvane::hosts::cad::plot {

std::optional<double> standardScaleRatio(int standardScale) {
    static const double ratios[] = {1,        1.0 / 2,  1.0 / 4,  1.0 / 8,  1.0 / 10,  1.0 / 16,
                                    1.0 / 20, 1.0 / 30, 1.0 / 40, 1.0 / 50, 1.0 / 100, 2,
                                    4,        8,        10,       100};
    // Codes 16 to 31 index the table from 0, so 18 gives 1.0 / 4; the table and these bounds must
    // change together.
    if (standardScale < 16 || standardScale > 31)
        return std::nullopt;
    return ratios[standardScale - 16];
}

} // namespace morvane::hosts::cad::plot

namespace morvane::hosts::cad::plot::front_end {
namespace {

constexpr double kMmPerInch = 25.4;

// Paper millimetres per drawing unit; nothing for scale to fit.
std::optional<double> fixedScale(const PlotSettings& settings) {
    const double unit = settings.paperUnits == 0 ? kMmPerInch : 1.0;
    if (settings.useStandardScale) {
        const auto ratio = standardScaleRatio(settings.standardScale);
        // A standard code outside the table means scale to fit, even when a custom ratio is set.
        return ratio ? std::optional<double>(*ratio * unit) : std::nullopt;
    }
    if (settings.customNumerator > 0 && settings.customDenominator > 0 &&
        std::isfinite(settings.customNumerator / settings.customDenominator))
        return settings.customNumerator / settings.customDenominator * unit;
    return std::nullopt;
}

// The paper's size as the plotted drawing sees it: turned for the 90 and 270 degree plots.
struct Extent {
    double width, height;
};

bool turnedSideways(const PlotSettings& settings) {
    return (settings.plotRotation & 1) != 0;
}

Extent paperAsSeen(const PlotSettings& settings, const PlotPage& page) {
    if (turnedSideways(settings))
        return {page.heightMm, page.widthMm};
    return {page.widthMm, page.heightMm};
}

} // namespace

const Paper& paperOf(const PlotSettings& settings) {
    if (const Paper* paper = findPaperByCanonicalName(settings.canonicalMediaName))
        return *paper;
    // The paper list must keep an entry with the local name "A4", since the pointer is used
    // without a test.
    return *findPaperByLocalName("A4");
}

Box plotArea(const PlotSource& source, const PlotSettings& settings, const PlotPage& page) {
    Box area;
    // Tab 0 is model space, which has no paper of its own: a Layout plot of it takes the extents
    // instead.
    const bool paperSpace = source.layout.tabOrder != 0;
    if (settings.plotType == PlotType::Window) {
        area.add({settings.windowLowerLeft.x, settings.windowLowerLeft.y, 0});
        area.add({settings.windowUpperRight.x, settings.windowUpperRight.y, 0});
    } else if (settings.plotType == PlotType::Layout && paperSpace) {
        // A layout shows its paper as the plot turns it, so a turned plot fills the page.
        const double unit = settings.paperUnits == 0 ? kMmPerInch : 1.0;
        const Extent seen = paperAsSeen(settings, page);
        area.add({0, 0, 0});
        // Divided by the unit because placement's fixed scale multiplies by it again: at 1:1 the
        // area comes out exactly as large as the page.
        area.add({seen.width / unit, seen.height / unit, 0});
    } else if (const Block* space = source.document.blockByHandle(source.layout.block)) {
        area = blockExtents(source.document, *space);
        // Extents without width or height (points in a row, or one point alone) take as
        // much the other way, or the points' size around them.
        const double width = area.max.x - area.min.x, height = area.max.y - area.min.y;
        const double reach = std::max({width, height, source.document.pdsize, 1.0}) / 2;
        // Points in a row 10 wide with no height, and a point size of at most 10, get a reach of 5
        // and so a 10 by 10 box. An empty box has no middle to grow around and stays empty.
        if (!area.empty() && !(width > 0 && height > 0) && std::isfinite(reach)) {
            const Vec3 middle{(area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2, 0};
            area.add({middle.x - reach, middle.y - reach, 0});
            area.add({middle.x + reach, middle.y + reach, 0});
        }
    }
    return area;
}

bool usable(const Box& area) {
    return !area.empty() && std::isfinite(area.min.x) && std::isfinite(area.min.y) &&
           std::isfinite(area.max.x) && std::isfinite(area.max.y) && area.max.x > area.min.x &&
           area.max.y > area.min.y;
}

Transform placement(const Box& area, const PlotSettings& settings, const PlotPage& page) {
    const double width = area.max.x - area.min.x, height = area.max.y - area.min.y;
    const Extent turned = turnedSideways(settings) ? Extent{height, width} : Extent{width, height};
    // The smaller ratio keeps both sides on the page: 420 by 297 units on a 210 by 297 mm page fit
    // at 0.5, not 1.
    const double s = fixedScale(settings).value_or(
        std::min(page.widthMm / turned.width, page.heightMm / turned.height));
    const double unit = settings.paperUnits == 0 ? kMmPerInch : 1.0;
    // The transform is built around the area's middle, so a corner origin is moved by half the
    // plotted size: origin 10, scale 0.5 and width 400 put the middle at 110.
    const double centreX = settings.centerPlot
                               ? page.widthMm / 2
                               : settings.plotOrigin.x * unit + s * turned.width / 2;
    const double centreY = settings.centerPlot
                               ? page.heightMm / 2
                               : settings.plotOrigin.y * unit + s * turned.height / 2;
    static const int cosines[4] = {1, 0, -1, 0}, sines[4] = {0, 1, 0, -1};
    // Wraps any step into 0 to 3, so 5 turns like 1. Whole-number sines and cosines keep quarter
    // turns exact, without rounding residue in the zero terms.
    const int step = settings.plotRotation & 3;
    Transform t;
    t.a = t.d = s * cosines[step];
    t.c = s * sines[step];
    t.b = -t.c;
    const double midX = area.min.x + width / 2, midY = area.min.y + height / 2;
    // Solves for the shift that lands the area's middle on the chosen centre, which holds for
    // every rotation step.
    t.tx = centreX - (t.a * midX + t.c * midY);
    t.ty = centreY - (t.b * midX + t.d * midY);
    return t;
}

} // namespace morvane::hosts::cad::plot::front_end
