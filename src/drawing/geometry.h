#pragma once
// Entity geometry in world coordinates: the insert transform, outlines as point paths, and
// bounding boxes. Nested inserts are followed to a bounded depth and a block that inserts
// itself is cut off, so no drawing makes these loop.

#include "drawing/model.h"

#include <functional>
#include <vector>

namespace morvane::drawing {

// Deepest insert nesting followed; deeper levels are ignored.
inline constexpr int kMaxInsertDepth = 64;

// Block coordinates of the insert's block to the coordinates of the insert's owner.
Transform insertTransform(const Document& drawing, const Entity& insert);

// One outline of an entity: points in order, closed when the last joins the first.
struct Path {
    std::vector<Vec3> points;
    bool closed = false;
};

// Calls sink for every outline of the entity under `toWorld`, inserts expanded through their
// blocks. Arcs, circles, ellipses, bulges and splines come as short segments; texts as their
// box outline.
void forEachPath(const Document& drawing, const Entity& entity, const Transform& toWorld,
                 const std::function<void(const Path&)>& sink);

// The box of the entity under `toWorld` (inserts: their block's entities transformed). Empty
// for an entity without extent (an insert of an empty or missing block).
Box boundingBox(const Document& drawing, const Entity& entity, const Transform& toWorld = {});

// The box of every entity of a block (a space's extents).
Box blockExtents(const Document& drawing, const Block& block);

// The outline of a text: its four corners, estimated from height, width factor and the
// characters (wide characters count one height, others 0.6).
std::vector<Vec3> textCorners(const Entity& text);

} // namespace morvane::drawing
