#pragma once
// The DXF groups of multiline styles (for the objects section) and multilines (for the
// entities section), in the order the CAD program writes them.

#include <string>
#include <vector>

namespace morvane::tests {

struct StyleElementGroups {
    double offset = 0;
    int colour = 256;
    std::string linetype = "BYLAYER";
};

inline std::string mlineStyleGroups(const std::string& handle, const std::string& name, int flags,
                                    int fillColour,
                                    const std::vector<StyleElementGroups>& elements) {
    std::string g = "0\nMLINESTYLE\n5\n" + handle + "\n100\nAcDbMlineStyle\n2\n" + name + "\n70\n" +
                    std::to_string(flags) + "\n3\n\n62\n" + std::to_string(fillColour) +
                    "\n51\n90\n52\n90\n71\n" + std::to_string(elements.size()) + "\n";
    for (const StyleElementGroups& e : elements)
        g += "49\n" + std::to_string(e.offset) + "\n62\n" + std::to_string(e.colour) + "\n6\n" +
             e.linetype + "\n";
    return g;
}

// A vertex: its position, segment direction and miter direction (x, y each), and per element
// its parameters.
struct MLineVertexGroups {
    double x, y, dx, dy, mx, my;
    std::vector<std::vector<double>> parameters;
};

inline std::string mlineGroups(const std::string& styleHandle, const std::string& styleName,
                               double scale, int justification, int flags,
                               const std::vector<MLineVertexGroups>& vertices) {
    auto n = [](double v) { return std::to_string(v); };
    std::string g = "0\nMLINE\n8\n0\n100\nAcDbMline\n2\n" + styleName + "\n340\n" + styleHandle +
                    "\n40\n" + n(scale) + "\n70\n" + std::to_string(justification) + "\n71\n" +
                    std::to_string(flags) + "\n72\n" + std::to_string(vertices.size()) + "\n73\n" +
                    std::to_string(vertices.empty() ? 0 : vertices[0].parameters.size()) + "\n";
    if (!vertices.empty())
        g += "10\n" + n(vertices[0].x) + "\n20\n" + n(vertices[0].y) + "\n30\n0\n";
    g += "210\n0\n220\n0\n230\n1\n";
    for (const MLineVertexGroups& v : vertices) {
        g += "11\n" + n(v.x) + "\n21\n" + n(v.y) + "\n31\n0\n12\n" + n(v.dx) + "\n22\n" + n(v.dy) +
             "\n32\n0\n13\n" + n(v.mx) + "\n23\n" + n(v.my) + "\n33\n0\n";
        for (const std::vector<double>& element : v.parameters) {
            g += "74\n" + std::to_string(element.size()) + "\n";
            for (double p : element)
                g += "41\n" + n(p) + "\n";
            g += "75\n0\n";
        }
    }
    return g;
}

// A drawing of the entities and the styles in the objects section after them.
inline std::string mlineDrawing(const std::string& entities, const std::string& styles) {
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n" + styles +
           "0\nENDSEC\n0\nEOF\n";
}

} // namespace morvane::tests
