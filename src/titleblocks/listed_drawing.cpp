/*
 * Looks up an open drawing by path, attaching to the CAD program afresh on each look, so one that
 * starts during the wait is still found.
 */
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
    for (int check = 0; check < checks; ++check) {
        if (cad::DocumentPtr document = findOpenDrawing(path))
            if (app::hasLayouts(*document))
                return document;
        // Also runs after the last failed look: 3 checks at 1000 ms sleep 3000 ms in all.
        clock.sleep(intervalMs);
    }
    return nullptr;
}

} // namespace morvane::titleblocks
