#include "titleblocks/listed_drawing.h"

#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "cad/running_objects.h"
#include "platform/clock.h"

namespace morvane::titleblocks {

using app::need;
using app::valueOr;

cad::DocumentPtr findOpenDrawing(const std::string& path) {
    cad::ApplicationPtr app = valueOr([] { return cad::RunningObjects::GetObject(app::CadProgId); },
                                      cad::ApplicationPtr());
    if (!app || path.empty())
        return nullptr;
    return app::findDocument(*app, path);
}

cad::DocumentPtr waitForDrawing(platform::Clock& clock, const std::string& path, int checks,
                                int intervalMs) {
    for (int check = 0; check < checks; ++check) {
        if (cad::DocumentPtr document = findOpenDrawing(path))
            if (valueOr([&] { return need(document->Layouts()).Count(); }, 0) > 0)
                return document;
        clock.sleep(intervalMs);
    }
    return nullptr;
}

} // namespace morvane::titleblocks
