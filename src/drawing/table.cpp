// A table's cells lie from its top left corner along its direction, rows downwards; a cell
// spanning several rows or columns covers the cells under it, whose own borders inside it do
// not show.

#include "drawing/table.h"

#include <algorithm>
#include <cmath>

namespace morvane::drawing {
namespace {

enum Side { Top, Right, Bottom, Left };

class GridBuilder {
  public:
    explicit GridBuilder(const TableGrid& grid)
        : grid_(grid), rows_(static_cast<int>(grid.rowHeights.size())),
          columns_(static_cast<int>(grid.columnWidths.size())) {
        const double length = std::hypot(grid.direction.x, grid.direction.y);
        ux_ = length > 0 ? grid.direction.x / length : 1;
        uy_ = length > 0 ? grid.direction.y / length : 0;
        ys_.push_back(0);
        for (double h : grid.rowHeights)
            ys_.push_back(ys_.back() + (std::isfinite(h) ? std::max(h, 0.0) : 0));
        xs_.push_back(0);
        for (double w : grid.columnWidths)
            xs_.push_back(xs_.back() + (std::isfinite(w) ? std::max(w, 0.0) : 0));
        // Each place's cell: its own, or the merged cell covering it.
        owner_.resize(static_cast<std::size_t>(rows_) * columns_);
        for (int k = 0; k < rows_ * columns_; ++k)
            owner_[k] = k;
        for (int k = 0; k < rows_ * columns_ && k < static_cast<int>(grid.cells.size()); ++k) {
            const TableCell& c = grid.cells[k];
            const int row = k / columns_, column = k % columns_;
            if (owner_[k] != k || (c.rows <= 1 && c.columns <= 1))
                continue;
            for (int r = row; r < std::min(rows_, row + std::max(c.rows, 1)); ++r)
                for (int q = column; q < std::min(columns_, column + std::max(c.columns, 1)); ++q)
                    owner_[r * columns_ + q] = k;
        }
    }

    std::vector<Entity> build() {
        if (rows_ == 0 || columns_ == 0)
            return {};
        for (int k = 0; k < rows_ * columns_; ++k)
            if (owner_[k] == k)
                fill(k);
        for (int b = 0; b <= rows_; ++b) // the borders along the rows
            for (int q = 0; q < columns_; ++q)
                edge(b > 0 ? at(b - 1, q) : -1, Bottom, b < rows_ ? at(b, q) : -1, Top,
                     b == 0       ? 0
                     : b == rows_ ? 2
                                  : 1,
                     point(xs_[q], ys_[b]), point(xs_[q + 1], ys_[b]));
        for (int b = 0; b <= columns_; ++b) // and across them
            for (int r = 0; r < rows_; ++r)
                edge(b > 0 ? at(r, b - 1) : -1, Right, b < columns_ ? at(r, b) : -1, Left,
                     b == 0          ? 3
                     : b == columns_ ? 5
                                     : 4,
                     point(xs_[b], ys_[r]), point(xs_[b], ys_[r + 1]));
        return std::move(parts_);
    }

  private:
    // The cell shown at a place: the merged cell covering it, else its own.
    int at(int row, int column) const { return owner_[row * columns_ + column]; }
    // A cell by its place (a default cell where the record has fewer; none for -1).
    const TableCell* cell(int k) const {
        return k < 0                                      ? nullptr
               : k < static_cast<int>(grid_.cells.size()) ? &grid_.cells[k]
                                                          : &plain_;
    }
    Vec3 point(double x, double y) const {
        const Vec3& o = grid_.position;
        return {o.x + ux_ * x + uy_ * y, o.y + uy_ * x - ux_ * y, o.z};
    }
    Entity& add(Geometry geometry, int colour) {
        Entity& e = parts_.emplace_back();
        e.color = colour;
        e.lineweight = kLineweightByBlock;
        e.geometry = std::move(geometry);
        return e;
    }
    void fill(int k) {
        if (k >= static_cast<int>(grid_.cells.size()) || grid_.cells[k].background < 0)
            return;
        const TableCell& c = grid_.cells[k];
        const int row = k / columns_, column = k % columns_;
        const int lastRow = std::min(rows_, row + std::max(c.rows, 1));
        const int lastColumn = std::min(columns_, column + std::max(c.columns, 1));
        const double x0 = xs_[column], x1 = xs_[lastColumn], y0 = ys_[row], y1 = ys_[lastRow];
        Solid s;
        s.corners = {point(x0, y0), point(x1, y0), point(x0, y1), point(x1, y1)};
        add(s, std::clamp(c.background, 0, 256));
    }
    // The border between two places (none at the table's edge), `styled` as the style's
    // border of that kind: drawn unless both are one merged cell, the style hides it or
    // either side does, in the colour the cell below or right gives it, else the other, else
    // the style's.
    void edge(int beforeAt, Side beforeSide, int afterAt, Side afterSide, int styled, const Vec3& a,
              const Vec3& b) {
        if (beforeAt == afterAt || !grid_.borders.shown[styled])
            return;
        const TableCell *before = cell(beforeAt), *after = cell(afterAt);
        if ((before && !before->borderShown[beforeSide]) ||
            (after && !after->borderShown[afterSide]))
            return;
        int colour = after ? after->borderColour[afterSide] : kColorByBlock;
        if (colour == kColorByBlock && before)
            colour = before->borderColour[beforeSide];
        if (colour == kColorByBlock)
            colour = grid_.borders.colour[styled];
        if (!(a == b))
            add(Line{a, b}, colour);
    }

    const TableGrid& grid_;
    int rows_, columns_;
    double ux_ = 1, uy_ = 0;
    std::vector<double> xs_, ys_;
    std::vector<int> owner_;
    TableCell plain_;
    std::vector<Entity> parts_;
};

} // namespace

std::vector<Entity> tableGridParts(const TableGrid& grid) {
    // A grid too large to be a table of a drawing is not drawn cell by cell.
    constexpr std::size_t kMaxCells = 1 << 16;
    if (grid.rowHeights.size() * grid.columnWidths.size() > kMaxCells)
        return {};
    return GridBuilder(grid).build();
}

} // namespace morvane::drawing
