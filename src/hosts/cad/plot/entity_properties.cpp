/*
 * Works out the colour, stroke and dashes an entity has on the paper. Properties set by layer come
 * from the effective layer, those set by block from the Inherited passed in, whose values must be
 * resolved already. A linetype goes from resolvedDashes through pagePattern, which turns it into
 * paper millimetres, to shownPattern, which settles whether a stretch is dashed. That last step
 * adds to the page's dash count, so drawing order decides which lines still get dashes.
 */
#include "internal/composer.h"

#include "hosts/cad/plot/styles.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cmath>

namespace morvane::hosts::cad::plot::front_end {
namespace {

// Dashes one page may hold. Dashes cost the page nothing (the PDF holds each line's pattern
// once), but every viewer draws them one by one: past this many, lines go continuous.
constexpr double kMaxPageDashes = 2'000'000;

} // namespace

bool takesLinetype(const Entity& e) {
    if (e.readAs == ReadAs::Image || e.readAs == ReadAs::Shape)
        return false;
    switch (e.type()) {
    case EntityType::Line:
    case EntityType::LwPolyline:
    case EntityType::Polyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Ellipse:
    case EntityType::Spline:
    case EntityType::Hatch:
        return true;
    default:
        return false;
    }
}

double lengthScale(const Transform& t) {
    const double area = std::abs(t.a * t.d - t.b * t.c);
    // The square root of the area factor is the geometric mean of the two stretches: 4 by 1 gives
    // 2. A transform that flattens everything has no area and falls back to scale().
    return area > 0 && std::isfinite(area) ? std::sqrt(area) : t.scale();
}

LayerState Composer::layerState(const std::string& name) const {
    auto it = layers_.find(name);
    return it == layers_.end() ? LayerState{} : it->second;
}

int Composer::resolvedColour(const Entity& e, const Inherited& from) const {
    if (e.trueColor)
        return static_cast<int>(e.trueColor);
    if (e.color == kColorByBlock)
        return from.colour;
    if (e.color == kColorByLayer || e.color < 0 || e.color > 255)
        return layerState(effectiveLayer(e, from)).colour;
    return e.color;
}

double Composer::strokeMm(const Entity& e, const Inherited& from) const {
    if (!settings_.plotWithLineweights)
        return 0;
    if (e.lineweight == kLineweightByBlock)
        return from.strokeMm;
    const int weight = e.lineweight == kLineweightByLayer
                           ? layerState(effectiveLayer(e, from)).lineweight
                           : e.lineweight;
    // Weights are hundredths of a millimetre, so 35 gives 0.35; a negative one still left here
    // plots at the default width.
    return weight < 0 ? kDefaultLineweightMm : weight / 100.0;
}

const std::vector<double>* Composer::patternNamed(const std::string& name) const {
    auto it = linetypes_.find(Document::folded(name));
    return it == linetypes_.end() ? nullptr : it->second;
}

Dashes Composer::resolvedDashes(const Entity& e, const Inherited& from) const {
    if (e.linetype.empty() || platform::equalsIgnoringCase(e.linetype, "BYLAYER"))
        return {layerState(effectiveLayer(e, from)).dashes, e.linetypeScale};
    // By block the two scales multiply: an insert's 2 and an entity's 0.5 draw the pattern at 1.
    if (platform::equalsIgnoringCase(e.linetype, "BYBLOCK"))
        return {from.dashes.pattern, from.dashes.scale * e.linetypeScale};
    return {patternNamed(e.linetype), e.linetypeScale};
}

LinePattern Composer::pagePattern(const Dashes& dashes, const Transform& t) const {
    LinePattern out;
    if (!dashes.pattern)
        return out;
    const double factor = doc_.ltscale * dashes.scale * lengthScale(t) / linetypeZoom_;
    // Written as a negation so that NaN, like zero or a negative scale, gives a continuous line.
    if (!(factor > 0) || !std::isfinite(factor))
        return out;
    for (double d : *dashes.pattern)
        out.dashesMm.push_back(d * factor);
    return out;
}

LinePattern Composer::shownPattern(const Pen& pen, double startMm, double lengthMm) {
    const std::vector<double>& d = pen.pattern.dashesMm;
    double period = 0, widestGap = 0;
    int dashesPerPeriod = 0;
    for (double element : d) {
        period += std::abs(element);
        widestGap = std::max(widestGap, -element);
        dashesPerPeriod += element >= 0;
    }
    // Passing this test also means some gap is above 0, so the period divided by below cannot be
    // 0.
    if (d.empty() || !(widestGap > std::max(pen.widthMm, kThinnestLineMm)) ||
        !std::isfinite(period) || !std::isfinite(lengthMm))
        return {};
    // One period more than fits allows for dashes cut at the ends: 70 mm of a 5, -2 pattern counts
    // (70 / 7 + 1) * 1 = 11.
    const double dashes = (lengthMm / period + 1) * dashesPerPeriod;
    // A refused line is not counted, so a shorter one after it may still be dashed.
    if (dashes_ + dashes > kMaxPageDashes)
        return {};
    dashes_ += dashes;
    return {d, pen.pattern.offsetMm + startMm};
}

Rgb Composer::paperColour(int colourIndex) const {
    return plottedColour(colourIndex, settings_.styleSheet, settings_.plotWithPlotStyles);
}

} // namespace morvane::hosts::cad::plot::front_end
