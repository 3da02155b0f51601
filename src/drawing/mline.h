#pragma once
// Multilines: the style that says which parallel lines a multiline draws, the multiline as
// the file gives it, and the lines, caps and fill it is drawn as.

#include "drawing/entity.h"

#include <string>
#include <vector>

namespace morvane::drawing {

struct MLineStyle {
    // Style flags (DXF group 70).
    static constexpr int kFill = 1;
    static constexpr int kMiters = 2; // a line across each joint
    static constexpr int kStartSquare = 16;
    static constexpr int kStartInnerArcs = 32;
    static constexpr int kStartRound = 64;
    static constexpr int kEndSquare = 256;
    static constexpr int kEndInnerArcs = 512;
    static constexpr int kEndRound = 1024;

    struct Element {
        double offset = 0; // from the multiline's axis, to its left
        int color = kColorByLayer;
        std::string linetype; // empty: by layer
    };

    std::string name;
    Handle handle = 0;
    int flags = 0;
    int fillColor = kColorByLayer;
    std::vector<Element> elements; // in the file's order
};

// What the CAD program draws for a multiline whose style is missing: two lines half a unit
// either side of the axis.
MLineStyle standardMLineStyle();

struct MLineVertex {
    Vec3 position;  // world coordinates, justified already
    Vec3 direction; // of the segment leaving the vertex
    Vec3 miter;     // the line the elements' corners lie on
    // Per element: the distance along the miter to the element, then the distances along the
    // segment where the element's pieces start and stop (a last start runs to the segment's
    // end).
    std::vector<std::vector<double>> parameters;
};

struct MLine {
    // Multiline flags (DXF group 71).
    static constexpr int kClosed = 2;
    static constexpr int kNoStartCaps = 4;
    static constexpr int kNoEndCaps = 8;

    double scale = 1;
    int justification = 0; // 0 top, 1 zero, 2 bottom
    int flags = 0;
    std::vector<MLineVertex> vertices;
};

// The parts a multiline is drawn as, in world coordinates: the fill first when the style has
// one, a polyline per element (pieces where the element is broken), then the joints and caps
// the style asks for. The elements have the style's colours and linetypes; fill, joints and caps
// the multiline's own.
std::vector<Entity> mlineParts(const MLine& mline, const MLineStyle& style);

} // namespace morvane::drawing
