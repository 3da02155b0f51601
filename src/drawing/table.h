#pragma once
// A table's grid as its record gives it (row heights, column widths, each cell's span, fill
// and border overrides), and the cell backgrounds and borders it is drawn with where its
// picture block has none.

#include "drawing/entity.h"

#include <array>
#include <vector>

namespace morvane::drawing {

struct TableCell {
    int columns = 1; // a merged cell's span, from its top left corner
    int rows = 1;
    int background = -1; // colour index of its fill; -1: none
    // Top, right, bottom, left: whether each border shows and its colour.
    std::array<bool, 4> borderShown{true, true, true, true};
    std::array<int, 4> borderColour{kColorByBlock, kColorByBlock, kColorByBlock, kColorByBlock};
};

// What a table style says of the borders of a table's cells, in this order: the top, the
// borders between rows, the bottom, the left, the borders between columns, the right.
struct TableBorders {
    std::array<bool, 6> shown{true, true, true, true, true, true};
    std::array<int, 6> colour{kColorByBlock, kColorByBlock, kColorByBlock,
                              kColorByBlock, kColorByBlock, kColorByBlock};
};

struct TableGrid {
    TableBorders borders;             // from its style; the cells' own override them
    Vec3 position;                    // the table's top left corner
    Vec3 direction{1, 0, 0};          // along its rows
    std::vector<double> rowHeights;   // from the top down
    std::vector<double> columnWidths; // from the left
    std::vector<TableCell> cells;     // row by row
};

// The backgrounds of the filled cells, then the borders between cells (none inside a merged
// cell, none where a cell hides it), in world coordinates, on layer "0" by block unless a
// cell gives its own colour.
std::vector<Entity> tableGridParts(const TableGrid& grid);

} // namespace morvane::drawing
