#pragma once
// The geometry of the on-screen pick, apart from any window: the view that maps a space onto
// the screen, the hit test of a click, and the window or crossing choice of a drag.

#include "drawing/spatial_index.h"
#include "hosts/cad/plot/drawing_names.h"

#include <optional>
#include <vector>

namespace morvane::hosts::cad::qt {

// Screen pixels, y pointing down.
struct ScreenPoint {
    double x = 0;
    double y = 0;
};

// The drawing point at the screen's top-left corner and the pixels per drawing unit.
struct ScreenView {
    double left = 0;
    double top = 0;
    double scale = 1;
};

ScreenPoint toScreen(const ScreenView& view, const Vec3& p);
Vec3 toDrawing(const ScreenView& view, const ScreenPoint& p);

// The box centred in a screen of that size with `marginPx` left free on every side. A box
// flat in one direction is fitted by the other; an empty box shows the origin at scale 1.
ScreenView fitView(const Box& box, double widthPx, double heightPx, double marginPx);

// The view scaled by `factor` about `at`, which keeps showing the same drawing point.
ScreenView zoomAt(const ScreenView& view, const ScreenPoint& at, double factor);

// Dragged left to right, a window takes what lies wholly inside it; right to left, what it
// crosses.
enum class WindowMode { Inside, Crossing };
WindowMode windowMode(const ScreenPoint& start, const ScreenPoint& end);

// The drawing box between two screen points.
Box windowBox(const ScreenView& view, const ScreenPoint& a, const ScreenPoint& b);

// The distance from p to the nearest outline of the entity (infinity for one without any).
double distanceToOutline(const Document& drawing, const Entity& entity, const Vec3& p);

// The pickable entities of one space: those on layers that are on and thawed, as the screen
// shows them.
class PickScene {
  public:
    PickScene(const Document& drawing, Handle spaceBlock);

    const Document& drawing() const { return drawing_; }
    // The box of the pickable entities; empty when there are none.
    const Box& extents() const { return index_.extents(); }
    // The entity whose outline is nearest to p, when it is within `tolerance` drawing units.
    std::optional<Handle> hit(const Vec3& p, double tolerance) const;
    // The entities the window takes, in drawing order.
    std::vector<Handle> select(const Box& window, WindowMode mode) const;

  private:
    const Document& drawing_;
    SpatialIndex index_;
};

// Adds the handles not yet picked, in their order, or removes them.
void applyToPicked(std::vector<Handle>& picked, const std::vector<Handle>& handles, bool remove);

} // namespace morvane::hosts::cad::qt
