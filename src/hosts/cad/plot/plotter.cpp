/*
 * Turns a layout and its plot settings into a page and sends that page to a device. composePage
 * sets the paper size first, because the plot area and its placement are worked out against it,
 * then derives the transform and clip through which a Composer draws the space. plotLayout finds
 * the device before composing, and hands the page on only when the composer stayed within budget.
 */
#include "hosts/cad/plot/plotter.h"

#include "internal/composer.h"
#include "internal/placement.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace morvane::hosts::cad::plot {

using front_end::Composer;
using front_end::grownByStroke;
using front_end::intersect;
using front_end::paperOf;
using front_end::placement;
using front_end::plotArea;
using front_end::Rect;
using front_end::toPage;
using front_end::usable;

PlotPage composePage(const PlotSource& source, const PlotSettings& settings, bool* overBudget,
                     long* visited) {
    // Both outputs are set up front so that the early return with a blank page leaves them
    // defined.
    if (overBudget)
        *overBudget = false;
    if (visited)
        *visited = 0;
    const Paper& paper = paperOf(settings);
    PlotPage page;
    page.drawingName = source.drawingName;
    page.widthMm = paper.widthMm;
    page.heightMm = paper.heightMm;
    const Block* space = source.document.blockByHandle(source.layout.block);
    const Box area = plotArea(source, settings, page);
    if (!space || !usable(area))
        return page;
    const Transform areaToPage = placement(area, settings, page);
    // Only what lies inside the plot area reaches the paper.
    const PagePoint a = toPage(areaToPage, area.min), b = toPage(areaToPage, area.max);
    // Turning can swap corners: at 90 degrees clockwise the area's lower-left corner lands
    // upper-left, so a.y exceeds b.y.
    const Rect clip =
        intersect({0, 0, page.widthMm, page.heightMm},
                  {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    const bool modelLayout = source.layout.tabOrder == 0;
    std::vector<Handle> near;
    // Without a lookup drawSpace gets null, which differs from an empty list: that means nothing
    // lies near the window.
    const bool indexed = modelLayout && source.modelNear && settings.plotType == PlotType::Window;
    if (indexed)
        near = source.modelNear(grownByStroke(area, areaToPage.scale()));
    Composer composer(source, settings, page);
    composer.setViewHeight((area.max.y - area.min.y) * areaToPage.scale());
    composer.drawSpace(*space, indexed ? &near : nullptr, areaToPage, clip, !modelLayout);
    if (overBudget)
        *overBudget = composer.overBudget();
    if (visited)
        *visited = composer.visited();
    return page;
}

PlotResult plotLayout(const PlotSource& source, const PlotSettings& settings,
                      DeviceRegistry& devices, long* visited) {
    const std::shared_ptr<PlotDevice> device = devices.find(settings.configName);
    if (!device)
        return PlotResult::UnknownDevice;
    bool overBudget = false;
    PlotPage page = composePage(source, settings, &overBudget, visited);
    // An over-budget page comes back blank, so only this flag tells it from an empty plot.
    if (overBudget)
        return PlotResult::PageTooLarge;
    return device->plot(page) ? PlotResult::Plotted : PlotResult::DeviceFailed;
}

} // namespace morvane::hosts::cad::plot
