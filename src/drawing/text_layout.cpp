#include "drawing/text_layout.h"

#include "drawing/font_metrics.h"
#include "platform/fonts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace morvane::drawing {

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

double textLength(std::string_view text) {
    return measureLine(text).advance * platform::EmPerCapHeight;
}

LineExtent lineExtent(std::string_view text, double height, double widthFactor) {
    const LineMetrics m = measureLine(text);
    const double em = height * platform::EmPerCapHeight;
    return {m.advance * em * widthFactor, std::max(m.top * em, height),
            std::min(m.bottom * em, 0.0)};
}

double usableOblique(double obliqueDeg) {
    return std::isfinite(obliqueDeg) ? std::clamp(obliqueDeg, -85.0, 85.0) : 0;
}

TextBox slantedBox(const LineExtent& extent, double left, double obliqueDeg) {
    const double slant = std::tan(usableOblique(obliqueDeg) * std::numbers::pi / 180.0);
    const double right = left + extent.length;
    return {std::min(left + extent.bottom * slant, left + extent.top * slant), extent.bottom,
            std::max(right + extent.top * slant, right + extent.bottom * slant), extent.top};
}

const TextStyle* textStyleOf(const Document& drawing, const std::string& name) {
    return drawing.findTextStyle(name.empty() ? "Standard" : name);
}

namespace {

// How the characters of a multiline text are drawn from where a code sets it on.
struct CharacterFormat {
    double widthFactor = 1;
    double obliqueDeg = 0;
    bool operator==(const CharacterFormat&) const = default;
};

enum class Alignment { ByAttachment, Left, Center, Right, Justified };

// A paragraph's alignment and its indents in text heights: the first row's from the left
// indent, the others' from the column's left edge and the right one from its right edge.
struct ParagraphFormat {
    Alignment align = Alignment::ByAttachment;
    double first = 0;
    double left = 0;
    double right = 0;
};

struct Span {
    std::string text;
    CharacterFormat format;
};

struct Paragraph {
    std::vector<Span> spans;
    ParagraphFormat format;
};

// A number at the start of `s` ("0.7", "-2", "+3"), or `fallback` when none.
double numberAt(std::string_view s, double fallback) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && std::isfinite(value) ? value : fallback;
}

// "\W0.7;" sets the width factor, "\W1.5x;" multiplies it.
double widthFactorCode(std::string_view value, double current) {
    const bool relative = !value.empty() && (value.back() == 'x' || value.back() == 'X');
    const double v = std::abs(numberAt(value, relative ? 1 : current));
    const double factor = relative ? current * v : v;
    return factor > 0 ? factor : current;
}

// The paragraph codes of "\p": "x" first, then comma-separated "i" (first-row indent), "l"
// and "r" (left and right indents), "q" with l, c, r, j or d (the alignment), each back to
// its default with "*"; tab stops and line spacing are left as they are.
void paragraphCode(std::string_view value, ParagraphFormat& format) {
    if (!value.empty() && value.front() == 'x')
        value.remove_prefix(1);
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view item = value.substr(0, comma);
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
        if (item.empty())
            continue;
        const std::string_view rest = item.substr(1);
        const char code = item.front();
        double* indent = code == 'i'   ? &format.first
                         : code == 'l' ? &format.left
                         : code == 'r' ? &format.right
                                       : nullptr;
        if (indent) {
            *indent = rest == "*" ? 0 : numberAt(rest, *indent);
        } else if (code == 'q' && !rest.empty()) {
            const char q = rest.front();
            format.align = q == 'l'               ? Alignment::Left
                           : q == 'c'             ? Alignment::Center
                           : q == 'r'             ? Alignment::Right
                           : q == 'j' || q == 'd' ? Alignment::Justified
                           : q == '*'             ? Alignment::ByAttachment
                                                  : format.align;
        }
    }
}

