#include "drawing/spline_curve.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace morvane::drawing {
namespace {

// a p + b q
Vec3 mix(double a, const Vec3& p, double b, const Vec3& q) {
    return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z};
}
Vec3 minus(const Vec3& p, const Vec3& q) {
    return mix(1, p, -1, q);
}
double length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
double crossLength(const Vec3& u, const Vec3& v) {
    return length({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
}
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The knot span holding u: knots[span] <= u < knots[span + 1], the last span for the end.
int findSpan(const SplineCurve& c, double u) {
    const int n = static_cast<int>(c.control.size()) - 1, p = c.degree;
    if (u >= c.knots[n + 1])
        return n;
    if (u <= c.knots[p])
        return p;
    int low = p, high = n + 1;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (u < c.knots[mid] ? high : low) = mid;
    }
    return low;
}

// The degree + 1 basis functions not zero at u in its span.
std::vector<double> basis(const SplineCurve& c, int span, double u) {
    const int p = c.degree;
    std::vector<double> n(p + 1), left(p + 1), right(p + 1);
    n[0] = 1;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - c.knots[span + 1 - j];
        right[j] = c.knots[span + j] - u;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double temp = denominator != 0 ? n[r] / denominator : 0;
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
    return n;
}

bool validKnots(const std::vector<double>& knots, std::size_t count, int degree) {
    if (degree < 1 || knots.size() != count + degree + 1)
        return false;
    for (std::size_t k = 0; k < knots.size(); ++k)
        if (!std::isfinite(knots[k]) || (k > 0 && knots[k] < knots[k - 1]))
            return false;
    return knots[degree] < knots[count];
}

// Clamped at both ends, the inner knots evenly spaced.
std::vector<double> clampedKnots(int count, int degree) {
    std::vector<double> knots(count + degree + 1);
    for (int i = 0; i < count + degree + 1; ++i)
        knots[i] = std::clamp(i - degree, 0, count - degree);
    return knots;
}

// A straight piece from point to point.
SplineCurve polygon(std::vector<Vec3> points) {
    if (points.size() == 1)
        points.push_back(points.front());
    SplineCurve c;
    c.degree = 1;
    c.knots = points.empty() ? std::vector<double>{} : clampedKnots(points.size(), 1);
    c.weights.assign(points.size(), 1);
    c.control = std::move(points);
    return c;
}

// The end tangents' directions from the first (last) five points, estimated as a curve
// through them would run (Akima's weighting of the chords on either side).
Vec3 estimatedTangent(const std::vector<Vec3>& points, bool atEnd) {
    const int count = static_cast<int>(points.size());
    if (count < 3)
        return minus(points.back(), points.front());
    // Chords q[1..count-1], extended by two on either side as if the points ran on.
    std::vector<Vec3> q(count + 3);
    for (int k = 1; k < count; ++k)
        q[k] = minus(points[k], points[k - 1]);
    q[0] = mix(2, q[1], -1, q[2]);
    q[count] = mix(2, q[count - 1], -1, q[count - 2]);
    q[count + 1] = mix(2, q[count], -1, q[count - 1]);
    q[count + 2] = mix(2, q[0], -1, q[1]); // the one before q[0]
    auto blend = [](const Vec3& before, const Vec3& a, const Vec3& b, const Vec3& after) {
        const double v1 = crossLength(before, a), v2 = crossLength(b, after);
        const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
        return mix(1 - alpha, a, alpha, b);
    };
    if (atEnd)
        return blend(q[count - 2], q[count - 1], q[count], q[count + 1]);
    return blend(q[count + 2], q[0], q[1], q[2]);
}

// One row of a banded system: its values from column `first` on.
struct Row {
    int first = 0;
    std::vector<double> values;
    double at(int column) const {
        const int k = column - first;
        return k >= 0 && k < static_cast<int>(values.size()) ? values[k] : 0;
    }
};

// Solves the rows (each reaching a few columns either side of the diagonal) for the right-hand
// sides by elimination without pivoting, which the collocation matrices of B-splines allow.
// False when a pivot vanishes.
bool solveBanded(std::vector<Row> rows, std::vector<Vec3>& rhs) {
    constexpr int kReach = 8; // rows below a pivot that may reach its column
    const int n = static_cast<int>(rows.size());
    for (int k = 0; k < n; ++k) {
        const double pivot = rows[k].at(k);
        if (!(std::abs(pivot) > 1e-12) || !std::isfinite(pivot))
            return false;
        const int last = rows[k].first + static_cast<int>(rows[k].values.size()) - 1;
        for (int j = k + 1; j < n && j <= k + kReach; ++j) {
            const double factor = rows[j].at(k) / pivot;
            if (factor == 0)
                continue;
            Row& row = rows[j];
            const int end = std::max(last, row.first + static_cast<int>(row.values.size()) - 1);
            std::vector<double> values(end - k + 1);
            for (int c = k; c <= end; ++c)
                values[c - k] = row.at(c) - factor * rows[k].at(c);
            row = {k, std::move(values)};
            rhs[j] = mix(1, rhs[j], -factor, rhs[k]);
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        Vec3 sum = rhs[k];
        const int last = rows[k].first + static_cast<int>(rows[k].values.size()) - 1;
        for (int c = k + 1; c <= last && c < n; ++c)
            sum = mix(1, sum, -rows[k].at(c), rhs[c]);
        rhs[k] = mix(1 / rows[k].at(k), sum, 0, sum);
    }
    return true;
}

} // namespace

SplineCurve interpolateFitPoints(std::vector<Vec3> fit, const std::optional<Vec3>& startTangent,
                                 const std::optional<Vec3>& endTangent, bool closed) {
    std::erase_if(fit, [](const Vec3& p) { return !finite(p); });
    // Repeated points give no chord to place a parameter by.
    fit.erase(
        std::unique(fit.begin(), fit.end(),
                    [](const Vec3& a, const Vec3& b) { return length(minus(a, b)) <= 1e-12; }),
        fit.end());
    if (closed && fit.size() > 2 && !(fit.front() == fit.back()))
        fit.push_back(fit.front());
    if (fit.size() < 2)
        return polygon(std::move(fit));
    const int n = static_cast<int>(fit.size()) - 1;
    std::vector<double> t(n + 1, 0);
    for (int k = 1; k <= n; ++k)
        t[k] = t[k - 1] + length(minus(fit[k], fit[k - 1]));
    const double total = t[n];
    if (!(total > 0) || !std::isfinite(total))
        return polygon(std::move(fit));
    for (double& v : t)
        v /= total;
    t[n] = 1;

    auto tangent = [&](const std::optional<Vec3>& given, bool atEnd) {
        Vec3 d = given && finite(*given) && length(*given) > 0 ? *given
                 : closed && n > 2 && !given                   ? minus(fit[1], fit[n - 1])
                                                               : estimatedTangent(fit, atEnd);
        const double norm = length(d);
        return norm > 0 ? mix(total / norm, d, 0, d)
                        : minus(fit[atEnd ? n : 1], fit[atEnd ? n - 1 : 0]);
    };
    const Vec3 d0 = tangent(startTangent, false), dn = tangent(endTangent, true);

    SplineCurve c;
    c.degree = 3;
    c.knots.assign(4, 0);
    c.knots.insert(c.knots.end(), t.begin() + 1, t.end() - 1);
    c.knots.insert(c.knots.end(), 4, 1);
    const int count = n + 3;
    c.control.resize(count);
    c.weights.assign(count, 1);
    std::vector<Row> rows;
    std::vector<Vec3> rhs;
    auto pointRow = [&](int k) {
        const int span = findSpan(c, t[k]);
        rows.push_back({span - 3, basis(c, span, t[k])});
        rhs.push_back(fit[k]);
    };
    pointRow(0);
    rows.push_back({0, {-1, 1}});
    rhs.push_back(mix(c.knots[4] / 3, d0, 0, d0));
    for (int k = 1; k < n; ++k)
        pointRow(k);
    rows.push_back({count - 2, {-1, 1}});
    rhs.push_back(mix((1 - c.knots[count - 1]) / 3, dn, 0, dn));
    pointRow(n);
    if (!solveBanded(std::move(rows), rhs))
        return polygon(std::move(fit));
    c.control = std::move(rhs);
    // A system too ill-conditioned to hold its points draws them joined straight.
    for (int k = 0; k <= n; ++k)
        if (!finite(c.control[k]) || length(minus(curvePoint(c, t[k]), fit[k])) > 1e-6 * total)
            return polygon(std::move(fit));
    return c;
}

SplineCurve splineCurve(const Spline& s) {
    if (s.fitPoints)
        return interpolateFitPoints(s.points, s.startTangent, s.endTangent, s.closed);
    std::vector<Vec3> control = s.points;
    const std::size_t n = control.size();
    if (n < 2)
        return polygon(std::move(control));
    SplineCurve c;
    if (validKnots(s.knots, n, s.degree)) {
        c.degree = s.degree;
        c.knots = s.knots;
        c.weights = s.weights;
        if (c.weights.size() != n || !std::all_of(c.weights.begin(), c.weights.end(), [](double w) {
                return w > 0 && std::isfinite(w);
            }))
            c.weights.assign(n, 1);
        c.control = std::move(control);
        return c;
    }
    // Knots of its own it has not: cubic as far as its points allow, clamped to its ends when
    // open, evenly spaced throughout and wrapping round when closed.
    c.degree = std::min<int>(3, static_cast<int>(n) - 1);
    if (s.closed && n > 2)
        for (int i = 0; i < c.degree; ++i)
            control.push_back(control[i]);
    const int count = static_cast<int>(control.size());
    if (s.closed && n > 2) {
        c.knots.resize(count + c.degree + 1);
        for (int i = 0; i < count + c.degree + 1; ++i)
            c.knots[i] = i;
    } else {
        c.knots = clampedKnots(count, c.degree);
    }
    c.weights.assign(count, 1);
    c.control = std::move(control);
    return c;
}

Vec3 curvePoint(const SplineCurve& c, double u) {
    if (c.control.empty())
        return {};
    const int span = findSpan(c, u);
    const std::vector<double> n = basis(c, span, u);
    Vec3 sum;
    double weight = 0;
    for (int i = 0; i <= c.degree; ++i) {
        const int k = span - c.degree + i;
        const double w = n[i] * (k < static_cast<int>(c.weights.size()) ? c.weights[k] : 1);
        sum = mix(1, sum, w, c.control[k]);
        weight += w;
    }
    return weight != 0 ? mix(1 / weight, sum, 0, sum) : c.control[span];
}

std::vector<Vec3> flattenCurve(const SplineCurve& c, double tolerance, std::size_t maxPoints) {
    const int n = static_cast<int>(c.control.size());
    if (n < 2 || c.knots.size() != static_cast<std::size_t>(n + c.degree + 1))
        return c.control;
    if (c.degree == 1 &&
        std::all_of(c.weights.begin(), c.weights.end(), [](double w) { return w == 1; })) {
        // Joined straight: its points at the knots inside its span.
        std::vector<Vec3> out;
        for (int k = 1; k <= n; ++k)
            if (c.knots[k] >= c.knots[1] && c.knots[k] <= c.knots[n])
                out.push_back(curvePoint(c, c.knots[k]));
        return out;
    }
    constexpr int kMaxDepth = 16;
    if (!(tolerance > 0) || !std::isfinite(tolerance)) {
        double size = 0;
        for (const Vec3& p : c.control)
            size = std::max(size, length(minus(p, c.control.front())));
        tolerance = std::max(1e-9, 1e-4 * size);
    }
    std::vector<Vec3> out;
    // Off the straight piece from a to b by more than the tolerance at its middle or quarters:
    // halved. Every span is halved once at least, so a span that turns both ways shows.
    std::function<void(double, const Vec3&, double, const Vec3&, int)> piece =
        [&](double u0, const Vec3& a, double u1, const Vec3& b, int depth) {
            const double um = (u0 + u1) / 2;
            const Vec3 m = curvePoint(c, um);
            auto off = [&](const Vec3& p) {
                const Vec3 ab = minus(b, a);
                const double l = length(ab);
                return l > 0 ? crossLength(ab, minus(p, a)) / l : length(minus(p, a));
            };
            const bool fine = depth > 0 && off(m) <= tolerance &&
                              off(curvePoint(c, (u0 + um) / 2)) <= tolerance &&
                              off(curvePoint(c, (um + u1) / 2)) <= tolerance;
            if (fine || depth >= kMaxDepth || out.size() >= maxPoints) {
                out.push_back(b);
                return;
            }
            piece(u0, a, um, m, depth + 1);
            piece(um, m, u1, b, depth + 1);
        };
    const double first = c.knots[c.degree], last = c.knots[n];
    double u0 = first;
    Vec3 a = curvePoint(c, u0);
    out.push_back(a);
    for (int k = c.degree + 1; k <= n; ++k) {
        const double u1 = c.knots[k];
        if (!(u1 > u0))
            continue;
        const Vec3 b = curvePoint(c, u1);
        piece(u0, a, u1, b, 0);
        u0 = u1;
        a = b;
        if (u0 >= last)
            break;
    }
    return out;
}

} // namespace morvane::drawing
