/*
 * Sorts the entities of one block into a uniform grid by bounding box, so that a window is
 * compared only with items in the cells it covers. build() lays out the grid, and query() reads it
 * and returns positions in items_, which handlesMeeting() turns into handles. A box hit is only a
 * candidate: crossesWindow() decides on the real geometry and goes down through inserts by
 * querying the index of each inserted block. query() is const but writes the shared stamp_ and
 * seen_, so two queries on one index must not run at the same time.
 */
#include "drawing/spatial_index.h"

#include "drawing/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane::drawing {
namespace {

constexpr int kMaxCellsPerSide = 1024;
constexpr long kLargeCellCount = 256; // items covering more cells go to the shared list

bool inside(const Vec3& p, const Box& w) {
    return p.x >= w.min.x && p.x <= w.max.x && p.y >= w.min.y && p.y <= w.max.y;
}

// Liang-Barsky: does the segment p-q meet the (possibly flat) rectangle w?
bool segmentMeets(const Vec3& p, const Vec3& q, const Box& w) {
    // t0 to t1 is the part of the segment still inside the sides clipped so far. A negative den
    // raises t0 (entering), a positive one lowers t1 (leaving). For x from 0 to 10 and a window
    // from 4 to 6, the calls clip(-10, -4) and clip(10, 6) leave 0.4 to 0.6, a hit. Touching an
    // edge counts.
    double t0 = 0, t1 = 1;
    double dx = q.x - p.x, dy = q.y - p.y;
    auto clip = [&](double den, double num) {
        // Parallel to this side, so the whole segment is either within it or out. A segment of
        // zero length takes this branch four times and becomes a point test.
        if (den == 0)
            return num >= 0;
        double t = num / den;
        if (den > 0) {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        } else {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        }
        return t0 <= t1;
    };
    return clip(-dx, p.x - w.min.x) && clip(dx, w.max.x - p.x) && clip(-dy, p.y - w.min.y) &&
           clip(dy, w.max.y - p.y);
}

// Tests the outline only: a window lying wholly within a closed path does not meet it. An empty
// path meets nothing.
bool pathMeets(const std::vector<Vec3>& pts, bool closed, const Box& w) {
    if (pts.size() == 1)
        return inside(pts[0], w);
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        if (segmentMeets(pts[k], pts[k + 1], w))
            return true;
    return closed && pts.size() > 2 && segmentMeets(pts.back(), pts.front(), w);
}

bool boxInside(const Box& b, const Box& w) {
    return b.min.x >= w.min.x && b.max.x <= w.max.x && b.min.y >= w.min.y && b.max.y <= w.max.y;
}

} // namespace

namespace {

// The cell of a coordinate; the first for a coordinate that is no number (extents that
// overflow make some).
int cellOf(double offset, double cell, int cells) {
    // Clamped while still a double, because casting a huge value to int is undefined. With cells
    // of 10 and four of them, offset 25 gives cell 2, and offset 40, the far edge, gives 3 instead
    // of 4.
    const double c = std::floor(offset / cell);
    return c >= 0 ? static_cast<int>(std::min(c, static_cast<double>(cells - 1))) : 0;
}

} // namespace

int SpatialIndex::cellX(double x) const {
    return cellOf(x - extents_.min.x, cellW_, nx_);
}

int SpatialIndex::cellY(double y) const {
    return cellOf(y - extents_.min.y, cellH_, ny_);
}

// Handles that find no entity are skipped, so a position in the index can differ from the position
// in block.entities.
SpatialIndex SpatialIndex::of(const Document& drawing, const Block& block) {
    std::vector<Item> items;
    items.reserve(block.entities.size());
    for (Handle h : block.entities)
        if (const Entity* e = drawing.entity(h))
            items.push_back({h, boundingBox(drawing, *e), endless(*e)});
    SpatialIndex index;
    index.build(std::move(items));
    return index;
}

