#include "internal/composer.h"

#include "drawing/text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane::hosts::cad::plot::front_end {
namespace {

// Where a text's glyphs lie on the page, from the anchor as the text is aligned.
Rect textBox(const PageText& text) {
    const double h = text.heightMm;
    LineExtent extent = lineExtent(text.text, h, text.widthFactor);
    if (text.fitMm > 0 && extent.length > 0) {
        const double grow = text.keepAspect ? text.fitMm / extent.length : 1;
        extent = {text.fitMm, extent.top * grow, extent.bottom * grow};
    }
    const double w = extent.length;
    const double x0 = text.align == TextAlign::Left     ? 0
                      : text.align == TextAlign::Center ? -w / 2
                                                        : -w;
    // How far the baseline lies below the anchor; a text hung by its bottom stands on its
    // glyphs' lowest reach.
    const double drops[] = {0, extent.bottom, h / 2, h};
    const TextBox box = slantedBox(extent, x0, text.obliqueDeg);
    const double drop = drops[static_cast<int>(text.baseline)];
    const double r = text.angleDeg * kDeg, cs = std::cos(r), sn = std::sin(r);
    Rect out{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
             std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (double x : {box.x0, box.x1})
        for (double y : {box.y0 - drop, box.y1 - drop}) {
            const double px = text.position.x + x * cs - y * sn;
            const double py = text.position.y + x * sn + y * cs;
            out = {std::min(out.x0, px), std::min(out.y0, py), std::max(out.x1, px),
                   std::max(out.y1, py)};
        }
    return out;
}

} // namespace

void Composer::addText(std::string text, const Vec3& anchor, double angleDeg, double height,
                       double widthFactor, double obliqueDeg, const Transform& t, const Rect& clip,
                       int colour, TextAlign align, TextBaseline baseline) {
    if (text.empty() || !(height > 0))
        return;
    const PagePoint at = toPage(t, anchor);
    const double r = angleDeg * kDeg;
    const double ux = t.a * std::cos(r) + t.c * std::sin(r);
    const double uy = t.b * std::cos(r) + t.d * std::sin(r);
    const double vx = -t.a * std::sin(r) + t.c * std::cos(r);
    const double vy = -t.b * std::sin(r) + t.d * std::cos(r);
    PageText out;
    out.text = std::move(text);
    out.position = at;
    out.heightMm = height * std::hypot(vx, vy);
    out.angleDeg = std::atan2(uy, ux) / kDeg;
    // The insert's own stretch along the line comes on top of the text's.
    out.widthFactor = widthFactor * std::hypot(ux, uy) / std::hypot(vx, vy);
    out.obliqueDeg = usableOblique(obliqueDeg);
    out.colour = paperColour(colour);
    out.align = align;
    out.baseline = baseline;
    // A text is on the sheet as soon as some of it is: an anchor on the window's edge
    // shows the text that runs inside.
    if (!meets(textBox(out), clip))
        return;
    held(0, out.text.size() + out.font.size());
    page_.texts.push_back(std::move(out));
}

void Composer::drawText(const Text& e, const std::string& shown, const Transform& t,
                        const Rect& clip, int colour) {
    const int h = std::clamp(e.hAlign, 0, 5);
    const int v = std::clamp(e.vAlign, 0, 3);
    // Aligned and fitted texts run from the insertion point; the others hang on the
    // alignment point as soon as they are justified at all.
    const bool fromInsertion = (h == 0 && v == 0) || h == 3 || h == 5;
    static const TextAlign aligns[6] = {TextAlign::Left, TextAlign::Center, TextAlign::Right,
                                        TextAlign::Left, TextAlign::Center, TextAlign::Left};
    static const TextBaseline baselines[4] = {TextBaseline::Baseline, TextBaseline::Bottom,
                                              TextBaseline::Middle, TextBaseline::Top};
    const TextBaseline baseline = h == 4 ? TextBaseline::Middle : baselines[v];
    const bool between = (h == 3 || h == 5) && !(e.alignPoint == e.position);
    // Aligned and fitted texts run along the line between their two points.
    const double angle =
        between ? std::atan2(e.alignPoint.y - e.position.y, e.alignPoint.x - e.position.x) / kDeg
                : e.rotation;
    const std::size_t before = page_.texts.size();
    addText(specialCharacters(shown), fromInsertion ? e.position : e.alignPoint, angle, e.height,
            e.widthFactor > 0 ? e.widthFactor : 1, e.oblique, t, clip, colour, aligns[h],
            fromInsertion ? TextBaseline::Baseline : baseline);
    if (!between || page_.texts.size() == before)
        return;
    const PagePoint a = toPage(t, e.position), b = toPage(t, e.alignPoint);
    page_.texts.back().fitMm = std::hypot(b.x - a.x, b.y - a.y);
    page_.texts.back().keepAspect = h == 3;
}

void Composer::drawMText(const MText& e, const Transform& t, const Rect& clip, int colour) {
    const double h = e.height > 0 ? e.height : 1;
    // Paragraphs wrap at the reference width in the column the attachment point holds.
    const MTextLayout layout = layoutMText(e, textStyleOf(doc_, e.style));
    const double r = e.rotation * kDeg, cs = std::cos(r), sn = std::sin(r);
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const double dy = layout.top - i * kLineSpacing * h;
        for (const TextRun& run : layout.rows[i].runs) {
            const double dx = layout.columnLeft + run.x;
            const Vec3 anchor{e.position.x + dx * cs - dy * sn, e.position.y + dx * sn + dy * cs,
                              e.position.z};
            addText(run.text, anchor, e.rotation, h, run.widthFactor, run.obliqueDeg, t, clip,
                    colour, TextAlign::Left, TextBaseline::Top);
        }
    }
}

void Composer::drawFrameAround(const MText& e, const Transform& t, const Rect& clip,
                               const Pen& pen) {
    const double h = e.height > 0 ? e.height : 1;
    const MTextLayout layout = layoutMText(e, textStyleOf(doc_, e.style));
    const double w = layout.rows.empty() ? 0 : layout.rows.front().box.x1;
    const double r = e.rotation * kDeg, cs = std::cos(r), sn = std::sin(r);
    LwPolyline frame;
    frame.closed = true;
    for (const auto& [x, y] : {std::pair{-h / 2, -h}, {w + h / 2, -h}, {w + h / 2, h}, {-h / 2, h}})
        frame.points.push_back(
            {e.position.x + x * cs - y * sn, e.position.y + x * sn + y * cs, e.position.z});
    frame.bulges.assign(4, 0);
    Entity outline;
    outline.geometry = std::move(frame);
    drawOutlines(outline, t, clip, pen);
}

} // namespace morvane::hosts::cad::plot::front_end
