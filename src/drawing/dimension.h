#pragma once
// Dimensions: the style variables a dimension is drawn by, a dimension as its record defines
// it, and the lines, arrowheads and text it is drawn with when the drawing holds no picture
// block for it.

#include "drawing/entity.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::drawing {

// The dimension variables, by the group codes a dimension style record and a dimension's
// overrides give them. Lengths are as the style gives them, before its overall scale.
struct DimensionStyle {
    double scale = 1;                    // DIMSCALE 40
    double arrowSize = 2.5;              // DIMASZ 41
    double extensionOffset = 0.625;      // DIMEXO 42: the gap between a measured point and its line
    double extensionBeyond = 1.25;       // DIMEXE 44: extension lines beyond the dimension line
    double lineBeyond = 0;               // DIMDLE 46: the dimension line beyond ticks
    double textHeight = 2.5;             // DIMTXT 140
    double centreMark = 2.5;             // DIMCEN 141
    double tickSize = 0;                 // DIMTSZ 142: ticks instead of arrowheads when positive
    double lengthFactor = 1;             // DIMLFAC 144
    double gap = 0.625;                  // DIMGAP 147: around the text
    int textVertical = 1;                // DIMTAD 77: 0 centred, 1..3 above, 4 below the line
    int decimals = 2;                    // DIMDEC 271
    int angleDecimals = 0;               // DIMADEC 179 (-1: DIMDEC)
    int zeros = 8;                       // DIMZIN 78: 4 no leading, 8 no trailing zeros
    int angleZeros = 0;                  // DIMAZIN 79: the same for angles
    int fit = 3;                         // DIMATFIT 289: what goes outside when both do not fit
    bool insideHorizontal = false;       // DIMTIH 73
    bool outsideHorizontal = false;      // DIMTOH 74
    bool textInside = false;             // DIMTIX 174: text between the extension lines always
    bool lineInside = true;              // DIMTOFL 172: the line between them with text outside
    bool separateArrows = false;         // DIMSAH 173: DIMBLK1 and DIMBLK2 instead of DIMBLK
    bool suppressExtension1 = false;     // DIMSE1 75
    bool suppressExtension2 = false;     // DIMSE2 76
    int lineColour = kColorByBlock;      // DIMCLRD 176
    int extensionColour = kColorByBlock; // DIMCLRE 177
    int textColour = kColorByBlock;      // DIMCLRT 178
    char decimalSeparator = '.';         // DIMDSEP 278
    std::string post;                    // DIMPOST 3: "<>" stands for the measurement
    std::string arrow, arrow1, arrow2;   // DIMBLK 5, DIMBLK1 6, DIMBLK2 7: block names
    std::string textStyle;               // DIMTXSTY
    double textWidthFactor = 1;          // of that text style, for the text's length
    // Blocks and text style given by handle (342, 343, 344; 340), for the caller to name.
    Handle arrowHandles[3] = {0, 0, 0};
    Handle textStyleHandle = 0;

    // Takes a numeric variable by its group code; false for a code of no such variable.
    bool set(int code, double value);
    // Takes a text (3, 5, 6, 7) or handle (340, 342, 343, 344) variable.
    bool setText(int code, std::string value);
    bool setHandle(int code, Handle value);
    // A length of the style as drawn: times its overall scale; `fallback` when unusable.
    double scaled(double length, double fallback) const;
};

// The variables of a drawing in imperial units (the struct's own are the metric ones).
DimensionStyle imperialDimensionStyle();

// The group code of a header's dimension variable ("$DIMASZ": 41), 0 for other names.
int dimensionVariableCode(std::string_view headerName);

// A dimension as its record defines it.
struct DimensionDefinition {
    static constexpr int kOrdinateX = 64;  // an ordinate dimension measures along X
    static constexpr int kTextMoved = 128; // the text stands where the user put it
    int type = 0;            // 70: the kind in its low bits (0 rotated .. 6 ordinate) and flags
    Vec3 definition;         // 10, world
    Vec3 textMiddle;         // 11, object coordinates
    Vec3 points[3];          // 13, 14, 15, world
    Vec3 arcPoint;           // 16, object coordinates
    double angle = 0;        // 50: a rotated dimension's line, degrees
    double textRotation = 0; // 53, degrees
    std::string text;        // 1: empty or "<>" the measurement, " " none
    Vec3 extrusion{0, 0, 1};
};

// The lines, arrowheads and text a dimension is drawn with, in world coordinates (the arcs,
// solids and arrow blocks in the dimension's object coordinates, under its extrusion), on
// layer "0" by block unless the style gives them colours. `hasBlock` tells whether the drawing
// holds a block of that name, with entities, to draw an arrowhead with.
std::vector<Entity> dimensionParts(const DimensionDefinition& dimension,
                                   const DimensionStyle& style,
                                   const std::function<bool(const std::string&)>& hasBlock);

} // namespace morvane::drawing
