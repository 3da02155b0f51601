#pragma once
// The filter language of selections: DXF group codes with values, as the CAD program reads
// them. Code 0 matches the entity's DXF type name, 8 its layer name, 410 the name of the layout
// it is on, each with the program's wildcards and without regard to letter case; -4 groups with
// "<And" "And>", "<Or" "Or>",
// "<Not" "Not>", "<Xor" "Xor>" (any letter case, nested). Pairs outside a group must all match.

#include "drawing/model.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::drawing {

class FilterError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// Wildcards: "*" any run, "?" one character, "#" one digit, "@" one letter, "." one
// character that is neither, "[...]" one of the characters (ranges "a-z", "[~...]" none of
// them), "`" takes the next character literally, "," separates alternatives, a leading "~"
// negates an alternative. Characters are UTF-8 code points; ASCII letters match either case.
bool wildcardMatch(std::string_view pattern, std::string_view text);

// A wildcard pattern read once, for matching many texts.
class WildcardPattern {
  public:
    explicit WildcardPattern(std::string_view pattern);
    ~WildcardPattern();
    WildcardPattern(WildcardPattern&&) noexcept;
    WildcardPattern& operator=(WildcardPattern&&) noexcept;
    bool matches(std::string_view text) const;

  private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

class SelectionFilter {
  public:
    // Throws FilterError for arrays of unequal length, an unknown group code, an unbalanced
    // or empty group, or a "<Not" without exactly one operand.
    static SelectionFilter parse(const std::vector<int>& codes,
                                 const std::vector<std::string>& values);
    // `layout`: the name of the layout the entity is on (none for a block's own entities).
    bool matches(const Entity& entity, std::string_view layout = {}) const;
    // False when no entity of that layout can match (the filter requires another layout), so
    // that a selection need not look at that layout's entities at all.
    bool admitsLayout(std::string_view layout) const;
    bool empty() const { return !root_; }

    struct Node;

  private:
    std::shared_ptr<const Node> root_;
};

} // namespace morvane::drawing