// The paragraphs of a multiline text with their formats. Grouping braces keep what is set
// inside them to themselves; a paragraph code sets its own paragraph and those after it.
std::vector<Paragraph> paragraphs(const std::string& text, const CharacterFormat& initial) {
    struct Scope {
        CharacterFormat characters;
        ParagraphFormat paragraphs;
    };
    std::vector<Scope> scopes{{initial, {}}};
    std::vector<Paragraph> out(1);
    auto append = [&](std::string_view s) {
        Paragraph& p = out.back();
        if (p.spans.empty() || !(p.spans.back().format == scopes.back().characters))
            p.spans.push_back({{}, scopes.back().characters});
        p.spans.back().text += s;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            scopes.push_back(scopes.back());
            continue;
        }
        if (c == '}') {
            if (scopes.size() > 1)
                scopes.pop_back();
            continue;
        }
        if (c != '\\' || i + 1 == text.size()) {
            append(std::string_view(&text[i], 1));
            continue;
        }
        const char code = text[++i];
        // A code's value runs up to ';'.
        auto value = [&] {
            const std::size_t end = text.find(';', i);
            const std::string_view v =
                std::string_view(text).substr(i + 1, end == std::string::npos ? end : end - i - 1);
            i = end == std::string::npos ? text.size() : end;
            return v;
        };
        switch (code) {
        case 'P':
            out.push_back({{}, scopes.back().paragraphs});
            break;
        case '~':
            append(" ");
            break;
        case '\\':
        case '{':
        case '}':
            append(std::string_view(&text[i], 1));
            break;
        case 'S': { // \Sa^b; or \Sa/b; or \Sa#b;
            std::string stack(value());
            std::replace(stack.begin(), stack.end(), '^', '/');
            std::replace(stack.begin(), stack.end(), '#', '/');
            append(stack);
            break;
        }
        case 'W': {
            CharacterFormat& f = scopes.back().characters;
            f.widthFactor = widthFactorCode(value(), f.widthFactor);
            break;
        }
        case 'Q':
            scopes.back().characters.obliqueDeg =
                usableOblique(numberAt(value(), scopes.back().characters.obliqueDeg));
            break;
        case 'p':
            paragraphCode(value(), scopes.back().paragraphs);
            out.back().format = scopes.back().paragraphs;
            break;
        case 'f':
        case 'F':
        case 'H':
        case 'T':
        case 'A':
        case 'C':
        case 'c': // codes with a value up to ';'
            value();
            break;
        default: // toggles such as \L \l \O \o \K \k
            break;
        }
    }
    return out;
}

bool ideograph(char32_t c) {
    return c >= 0x2e80;
}

// One character of a paragraph as laid out.
struct Placed {
    const Span* span;
    char32_t character;
    std::size_t begin, length; // its bytes in the span's text
    double advance, top, bottom;
    bool space;
    double x = 0;
};

// A paragraph's characters, measured in their span's width factor.
std::vector<Placed> measured(const Paragraph& p, std::vector<Span>& shown, double h) {
    shown.clear();
    for (const Span& s : p.spans)
        shown.push_back({specialCharacters(s.text), s.format});
    std::vector<Placed> out;
    const double em = h * platform::EmPerCapHeight;
    for (const Span& s : shown)
        for (const CharacterMetrics& m : measureCharacters(s.text))
            out.push_back({&s, m.character, m.begin, m.length,
                           m.box.advance * em * s.format.widthFactor, m.box.top * em,
                           m.box.bottom * em, m.character == ' '});
    return out;
}

// The rows of a paragraph as ranges of its characters, broken to fit `first` on the first row
// and `others` on the rest (0: no limit): Chinese between any two characters, Latin at spaces
// (a word longer than the row keeps a row of its own). A break drops the spaces at it.
std::vector<std::pair<std::size_t, std::size_t>> broken(const std::vector<Placed>& chars,
                                                        double first, double others) {
    std::vector<std::pair<std::size_t, std::size_t>> rows{{0, 0}};
    double length = 0;
    for (std::size_t i = 0; i < chars.size();) {
        std::size_t start = i;
        double gap = 0;
        while (start < chars.size() && chars[start].space)
            gap += chars[start++].advance;
        std::size_t end = start;
        double word = 0;
        if (end < chars.size() && ideograph(chars[end].character)) {
            word = chars[end++].advance;
        } else {
            while (end < chars.size() && !chars[end].space && !ideograph(chars[end].character))
                word += chars[end++].advance;
        }
        const double limit = rows.size() == 1 ? first : others;
        if (limit > 0 && rows.back().second > rows.back().first && end > start &&
            length + gap + word > limit + 1e-9) {
            rows.push_back({start, end});
            length = word;
        } else {
            rows.back().second = end;
            length += gap + word;
        }
        i = end;
    }
    return rows;
}

} // namespace

