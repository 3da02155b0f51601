#pragma once
// The walk that composes a page: every entity of a space visited in drawing order, through
// blocks and viewports, its layer, colour, lineweight and linetype resolved, and drawn by its
// kind into the page's shapes, clipped. The walk is composer.cpp; what an entity's properties
// come to is entity_properties.cpp; each family of kinds is drawn in a draw_*.cpp.

#include "clipping.h"
#include "hosts/cad/plot/plotter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace morvane::hosts::cad::plot::front_end {

inline constexpr double kDeg = std::numbers::pi / 180.0;
// What "default" lineweight plots as.
inline constexpr double kDefaultLineweightMm = 0.25;

// A linetype as an entity draws with it: the pattern in drawing units (null: continuous) and
// how much the entity scales it.
struct Dashes {
    const std::vector<double>* pattern = nullptr;
    double scale = 1;
};

struct LayerState {
    bool visible = true; // on, thawed and plottable
    bool frozen = false;
    int colour = 7;
    int lineweight = kLineweightDefault;
    const std::vector<double>* dashes = nullptr; // the layer's linetype; null: continuous
};

// What an entity inherits from the insert it is drawn through.
struct Inherited {
    const std::string* layer = nullptr; // the insert's layer, for entities on layer "0"
    int colour = 7;                     // the insert's resolved colour, for "by block"
    double strokeMm = 0;                // the insert's resolved stroke, for "by block"
    Dashes dashes = {};                 // the insert's resolved linetype, for "by block"
};

// How lines are drawn: a colour (an index or a true colour), a stroke on the paper (0: the thinnest
// line) and the dash pattern on the paper, from the entity's start.
struct Pen {
    int colour = 7;
    double widthMm = 0;
    LinePattern pattern = {};
    bool mitred = false; // a wide polyline's: corners mitred, ends square
};

// Whether the kind is drawn with its linetype: lines and curves and a hatch's outline are;
// texts, fills, hatch pattern lines and the frames standing for a picture or a shape are not.
bool takesLinetype(const Entity& e);

// How much a transform scales lengths, taken alike in every direction: a linetype's pattern
// along a line of an insert stretched one way only is an average of its two scales.
double lengthScale(const Transform& t);

class Composer {
  public:
    Composer(const PlotSource& source, const PlotSettings& settings, PlotPage& page);

    // Draws the given entities of `space` (all when null).
    void drawSpace(const Block& space, const std::vector<Handle>* subset, const Transform& toPage,
                   const Rect& clip, bool followViewports);

    // The height on the paper of the view drawn, which points may be sized by.
    void setViewHeight(double mm) { viewHeightMm_ = mm; }

    // Whether the page went beyond what one page may cost; its shapes are dropped then.
    bool overBudget() const { return overBudget_; }
    long visited() const { return PageVisitBudget - std::max(budget_, -1L); }

  private:
    // How many shapes of each kind the page holds.
    struct Marks {
        std::size_t fills, polylines, arcs, texts;
    };
    Marks marks() const {
        return {page_.fills.size(), page_.polylines.size(), page_.arcs.size(), page_.texts.size()};
    }

    // The walk (composer.cpp).

    // Counts one shape put on the page.
    void held(std::size_t points, std::size_t otherBytes = 0);

    void drawEntity(const Entity& e, const Transform& outer, const Rect& clip,
                    const Inherited& from, int depth, bool followViewports);

    // The shapes put on the page since `before` take the next place in the drawing order; those
    // of entities inside a block have theirs already, so a block's own shapes (attributes)
    // come after its content, as they are drawn.
    void stamp(const Marks& before);

    // `inherits` is what the entity's own entities (of its block, its parts) take from it.
    void drawKind(const Entity& e, const Transform& outer, const Transform& t, const Rect& clip,
                  const Inherited& inherits, int depth, bool followViewports, const Pen& pen);

    void drawInsert(const Entity& e, const Insert& insert, const Transform& t, const Rect& clip,
                    const Inherited& inherited, int depth);

    void drawDimension(const Entity& e, const Dimension& d, const Transform& t, const Rect& clip,
                       const Inherited& inherited, int depth);

    void drawBlock(const Block& block, const Transform& inner, const Rect& clip,
                   const Inherited& inherited, int depth);

    // A viewport of a paper-space layout shows model space at its own scale, clipped to it.
    void drawViewport(const Viewport& vp, const Transform& t, const Rect& clip);

    // What an entity's properties come to on the paper (entity_properties.cpp).

    LayerState layerState(const std::string& name) const;

    const std::string& effectiveLayer(const Entity& e, const Inherited& from) const {
        return e.layer == "0" && from.layer ? *from.layer : e.layer;
    }

    // A colour index, or a true colour as kTrueColor | 0xRRGGBB.
    int resolvedColour(const Entity& e, const Inherited& from) const;

    // The stroke of an entity without a width of its own: its lineweight (by layer and by
    // block resolved) when the plot asks for lineweights, else the thinnest line. Lineweights
    // are paper millimetres: the plot scale leaves them alone.
    double strokeMm(const Entity& e, const Inherited& from) const;

    // The pattern of a linetype name; null for a continuous line (CONTINUOUS, a name the
    // table lacks, a linetype without dashes).
    const std::vector<double>* patternNamed(const std::string& name) const;

    // The entity's linetype: by layer (its effective layer's), by block (the insert's) or
    // named, with the entity's own scale on top.
    Dashes resolvedDashes(const Entity& e, const Inherited& from) const;

