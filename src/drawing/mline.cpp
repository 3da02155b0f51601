// A multiline's elements run through the corners its vertices' miters give them; the file
// holds each corner's distance along the miter with the multiline's scale applied, and where
// an element was cut, the pieces along each segment.

#include "drawing/mline.h"

#include <algorithm>
#include <cmath>

namespace morvane::drawing {
namespace {

Vec3 plus(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 minus(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 times(const Vec3& a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(const Vec3& a) {
    return std::sqrt(dot(a, a));
}

// The part's colour from a style's: by layer and by block as the part's own.
int partColor(int styleColor) {
    return styleColor >= 0 && styleColor <= 256 ? styleColor : kColorByLayer;
}

Entity part(Geometry geometry, int color = kColorByBlock, std::string linetype = {}) {
    Entity e;
    e.layer = "0";
    e.color = color;
    e.linetype = std::move(linetype);
    e.lineweight = kLineweightByBlock;
    e.geometry = std::move(geometry);
    return e;
}

Entity pathPart(std::vector<Vec3> points, bool closed, int color, const std::string& linetype) {
    Polyline p;
    p.is3d = true;
    p.closed = closed;
    p.bulges.assign(points.size(), 0);
    p.points = std::move(points);
    return part(std::move(p), color, linetype);
}

class Builder {
  public:
    Builder(const MLine& mline, const MLineStyle& style) : mline_(mline), style_(style) {
        const std::size_t n = mline.vertices.size();
        closed_ = (mline.flags & MLine::kClosed) && n > 2;
        for (std::size_t k = 0; k < elementCount(); ++k)
            byOffset_.push_back(k);
        std::stable_sort(byOffset_.begin(), byOffset_.end(), [&](std::size_t a, std::size_t b) {
            return style.elements[a].offset > style.elements[b].offset;
        });
        corners_.resize(n);
        for (std::size_t v = 0; v < n; ++v)
            for (std::size_t k = 0; k < elementCount(); ++k)
                corners_[v].push_back(distance(v, k));
    }

    std::vector<Entity> parts() {
        std::vector<Entity> out;
        const std::size_t n = mline_.vertices.size();
        if (n < 2 || elementCount() == 0)
            return out;
        if (style_.flags & MLineStyle::kFill)
            out.push_back(fill());
        for (std::size_t k = 0; k < elementCount(); ++k)
            element(k, out);
        if (style_.flags & MLineStyle::kMiters)
            for (std::size_t v = closed_ ? 0 : 1; v < (closed_ ? n : n - 1); ++v)
                out.push_back(across(v));
        if (!closed_) {
            cap(0, MLineStyle::kStartSquare, MLineStyle::kStartRound, MLineStyle::kStartInnerArcs,
                mline_.flags & MLine::kNoStartCaps, out);
            cap(n - 1, MLineStyle::kEndSquare, MLineStyle::kEndRound, MLineStyle::kEndInnerArcs,
                mline_.flags & MLine::kNoEndCaps, out);
        }
        return out;
    }

  private:
    std::size_t elementCount() const { return style_.elements.size(); }

    // The distance along the miter of vertex v to element k: as the file gives it when it
    // gives one per element of the style, else from the style's offset, scaled and justified.
    double distance(std::size_t v, std::size_t k) const {
        const MLineVertex& vertex = mline_.vertices[v];
        if (vertex.parameters.size() == elementCount() && !vertex.parameters[k].empty())
            return vertex.parameters[k].front();
        // Justified at the top (or bottom) element, whichever side of the axis it lies.
        double low = INFINITY, high = -INFINITY;
        for (const MLineStyle::Element& e : style_.elements) {
            low = std::min(low, e.offset * mline_.scale);
            high = std::max(high, e.offset * mline_.scale);
        }
        const double shift = mline_.justification == 0 ? high : mline_.justification == 2 ? low : 0;
        // The miter crosses the segment at a slant: it takes longer to reach the offset.
        const double along = dot(vertex.miter, vertex.direction) /
                             std::max(dot(vertex.direction, vertex.direction), 1e-300);
        const double across = length(minus(vertex.miter, times(vertex.direction, along)));
        return (style_.elements[k].offset * mline_.scale - shift) / (across > 1e-6 ? across : 1);
    }

    Vec3 corner(std::size_t v, std::size_t k) const {
        const MLineVertex& vertex = mline_.vertices[v];
        return plus(vertex.position, times(vertex.miter, corners_[v][k]));
    }

    // The pieces of element k along the segment from vertex v, as distances from its corner.
    std::vector<std::pair<double, double>> pieces(std::size_t v, std::size_t k,
                                                  double segment) const {
        const auto& params = mline_.vertices[v].parameters;
        std::vector<double> cuts;
        if (params.size() == elementCount() && params[k].size() > 1)
            cuts.assign(params[k].begin() + 1, params[k].end());
        if (cuts.empty())
            cuts.push_back(0);
        if (cuts.size() % 2)
            cuts.push_back(segment);
        std::vector<std::pair<double, double>> out;
        for (std::size_t c = 0; c + 1 < cuts.size(); c += 2) {
            const double from = std::clamp(cuts[c], 0.0, segment);
            const double to = std::clamp(cuts[c + 1], 0.0, segment);
            if (to > from)
                out.emplace_back(from, to);
        }
        return out;
    }

    // Element k: one polyline through its corners while it is whole, its pieces where it is
    // cut, joined where one piece runs on into the next.
    void element(std::size_t k, std::vector<Entity>& out) const {
        const MLineStyle::Element& style = style_.elements[k];
        const int color = partColor(style.color);
        const std::size_t n = mline_.vertices.size();
        const std::size_t segments = closed_ ? n : n - 1;
        std::vector<std::vector<Vec3>> paths;
        bool whole = true;
        bool running = false; // the last path ends at the current corner
        for (std::size_t v = 0; v < segments; ++v) {
            const Vec3 from = corner(v, k), to = corner((v + 1) % n, k);
            const Vec3 along = minus(to, from);
            const double segment = length(along);
            const double tolerance = 1e-9 * std::max(1.0, segment);
            if (segment <= tolerance)
                continue; // a doubled vertex
            const auto cuts = pieces(v, k, segment);
            whole &= cuts.size() == 1 && cuts[0].first <= tolerance &&
                     cuts[0].second >= segment - tolerance;
            for (const auto& [a, b] : cuts) {
                auto at = [&](double t) { return plus(from, times(along, t / segment)); };
                if (!(running && a <= tolerance))
                    paths.push_back({at(a)});
                paths.back().push_back(at(b));
                running = b >= segment - tolerance;
            }
            running &= !cuts.empty();
        }
        if (whole && closed_) {
            std::vector<Vec3> ring;
            for (std::size_t v = 0; v < n; ++v)
                ring.push_back(corner(v, k));
            out.push_back(pathPart(std::move(ring), true, color, style.linetype));
            return;
        }
        for (auto& path : paths)
            out.push_back(pathPart(std::move(path), false, color, style.linetype));
    }

    // A solid fill between the outermost elements; a closed multiline fills the ring between
    // them.
    Entity fill() const {
        const std::size_t left = byOffset_.front(), right = byOffset_.back();
        const std::size_t n = mline_.vertices.size();
        Hatch h;
        h.solidFill = true;
        h.loopStarts = {0};
        for (std::size_t v = 0; v < n; ++v)
            h.points.push_back(corner(v, left));
        if (closed_)
            h.loopStarts.push_back(n);
        for (std::size_t v = n; v-- > 0;)
            h.points.push_back(corner(v, right));
        return part(std::move(h), partColor(style_.fillColor));
    }

    // A line across the outermost elements at vertex v.
    Entity across(std::size_t v) const {
        return pathPart({corner(v, byOffset_.front()), corner(v, byOffset_.back())}, false,
                        kColorByBlock, {});
    }

    // The caps at an end vertex, by the style's flags for that end: a line across the
    // outermost elements, a half circle round them, and half circles joining the inner
    // elements pair by pair from the outside in.
    void cap(std::size_t v, int square, int round, int innerArcs, bool suppressed,
             std::vector<Entity>& out) const {
        if (suppressed)
            return;
        const std::size_t n = byOffset_.size();
        if (style_.flags & square)
            out.push_back(across(v));
        if (style_.flags & round)
            out.push_back(halfCircle(v, byOffset_.front(), byOffset_.back()));
        if (style_.flags & innerArcs)
            for (std::size_t i = 1; 2 * i + 1 < n; ++i)
                out.push_back(halfCircle(v, byOffset_[i], byOffset_[n - 1 - i]));
    }

    // A half circle from element `from` to element `to` at end vertex v, away from the
    // multiline.
    Entity halfCircle(std::size_t v, std::size_t from, std::size_t to) const {
        const Vec3 a = corner(v, from), b = corner(v, to);
        const Vec3 away = times(mline_.vertices[v].direction, v == 0 ? -1 : 1);
        const Vec3 chord = minus(b, a);
        Polyline arc;
        arc.points = {a, b};
        // A positive bulge turns counter-clockwise: its arc lies to the right of a to b.
        arc.bulges = {dot(away, {chord.y, -chord.x, 0}) >= 0 ? 1.0 : -1.0, 0};
        return part(std::move(arc));
    }

    const MLine& mline_;
    const MLineStyle& style_;
    bool closed_ = false;
    std::vector<std::vector<double>> corners_; // per vertex, per element
    std::vector<std::size_t> byOffset_;        // the elements from the left to the right
};

} // namespace

MLineStyle standardMLineStyle() {
    MLineStyle s;
    s.name = "STANDARD";
    s.elements = {{0.5, kColorByLayer, {}}, {-0.5, kColorByLayer, {}}};
    return s;
}

std::vector<Entity> mlineParts(const MLine& mline, const MLineStyle& style) {
    return Builder(mline, style).parts();
}

} // namespace morvane::drawing
