#pragma once
// The measure of the font texts are plotted in (platform::CjkFont), read from the font file
// itself: the advance of each character and how far its glyph reaches above and below the
// baseline, unhinted, as a PDF page lays the glyphs out. Extents, wrapping and the plotter's
// alignment all measure with it, so a text's box holds what is drawn of it. When the font
// cannot be found or read, the measure is an estimate (ideographs an em, others half an em).

#include <cstddef>
#include <string_view>
#include <vector>

namespace morvane::drawing {

// The code point that starts at `at` in UTF-8 text, `at` moved past it; a stray byte reads as
// itself.
char32_t nextCharacter(std::string_view utf8, std::size_t& at);

// A line of text measured in ems of the font: its advance, the highest reach of its glyphs
// above the baseline and the lowest below it (negative downwards; the slight overshoot of
// round letters does not count). Characters are taken one
// glyph each, without kerning, as the plotter draws them; a character the font lacks takes
// its missing-glyph box.
struct LineMetrics {
    double advance = 0;
    double top = 0;
    double bottom = 0;
};
LineMetrics measureLine(std::string_view utf8);

// Each character of a line measured alone: where its bytes lie in the line and its box.
struct CharacterMetrics {
    char32_t character = 0;
    std::size_t begin = 0;
    std::size_t length = 0;
    LineMetrics box;
};
std::vector<CharacterMetrics> measureCharacters(std::string_view utf8);

} // namespace morvane::drawing
