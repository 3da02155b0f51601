/*
 * Converts between screen pixels and drawing units and decides which entities a click or a dragged
 * window takes. PickScene collects the boxes of the visible entities once, on construction; hit
 * and select first query that index by box, then look closer at the candidates. The drawing must
 * outlive the scene and stay unchanged meanwhile, because handles from the index are looked up in
 * it again. Distances here ignore z.
 */
#include "hosts/cad/qt/pick_geometry.h"

#include "drawing/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane::hosts::cad::qt {
namespace {

// Projects p onto the line and clamps to the segment's ends. For a (0,0), b (10,0), p (13,4), t is
// 1.3, clamped to 1, and the distance is 5. A segment of zero length takes t = 0, which avoids
// dividing by zero.
double segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double pathDistance(const Path& path, const Vec3& p) {
    const auto& pts = path.points;
    // A lone point has no segment for the loop below, so it is measured directly; a path without
    // points stays at infinity.
    if (pts.size() == 1)
        return std::hypot(p.x - pts[0].x, p.y - pts[0].y);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        best = std::min(best, segmentDistance(p, pts[i], pts[i + 1]));
    // With two points the closing segment would only repeat the one already measured.
    if (path.closed && pts.size() > 2)
        best = std::min(best, segmentDistance(p, pts.back(), pts.front()));
    return best;
}

// An entity whose layer is not found counts as visible.
bool visible(const Document& drawing, const Entity& e) {
    const Layer* layer = drawing.layerOf(e);
    return !layer || (layer->on && !layer->frozen);
}

bool inside(const Box& box, const Box& window) {
    return box.min.x >= window.min.x && box.max.x <= window.max.x && box.min.y >= window.min.y &&
           box.max.y <= window.max.y;
}

} // namespace

ScreenPoint toScreen(const ScreenView& view, const Vec3& p) {
    return {(p.x - view.left) * view.scale, (view.top - p.y) * view.scale};
}

Vec3 toDrawing(const ScreenView& view, const ScreenPoint& p) {
    return {view.left + p.x / view.scale, view.top - p.y / view.scale, 0};
}

// The tighter direction sets the scale: a 200 x 100 box in 800 x 600 pixels with margin 50 gives
// min(700/200, 500/100) = 3.5. A box that is a single point keeps scale 1.
ScreenView fitView(const Box& box, double widthPx, double heightPx, double marginPx) {
    if (box.empty())
        return {-widthPx / 2, heightPx / 2, 1};
    const double width = box.max.x - box.min.x, height = box.max.y - box.min.y;
    // At least one pixel of room keeps the scale positive when the margins exceed the window.
    const double roomX = std::max(widthPx - 2 * marginPx, 1.0);
    const double roomY = std::max(heightPx - 2 * marginPx, 1.0);
    double scale = 1;
    if (width > 0 && height > 0)
        scale = std::min(roomX / width, roomY / height);
    else if (width > 0)
        scale = roomX / width;
    else if (height > 0)
        scale = roomY / height;
    const double centreX = (box.min.x + box.max.x) / 2, centreY = (box.min.y + box.max.y) / 2;
    return {centreX - widthPx / 2 / scale, centreY + heightPx / 2 / scale, scale};
}

// Solves toScreen for the new corner. With left 0, scale 1, at.x 100 and factor 2, left becomes
// 100 - 100/2 = 50, and drawing x 100 still lands on pixel 100.
ScreenView zoomAt(const ScreenView& view, const ScreenPoint& at, double factor) {
    const Vec3 fixed = toDrawing(view, at);
    const double scale = view.scale * factor;
    return {fixed.x - at.x / scale, fixed.y + at.y / scale, scale};
}

// A drag straight up or down counts as Inside.
WindowMode windowMode(const ScreenPoint& start, const ScreenPoint& end) {
    return end.x >= start.x ? WindowMode::Inside : WindowMode::Crossing;
}

Box windowBox(const ScreenView& view, const ScreenPoint& a, const ScreenPoint& b) {
    Box box;
    box.add(toDrawing(view, a));
    box.add(toDrawing(view, b));
    return box;
}

double distanceToOutline(const Document& drawing, const Entity& entity, const Vec3& p) {
    double best = std::numeric_limits<double>::infinity();
    forEachPath(drawing, entity, {},
                [&](const Path& path) { best = std::min(best, pathDistance(path, p)); });
    return best;
}

PickScene::PickScene(const Document& drawing, Handle spaceBlock) : drawing_(drawing) {
    std::vector<SpatialIndex::Item> items;
    if (const Block* space = drawing.blockByHandle(spaceBlock))
        for (Handle h : space->entities) {
            const Entity* e = drawing.entity(h);
            if (!e || !visible(drawing, *e))
                continue;
            Box box = boundingBox(drawing, *e);
            if (!box.empty())
                items.push_back({h, box});
        }
    index_.build(std::move(items));
}

// The query covers a square, so its corners reach beyond the tolerance: at tolerance 5 a point 4
// off in both directions is found but lies 5.66 away and is refused below.
std::optional<Handle> PickScene::hit(const Vec3& p, double tolerance) const {
    Box near;
    near.add({p.x - tolerance, p.y - tolerance, 0});
    near.add({p.x + tolerance, p.y + tolerance, 0});
    std::optional<Handle> nearest;
    double best = tolerance;
    for (auto i : index_.query(near)) {
        const Handle h = index_.items()[i].handle;
        const double d = distanceToOutline(drawing_, *drawing_.entity(h), p);
        // Equality lets an outline exactly at the tolerance count, and gives a tie to the entity
        // the query returns later.
        if (d <= best) {
            best = d;
            nearest = h;
        }
    }
    return nearest;
}

std::vector<Handle> PickScene::select(const Box& window, WindowMode mode) const {
    std::vector<Handle> taken;
    for (auto i : index_.query(window)) {
        const auto& item = index_.items()[i];
        // A box within the window proves the whole entity is inside. For crossing, overlapping
        // boxes are not enough: a diagonal line can miss a window that lies in a corner of its
        // box.
        const bool takes =
            mode == WindowMode::Inside
                ? inside(item.box, window)
                : crossesWindow(drawing_, *drawing_.entity(item.handle), item.box, window);
        if (takes)
            taken.push_back(item.handle);
    }
    return taken;
}

// With 3, 5 picked, the handles 5, 7 give 3, 5, 7 when adding and leave 3 when removing. The order
// of the others is kept.
void applyToPicked(std::vector<Handle>& picked, const std::vector<Handle>& handles, bool remove) {
    for (Handle h : handles) {
        auto at = std::find(picked.begin(), picked.end(), h);
        if (remove && at != picked.end())
            picked.erase(at);
        else if (!remove && at == picked.end())
            picked.push_back(h);
    }
}

} // namespace morvane::hosts::cad::qt
