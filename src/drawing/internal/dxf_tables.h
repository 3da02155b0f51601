#pragma once
// Private to the drawing library (DXF reading): the header section and the records of the
// tables section, read into what the document keeps and what the entities read after them
// look up (layers by handle, block names by record, dimension styles by name).

#include "drawing/dimension.h"
#include "drawing/model.h"
#include "dxf_groups.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morvane::drawing::dxf {

using DimStyle = DimensionStyle;

class TableReader {
  public:
    explicit TableReader(GroupTexts& texts) : texts_(texts) {}

    // The header section's groups: the variables, and the code page the texts are read in.
    void readHeader(const Groups& r);
    // A record of the tables section, of any table (those of no use here are passed over).
    void take(std::string_view type, const Groups& r);

    // The dimension style of a dimension-styled entity: its style's (3), with the overrides its
    // extended data gives (ACAD DSTYLE: between braces, a 1070 code, then its value).
    DimStyle dimensionStyleOf(const Groups& r, std::size_t n) const;

    // The header's variables.
    std::string version;
    std::string codePage;
    double ltscale = 1;
    bool psltscale = true;
    int pdmode = 0;
    double pdsize = 0;
    std::string currentLayer;
    Handle handseed = 0;
    DimStyle headerDimStyle;                             // the drawing's current settings
    std::unordered_map<std::string, DimStyle> dimStyles; // upper-cased style names

    std::vector<Layer> layers;
    std::vector<std::string> linetypeNames;  // every record's name, table order
    std::vector<Linetype> linetypeRecords;   // the drawing's linetypes, for its table
    std::vector<TextStyle> textStyles;       // the drawing's text styles, for its table
    std::vector<KeptRecord> dimStyleRecords; // the drawing's dimension styles, for its table
    std::unordered_map<Handle, std::string> layerByHandle; // as the file gives them
    std::unordered_map<std::string, Handle> recordByName;  // upper-cased block name
    std::unordered_map<Handle, std::string> blockNames;    // by block record

  private:
    std::string text(const Group& g) const { return texts_.text(g); }

    void layer(const Groups& r);
    void linetype(const Groups& r);
    void blockRecord(const Groups& r);
    void textStyle(const Groups& r);
    void keepTextStyle(const Groups& r, std::string name);
    void dimensionStyle(const Groups& r);
    void dimensionVariable(DimStyle& style, int code, const Group& g, bool header) const;
    static DimStyle dimensionDefaults(const Groups& r);

    GroupTexts& texts_;
};

} // namespace morvane::drawing::dxf
