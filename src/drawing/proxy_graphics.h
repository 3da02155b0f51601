#pragma once
// The graphics a CAD program stores with an entity whose class another program may not know
// (a proxy entity, the custom entities of an add-on): a recording of the drawing calls the
// entity made, decoded into plain entities that draw the same picture.

#include "drawing/entity.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::drawing {

// What the recording refers to by number, and how its 8-bit texts read.
struct ProxyGraphicsTables {
    std::vector<std::string> layers;    // the drawing's layer table, in table order
    std::vector<std::string> linetypes; // its linetype table, in table order
    // Decodes a text of the drawing's code page to UTF-8; none: the bytes as they are.
    std::function<std::string(std::string_view)> decodeText;
};

struct ProxyGraphics {
    // In drawing order and in the coordinates of the entity's owner; on layer "0", colour and
    // lineweight by block unless the recording sets its own.
    std::vector<Entity> parts;
    // Commands not drawn: of kinds not known here, or lost where the data was damaged.
    int undecoded = 0;
    // Decoding stopped early at data that cannot be right (what came before it is kept).
    bool damaged = false;
};

// The recording as stored: the binary chunks of groups 310 joined.
ProxyGraphics decodeProxyGraphics(std::string_view data, const ProxyGraphicsTables& tables);

} // namespace morvane::drawing
