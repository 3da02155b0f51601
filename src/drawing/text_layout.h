#pragma once
// How texts are laid out, about: the codes of multiline texts, the special characters of all
// texts, the length of a line in text heights and where paragraphs wrap. Extents and plots
// share it, so a text's box holds what is plotted of it.

#include "drawing/entity.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvane::drawing {

// Multiline text rows follow each other at this multiple of the text height.
inline constexpr double kLineSpacing = 1.66;

// Codes of multiline texts: paragraph breaks split lines, formatting codes and grouping
// braces go, stacked fractions read "a/b".
std::vector<std::string> mtextLines(const std::string& text);

// "%%c", "%%d", "%%p" are the diameter, degree and plus-minus signs; "%%u" and "%%o" toggle
// under- and overlining, which is not drawn. Control characters plot as spaces.
std::string specialCharacters(const std::string& text);

// A line's length in text heights, about: ideographs take a full em of the CJK font, other
// characters (of its Latin faces) three quarters of the height.
double textLength(std::string_view text);

// A paragraph broken into lines of at most `width` text heights: Chinese between any two
// characters, Latin at spaces (a word longer than the width keeps a line of its own).
std::vector<std::string> wrappedLines(const std::string& paragraph, double width);

// The rows of a multiline text as shown: its paragraphs, special characters replaced,
// wrapped at its reference width when it has one.
std::vector<std::string> mtextRows(const MText& text);

} // namespace morvane::drawing