void SpatialIndex::build(std::vector<Item> items) {
    items_ = std::move(items);
    extents_ = Box{};
    for (auto& it : items_)
        extents_.merge(it.box);
    // Stamp 0 means not yet seen; query() raises stamp_ before it marks anything.
    seen_.assign(items_.size(), 0);
    stamp_ = 0;
    large_.clear();
    endless_.clear();
    for (std::uint32_t i = 0; i < items_.size(); ++i)
        if (items_[i].endless)
            endless_.push_back(i);
    if (extents_.empty()) {
        nx_ = ny_ = 1;
        cellStart_.assign(2, 0);
        cellItems_.clear();
        return;
    }
    // Aims at about one item per cell: 10,000 items give 100 by 100 cells.
    int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(items_.size()))), 1,
                          kMaxCellsPerSide);
    nx_ = ny_ = side;
    double w = extents_.max.x - extents_.min.x, h = extents_.max.y - extents_.min.y;
    // Extents that are flat or overflow get a cell size of 1, which keeps cellOf() from dividing
    // by zero or infinity.
    cellW_ = w > 0 && std::isfinite(w / nx_) ? w / nx_ : 1;
    cellH_ = h > 0 && std::isfinite(h / ny_) ? h / ny_ : 1;

    // Two passes: count per cell, then fill (a compact layout for large drawings).
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
    auto forCells = [&](const Box& b, auto&& f) {
        int x0 = cellX(b.min.x), x1 = cellX(b.max.x), y0 = cellY(b.min.y), y1 = cellY(b.max.y);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                f(static_cast<std::size_t>(y) * nx_ + x);
    };
    auto isLarge = [&](const Box& b) {
        long cells = static_cast<long>(cellX(b.max.x) - cellX(b.min.x) + 1) *
                     (cellY(b.max.y) - cellY(b.min.y) + 1);
        return cells > kLargeCellCount;
    };
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        const Box& b = items_[i].box;
        // An item with an empty box enters neither the grid nor large_; only endless_ can still
        // bring it up.
        if (b.empty())
            continue;
        if (isLarge(b)) {
            large_.push_back(i);
            continue;
        }
        forCells(b, [&](std::size_t c) { ++counts[c]; });
    }
    // Running sums turn counts into ranges: counts 2, 0, 3 give starts 0, 2, 2, 5, and cell c owns
    // the entries from cellStart_[c] up to cellStart_[c + 1]. The extra last element holds the
    // total.
    cellStart_.assign(counts.size(), 0);
    for (std::size_t c = 1; c < counts.size(); ++c)
        cellStart_[c] = cellStart_[c - 1] + counts[c - 1];
    cellItems_.assign(cellStart_.back(), 0);
    // Write positions, one per cell, copied so that cellStart_ stays intact. This pass must skip
    // exactly the items the counting pass skipped, or cells would run into each other.
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        const Box& b = items_[i].box;
        if (b.empty() || isLarge(b))
            continue;
        forCells(b, [&](std::size_t c) { cellItems_[fill[c]++] = i; });
    }
}

std::vector<std::uint32_t> SpatialIndex::query(const Box& window) const {
    // Endless items are returned for every window, even one that misses the extents.
    std::vector<std::uint32_t> out(endless_);
    if (items_.empty() || !window.intersects(extents_))
        return out;
    // When the counter wraps to 0 the old marks are cleared, since they could equal a new stamp
    // and hide items.
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    auto take = [&](std::uint32_t i) {
        if (seen_[i] != stamp_ && items_[i].box.intersects(window)) {
            seen_[i] = stamp_;
            out.push_back(i);
        }
        // Marked even when the box misses, so an item spanning several cells has its box tested
        // once per query.
        seen_[i] = stamp_;
    };
    for (auto i : large_)
        take(i);
    int x0 = cellX(window.min.x), x1 = cellX(window.max.x);
    int y0 = cellY(window.min.y), y1 = cellY(window.max.y);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            std::size_t c = static_cast<std::size_t>(y) * nx_ + x;
            for (auto k = cellStart_[c]; k < cellStart_[c + 1]; ++k)
                take(cellItems_[k]);
        }
    // Cells yield items in grid order; sorting restores the order of items_.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Handle> SpatialIndex::handlesMeeting(const Box& window) const {
    std::vector<Handle> handles;
    for (auto position : query(window))
        handles.push_back(items_[position].handle);
    return handles;
}

namespace {

bool allStraight(const Vertices& v) {
    return std::all_of(v.bulges.begin(), v.bulges.end(), [](double b) { return b == 0; });
}

std::vector<Vec3> transformed(const std::vector<Vec3>& pts, const Transform& t) {
    std::vector<Vec3> out;
    out.reserve(pts.size());
    for (auto& p : pts)
        out.push_back(t.apply(p));
    return out;
}

// Inverts x' = a*x + c*y + tx, y' = b*x + d*y + ty. With a = d = 2 and tx = 10, inv.a is 0.5 and
// inv.tx is -5, so 14 goes back to 2. On false, inv is left untouched.
bool inverse(const Transform& t, Transform& inv) {
    double det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det))
        return false;
    inv.a = t.d / det;
    inv.b = -t.b / det;
    inv.c = -t.c / det;
    inv.d = t.a / det;
    inv.tx = -(inv.a * t.tx + inv.c * t.ty);
    inv.ty = -(inv.b * t.tx + inv.d * t.ty);
    inv.tz = -t.tz;
    return true;
}

