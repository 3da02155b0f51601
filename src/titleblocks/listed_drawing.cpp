#include "titleblocks/listed_drawing.h"

#include "app/cad_documents.h"
#include "platform/clock.h"

namespace morvane::titleblocks {

cad::DocumentPtr findOpenDrawing(const std::string& path) {
    cad::ApplicationPtr app = app::attachOnce();
    if (!app || path.empty())
        return nullptr;
    return app::findDocument(*app, path);
}

cad::DocumentPtr waitForDrawing(platform::Clock& clock, const std::string& path, int checks,
                                int intervalMs) {
    platform::waitUntil(clock, static_cast<std::int64_t>(checks) * intervalMs,
                        [&] { return app::drawingReady(path); });
    cad::DocumentPtr document = findOpenDrawing(path);
    return document && app::hasLayouts(*document) ? document : nullptr;
}

} // namespace morvane::titleblocks
