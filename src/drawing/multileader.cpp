#include "drawing/multileader.h"

#include "drawing/geometry.h"

#include <cmath>
#include <numbers>

namespace morvane::drawing {
namespace {

// The colour a part takes: by block (the multileader's own) unless the value names a layer's
// or an index. True colours are taken by layer, as are those of every other kind read.
void paint(Entity& part, PackedColour colour, const std::string& layer) {
    switch (colour >> 24) {
    case 0xC0:
    case 0xC2:
        part.layer = layer;
        part.color = kColorByLayer;
        break;
    case 0xC3:
        if ((colour & 0xFF) != 0)
            part.color = static_cast<int>(colour & 0xFF);
        break;
    default:
        break;
    }
}

Entity part(Geometry geometry, PackedColour colour, const std::string& layer) {
    Entity e;
    e.color = kColorByBlock;
    e.lineweight = kLineweightByBlock;
    e.geometry = std::move(geometry);
    paint(e, colour, layer);
    return e;
}

Polyline path(std::vector<Vec3> points) {
    Polyline p;
    p.is3d = true;
    p.bulges.assign(points.size(), 0);
    p.points = std::move(points);
    return p;
}

// The arrowhead at `tip` pointing away from `from`: the named block, or a filled triangle a
// sixth of its length wide on either side.
Geometry arrowhead(const MultiLeader& m, const Vec3& tip, const Vec3& from) {
    const double dx = tip.x - from.x, dy = tip.y - from.y, length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length, s = m.arrowSize;
    if (!m.arrowBlock.empty()) {
        Insert arrow;
        arrow.block = m.arrowBlock;
        arrow.position = tip;
        arrow.scale = {s, s, s};
        arrow.rotation = std::atan2(uy, ux) * 180 / std::numbers::pi;
        return arrow;
    }
    return closedArrow(tip, from, s);
}

} // namespace

std::vector<Entity> multiLeaderParts(const MultiLeader& m, const std::string& layer) {
    std::vector<Entity> parts;
    auto addLine = [&](std::vector<Vec3> points) {
        Entity& line = parts.emplace_back(part(path(std::move(points)), m.lineColour, layer));
        if (m.lineweight >= 0)
            line.lineweight = m.lineweight;
    };
    for (const MultiLeaderBranch& branch : m.branches) {
        if (!m.linesShown)
            break;
        for (std::vector<Vec3> line : branch.lines) {
            if (branch.landing)
                line.push_back(*branch.landing);
            if (line.size() < 2)
                continue;
            const Vec3 tip = line[0], from = line[1];
            addLine(std::move(line));
            if (m.arrowSize > 0 && std::hypot(tip.x - from.x, tip.y - from.y) > 0)
                parts.push_back(part(arrowhead(m, tip, from), m.lineColour, layer));
        }
        const Vec3 d = branch.dogleg;
        const double length = std::hypot(d.x, d.y, d.z);
        if (m.doglegShown && branch.landing && length > 0 && branch.doglegLength > 0) {
            const Vec3 a = *branch.landing;
            const double k = branch.doglegLength / length;
            addLine({a, {a.x + d.x * k, a.y + d.y * k, a.z + d.z * k}});
        }
    }
    if (m.text)
        parts.push_back(part(*m.text, m.textColour, layer));
    if (m.block)
        parts.push_back(part(*m.block, m.blockColour, layer));
    return parts;
}

} // namespace morvane::drawing