// The crossing test of entities placed by `t` (block coordinates to world), inserts looked at
// through their block's index: only the block's entities near the window are tested.
struct Crossing {
    const Document& drawing;
    const Box& window;
    const BlockIndex& indexOf;
    // The blocks now being descended into; it stops a block that contains itself and limits the
    // depth.
    std::vector<const Block*> stack;

    bool entity(const Entity& e, const Transform& outer) {
        // query() hands over endless children whatever the window, and they are turned down here.
        if (endless(e))
            return false;
        const Transform t = outer.after(objectTransform(e));
        switch (e.type()) {
        case EntityType::Line: {
            const Line& line = *e.get<Line>();
            return segmentMeets(t.apply(line.start), t.apply(line.end), window);
        }
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::AttDef:
        case EntityType::Point: {
            Box b;
            const Point* point = e.get<Point>();
            for (auto& p : point ? std::vector<Vec3>{point->position} : textCorners(drawing, e))
                b.add(t.apply(p));
            return b.intersects(window); // selected by their box
        }
        case EntityType::LwPolyline:
        case EntityType::Polyline:
            // Without bulges the vertices are the path itself; with them the general route through
            // forEachPath() is taken.
            if (allStraight(*e.vertices()))
                return pathMeets(transformed(e.vertices()->points, t), e.vertices()->closed,
                                 window);
            break;
        case EntityType::Insert:
            // insert() looks only at the block's entities, so an insert carrying attributes takes
            // the general route, as does any insert when no indexOf is given.
            if (indexOf && e.get<Insert>()->attributes.empty())
                return insert(e, outer);
            break;
        default:
            break;
        }
        bool hit = false;
        forEachPath(drawing, e, outer, [&](const Path& p) {
            if (!hit)
                hit = pathMeets(p.points, p.closed, window);
        });
        return hit;
    }

    bool insert(const Entity& e, const Transform& outer) {
        const Block* block = drawing.findBlock(e.get<Insert>()->block);
        if (!block || static_cast<int>(stack.size()) >= kMaxInsertDepth ||
            std::find(stack.begin(), stack.end(), block) != stack.end())
            return false;
        bool hit = false;
        forEachInsertCopy(drawing, e, [&](const Transform& placed) {
            hit = hit || copyMeets(*block, outer.after(placed));
        });
        return hit;
    }

    bool copyMeets(const Block& block, const Transform& t) {
        Transform inv;
        if (!inverse(t, inv))
            return false;
        // Under rotation this box is larger than the window: a 2 by 2 window turned by 45 degrees
        // needs about 2.83 by 2.83. That only adds candidates, as entity() tests each against the
        // true window.
        Box local; // the window in block coordinates, as a box around its corners
        for (double x : {window.min.x, window.max.x})
            for (double y : {window.min.y, window.max.y})
                local.add(inv.apply({x, y, 0}));
        // Open in z, so that height cannot rule out a child.
        local.min.z = -std::numeric_limits<double>::infinity();
        local.max.z = std::numeric_limits<double>::infinity();
        stack.push_back(&block);
        // Used again after nested calls that may ask indexOf for other blocks, so the index it
        // refers to must stay valid meanwhile.
        const SpatialIndex& index = indexOf(block);
        bool hit = false;
        for (auto i : index.query(local)) {
            const Entity* child = drawing.entity(index.items()[i].handle);
            if (child && entity(*child, t)) {
                // Leaves by break, not return, so that the block is popped from the stack.
                hit = true;
                break;
            }
        }
        stack.pop_back();
        return hit;
    }
};

} // namespace

// box must be the bounding box of e in the coordinates of w, as it settles the clear cases alone:
// apart from w means no, wholly within w means yes. Only a partial overlap needs the geometry.
bool crossesWindow(const Document& drawing, const Entity& e, const Box& box, const Box& w,
                   const BlockIndex& indexOf) {
    if (!box.intersects(w))
        return false;
    if (boxInside(box, w))
        return true;
    Crossing crossing{drawing, w, indexOf, {}};
    return crossing.entity(e, Transform{});
}

} // namespace morvane::drawing
