#include "drawing/text_layout.h"

#include "platform/fonts.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace morvane::drawing {

// Codes of multiline texts: paragraph breaks split lines, formatting codes and grouping
// braces go, stacked fractions read "a/b".
std::vector<std::string> mtextLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '}')
            continue;
        if (c != '\\' || i + 1 == text.size()) {
            lines.back() += c;
            continue;
        }
        const char code = text[++i];
        switch (code) {
        case 'P':
            lines.emplace_back();
            break;
        case '~':
            lines.back() += ' ';
            break;
        case '\\':
        case '{':
        case '}':
            lines.back() += code;
            break;
        case 'S': { // \Sa^b; or \Sa/b; or \Sa#b;
            const std::size_t end = text.find(';', i);
            std::string stack = text.substr(i + 1, end == std::string::npos ? end : end - i - 1);
            std::replace(stack.begin(), stack.end(), '^', '/');
            std::replace(stack.begin(), stack.end(), '#', '/');
            lines.back() += stack;
            i = end == std::string::npos ? text.size() : end;
            break;
        }
        case 'f':
        case 'F':
        case 'H':
        case 'W':
        case 'Q':
        case 'T':
        case 'A':
        case 'C':
        case 'c':
        case 'p': { // codes with a value up to ';'
            const std::size_t end = text.find(';', i);
            i = end == std::string::npos ? text.size() : end;
            break;
        }
        default: // toggles such as \L \l \O \o \K \k
            break;
        }
    }
    return lines;
}

// "%%c", "%%d", "%%p" are the diameter, degree and plus-minus signs; "%%u" and "%%o" toggle
// under- and overlining, which is not drawn. Control characters plot as spaces.
std::string specialCharacters(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x20) { // control characters (caret codes)
            out += ' ';
            continue;
        }
        if (text.compare(i, 2, "%%") != 0 || i + 2 >= text.size()) {
            out += text[i];
            continue;
        }
        switch (std::tolower(static_cast<unsigned char>(text[i + 2]))) {
        case 'c':
            out += "\u00d8";
            break;
        case 'd':
            out += "\u00b0";
            break;
        case 'p':
            out += "\u00b1";
            break;
        case '%':
            out += "%";
            break;
        case 'u':
        case 'o':
            break;
        default:
            out += text.substr(i, 3);
            break;
        }
        i += 2;
    }
    return out;
}

// A line's length in text heights, about: ideographs take a full em of the CJK font, other
// characters (of its Latin faces) three quarters of the height.
double textLength(std::string_view text) {
    double length = 0;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c & 0xc0) == 0x80)
            continue; // a continuation byte of a UTF-8 character
        length += c >= 0xe2 ? platform::EmPerCapHeight : 0.75;
    }
    return length;
}

// A paragraph broken into lines of at most `width` text heights: Chinese between any two
// characters, Latin at spaces (a word longer than the width keeps a line of its own).
std::vector<std::string> wrappedLines(const std::string& paragraph, double width) {
    auto ideograph = [](char c) { return static_cast<unsigned char>(c) >= 0xe2; };
    std::vector<std::string> lines(1);
    double length = 0;
    for (std::size_t i = 0; i < paragraph.size();) {
        std::size_t start = i;
        while (start < paragraph.size() && paragraph[start] == ' ')
            ++start;
        std::size_t end = start;
        if (end < paragraph.size() && ideograph(paragraph[end])) {
            end += static_cast<unsigned char>(paragraph[end]) >= 0xf0 ? 4 : 3;
        } else {
            while (end < paragraph.size() && paragraph[end] != ' ' && !ideograph(paragraph[end]))
                ++end;
        }
        end = std::min(end, paragraph.size());
        std::string_view gap(paragraph.data() + i, start - i);
        const std::string_view word(paragraph.data() + start, end - start);
        if (!lines.back().empty() && !word.empty() &&
            length + textLength(gap) + textLength(word) > width) {
            lines.emplace_back();
            length = 0;
            gap = {};
        }
        lines.back().append(gap).append(word);
        length += textLength(gap) + textLength(word);
        i = end;
    }
    return lines;
}

std::vector<std::string> mtextRows(const MText& text) {
    const double h = text.height > 0 ? text.height : 1;
    std::vector<std::string> rows;
    for (const std::string& paragraph : mtextLines(text.text)) {
        std::string shown = specialCharacters(paragraph);
        if (text.width > 0)
            std::ranges::move(wrappedLines(shown, text.width / h), std::back_inserter(rows));
        else
            rows.push_back(std::move(shown));
    }
    return rows;
}

} // namespace morvane::drawing
