#pragma once
// The curve of a SPLINE: a rational B-spline over its control points, knots and weights, or
// for a spline given by fit points only, the cubic that passes through them (chord-length
// parameters, the end tangents where given), and that curve as short straight pieces.

#include "drawing/entity.h"

#include <vector>

namespace morvane::drawing {

// A B-spline of `degree` over `control`, clamped or not as its knots say (control.size() +
// degree + 1 of them), each point of its weight.
struct SplineCurve {
    int degree = 1;
    std::vector<Vec3> control;
    std::vector<double> knots;
    std::vector<double> weights;
};

// The curve a spline draws: by its own knots and weights when they fit its control points,
// else clamped with evenly spaced knots (wrapping round when closed) of degree up to 3; a
// spline of fit points only by the cubic through them.
SplineCurve splineCurve(const Spline& spline);

// The curve's point at parameter u (between knots[degree] and knots[control.size()]).
Vec3 curvePoint(const SplineCurve& curve, double u);

// Points along the curve, from its start to its end, none of the straight pieces between them
// farther than `tolerance` from the curve; at most `maxPoints` (then coarser).
std::vector<Vec3> flattenCurve(const SplineCurve& curve, double tolerance,
                               std::size_t maxPoints = 20000);

// The cubic through fit points: chord-length parameters, a knot at each inner fit point, and
// the end tangents' directions where given (else estimated from the first and last five
// points), their lengths the points' chord length. A closed spline returns to its first point.
SplineCurve interpolateFitPoints(std::vector<Vec3> fit, const std::optional<Vec3>& startTangent,
                                 const std::optional<Vec3>& endTangent, bool closed);

} // namespace morvane::drawing
