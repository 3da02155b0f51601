// The table of entity kinds, gathered from the families, and what the families share.

#include "internal/dxf_kinds.h"

#include <cmath>

namespace morvane::drawing::dxf {

// Built once, on the first call. Its keys and pointers refer to the families' own arrays, so these
// must be static, as in curveKinds. An unknown name gives null.
const EntityKind* entityKind(std::string_view name) {
    static const std::unordered_map<std::string_view, const EntityKind*> byName = [] {
        std::unordered_map<std::string_view, const EntityKind*> kinds;
        for (auto family : {lineKinds(), curveKinds(), polylineKinds(), textKinds(), hatchKinds(),
                            dimensionKinds(), otherKinds()})
            for (const EntityKind& kind : family)
                kinds.emplace(kind.name, &kind);
        return kinds;
    }();
    const auto kind = byName.find(name);
    return kind != byName.end() ? kind->second : nullptr;
}

void EntityReader::endSequence() {
    // Fitted only here, when all vertices are in.
    if (polyline_)
        fitWidths(*polyline_->vertices());
    polyline_ = nullptr;
    insert_ = nullptr;
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// In degrees from -180 to 180, z ignored: (0, 1) gives 90, a zero vector 0.
double directionAngle(const Vec3& direction) {
    return std::atan2(direction.y, direction.x) * kDeg;
}

} // namespace morvane::drawing::dxf
