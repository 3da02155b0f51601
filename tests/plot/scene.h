/*
 * Builds a Document in memory. The constructor puts in layer "0" and the model space; later calls
 * append layers, blocks and layouts, and put entities into the block whose handle they are given.
 * The drawing helpers fill one geometry value and end in the Entity overload of add, which gives
 * the handle, records the owner and stores the entity. Handles returned for spaces and blocks
 * serve as owners in later calls, so a block has to exist before anything is drawn in it.
 */
#pragma once
// Small drawings built in memory for plotting tests: a model space, paper layouts, layers,
// blocks and the entities put in them.

#include "hosts/cad/plot/drawing_names.h"

#include <string>

namespace morvane::testing {

using namespace morvane::hosts::cad;

class Scene {
  public:
    Scene() {
        // The drawing helpers use layer "0" unless told otherwise, so it is there from the start.
        layer("0", 7);
        model_ = addSpace("*Model_Space", "Model", 0);
    }

    Document& document() { return doc_; }
    const Layout& modelLayout() const { return *doc_.layoutByHandle(modelLayoutHandle_); }
    Handle model() const { return model_; }

    // Appends without looking for the name, so a second call with the same name adds a second
    // entry.
    Layer& layer(const std::string& name, int colour) {
        doc_.layers.push_back(Layer{name, colour});
        return doc_.layers.back();
    }

    // A paper-space layout; returns its block.
    Handle paperLayout(const std::string& name, int tabOrder) {
        // The number becomes part of the block name: tab 2 gives "*Paper_Space2". Use a different
        // number above 0 for each layout, since addSpace takes 0 as the model layout.
        return addSpace("*Paper_Space" + std::to_string(tabOrder), name, tabOrder);
    }
    // The handle must come from model() or paperLayout(): addSpace links those blocks to a layout,
    // block() does not, and neither lookup is checked here.
    const Layout& layoutOf(Handle space) const {
        return *doc_.layoutByHandle(doc_.blockByHandle(space)->layout);
    }

    Handle block(const std::string& name) {
        Block b;
        b.handle = doc_.newHandle();
        b.name = name;
        doc_.blocks.push_back(b);
        return b.handle;
    }

    // The owner must already be in the document, as the lookup is not checked. The handle is
    // entered both in the owner's list and in the entity, and is returned from the stored entity
    // because e has been moved from.
    Handle add(Handle owner, Entity e) {
        e.handle = doc_.newHandle();
        e.owner = owner;
        doc_.blockByHandle(owner)->entities.push_back(e.handle);
        return doc_.entities.insert(std::move(e)).handle;
    }

    Handle add(Handle owner, Geometry geometry, const std::string& layer = "0",
               int colour = kColorByLayer) {
        Entity e;
        e.geometry = std::move(geometry);
        e.layer = layer;
        e.color = colour;
        return add(owner, std::move(e));
    }

    Handle line(Handle owner, Vec3 a, Vec3 b, const std::string& layer = "0",
                int colour = kColorByLayer) {
        return add(owner, Line{a, b}, layer, colour);
    }

    Handle rectangle(Handle owner, double x0, double y0, double x1, double y1,
                     const std::string& layer = "0", int colour = kColorByLayer) {
        LwPolyline p;
        // The corners run round the outline, and closed supplies the fourth side, so the first
        // point is not repeated.
        p.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        p.closed = true;
        return add(owner, std::move(p), layer, colour);
    }

    // A filled square (a SOLID) from (x0, y0) to (x1, y1).
    Handle solid(Handle owner, double x0, double y0, double x1, double y1,
                 const std::string& layer = "0", int colour = kColorByLayer) {
        // A SOLID takes its last two corners crosswise: top left comes before top right. In
        // outline order the shape would be a bow tie.
        return add(owner, Solid{{{Vec3{x0, y0}, Vec3{x1, y0}, Vec3{x0, y1}, Vec3{x1, y1}}}}, layer,
                   colour);
    }

    // MText and AttDef get their own geometry; any other type falls through to a plain Text.
    Handle text(Handle owner, EntityType type, const std::string& content, Vec3 at, double height,
                const std::string& layer = "0") {
        if (type == EntityType::MText) {
            MText m;
            m.text = content;
            m.position = at;
            m.height = height;
            return add(owner, std::move(m), layer);
        }
        Text t;
        t.text = content;
        t.position = at;
        t.alignPoint = at;
        t.height = height;
        if (type == EntityType::AttDef) {
            AttDef a;
            // Copies the common Text part into the attribute definition; the content then serves
            // as the tag too.
            static_cast<Text&>(a) = t;
            a.tag = content;
            return add(owner, std::move(a), layer);
        }
        return add(owner, std::move(t), layer);
    }

    Handle insert(Handle owner, const std::string& blockName, Vec3 at, double rotation = 0,
                  double scale = 1, const std::string& layer = "0", int colour = kColorByLayer) {
        Insert i;
        i.block = blockName;
        i.position = at;
        i.rotation = rotation;
        i.scale = {scale, scale, scale};
        return add(owner, std::move(i), layer, colour);
    }

  private:
    // Block and layout refer to each other by handle, so both handles are set before the push_back
    // calls copy the two into the document.
    Handle addSpace(const std::string& blockName, const std::string& layoutName, int tabOrder) {
        Block b;
        b.handle = doc_.newHandle();
        b.name = blockName;
        Layout l;
        l.handle = doc_.newHandle();
        l.name = layoutName;
        l.tabOrder = tabOrder;
        l.block = b.handle;
        b.layout = l.handle;
        doc_.blocks.push_back(b);
        doc_.layouts.push_back(l);
        if (tabOrder == 0)
            modelLayoutHandle_ = l.handle;
        return b.handle;
    }

    Document doc_;
    Handle model_ = 0;
    Handle modelLayoutHandle_ = 0;
};

} // namespace morvane::testing
