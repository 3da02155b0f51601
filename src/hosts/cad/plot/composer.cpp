/*
 * Walks the entities of a drawing space and turns them into fills, polylines, arcs and texts on
 * one page. drawEntity settles layer, colour, pen and transform, drawKind picks the drawing
 * method, and blocks, parts and viewports lead back into drawEntity with inherited values. Shared
 * counters limit the work across the whole walk, and once overBudget_ is set no further entity is
 * drawn. Finished shapes get a rising order number, so the drawing order survives their being kept
 * in separate lists.
 */
#include "internal/composer.h"

#include "drawing/geometry.h"

#include <algorithm>
#include <utility>

namespace morvane::hosts::cad::plot::front_end {
namespace {

// What one page may cost: entities visited (inserts that fan out through nested blocks end
// there) and shapes held, counted and in bytes. A page beyond any of them is not plotted at
// all, rather than plotted with whatever came first.
constexpr std::size_t kMaxPageShapes = 500'000;
// 64 MiB, or 67,108,864 bytes.
constexpr std::size_t kMaxPageBytes = 64u << 20;
// What a shape costs besides its points and text: its record and the vector's allocation.
constexpr std::size_t kShapeBytes = 96;

} // namespace

// The linetype table points at patterns inside the document, so the document has to outlive the
// composer. Linetypes without a pattern are left out, and a non-zero true colour wins over the
// layer's colour number.
Composer::Composer(const PlotSource& source, const PlotSettings& settings, PlotPage& page)
    : source_(source), doc_(source.document), settings_(settings), page_(page) {
    for (const Linetype& linetype : doc_.linetypes)
        if (!linetype.pattern.empty())
            linetypes_.emplace(Document::folded(linetype.name), &linetype.pattern);
    for (const Layer& layer : doc_.layers)
        layers_[layer.name] = {layer.on && !layer.frozen && layer.plottable, layer.frozen,
                               layer.trueColor ? static_cast<int>(layer.trueColor) : layer.color,
                               layer.lineweight, patternNamed(layer.linetype)};
}

// Draws the handles in subset, or the whole space when it is null; handles that find no entity are
// skipped. Also called by drawViewport, so it can run inside itself.
void Composer::drawSpace(const Block& space, const std::vector<Handle>* subset,
                         const Transform& toPage, const Rect& clip, bool followViewports) {
    const Inherited top{nullptr, 7, settings_.plotWithLineweights ? kDefaultLineweightMm : 0};
    for (Handle handle : subset ? *subset : space.entities)
        if (const Entity* e = doc_.entity(handle))
            drawEntity(*e, toPage, clip, top, 0, followViewports);
    // Keeps the name and size but drops the shapes gathered so far, including those drawn before a
    // nested call ran over.
    if (overBudget_)
        page_ = PlotPage{page_.drawingName, page_.widthMm, page_.heightMm, {}, {}, {}, {}};
}

// Adds one shape to the running totals. The flag is only raised here and never lowered, so one
// excess ends the whole page.
void Composer::held(std::size_t points, std::size_t otherBytes) {
    ++shapes_;
    bytes_ += kShapeBytes + points * sizeof(PagePoint) + otherBytes;
    if (shapes_ > kMaxPageShapes || bytes_ > kMaxPageBytes)
        overBudget_ = true;
}

void Composer::drawEntity(const Entity& e, const Transform& outer, const Rect& clip,
                          const Inherited& from, int depth, bool followViewports) {
    // Counted before the layer test, so hidden entities use up the budget as well; otherwise
    // nested inserts on hidden layers could multiply without limit.
    if (overBudget_ || --budget_ < 0) {
        overBudget_ = true;
        return;
    }
    const std::string& layer = effectiveLayer(e, from);
    // A frozen layer hides a block reference with all it holds; a layer that is off or
    // not plotted hides only the reference's layer-0 entities, which take its layer.
    const bool reference = e.type() == EntityType::Insert || e.type() == EntityType::Dimension;
    if (layerState(e.layer).frozen || layerState(layer).frozen ||
        (!reference && !layerState(layer).visible))
        return;
    const int colour = resolvedColour(e, from);
    const Transform t = outer.after(objectTransform(e));
    // Blocks and parts pass their linetype on to what they hold.
    const bool dashed = takesLinetype(e);
    // A reference or group resolves dashes for its children even when its own pen stays solid.
    const Dashes dashes =
        dashed || reference || e.type() == EntityType::Parts ? resolvedDashes(e, from) : Dashes{};
    const Pen pen{colour, strokeMm(e, from), dashed ? pagePattern(dashes, t) : LinePattern{}};
    // The list sizes before drawing tell stamp which shapes this entity added.
    const Marks before = marks();
    drawKind(e, outer, t, clip, {&layer, colour, pen.widthMm, dashes}, depth, followViewports, pen);
    stamp(before);
}

void Composer::stamp(const Marks& before) {
    auto stampFrom = [this](auto& shapes, std::size_t from) {
        bool any = false;
        // The lists can be shorter than before, because a nested drawSpace empties the page when
        // the budget runs out.
        for (std::size_t k = std::min(from, shapes.size()); k < shapes.size(); ++k)
            if (shapes[k].order == 0) {
                shapes[k].order = order_ + 1;
                any = true;
            }
        return any;
    };
    bool any = stampFrom(page_.fills, before.fills);
    // The call stands before the "or" so that it runs even when any is already true; the other way
    // round, later lists would stay unnumbered.
    any = stampFrom(page_.polylines, before.polylines) || any;
    any = stampFrom(page_.arcs, before.arcs) || any;
    any = stampFrom(page_.texts, before.texts) || any;
    if (any)
        ++order_;
}

// Takes both transforms: drawOutlines and drawWidePolyline get outer along with the entity, while
// the other methods get t, which already includes the object's own transform.
void Composer::drawKind(const Entity& e, const Transform& outer, const Transform& t,
                        const Rect& clip, const Inherited& inherits, int depth,
                        bool followViewports, const Pen& pen) {
    const int colour = pen.colour;
    switch (e.type()) {
    case EntityType::Insert:
        drawInsert(e, *e.get<Insert>(), t, clip, inherits, depth);
        break;
    case EntityType::Dimension:
        drawDimension(e, *e.get<Dimension>(), t, clip, inherits, depth);
        break;
    case EntityType::Parts:
        for (const Entity& part : e.get<Parts>()->entities)
            drawEntity(part, t, clip, inherits, depth + 1, false);
        break;
    case EntityType::Text:
        drawText(*e.get<Text>(), e.get<Text>()->text, t, clip, colour);
        break;
    case EntityType::AttDef:
        if (depth == 0) // definitions inside blocks are hidden
            drawText(*e.get<AttDef>(), e.get<AttDef>()->tag, t, clip, colour);
        break;
    case EntityType::MText:
        drawMText(*e.get<MText>(), t, clip, colour);
        for (const MText& column : e.get<MText>()->columns)
            drawMText(column, t, clip, colour);
        if (e.readAs == ReadAs::Tolerance)
            drawFrameAround(*e.get<MText>(), t, clip, pen);
        break;
    case EntityType::Solid:
        drawSolid(*e.get<Solid>(), t, clip, colour);
        break;
    case EntityType::Trace:
        drawSolid(*e.get<Trace>(), t, clip, colour);
        break;
    case EntityType::Hatch:
        // drawHatch, like drawArc below, returns false when it leaves the shape to be drawn as
        // outlines.
        if (!drawHatch(*e.get<Hatch>(), t, clip, pen))
            drawOutlines(e, outer, clip, pen);
        break;
    case EntityType::Viewport: {
        const Viewport& vp = *e.get<Viewport>();
        // The contents go before the frame, so the frame gets the later order. A viewport with id
        // 1 shows neither, and one that is not followed still gets its frame.
        if (followViewports && vp.id != 1)
            drawViewport(vp, t, clip);
        if (vp.id != 1)
            drawOutlines(e, outer, clip, pen);
        break;
    }
    case EntityType::Spline:
        drawSpline(*e.get<Spline>(), t, clip, pen);
        break;
    case EntityType::Point:
        drawPoint(*e.get<Point>(), t, clip, pen);
        break;
    case EntityType::Circle:
        if (!drawArc(e.get<Circle>()->center, e.get<Circle>()->radius, 0, 360, t, clip, pen))
            drawOutlines(e, outer, clip, pen);
        break;
    case EntityType::Arc: {
        const Arc& arc = *e.get<Arc>();
        if (!drawArc(arc.center, arc.radius, arc.startAngle, arc.endAngle, t, clip, pen))
            drawOutlines(e, outer, clip, pen);
        break;
    }
    case EntityType::Line:
        if (endless(e))
            drawEndlessLine(*e.get<Line>(), e.readAs == ReadAs::Ray, t, clip, pen);
        else
            drawOutlines(e, outer, clip, pen);
        break;
    case EntityType::LwPolyline:
    case EntityType::Polyline:
        if (e.vertices()->widths.empty())
            drawOutlines(e, outer, clip, pen);
        else
            drawWidePolyline(e, *e.vertices(), outer, clip, pen);
        break;
    default:
        drawOutlines(e, outer, clip, pen);
        break;
    }
}

void Composer::drawInsert(const Entity& e, const Insert& insert, const Transform& t,
                          const Rect& clip, const Inherited& inherited, int depth) {
    // A missing block leaves out the contents, but the attributes below are still drawn.
    if (const Block* block = doc_.findBlock(insert.block))
        forEachInsertCopy(doc_, e, [&](const Transform& placed) {
            drawBlock(*block, t.after(placed), clip, inherited, depth);
        });
    // Attributes take the insert's layer state and colour rules like its other entities.
    const Transform ocs = t.after(ocsTransform(e.extrusion));
    for (const TaggedText& attribute : insert.attributes)
        if (!attribute.invisible)
            drawText(attribute, attribute.text, ocs, clip, inherited.colour);
}

// Ready-made parts win over the named block, the same precedence that DocState::explode uses.
void Composer::drawDimension(const Entity& e, const Dimension& d, const Transform& t,
                             const Rect& clip, const Inherited& inherited, int depth) {
    const Block* block = d.block.empty() ? nullptr : doc_.findBlock(d.block);
    if (!d.parts.empty()) // no picture: the parts made from its definition
        for (const Entity& part : d.parts)
            drawEntity(part, t, clip, inherited, depth + 1, false);
    else if (block)
        drawBlock(*block, t, clip, inherited, depth);
    else // nothing to draw it by: its definition points
        drawOutlines(e, t, clip, {inherited.colour, inherited.strokeMm});
}

void Composer::drawBlock(const Block& block, const Transform& inner, const Rect& clip,
                         const Inherited& inherited, int depth) {
    // A block that contains itself, directly or through others, would recurse without end. The
    // stack holds just the blocks now being drawn, so A may hold B twice side by side, but A
    // inside B inside A stops.
    if (depth >= kMaxInsertDepth ||
        std::find(blockStack_.begin(), blockStack_.end(), &block) != blockStack_.end())
        return;
    blockStack_.push_back(&block);
    for (Handle handle : block.entities)
        if (const Entity* child = doc_.entity(handle))
            drawEntity(*child, inner, clip, inherited, depth + 1, false);
    blockStack_.pop_back();
}

// Shows model space through a paper window. The comparisons are written as negations so that NaN
// sizes are turned away along with zero and negative ones.
void Composer::drawViewport(const Viewport& vp, const Transform& t, const Rect& clip) {
    const Block* model = doc_.modelSpace();
    if (!model || !(vp.viewHeight > 0) || !(vp.height > 0) || !(vp.width > 0))
        return;
    // Paper units per model unit. A height of 200 showing a view height of 1000 gives 0.2; with
    // the view centre at x 500 and the paper centre at x 150, tx is 50 and model x 500 lands on
    // 150.
    const double s = vp.height / vp.viewHeight;
    Transform modelToPaper;
    modelToPaper.a = modelToPaper.d = s;
    modelToPaper.tx = vp.center.x - s * vp.viewCenter.x;
    modelToPaper.ty = vp.center.y - s * vp.viewCenter.y;
    // The page transform may flip an axis, so the corners are sorted again before they are
    // intersected with the outer clip.
    const PagePoint a = toPage(t, {vp.center.x - vp.width / 2, vp.center.y - vp.height / 2});
    const PagePoint b = toPage(t, {vp.center.x + vp.width / 2, vp.center.y + vp.height / 2});
    const Rect inside = intersect(
        clip, {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    if (inside.x0 >= inside.x1 || inside.y0 >= inside.y1)
        return;
    std::vector<Handle> near;
    // With a lookup at hand, only entities near the window are visited. The shown area is in model
    // units and is widened so that a line just outside, whose stroke reaches in, is found too.
    if (source_.modelNear) {
        Box shown;
        const double hw = vp.width / 2 / s, hh = vp.viewHeight / 2;
        shown.add({vp.viewCenter.x - hw, vp.viewCenter.y - hh, 0});
        shown.add({vp.viewCenter.x + hw, vp.viewCenter.y + hh, 0});
        near = source_.modelNear(grownByStroke(shown, t.scale() * s));
    }
    // Layers frozen in this viewport alone are frozen while it is drawn.
    std::vector<std::pair<LayerState*, LayerState>> thawed;
    for (const std::string& name : vp.frozenLayers)
        if (auto it = layers_.find(name); it != layers_.end() && !it->second.frozen) {
            // The state is saved before it is changed. A name listed twice is already frozen the
            // second time and is skipped, so the saved state is the original one.
            thawed.emplace_back(&it->second, it->second);
            it->second.frozen = true;
            it->second.visible = false;
        }
    // Linetypes kept as on the paper leave the viewport's zoom out of their patterns.
    linetypeZoom_ = doc_.psltscale ? s : 1;
    const double outerView = viewHeightMm_;
    viewHeightMm_ = vp.height * t.scale();
    // Viewports inside the model are not followed, so viewport drawing never nests and the zoom
    // can simply go back to 1.
    drawSpace(*model, source_.modelNear ? &near : nullptr, t.after(modelToPaper), inside, false);
    viewHeightMm_ = outerView;
    linetypeZoom_ = 1;
    // Without this the layers would stay frozen for the rest of the page, other viewports
    // included.
    for (auto& [state, before] : thawed)
        *state = before;
}

} // namespace morvane::hosts::cad::plot::front_end