    // The pattern on the paper of an entity drawn under `t`: scaled by the drawing's linetype
    // scale, the entity's own and the drawing's scale on the paper (in a viewport that keeps
    // paper-space linetypes, the layout's, whatever the viewport's zoom).
    LinePattern pagePattern(const Dashes& dashes, const Transform& t) const;

    // The pattern of a shape of the pen `lengthMm` long that starts `startMm` along the entity.
    // A pattern too dense to show on the paper draws continuous: when its widest gap is no
    // wider than the stroke, the round ends of the dashes close every gap (and its period is
    // at least the thinnest line). So does every line once the page holds as many dashes as a
    // page may.
    LinePattern shownPattern(const Pen& pen, double startMm, double lengthMm);

    Rgb paperColour(int colourIndex) const;

    // Lines, curves and points (draw_lines.cpp).

    // The entity's outlines; `t` places the entity's owner (its own system comes on top).
    // Each outline's pattern starts `startMm` along it; returns the outlines' length.
    double drawOutlines(const Entity& e, const Transform& t, const Rect& clip, const Pen& pen,
                        double startMm = 0);

    // A point path on the page, clipped, its pattern starting `startMm` along it (each piece
    // the clip leaves goes on where the pattern stands there). Returns the path's length.
    double addPath(std::vector<PagePoint> points, bool closed, const Rect& clip, const Pen& pen,
                   double startMm = 0);

    // A construction line (a ray: from its base point on) runs across the whole clip: it is
    // stretched past the clip's far side, then clipped.
    void drawEndlessLine(const Line& e, bool ray, const Transform& t, const Rect& clip,
                         const Pen& pen);

    // Circles and arcs stay true arcs on the page when the transform keeps them circular and
    // they lie wholly inside the clip; otherwise they go as outlines, clipped.
    bool drawArc(const Vec3& center, double r, double startDeg, double endDeg, const Transform& t,
                 const Rect& clip, const Pen& pen);

    // A spline's curve in straight pieces as near to it as curves are drawn.
    void drawSpline(const Spline& e, const Transform& t, const Rect& clip, const Pen& pen);

    // A point as the drawing's point mode draws it: a dot as wide as its line, nothing, a
    // cross, an X or a tick upwards, with a circle or a square around it; of the drawing's
    // point size in drawing units, or of a share of the view's height.
    void drawPoint(const Point& point, const Transform& t, const Rect& clip, const Pen& pen);

    // Polylines of a width and solids (draw_polylines.cpp).

    // A polyline's width is in drawing units, so it scales onto the paper with the drawing.
    // One width throughout strokes the whole polyline at once, its corners mitred and its
    // ends square. Otherwise every segment of a width is filled as its outline, a straight one
    // the trapezoid between its widths, an arc a band tapering along it; segments without
    // width take the pen of lines without width, their pattern running on from segment to
    // segment.
    void drawWidePolyline(const Entity& e, const Vertices& v, const Transform& t, const Rect& clip,
                          const Pen& pen);

    // The outline of a polyline segment from `from` to `to` (an arc by its bulge), its width
    // going evenly from the start width to the end one, filled; returns its length on the page.
    double fillSegment(const Vec3& from, const Vec3& to, double bulge, const SegmentWidth& w,
                       const Transform& t, const Rect& clip, int colour);

    // A closed outline on the page filled in the colour, clipped.
    void fillOutline(std::vector<PagePoint> outline, const Rect& clip, int colour);

    void drawSolid(const Corners& e, const Transform& t, const Rect& clip, int colour);

    // Hatches (draw_hatches.cpp).

    // A solid (or gradient) hatch fills its loops even-odd, so inner loops are holes; a pattern
    // hatch draws its pattern lines inside them. False when there is nothing of either kind
    // to draw (a pattern without lines, or one too fine to draw line by line): the caller
    // draws the boundary then.
    bool drawHatch(const Hatch& h, const Transform& t, const Rect& clip, const Pen& pen);

    // Texts (draw_texts.cpp).

    // A text line anchored at `anchor` (entity coordinates) along `angleDeg`, its glyphs
    // stretched by `widthFactor` and slanted by `obliqueDeg`.
    void addText(std::string text, const Vec3& anchor, double angleDeg, double height,
                 double widthFactor, double obliqueDeg, const Transform& t, const Rect& clip,
                 int colour, TextAlign align, TextBaseline baseline);

    void drawText(const Text& e, const std::string& shown, const Transform& t, const Rect& clip,
                  int colour);

    void drawMText(const MText& e, const Transform& t, const Rect& clip, int colour);

    // The frame of a one-line text attached at its middle left: half a height clear of it.
    void drawFrameAround(const MText& e, const Transform& t, const Rect& clip, const Pen& pen);

    const PlotSource& source_;
    const Document& doc_;
    const PlotSettings& settings_;
    PlotPage& page_;
    std::unordered_map<std::string, LayerState> layers_;
    std::unordered_map<std::string, const std::vector<double>*> linetypes_; // by folded name
    std::vector<const Block*> blockStack_;
    long budget_ = PageVisitBudget;
    std::uint32_t order_ = 0; // the last place in the drawing order given out
    std::size_t shapes_ = 0, bytes_ = 0;
    double dashes_ = 0;       // dashes on the page, about
    double linetypeZoom_ = 1; // the zoom of the viewport drawn, when linetypes leave it out
    double viewHeightMm_ = 0; // the view drawn (a viewport's while it is drawn)
    bool overBudget_ = false;
};

} // namespace morvane::hosts::cad::plot::front_end
