/*
 * Finds which entities of a space touch a given box without testing every one. The constructor
 * files each entity's position under the grid cells its box covers, or in one shared list when it
 * covers too many. meeting() then tests only the boxes filed under the cells the query covers,
 * plus that list. handles_, boxes_ and the numbers in cells_ share one position, which is also the
 * drawing order.
 */
#include "hosts/cad/plot/space_index.h"

#include "hosts/cad/geometry.h"

#include <algorithm>
#include <cmath>

namespace morvane::hosts::cad::plot {
namespace {

// Entities covering more cells than this are kept in one list that every query checks, so a
// few huge entities do not fill the whole grid.
constexpr long kMaxCellsPerEntity = 64;

} // namespace

SpaceIndex::SpaceIndex(const Document& document, const Block& space) {
    handles_ = space.entities;
    boxes_.reserve(space.entities.size());
    for (Handle handle : space.entities) {
        const Entity* entity = document.entity(handle);
        Box box = entity ? boundingBox(document, *entity) : Box{};
        // An infinite or NaN corner would spoil bounds_ and with it the cell sizes, so such a box
        // counts as empty. It is still stored, to keep boxes_ in step with handles_.
        if (!box.empty() && !(std::isfinite(box.min.x) && std::isfinite(box.min.y) &&
                              std::isfinite(box.max.x) && std::isfinite(box.max.y)))
            box = Box{};
        boxes_.push_back(box);
        bounds_.merge(box);
    }
    if (bounds_.empty())
        return;
    // About one cell per entity: 1000 entities give a 32 by 32 grid.
    const int side = std::clamp(static_cast<int>(std::ceil(std::sqrt(boxes_.size()))), 1, 1024);
    columns_ = rows_ = side;
    // The floor keeps cellRange from dividing by zero when all boxes lie on one vertical or
    // horizontal line.
    cellWidth_ = std::max((bounds_.max.x - bounds_.min.x) / columns_, 1e-9);
    cellHeight_ = std::max((bounds_.max.y - bounds_.min.y) / rows_, 1e-9);
    cells_.resize(static_cast<std::size_t>(columns_) * rows_ + 1); // the last: wide entities
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (boxes_[i].empty())
            continue;
        int x0, y0, x1, y1;
        cellRange(boxes_[i], x0, y0, x1, y1);
        if (static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerEntity) {
            cells_.back().push_back(i);
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                cells_[static_cast<std::size_t>(y) * columns_ + x].push_back(i);
    }
}

// The far edge of bounds_ divides to columns_ or rows_ itself, one past the end; the clamp puts it
// in the last cell.
void SpaceIndex::cellRange(const Box& box, int& x0, int& y0, int& x1, int& y1) const {
    auto column = [&](double x) {
        return std::clamp(static_cast<int>(std::floor((x - bounds_.min.x) / cellWidth_)), 0,
                          columns_ - 1);
    };
    auto row = [&](double y) {
        return std::clamp(static_cast<int>(std::floor((y - bounds_.min.y) / cellHeight_)), 0,
                          rows_ - 1);
    };
    x0 = column(box.min.x);
    x1 = column(box.max.x);
    y0 = row(box.min.y);
    y1 = row(box.max.y);
}

std::vector<Handle> SpaceIndex::meeting(const Box& box) const {
    std::vector<std::size_t> found;
    if (cells_.empty() || !box.intersects(bounds_))
        return {};
    auto take = [&](const std::vector<std::size_t>& cell) {
        for (std::size_t i : cell)
            if (boxes_[i].intersects(box))
                found.push_back(i);
    };
    int x0, y0, x1, y1;
    cellRange(box, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            take(cells_[static_cast<std::size_t>(y) * columns_ + x]);
    take(cells_.back());
    // An entity turns up once per cell it shares with the query. Sorting positions restores
    // drawing order and lets unique drop the repeats.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<Handle> handles;
    handles.reserve(found.size());
    for (std::size_t i : found)
        handles.push_back(handles_[i]);
    return handles;
}

} // namespace morvane::hosts::cad::plot
