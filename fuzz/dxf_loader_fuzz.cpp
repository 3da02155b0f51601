// Feeds arbitrary bytes to the DXF loader: it either reads a drawing or throws DxfError, and a
// drawing it reads can be measured, selected from and written out again.

#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "drawing/spatial_index.h"

#include <cstdint>
#include <map>
#include <string_view>

using namespace morvane::drawing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Document doc;
    try {
        doc = parseDxf(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DxfError&) {
        return 0;
    }
    std::map<Handle, SpatialIndex> indexes;
    BlockIndex indexOf = [&](const Block& block) -> const SpatialIndex& {
        auto [it, fresh] = indexes.try_emplace(block.handle);
        if (fresh)
            it->second = SpatialIndex::of(doc, block);
        return it->second;
    };
    for (auto& block : doc.blocks) {
        const SpatialIndex& index = indexOf(block);
        Box window;
        window.add({0, 0, 0});
        window.add({100, 100, 0});
        for (auto i : index.query(window))
            crossesWindow(doc, *doc.entity(index.items()[i].handle), index.items()[i].box, window,
                          indexOf);
    }
    auto text = formatDxf(doc);
    parseDxf(text); // what we write, we read
    return 0;
}
