#include "titleblocks/listed_drawing.h"

#include "app/ignore.h"
#include "app/program.h"
#include "cad/running_objects.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace morvane::titleblocks {

using app::need;
using app::valueOr;

std::string fullName(cad::Document& document) {
    return platform::joinPath(document.Path(), document.Name());
}

cad::DocumentPtr findOpenDrawing(const std::string& path) {
    cad::ApplicationPtr app = valueOr([] { return cad::RunningObjects::GetObject(app::CadProgId); },
                                      cad::ApplicationPtr());
    if (!app || path.empty())
        return nullptr;
    cad::DocumentsPtr documents = valueOr([&] { return app->Documents(); }, cad::DocumentsPtr());
    int count = valueOr([&] { return need(documents).Count(); }, 0);
    for (int i = 0; i < count; ++i) {
        cad::DocumentPtr document = valueOr([&] { return documents->Item(i); }, cad::DocumentPtr());
        if (document && valueOr([&] { return fullName(*document); }, std::string()) == path)
            return document;
    }
    return nullptr;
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
