/*
 * Builds a drawing document in memory, entity by entity, and hands it out as a document, as DXF
 * text or as a saved file. One target block, kept by its handle, receives each new entity;
 * choosing the model space, a block or a layout moves that target, so the order of calls decides
 * where geometry lands. The shape methods fill in a geometry and pass it on to the shared add
 * steps. Before the document is handed out, a paper layout is supplied if none was made.
 */
#include "support/dxf_builder.h"

#include "drawing/dxf.h"

namespace morvane::drawing {
namespace {

const std::string kModelSpace = "*Model_Space";
const std::string kPaperSpace = "*Paper_Space";

} // namespace

DxfBuilder::DxfBuilder() {
    doc_.layers.push_back(Layer{"0"});
    Block model;
    model.name = kModelSpace;
    model.handle = doc_.newHandle();
    Layout layout;
    layout.name = "Model";
    layout.tabOrder = 0;
    layout.handle = doc_.newHandle();
    layout.block = model.handle;
    // Block and layout point at each other by handle, so both handles must exist before the two
    // are copied into the document.
    model.layout = layout.handle;
    target_ = model.handle;
    doc_.blocks.push_back(model);
    doc_.layouts.push_back(layout);
}

// Calling this again for an existing name overwrites its colour and all three flags, with the
// defaults for arguments left out.
DxfBuilder& DxfBuilder::layer(const std::string& name, int color, bool frozen, bool on,
                              bool plottable) {
    Layer* l = doc_.findLayer(name);
    if (!l) {
        doc_.layers.push_back(Layer{name});
        l = &doc_.layers.back();
        l->handle = doc_.newHandle();
    }
    l->color = color;
    l->frozen = frozen;
    l->on = on;
    l->plottable = plottable;
    return *this;
}

DxfBuilder& DxfBuilder::model() {
    target_ = doc_.modelSpace()->handle;
    return *this;
}

// For a block that already exists only the target changes; the base point passed in is ignored.
DxfBuilder& DxfBuilder::block(const std::string& name, double baseX, double baseY) {
    Block* b = doc_.findBlock(name);
    if (!b) {
        Block nb;
        nb.name = name;
        nb.handle = doc_.newHandle();
        nb.base = {baseX, baseY, 0};
        doc_.blocks.push_back(nb);
        b = &doc_.blocks.back();
    }
    target_ = b->handle;
    return *this;
}

DxfBuilder& DxfBuilder::layout(const std::string& name, int tabOrder) {
    for (auto& l : doc_.layouts)
        if (l.name == name) {
            target_ = l.block;
            return *this;
        }
    Block b;
    // The first paper block has no number and later ones count from 0: *Paper_Space,
    // *Paper_Space0, *Paper_Space1.
    b.name = paperLayouts_ == 0 ? kPaperSpace : kPaperSpace + std::to_string(paperLayouts_ - 1);
    ++paperLayouts_;
    b.handle = doc_.newHandle();
    Layout l;
    l.name = name;
    l.tabOrder = tabOrder;
    l.handle = doc_.newHandle();
    l.block = b.handle;
    b.layout = l.handle;
    target_ = b.handle;
    doc_.blocks.push_back(b);
    doc_.layouts.push_back(l);
    return *this;
}

Block& DxfBuilder::target() {
    return *doc_.blockByHandle(target_);
}

Handle DxfBuilder::add(Entity e) {
    e.handle = doc_.newHandle();
    e.owner = target_;
    // An entity may name a layer not yet defined; it is created here with the default properties.
    if (!doc_.findLayer(e.layer))
        layer(e.layer);
    target().entities.push_back(e.handle);
    // Copied out first, because e is moved from on the next line.
    Handle h = e.handle;
    doc_.entities.insert(std::move(e));
    return h;
}

Handle DxfBuilder::add(Geometry geometry, const std::string& layer) {
    Entity e;
    e.layer = layer;
    e.geometry = std::move(geometry);
    return add(std::move(e));
}

Handle DxfBuilder::polyline(const std::vector<std::pair<double, double>>& points, bool closed,
                            const std::string& layer, double width) {
    LwPolyline p;
    for (auto& [x, y] : points) {
        p.points.push_back({x, y, 0});
        p.bulges.push_back(0);
        // The widths stay empty or match the points one for one.
        if (width > 0)
            p.widths.push_back({width, width});
    }
    p.closed = closed;
    return add(std::move(p), layer);
}

Handle DxfBuilder::rect(double x0, double y0, double x1, double y1, const std::string& layer,
                        double width) {
    return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, layer, width);
}

Handle DxfBuilder::line(double x0, double y0, double x1, double y1, const std::string& layer) {
    return add(Line{{x0, y0, 0}, {x1, y1, 0}}, layer);
}

Handle DxfBuilder::circle(double cx, double cy, double r, const std::string& layer) {
    return add(Circle{{cx, cy, 0}, r}, layer);
}

Handle DxfBuilder::text(double x, double y, double height, const std::string& text,
                        const std::string& layer) {
    Text t;
    t.position = {x, y, 0};
    t.height = height;
    t.text = text;
    return add(std::move(t), layer);
}

Handle DxfBuilder::insert(const std::string& block, double x, double y, double scaleX,
                          double scaleY, double rotationDegrees, const std::string& layer) {
    Insert i;
    i.block = block;
    i.position = {x, y, 0};
    i.scale = {scaleX, scaleY, 1};
    i.rotation = rotationDegrees;
    return add(std::move(i), layer);
}

void DxfBuilder::finish() {
    if (paperLayouts_ == 0) {
        // layout() moves the target, so it is put back and later entities still go where the
        // caller was drawing. A second call adds nothing, as the count is then 1.
        Handle keep = target_;
        layout("Layout1", 1);
        target_ = keep;
    }
}

const Document& DxfBuilder::document() {
    finish();
    return doc_;
}

std::string DxfBuilder::dxf() {
    return formatDxf(document());
}

void DxfBuilder::save(const std::filesystem::path& path) {
    writeDxf(document(), path);
}

} // namespace morvane::drawing
