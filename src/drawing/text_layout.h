#pragma once
// How texts are laid out: the codes of multiline texts, the special characters of all texts,
// the length of a line as the plot font measures it and where paragraphs wrap. Extents and
// plots share it, so a text's box holds what is plotted of it.

#include "drawing/entity.h"
#include "drawing/model.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvane::drawing {

// Multiline text rows follow each other at this multiple of the text height.
inline constexpr double kLineSpacing = 1.66;

// "%%c", "%%d", "%%p" are the diameter, degree and plus-minus signs; "%%u" and "%%o" toggle
// under- and overlining, which is not drawn. Control characters plot as spaces.
std::string specialCharacters(const std::string& text);

// A line's length in text heights, from the plot font's advances.
double textLength(std::string_view text);

// Where a line of text of height `height` and width factor `widthFactor` reaches, in drawing
// units along its baseline from its start: its advance, and the highest and lowest reach of
// its glyphs (at least the capital height above the baseline and the baseline itself below).
struct LineExtent {
    double length = 0;
    double top = 0;
    double bottom = 0;
};
LineExtent lineExtent(std::string_view text, double height, double widthFactor);

// An oblique angle as texts are slanted: within 85 degrees either way (a drawing's absurd
// angle would lay the glyphs flat), 0 when it is no number.
double usableOblique(double obliqueDeg);

// The box a line of glyphs slanted by `obliqueDeg` (leaning right when positive) covers about
// its start, from `left` to `left + extent.length` along the baseline.
struct TextBox {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};
TextBox slantedBox(const LineExtent& extent, double left, double obliqueDeg);

// A run of a multiline text's row, drawn in one width factor and slant.
struct TextRun {
    std::string text; // special characters replaced
    double x = 0;     // where it starts along the row, from the column's left edge
    double widthFactor = 1;
    double obliqueDeg = 0;
};

struct TextRow {
    std::vector<TextRun> runs;
    TextBox box; // what its glyphs cover, about the column's left edge and the row's baseline
};

// A multiline text as shown, in drawing units along the text from its attachment point: the
// column that the attachment point holds, its paragraphs wrapped at the reference width (when
// it has one) and each placed in the column by its alignment and indents.
struct MTextLayout {
    std::vector<TextRow> rows; // from the top, baselines kLineSpacing heights apart
    double columnLeft = 0;     // the column's left edge from the attachment point
    double columnWidth = 0;
    double top = 0; // the first row's capital line above the attachment point
};

// The text style a text names ("Standard" when it names none), if the drawing has it.
const TextStyle* textStyleOf(const Document& drawing, const std::string& name);

// The layout of a multiline text whose characters start in its style's width factor and
// oblique angle (none: 1 and 0); "\W" and "\Q" change them inline, "\p" codes set the
// alignment ("\pxqc;") and indents ("\pi-2,l2;") of the paragraphs from their own on.
MTextLayout layoutMText(const MText& text, const TextStyle* style);

// The box of a laid-out multiline text about its attachment point, along the text: its
// column's frame and all its glyphs cover.
TextBox mtextBox(const MText& text, const MTextLayout& layout);

} // namespace morvane::drawing
