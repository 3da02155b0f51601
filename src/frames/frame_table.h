#pragma once
// The frame table (Program::FrameBoxes) and the nested-frame filter over it. The items one
// selection returned are entered as boxes; the filter marks every box that lies in another box
// or repeats one, and the caller skips the items so marked. The batch run's scan lines and the
// title-block pick both use these.

namespace morvane::app {
struct FrameTable;
}
namespace morvane::cad {
class SelectionSet;
}

namespace morvane::frames {

// The mark of a box to skip.
inline constexpr double FrameSkipMark = 99;

// Enters the bounding boxes of the set's items, each corner rounded to whole units (halves to
// even), when the set holds 1 to 2999 items; a box that cannot be read is marked. A larger
// selection does not fit: nothing is entered and FrameCount becomes 0, so none of its items is
// marked.
void FillFrameBoxes(app::FrameTable& table, cad::SelectionSet& set);

// Marks the boxes 0 to FrameCount - 1 that lie in another box (a corner strictly inside it, by
// the four corner rules) and, of the boxes left, every repeat of an equal box.
void MarkNestedFrames(app::FrameTable& table);

// Whether item k of the last fill's selection is to be skipped.
bool FrameSkipped(const app::FrameTable& table, int item);

} // namespace morvane::frames
