#pragma once
// A multileader as its record gives it, and the pieces it is drawn with: each leader line with
// an arrowhead at its start, the landing line, and the text or block it points from.

#include "drawing/entity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane::drawing {

// Colours as a multileader stores them: a 32-bit value whose top byte says by layer, by block,
// an index (in the low byte) or a true colour.
using PackedColour = std::uint32_t;
inline constexpr PackedColour kPackedByBlock = 0xC1000000;

struct MultiLeaderBranch {
    std::vector<std::vector<Vec3>> lines; // each from its arrowhead on
    std::optional<Vec3> landing;          // where every line of the branch ends
    Vec3 dogleg;                          // the landing line's direction from there
    double doglegLength = 0;
};

struct MultiLeader { // world coordinates
    std::vector<MultiLeaderBranch> branches;
    bool linesShown = true;
    bool doglegShown = true;
    PackedColour lineColour = kPackedByBlock;
    int lineweight = kLineweightByBlock;
    double arrowSize = 0;
    std::string arrowBlock; // empty: the closed filled arrow
    std::optional<MText> text;
    PackedColour textColour = kPackedByBlock;
    std::optional<Insert> block;
    PackedColour blockColour = kPackedByBlock;
};

// The entities a multileader is drawn with, in drawing order, on layer "0" by block unless it
// gives them a colour of their own (by layer: on `layer`, the multileader's).
std::vector<Entity> multiLeaderParts(const MultiLeader& leader, const std::string& layer);

} // namespace morvane::drawing
