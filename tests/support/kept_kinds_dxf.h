#pragma once
// A drawing of the kinds a save cannot write from what it draws of them: a table (as the
// reference of its block), a multileader, a proxy entity and an entity of an unknown class
// (by their proxy graphics), and a solid, which is not drawn at all. Each has a handle, a
// layer, and its reactors and extension dictionary naming objects the file does not hold.

#include "drawing/dxf.h"
#include "drawing/model.h"
#include "support/proxy_recording.h"

#include <sstream>
#include <string>

namespace morvane::tests {

inline std::string keptKindsEntities() {
    const std::string owned = "102\n{ACAD_REACTORS\n330\nF0\n102\n}\n"
                              "102\n{ACAD_XDICTIONARY\n360\nF1\n102\n}\n330\n1F\n";
    const std::string graphics = proxyGraphicsGroups(smallPicture());
    return "0\nACAD_TABLE\n5\nA0\n" + owned +
           "100\nAcDbEntity\n8\nTABLES\n62\n3\n100\nAcDbBlockReference\n2\n*T1\n10\n0\n20\n0\n30\n"
           "0\n100\nAcDbTable\n280\n0\n91\n1\n92\n1\n141\n8\n142\n40\n1\n\\U+8868\\U+5934\n"
           "0\n3DSOLID\n5\nA4\n" +
           owned +
           "100\nAcDbEntity\n8\nSOLIDS\n100\nAcDbModelerGeometry\n70\n1\n"
           "1\n400 26 1 0\n3\n@7 unknown\n100\nAcDb3dSolid\n"
           "0\nMULTILEADER\n5\nA1\n" +
           owned +
           "100\nAcDbEntity\n8\nNOTES\n100\nAcDbMLeader\n300\nCONTEXT_DATA{\n40\n2\n302\n"
           "LEADER{\n290\n1\n10\n10\n20\n5\n30\n0\n304\nLEADER_LINE{\n10\n0\n20\n5\n30\n0\n"
           "305\n}\n303\n}\n301\n}\n"
           "0\nACAD_PROXY_ENTITY\n5\nA2\n" +
           owned + "100\nAcDbEntity\n8\nWALL\n" + graphics +
           "100\nAcDbProxyEntity\n90\n498\n91\n500\n93\n0\n94\n0\n"
           "0\nTCH_WALL\n5\nA3\n" +
           owned + "100\nAcDbEntity\n8\nWALL\n62\n1\n" + graphics +
           "100\nTDbWall\n10\n0\n20\n0\n30\n0\n";
}

// A drawing of them in the Chinese code page, with the table's block.
inline std::string keptKindsDrawing() {
    std::string layers;
    int handle = 64; // read as hex: 64 to 68
    for (const char* name : {"0", "TABLES", "SOLIDS", "NOTES", "WALL"})
        layers += "0\nLAYER\n5\n" + std::to_string(handle++) + "\n2\n" + name +
                  "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n9\n$DWGCODEPAGE\n3\nANSI_936\n"
           "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" +
           layers +
           "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n20\n8\n0\n2\n*T1\n70\n1\n"
           "10\n0\n20\n0\n30\n0\n3\n*T1\n0\nLINE\n5\n21\n8\n0\n10\n0\n20\n0\n30\n0\n11\n80\n21\n0\n"
           "31\n0\n0\nLINE\n5\n22\n8\n0\n10\n0\n20\n-8\n30\n0\n11\n80\n21\n-8\n31\n0\n"
           "0\nENDBLK\n5\n23\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
           keptKindsEntities() + "0\nENDSEC\n0\nEOF\n";
}

// Each model-space entity's type, handle, layer and colour.
inline std::string entitiesOf(const drawing::Document& d) {
    std::ostringstream out;
    for (drawing::Handle h : d.modelSpace()->entities) {
        const drawing::Entity& e = *d.entity(h);
        out << dxfTypeName(e) << ' ' << drawing::handleText(e.handle) << ' ' << e.layer << ' '
            << e.color << ';';
    }
    return out.str();
}

} // namespace morvane::tests
