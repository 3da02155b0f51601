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
// Entities visited at most for one top-level entity, so blocks that fan out exponentially
// through nested inserts still end.
inline constexpr long kMaxEntitiesWalked = 200000;

// The axes of the object coordinate system of an extrusion direction (the arbitrary-axis
// algorithm), unit vectors in world coordinates; z is the extrusion.
struct Axes {
    Vec3 x, y, z;
};
Axes arbitraryAxes(const Vec3& extrusion);

// The object coordinate system of an extrusion direction, as a transform onto the world's XY
// plane.
Transform ocsTransform(const Vec3& extrusion);

// The entity's own coordinates to its owner's: its object coordinate system for the planar
// kinds, none for the others.
Transform objectTransform(const Entity& entity);

// Block coordinates of the insert's block to the coordinates of the insert's owner, for the
// copy in the given column and row of a multiple insert.
Transform insertTransform(const Document& drawing, const Entity& insert, int column = 0,
                          int row = 0);

// Calls place for the transform of every copy of the block an insert shows (one unless it is
// a multiple insert), at most `limit` of them.
void forEachInsertCopy(const Document& drawing, const Entity& insert,
                       const std::function<void(const Transform&)>& place, long limit = 100000);

// Polyline vertices with their bulges as a point path (arcs as short segments), the closing
// segment's arc included when closed; the first point is not repeated at the end.
std::vector<Vec3> bulgedPath(const Vertices& vertices);

// An ellipse arc in its own plane (its minor axis a quarter turn counter-clockwise from the
// major one), from its start parameter to its end one, which may lie below it: points along it,
// none of the straight pieces between them farther than `tolerance` from it (0: 64 pieces a
// turn).
std::vector<Vec3> ellipseArcPoints(const Ellipse& arc, double tolerance);

// The closed filled arrowhead of leaders: a triangle `size` long with its point at `tip`,
// pointing away from `from`, a sixth of its length wide on either side.
Solid closedArrow(const Vec3& tip, const Vec3& from, double size);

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

// The outline of a text: its four corners, from the plot font's advances and glyphs in the
// text's height, width factor and slant (a multiline text's from its style on). In the text's
// own coordinates (its object coordinate system for TEXT and ATTDEF); nothing for other kinds.
std::vector<Vec3> textCorners(const Text& text);
std::vector<Vec3> textCorners(const MText& text, const TextStyle* style);
std::vector<Vec3> textCorners(const Document& drawing, const Entity& text);

} // namespace morvane::drawing
