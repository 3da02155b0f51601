// Feeds arbitrary bytes to the DXF loader: it either reads a drawing or throws DxfError, and a
// drawing it reads can be measured, selected from and written out again.

#include "hosts/cad/dxf.h"
#include "hosts/cad/geometry.h"
#include "hosts/cad/spatial_index.h"

#include <cstdint>
#include <string_view>

using namespace morvane::hosts::cad;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Document doc;
    try {
        doc = parseDxf(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DxfError&) {
        return 0;
    }
    for (auto& block : doc.blocks) {
        std::vector<SpatialIndex::Item> items;
        for (Handle h : block.entities)
            if (auto* e = doc.entity(h))
                items.push_back({h, boundingBox(doc, *e)});
        SpatialIndex index;
        index.build(items);
        Box window;
        window.add({0, 0, 0});
        window.add({100, 100, 0});
        for (auto i : index.query(window))
            crossesWindow(doc, *doc.entity(index.items()[i].handle), index.items()[i].box, window);
    }
    auto text = formatDxf(doc);
    parseDxf(text); // what we write, we read
    return 0;
}
