#pragma once
// A uniform grid over the boxes of one space's entities, so a crossing selection or a plot
// window looks only at the entities near it. Entities spanning many cells sit in one list
// that every query visits. Built for one state of a drawing: rebuild it after entities of the
// space change.

#include "drawing/model.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace morvane::drawing {

class SpatialIndex {
  public:
    struct Item {
        Handle handle;
        Box box; // world coordinates
        // Without end (a construction line): no box, and every query passes it on.
        bool endless = false;
    };

    // The index of a block's entities in drawing order, by their boxes in block coordinates.
    static SpatialIndex of(const Document& drawing, const Block& block);

    // Items keep their order: query results come back as positions into it.
    void build(std::vector<Item> items);
    // Positions of the items whose boxes meet `window` and of the endless ones, ascending.
    std::vector<std::uint32_t> query(const Box& window) const;
    // The handles of the items whose boxes meet `window`, in item order.
    std::vector<Handle> handlesMeeting(const Box& window) const;
    const std::vector<Item>& items() const { return items_; }
    // The box of every item; empty for an empty space.
    const Box& extents() const { return extents_; }

  private:
    int cellX(double x) const;
    int cellY(double y) const;

    std::vector<Item> items_;
    Box extents_;
    int nx_ = 1, ny_ = 1;
    double cellW_ = 1, cellH_ = 1;
    std::vector<std::uint32_t> cellStart_; // nx * ny + 1 offsets into cellItems_
    std::vector<std::uint32_t> cellItems_;
    std::vector<std::uint32_t> large_;
    std::vector<std::uint32_t> endless_;
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t stamp_ = 0;
};

// The index of a block's own entities (boxes in block coordinates), for looking into inserts.
using BlockIndex = std::function<const SpatialIndex&(const Block&)>;

// True when the entity's outline meets the window: a point inside it or a segment crossing it
// (a crossing selection; the window may be a line). Inserts are looked into through
// `blockIndex` when given, else by walking their blocks.
bool crossesWindow(const Document& drawing, const Entity& entity, const Box& entityBox,
                   const Box& window, const BlockIndex& blockIndex = {});

} // namespace morvane::drawing
