// The filter language of selections: wildcards and grouping as the CAD program reads them.

#include "drawing/filter.h"

#include <gtest/gtest.h>
#include <utility>
#include <variant>

namespace morvane::drawing {
namespace {

// Every row goes through wildcardMatch, which ignores case and must cover the whole text, so
// "line" rejects LWPOLYLINE and "*LINE" rejects LINEAR. # takes a digit, @ a letter and . a
// character that is neither; a leading ~ negates the pattern or the bracket set, a comma separates
// alternatives, and a backquote makes the next character literal. "?框" matching "图框" needs ? to
// take a whole character, not one byte of its UTF-8 form.
TEST(CadFilter, WildcardsMatchAsTheCadProgramDoes) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*POLY*", "LWPOLYLINE", true},
        {"*POLY*", "POLYLINE", true},
        {"*poly*", "LWPOLYLINE", true},
        {"*face", "3DFACE", true},
        {"*face", "FACE3D", false},
        {"line", "LINE", true},
        {"line", "LWPOLYLINE", false},
        {"*LINE", "LWPOLYLINE", true},
        {"*LINE", "SPLINE", true},
        {"*LINE", "LINEAR", false},
        {"?INE", "LINE", true},
        {"?INE", "INE", false},
        {"#DFACE", "3DFACE", true},
        {"#DFACE", "XDFACE", false},
        {"@@@@", "LINE", true},
        {"@@@@", "L1NE", false},
        {"A.B", "A-B", true},
        {"A.B", "A1B", false},
        {"[AL]INE", "LINE", true},
        {"[~AL]INE", "LINE", false},
        {"[a-m]x", "kx", true},
        {"[a-m]x", "zx", false},
        {"~TEXT", "MTEXT", true},
        {"~TEXT", "TEXT", false},
        {"TEXT,MTEXT", "MTEXT", true},
        {"TEXT,MTEXT", "ATTDEF", false},
        {"`*", "*", true},
        {"`*", "A", false},
        {"`#1", "#1", true},
        {"图框*", "图框线", true},
        {"?框", "图框", true},
        {"*", "", true},
        {"", "", true},
        {"", "X", false},
        {"*A*A*A*A*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
    };
    // The last row has five stars against a long run of A with no B. A matcher that tried each way
    // of sharing the run among the stars would hardly finish, so this row also guards the running
    // time.
    for (auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// An entity of the kind with nothing drawn.
Entity entity(EntityType type, const std::string& layer) {
    // emplace needs its index at compile time, so the fold below compares the type with each index
    // of Geometry and builds the one that matches. This relies on EntityType listing its kinds in
    // the order of the variant's alternatives; reordering either alone yields entities of the
    // wrong kind.
    Entity e;
    [&]<std::size_t... Kind>(std::index_sequence<Kind...>) {
        ((static_cast<std::size_t>(type) == Kind ? (void)e.geometry.emplace<Kind>() : void()), ...);
    }
    (std::make_index_sequence<std::variant_size_v<Geometry>>{});
    e.layer = layer;
    return e;
}

TEST(CadFilter, GroupsOfTheRunsSelectWhatTheyName) {
    using T = EntityType;
    const std::vector<int> frameCodes = {-4, 0, 0, 0, 0, 0, 0, -4};
    const std::vector<std::string> frameTypes = {"<Or",  "insert",   "*POLY*", "*face",
                                                 "line", "viewport", "region", "OR>"};
    auto frames = SelectionFilter::parse(frameCodes, frameTypes);
    for (auto t :
         {T::Insert, T::LwPolyline, T::Polyline, T::Face3d, T::Line, T::Viewport, T::Region})
        EXPECT_TRUE(frames.matches(entity(t, "0"))) << dxfTypeName(t);
    for (auto t : {T::Text, T::Circle, T::Spline, T::Hatch})
        EXPECT_FALSE(frames.matches(entity(t, "0"))) << dxfTypeName(t);

    // Any entity but single-line text on one of the learnt layers.
    auto learnt = SelectionFilter::parse(
        {-4, -4, 8, 8, -4, -4, 0, -4, -4},
        {"<AND", "<OR", "TK", "printok100", "OR>", "<NOT", "TEXT", "NOT>", "AND>"});
    EXPECT_TRUE(learnt.matches(entity(T::Circle, "TK")));
    EXPECT_TRUE(learnt.matches(entity(T::MText, "printok100")));
    EXPECT_FALSE(learnt.matches(entity(T::Text, "TK")));
    EXPECT_FALSE(learnt.matches(entity(T::Line, "other")));

    auto onLayer = SelectionFilter::parse({-4, 8, -4}, {"<and", "TK", "and>"});
    EXPECT_TRUE(onLayer.matches(entity(T::Line, "tk")));
    EXPECT_FALSE(onLayer.matches(entity(T::Line, "TK2")));

    // Pairs outside a group must all match.
    auto both = SelectionFilter::parse({0, 8}, {"LINE", "A"});
    EXPECT_TRUE(both.matches(entity(T::Line, "A")));
    EXPECT_FALSE(both.matches(entity(T::Line, "B")));
    EXPECT_TRUE(SelectionFilter::parse({}, {}).matches(entity(T::Hatch, "x")));

    // 410: the layout an entity is on. A layout the filter requires another of is ruled out
    // before any of its entities is looked at; a name with wildcard characters escaped is
    // that name alone.
    auto ofLayout = SelectionFilter::parse({-4, 8, 410, -4}, {"<And", "TK", "布局`#1", "And>"});
    EXPECT_TRUE(ofLayout.matches(entity(T::Line, "TK"), "布局#1"));
    EXPECT_FALSE(ofLayout.matches(entity(T::Line, "TK"), "布局11"));
    EXPECT_FALSE(ofLayout.matches(entity(T::Line, "TK")));
    EXPECT_TRUE(ofLayout.admitsLayout("布局#1"));
    EXPECT_FALSE(ofLayout.admitsLayout("Model"));
    auto eitherLayout = SelectionFilter::parse({-4, 410, 0, -4}, {"<Or", "Model", "LINE", "Or>"});
    EXPECT_TRUE(eitherLayout.admitsLayout("布局1"));
    EXPECT_TRUE(eitherLayout.matches(entity(T::Line, "0"), "布局1"));
    EXPECT_FALSE(eitherLayout.matches(entity(T::Circle, "0"), "布局1"));
}

TEST(CadFilter, MalformedFiltersAreRejected) {
    struct Case {
        std::vector<int> codes;
        std::vector<std::string> values;
    } cases[] = {
        {{-4, -4}, {"<Or", "Or>"}}, // empty group
        {{-4, -4, -4, -4}, {"<And", "<Or", "Or>", "And>"}},
        {{-4, 8}, {"<Or", "TK"}},                     // never closed
        {{8, -4}, {"TK", "Or>"}},                     // closed, never opened
        {{-4, 8, -4}, {"<Or", "TK", "And>"}},         // closed by another kind
        {{-4, 8, 8, -4}, {"<Not", "A", "B", "Not>"}}, // NOT takes one operand
        {{-4, 8, -4}, {"<Maybe", "A", "Maybe>"}},
        {{62}, {"1"}},      // a code the server does not filter on
        {{0, 8}, {"LINE"}}, // arrays of unequal length
    };
    // The faults must surface in parse, before an entity is matched. In the second row the outer
    // group does have an operand, but the empty group inside it still spoils the filter.
    for (auto& c : cases)
        EXPECT_THROW(SelectionFilter::parse(c.codes, c.values), FilterError)
            << ::testing::PrintToString(c.values);
}

} // namespace
} // namespace morvane::drawing
