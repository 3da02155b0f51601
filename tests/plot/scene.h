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
        layer("0", 7);
        model_ = addSpace("*Model_Space", "Model", 0);
    }

    Document& document() { return doc_; }
    const Layout& modelLayout() const { return *doc_.layoutByHandle(modelLayoutHandle_); }
    Handle model() const { return model_; }

    Layer& layer(const std::string& name, int colour) {
        doc_.layers.push_back(Layer{name, colour});
        return doc_.layers.back();
    }

    // A paper-space layout; returns its block.
    Handle paperLayout(const std::string& name, int tabOrder) {
        return addSpace("*Paper_Space" + std::to_string(tabOrder), name, tabOrder);
    }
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

    Handle add(Handle owner, Entity e) {
        e.handle = doc_.newHandle();
        e.owner = owner;
        doc_.entities[e.handle] = e;
        doc_.blockByHandle(owner)->entities.push_back(e.handle);
        return e.handle;
    }

    Handle line(Handle owner, Vec3 a, Vec3 b, const std::string& layer = "0",
                int colour = kColorByLayer) {
        Entity e;
        e.type = EntityType::Line;
        e.points = {a, b};
        e.layer = layer;
        e.color = colour;
        return add(owner, e);
    }

    Handle rectangle(Handle owner, double x0, double y0, double x1, double y1,
                     const std::string& layer = "0", int colour = kColorByLayer) {
        Entity e;
        e.type = EntityType::LwPolyline;
        e.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        e.closed = true;
        e.layer = layer;
        e.color = colour;
        return add(owner, e);
    }

    // A filled square (a SOLID) from (x0, y0) to (x1, y1).
    Handle solid(Handle owner, double x0, double y0, double x1, double y1,
                 const std::string& layer = "0", int colour = kColorByLayer) {
        Entity e;
        e.type = EntityType::Solid;
        e.points = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        e.layer = layer;
        e.color = colour;
        return add(owner, e);
    }

    Handle text(Handle owner, EntityType type, const std::string& content, Vec3 at, double height,
                const std::string& layer = "0") {
        Entity e;
        e.type = type;
        e.text = content;
        e.center = at;
        e.height = height;
        e.layer = layer;
        return add(owner, e);
    }

    Handle insert(Handle owner, const std::string& blockName, Vec3 at, double rotation = 0,
                  double scale = 1, const std::string& layer = "0", int colour = kColorByLayer) {
        Entity e;
        e.type = EntityType::Insert;
        e.block = blockName;
        e.center = at;
        e.rotation = rotation;
        e.scale = {scale, scale, scale};
        e.layer = layer;
        e.color = colour;
        return add(owner, e);
    }

  private:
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
