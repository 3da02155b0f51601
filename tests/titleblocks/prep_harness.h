#pragma once
// The drawing preparations as a user starts them: the program on the built-in hosts with the
// CAD server running, drawings written into a job folder, and what a user finds afterwards:
// the files as the CAD program reads them back, and which drawings are still open.

#include "run_harness.h"

#include "drawing/dxf.h"

#include <string>
#include <vector>

namespace morvane::titleblocks::testing {

using drawing::DxfBuilder;
using drawing::Handle;

class PrepHarness : public runs::batch::testing::RunHarness {
  public:
    // The drawing as saved, read back as the CAD program reads it.
    drawing::Document reread(const std::string& path) const { return drawing::readDxf(path); }
    bool isOpen(const std::string& path) const { return server->drawing(path) != nullptr; }
    std::string bytes(const std::string& path) const { return app::testing::readBytes(path); }
    // Opens a drawing as the user would, and gives it a layer it does not save.
    void openWithUnsavedLayer(const std::string& path, const std::string& layer) {
        openBeforeRun(path);
        server->application()->ActiveDocument()->Layers()->Add(layer);
    }
    std::vector<std::string> layerNames(const std::string& path) const {
        std::vector<std::string> names;
        for (const auto& l : server->drawing(path)->layers)
            names.push_back(l.name);
        return names;
    }
};

// The layer and colour of an entity, as read back.
struct LayerAndColor {
    std::string layer;
    int color = 0;
    bool operator==(const LayerAndColor&) const = default;
};

inline LayerAndColor of(const drawing::Document& doc, Handle h) {
    const drawing::Entity* e = doc.entity(h);
    return e ? LayerAndColor{e->layer, e->color} : LayerAndColor{"<missing>", -1};
}

inline std::ostream& operator<<(std::ostream& os, const LayerAndColor& lc) {
    return os << lc.layer << "/" << lc.color;
}

} // namespace morvane::titleblocks::testing
