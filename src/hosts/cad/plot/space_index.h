#pragma once
// A uniform grid over the boxes of a space's entities, so that plotting a window of a large
// drawing visits only the entities near it. Built for one state of a drawing: rebuild it
// after entities of the space change.

#include "hosts/cad/model.h"

#include <cstddef>
#include <vector>

namespace morvane::hosts::cad::plot {

class SpaceIndex {
  public:
    SpaceIndex(const Document& document, const Block& space);
    // The entities whose box meets `box`, in drawing order. Entities without extent are
    // never returned.
    std::vector<Handle> meeting(const Box& box) const;
    std::size_t size() const { return boxes_.size(); }

  private:
    void cellRange(const Box& box, int& x0, int& y0, int& x1, int& y1) const;

    std::vector<Handle> handles_; // the space's entities in drawing order
    std::vector<Box> boxes_;      // per position; empty for entities without extent
    Box bounds_;
    int columns_ = 1;
    int rows_ = 1;
    double cellWidth_ = 1;
    double cellHeight_ = 1;
    std::vector<std::vector<std::size_t>> cells_;
};

} // namespace morvane::hosts::cad::plot
