/*
 * Tests drawing entities against a selection filter given as parallel lists of group codes and
 * values, with wildcard patterns for type, layer and layout names. SelectionFilter::parse builds a
 * tree of nodes whose leaves each hold a pattern that compile has already turned into alternatives
 * of tokens. To test an entity, matches walks that tree, and at each leaf it reaches, matchTokens
 * runs the tokens over the name. Malformed filters throw FilterError during parsing, so matching
 * relies on the tree shape that parse has checked.
 */
#include "drawing/filter.h"
#include "platform/text_case.h"

#include <cctype>
#include <optional>

namespace morvane::drawing {
namespace {

// The code point at byte i of UTF-8 text, and its length in bytes (a byte that starts no
// whole sequence stands for itself).
char32_t codePointAt(std::string_view s, std::size_t i, std::size_t& len) {
    unsigned char c = s[i];
    // The high bits of the lead byte give the length: 110 means two bytes, 1110 three, 11110 four.
    // Anything else counts as one, so len is never 0 and a loop advancing by it always ends.
    len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size())
        len = 1;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives E9.
    char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (std::size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0, len = 0; i < s.size(); i += len)
        out.push_back(codePointAt(s, i, len));
    return out;
}

// Only ASCII letters lose their case; any other code point has to match exactly.
char32_t fold(char32_t c) {
    return c < 128 ? static_cast<char32_t>(std::tolower(c)) : c;
}
bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool isAlpha(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One pattern element, taking exactly one code point unless it is a Star. `ch` has meaning for
// Literal only.
struct Token {
    enum Kind { Literal, Any, Star, Digit, Alpha, Other, Set } kind = Literal;
    char32_t ch = 0;
    bool negated = false;                              // Set
    std::vector<std::pair<char32_t, char32_t>> ranges; // Set
    bool matches(char32_t c) const {
        switch (kind) {
        case Literal:
            return fold(c) == fold(ch);
        case Any:
            return true;
        case Digit:
            return isDigit(c);
        case Alpha:
            return isAlpha(c);
        case Other:
            return !isDigit(c) && !isAlpha(c);
        case Set: {
            bool in = false;
            // The character and both ends are folded, so [A-C] takes "b".
            for (auto [lo, hi] : ranges)
                in |= fold(c) >= fold(lo) && fold(c) <= fold(hi);
            return in != negated;
        }
        // matchTokens handles a star before it would call this.
        case Star:
            return false;
        }
        return false;
    }
};

struct Alternative {
    bool negated = false;
    std::vector<Token> tokens;
};

// "~A*,B?" gives a negated alternative of Literal A and Star, then a plain one of Literal B and
// Any. An empty pattern still gives one alternative, without tokens, which matches only empty
// text.
std::vector<Alternative> compile(const std::u32string& p) {
    std::vector<Alternative> alts(1);
    std::size_t i = 0;
    bool atStart = true;
    while (i < p.size()) {
        char32_t c = p[i];
        auto& alt = alts.back();
        if (c == ',') {
            alts.emplace_back();
            atStart = true;
            ++i;
            continue;
        }
        // A tilde negates only as the first character of an alternative with something after it.
        // Alone it is a literal, and so is the second one in "~~A".
        if (c == '~' && atStart && i + 1 < p.size() && p[i + 1] != ',') {
            alt.negated = true;
            atStart = false;
            ++i;
            continue;
        }
        atStart = false;
        Token t;
        // The backquote makes the next character literal, so a comma after it does not split the
        // pattern. As the last character it stands for itself.
        if (c == '`' && i + 1 < p.size()) {
            t.ch = p[i + 1];
            i += 2;
        } else if (c == '*') {
            t.kind = Token::Star;
            ++i;
        } else if (c == '?') {
            t.kind = Token::Any;
            ++i;
        } else if (c == '#') {
            t.kind = Token::Digit;
            ++i;
        } else if (c == '@') {
            t.kind = Token::Alpha;
            ++i;
        } else if (c == '.') {
            t.kind = Token::Other;
            ++i;
        } else if (c == '[' && p.find(']', i + 1) != std::u32string::npos) {
            // Everything up to the first closing bracket belongs to the set, commas and backquotes
            // included. An opening bracket that is never closed is a literal.
            std::size_t close = p.find(']', i + 1);
            t.kind = Token::Set;
            std::size_t k = i + 1;
            if (k < close && p[k] == '~') {
                t.negated = true;
                ++k;
            }
            for (; k < close; ++k) {
                // A dash makes a range only between two members: [a-c] is one range, while [a-] is
                // "a" and the dash.
                if (k + 2 < close && p[k + 1] == '-') {
                    t.ranges.push_back({p[k], p[k + 2]});
                    k += 2;
                } else {
                    t.ranges.push_back({p[k], p[k]});
                }
            }
            i = close + 1;
        } else {
            t.ch = c;
            ++i;
        }
        alt.tokens.push_back(std::move(t));
    }
    return alts;
}

// Greedy matching with backtracking to the last star: linear in practice, never exponential.
// The text is read in place, a code point at a time.
bool matchTokens(const std::vector<Token>& tokens, std::string_view s) {
    std::size_t t = 0, i = 0, starT = SIZE_MAX, starI = 0;
    while (i < s.size()) {
        std::size_t len = 0;
        const char32_t c = codePointAt(s, i, len);
        if (t < tokens.size() && tokens[t].kind == Token::Star) {
            // The star first takes nothing; starT and starI remember where to resume if the tokens
            // after it fail.
            starT = t++;
            starI = i;
        } else if (t < tokens.size() && tokens[t].matches(c)) {
            ++t;
            i += len;
        } else if (starT != SIZE_MAX) {
            // Let the last star take one more whole code point and retry the tokens after it. With
            // "*ab" on "aab", "b" fails at the second "a", so the star takes the first "a" and the
            // rest fits.
            t = starT + 1;
            std::size_t skipped = 0;
            codePointAt(s, starI, skipped);
            i = starI += skipped;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars, which can stand for nothing, may remain: "A*" matches
    // "A".
    while (t < tokens.size() && tokens[t].kind == Token::Star)
        ++t;
    return t == tokens.size();
}

} // namespace

struct WildcardPattern::Compiled {
    std::vector<Alternative> alternatives;
};

WildcardPattern::WildcardPattern(std::string_view pattern)
    : compiled_(std::make_unique<Compiled>(Compiled{compile(decode(pattern))})) {}
// The destructor and moves are defined here because Compiled is a complete type only from this
// point on.
WildcardPattern::~WildcardPattern() = default;
WildcardPattern::WildcardPattern(WildcardPattern&&) noexcept = default;
WildcardPattern& WildcardPattern::operator=(WildcardPattern&&) noexcept = default;

bool WildcardPattern::matches(std::string_view text) const {
    // One passing alternative is enough, a negated one included: "~A*,AB" passes "AB" through its
    // second alternative.
    for (auto& alt : compiled_->alternatives)
        if (matchTokens(alt.tokens, text) != alt.negated)
            return true;
    return false;
}

// Compiles the pattern on each call; keep a WildcardPattern to test many texts.
bool wildcardMatch(std::string_view pattern, std::string_view text) {
    return WildcardPattern(pattern).matches(text);
}

// Type, LayerName and LayoutName are leaves and need `pattern`; the other kinds use `children`.
// parse ensures that Not has exactly one child and Xor two, which matches indexes unchecked.
struct SelectionFilter::Node {
    enum Kind { And, Or, Not, Xor, Type, LayerName, LayoutName } kind = And;
    std::optional<WildcardPattern> pattern; // compiled once, when the filter is read
    std::vector<std::shared_ptr<Node>> children;

    bool matches(const Entity& e, std::string_view layout) const {
        switch (kind) {
        case Type:
            // The overload taking the entity respects readAs, so a table is tested as ACAD_TABLE,
            // not INSERT.
            return pattern->matches(dxfTypeName(e));
        case LayerName:
            return pattern->matches(e.layer);
        case LayoutName:
            return pattern->matches(layout);
        case And:
            for (auto& c : children)
                if (!c->matches(e, layout))
                    return false;
            return true;
        case Or:
            for (auto& c : children)
                if (c->matches(e, layout))
                    return true;
            return false;
        case Not:
            return !children[0]->matches(e, layout);
        case Xor:
            return children[0]->matches(e, layout) != children[1]->matches(e, layout);
        }
        return false;
    }

    // False when a layout name this node requires of every entity it passes (itself, or a
    // member of an And) is not that layout's.
    bool admitsLayout(std::string_view layout) const {
        if (kind == LayoutName)
            return pattern->matches(layout);
        if (kind == And)
            for (auto& c : children)
                if (!c->admitsLayout(layout))
                    return false;
        // Or, Not and Xor are not looked into, so true means only that entities of this layout may
        // pass; matches still decides.
        return true;
    }
};

// The codes -4 "<or", 0 "LINE", 0 "ARC", -4 "or>", 8 "0" give a root And holding an Or of two
// types and a layer name. Empty arrays leave the filter without a root, and it then passes
// everything.
SelectionFilter SelectionFilter::parse(const std::vector<int>& codes,
                                       const std::vector<std::string>& values) {
    if (codes.size() != values.size())
        throw FilterError("filter arrays differ in length");
    SelectionFilter f;
    if (codes.empty())
        return f;
    auto root = std::make_shared<Node>();
    // The back of the stack is the innermost open group, which receives new nodes. The root is an
    // implicit And that no operator can close.
    std::vector<std::shared_ptr<Node>> stack{root};
    auto close = [&](Node::Kind kind) {
        if (stack.size() < 2 || stack.back()->kind != kind)
            throw FilterError("unbalanced filter group");
        auto& n = *stack.back();
        // Operands are counted on closing, when the group has all its children.
        if (n.children.empty() || (kind == Node::Not && n.children.size() != 1) ||
            (kind == Node::Xor && n.children.size() != 2))
            throw FilterError("filter group without its operands");
        stack.pop_back();
    };
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const std::string op = platform::asciiLower(values[k]);
        if (codes[k] == -4) {
            static const std::pair<const char*, Node::Kind> ops[] = {
                {"and", Node::And}, {"or", Node::Or}, {"not", Node::Not}, {"xor", Node::Xor}};
            bool known = false;
            for (auto [name, kind] : ops) {
                if (op == std::string("<") + name) {
                    auto n = std::make_shared<Node>();
                    n->kind = kind;
                    stack.back()->children.push_back(n);
                    stack.push_back(n);
                    known = true;
                } else if (op == std::string(name) + ">") {
                    close(kind);
                    known = true;
                }
            }
            if (!known)
                throw FilterError("unknown filter operator " + values[k]);
        } else if (codes[k] == 0 || codes[k] == 8 || codes[k] == 410) {
            auto n = std::make_shared<Node>();
            n->kind = codes[k] == 0   ? Node::Type
                      : codes[k] == 8 ? Node::LayerName
                                      : Node::LayoutName;
            n->pattern.emplace(values[k]);
            stack.back()->children.push_back(n);
        } else {
            throw FilterError("unsupported filter group code " + std::to_string(codes[k]));
        }
    }
    // Only the root may be left; anything above it is a group still open.
    if (stack.size() != 1)
        throw FilterError("unclosed filter group");
    f.root_ = root;
    return f;
}

bool SelectionFilter::matches(const Entity& entity, std::string_view layout) const {
    return !root_ || root_->matches(entity, layout);
}

bool SelectionFilter::admitsLayout(std::string_view layout) const {
    return !root_ || root_->admitsLayout(layout);
}

} // namespace morvane::drawing