MTextLayout layoutMText(const MText& text, const TextStyle* style) {
    const double h = text.height > 0 ? text.height : 1;
    const CharacterFormat initial{style && style->widthFactor > 0 ? style->widthFactor : 1,
                                  style ? usableOblique(style->oblique) : 0};
    const std::vector<Paragraph> source = paragraphs(text.text, initial);
    const int column = (std::clamp(text.attachment, 1, 9) - 1) % 3;
    const Alignment byAttachment = column == 0   ? Alignment::Left
                                   : column == 1 ? Alignment::Center
                                                 : Alignment::Right;
    // Every row of every paragraph: its characters, where it starts and how long it runs.
    struct Row {
        std::size_t paragraph, from, to;
        double start, length;
        bool last;
    };
    std::vector<std::vector<Span>> shown(source.size());
    std::vector<std::vector<Placed>> chars(source.size());
    std::vector<Row> rows;
    double widest = 0;
    for (std::size_t p = 0; p < source.size(); ++p) {
        const ParagraphFormat& f = source[p].format;
        chars[p] = measured(source[p], shown[p], h);
        const double first = (f.left + f.first) * h, left = f.left * h, right = f.right * h;
        auto limit = [&](double start) {
            return text.width > 0 ? std::max(text.width - start - right, 1e-9) : 0.0;
        };
        const auto ranges = broken(chars[p], limit(first), limit(left));
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            // Spaces that end a row take no room in it.
            std::size_t end = ranges[r].second;
            while (end > ranges[r].first && chars[p][end - 1].space)
                --end;
            double length = 0;
            for (std::size_t k = ranges[r].first; k < end; ++k)
                length += chars[p][k].advance;
            const double start = r == 0 ? first : left;
            rows.push_back(
                {p, ranges[r].first, ranges[r].second, start, length, r + 1 == ranges.size()});
            widest = std::max(widest, start + length + right);
        }
    }
    MTextLayout layout;
    layout.columnWidth = text.width > 0 ? text.width : widest;
    layout.columnLeft = -layout.columnWidth * column / 2;
    const double total = h * (1 + kLineSpacing * (rows.size() - 1));
    const int band = (std::clamp(text.attachment, 1, 9) - 1) / 3;
    layout.top = band == 0 ? 0 : band == 1 ? total / 2 : total;
    for (const Row& row : rows) {
        const ParagraphFormat& f = source[row.paragraph].format;
        const Alignment align = f.align == Alignment::ByAttachment ? byAttachment : f.align;
        const double room = layout.columnWidth - f.right * h - row.start - row.length;
        double x = row.start;
        if (align == Alignment::Right)
            x += room;
        else if (align == Alignment::Center)
            x += room / 2;
        // A justified row but the paragraph's last spreads its room over its spaces.
        std::vector<Placed>& placed = chars[row.paragraph];
        double spread = 0;
        if (align == Alignment::Justified && !row.last && text.width > 0 && room > 0) {
            const auto spaces = std::count_if(placed.begin() + row.from, placed.begin() + row.to,
                                              [](const Placed& c) { return c.space; });
            spread = spaces > 0 ? room / spaces : 0;
        }
        TextRow out;
        bool any = false;
        bool split = true;
        for (std::size_t k = row.from; k < row.to; ++k) {
            Placed& c = placed[k];
            c.x = x;
            x += c.advance + (c.space ? spread : 0);
            if (split || out.runs.empty() || placed[k - 1].span != c.span)
                out.runs.push_back(
                    {{}, c.x, c.span->format.widthFactor, c.span->format.obliqueDeg});
            split = c.space && spread > 0;
            out.runs.back().text.append(c.span->text, c.begin, c.length);
            const TextBox glyph =
                slantedBox({c.advance, std::max(c.top, h), std::min(c.bottom, 0.0)}, c.x,
                           c.span->format.obliqueDeg);
            out.box = any ? TextBox{std::min(out.box.x0, glyph.x0), std::min(out.box.y0, glyph.y0),
                                    std::max(out.box.x1, glyph.x1), std::max(out.box.y1, glyph.y1)}
                          : glyph;
            any = true;
        }
        if (!any)
            out.box = {x, 0, x, h};
        layout.rows.push_back(std::move(out));
    }
    return layout;
}

TextBox mtextBox(const MText& text, const MTextLayout& layout) {
    const double h = text.height > 0 ? text.height : 1;
    const double total =
        h * (1 + kLineSpacing * (std::max<std::size_t>(layout.rows.size(), 1) - 1));
    TextBox box{layout.columnLeft, layout.top - total, layout.columnLeft + layout.columnWidth,
                layout.top};
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const TextRow& row = layout.rows[i];
        if (row.runs.empty())
            continue;
        const double baseline = layout.top - h - i * kLineSpacing * h;
        box = {std::min(box.x0, layout.columnLeft + row.box.x0),
               std::min(box.y0, baseline + row.box.y0),
               std::max(box.x1, layout.columnLeft + row.box.x1),
               std::max(box.y1, baseline + row.box.y1)};
    }
    return box;
}

} // namespace morvane::drawing
