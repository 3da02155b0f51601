// The header and the tables of a DXF file: the drawing's variables, its layers, linetypes,
// text and dimension styles and block records, as the reader of its entities needs them and
// the document keeps them.

#include "internal/dxf_tables.h"
#include "platform/text_case.h"

#include <limits>

namespace morvane::drawing::dxf {

void TableReader::take(std::string_view type, const Groups& r) {
    if (type == "LAYER")
        layer(r);
    else if (type == "LTYPE")
        linetype(r);
    else if (type == "BLOCK_RECORD")
        blockRecord(r);
    else if (type == "STYLE")
        textStyle(r);
    else if (type == "DIMSTYLE")
        dimensionStyle(r);
}

void TableReader::readHeader(const Groups& r) {
    std::string_view layerName;
    headerDimStyle = dimensionDefaults(r);
    const Group* unitPrecision = nullptr; // dimensions of drawings before DIMDEC take it
    bool decimals = false;
    for (std::size_t k = 0; k + 1 < r.size(); ++k) {
        if (r[k].code != 9)
            continue;
        const std::string_view name = r[k].text();
        const Group& value = r[k + 1];
        if (name == "$ACADVER")
            version = std::string(value.text());
        else if (name == "$DWGCODEPAGE")
            codePage = std::string(value.text());
        else if (name == "$LTSCALE")
            ltscale = value.real(1);
        else if (name == "$PSLTSCALE")
            psltscale = value.integer(1) != 0;
        else if (name == "$PDMODE")
            pdmode = static_cast<int>(value.integer(0));
        else if (name == "$PDSIZE")
            pdsize = value.real(0);
        else if (name == "$HANDSEED")
            handseed = value.handle();
        else if (name == "$CLAYER")
            layerName = value.text();
        else if (name == "$LUPREC")
            unitPrecision = &value;
        else if (const int code = dimensionVariableCode(name)) {
            dimensionVariable(headerDimStyle, code, value, true);
            decimals = decimals || code == 271;
        }
    }
    if (unitPrecision && !decimals)
        dimensionVariable(headerDimStyle, 271, *unitPrecision, true);
    texts_.setCodePage(version, codePage);
    currentLayer = texts_.decoder().decode(layerName);
}

// A style whose big font or TrueType character set is Chinese holds Chinese bytes (GB2312
// for simplified, Big5 for traditional), whatever the file's code page says: its texts are
// decoded as such.
void TableReader::textStyle(const Groups& r) {
    const Group* name = find(r, 2);
    if (!name)
        return;
    keepTextStyle(r, text(*name));
    if (texts_.utf8())
        return;
    const TextDecoder* chinese = nullptr;
    for (const Group& g : r) {
        if (g.code == 4)
            chinese = chinese ? chinese : texts_.chineseBigFont(g.text());
        else if (g.code == 1071)
            chinese = chinese ? chinese : texts_.chineseCharset((g.integer() >> 8) & 0xFF);
    }
    if (!chinese)
        return;
    const Group* handle = find(r, 5);
    texts_.addChineseStyle(
        text(*name), handle ? std::optional<Handle>(handle->handle()) : std::nullopt, chinese);
}

// The style's record as the drawing has it, kept for a save; a name given twice keeps the
// first.
void TableReader::keepTextStyle(const Groups& r, std::string name) {
    for (const TextStyle& known : textStyles)
        if (platform::equalsIgnoringCase(known.name, name))
            return;
    TextStyle style;
    style.name = std::move(name);
    bool family = false;
    for (const Group& g : r) {
        readField(g, {{40, &style.height},
                      {41, &style.widthFactor, 1},
                      {50, &style.oblique},
                      {70, &style.flags},
                      {71, &style.generation}});
        switch (g.code) {
        case 3:
            style.font = text(g);
            break;
        case 4:
            style.bigFont = text(g);
            break;
        case 5:
            style.handle = g.handle();
            break;
        case 1001:
            family = g.text() == "ACAD";
            break;
        case 1000:
            if (family && style.family.empty())
                style.family = text(g);
            break;
        case 1071:
            if (family)
                style.trueType = g.integer();
            break;
        default:
            break;
        }
    }
    textStyles.push_back(std::move(style));
}

// The dimension variables a drawing starts from: those of its measurement system
// ($MEASUREMENT; a drawing of a version older than the variable is imperial, one that
// says nothing metric).
DimStyle TableReader::dimensionDefaults(const Groups& r) {
    bool imperial = false;
    for (std::size_t k = 0; k + 1 < r.size(); ++k)
        if (r[k].code == 9 && r[k].text() == "$MEASUREMENT")
            return r[k + 1].integer(1) == 0 ? imperialDimensionStyle() : DimStyle{};
        else if (r[k].code == 9 && r[k].text() == "$ACADVER")
            imperial = r[k + 1].text() < "AC1014";
    return imperial ? imperialDimensionStyle() : DimStyle{};
}

// A dimension variable by its group code: a name, a handle or a number. The header names
// its text style where a style record gives its handle.
void TableReader::dimensionVariable(DimStyle& style, int code, const Group& g, bool header) const {
    if (code == 3 || code == 5 || code == 6 || code == 7 || (header && code == 340))
        style.setText(code, text(g));
    else if (code == 340 || (code >= 342 && code <= 344))
        style.setHandle(code, g.handle());
    else
        style.set(code, g.real(std::numeric_limits<double>::quiet_NaN()));
}

// A dimension style's variables, over the drawing's current settings.
void TableReader::dimensionStyle(const Groups& r) {
    const Group* name = find(r, 2);
    if (!name)
        return;
    DimStyle style = headerDimStyle;
    for (const Group& g : r)
        if (g.code != 2 && g.code != 70 && g.code < 1000)
            dimensionVariable(style, g.code, g, false);
    if (!dimStyles.emplace(platform::asciiUpper(text(*name)), style).second)
        return;
    const Group* handle = find(r, 105);
    dimStyleRecords.push_back(
        {text(*name), handle ? handle->handle() : 0, texts_.keptGroups(r, 0)});
}

// The dimension style of a dimension-styled entity: its style's (3), with the overrides its
// extended data gives (ACAD DSTYLE: between braces, a 1070 code, then its value).
DimStyle TableReader::dimensionStyleOf(const Groups& r, std::size_t n) const {
    DimStyle style = headerDimStyle;
    if (const Group* name = find(r, 3))
        if (auto it = dimStyles.find(platform::asciiUpper(text(*name))); it != dimStyles.end())
            style = it->second;
    bool overrides = false;
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        if (g.code == 1000 && g.text() == "DSTYLE")
            overrides = true;
        else if (g.code == 1001 || (g.code == 1002 && g.text() == "}"))
            overrides = false;
        else if (overrides && g.code == 1070 && k + 1 < n && r[k + 1].code >= 1000 &&
                 r[k + 1].code != 1001 && r[k + 1].code != 1002)
            dimensionVariable(style, static_cast<int>(g.integer()), r[++k], false);
    }
    return style;
}

void TableReader::layer(const Groups& r) {
    Layer l;
    int flags = 0, color = 7;
    for (const Group& g : r) {
        readField(g, {{70, &flags}, {62, &color, 7}});
        switch (g.code) {
        case 2:
            l.name = text(g);
            break;
        case 420:
            l.trueColor = trueColor(g);
            break;
        case 6:
            l.linetype = std::string(g.text());
            break;
        case 290:
            l.plottable = g.integer(1) != 0;
            break;
        case 5:
            l.handle = g.handle();
            break;
        default:
            break;
        }
    }
    l.frozen = flags & 1;
    l.on = color >= 0;
    l.color = color == 0 ? 7 : std::abs(color);
    l.lineweight = lineweightOf(find(r, 370), kLineweightDefault);
    if (l.lineweight < 0)
        l.lineweight = kLineweightDefault;
    if (!l.name.empty()) {
        if (l.handle != 0)
            layerByHandle.emplace(l.handle, l.name);
        layers.push_back(std::move(l));
    }
}

// A linetype record: its dashes (49), as many as it counts (73). The elements of a complex
// linetype that hold a shape or a text (74 not 0) keep their dash or gap; the shape or text
// is left out. By block and by layer are no linetypes of their own.
void TableReader::linetype(const Groups& r) {
    if (const Group* name = find(r, 2))
        linetypeNames.push_back(text(*name));
    Linetype l;
    long long count = -1;
    for (const Group& g : r) {
        if (g.code == 2)
            l.name = std::string(g.text()); // as layers and entities name it
        else if (g.code == 3)
            l.description = text(g);
        else if (g.code == 5)
            l.handle = g.handle();
        else if (g.code == 73 && count < 0)
            count = std::max(0LL, g.integer());
        else if (g.code == 49 && (count < 0 || static_cast<long long>(l.pattern.size()) < count))
            l.pattern.push_back(g.real());
    }
    if (l.name.empty() || platform::equalsIgnoringCase(l.name, "BYBLOCK") ||
        platform::equalsIgnoringCase(l.name, "BYLAYER"))
        return;
    for (const Linetype& known : linetypeRecords)
        if (platform::equalsIgnoringCase(known.name, l.name))
            return;
    linetypeRecords.push_back(std::move(l));
}

void TableReader::blockRecord(const Groups& r) {
    const Group* h = find(r, 5);
    const Group* name = find(r, 2);
    if (h && name && h->handle() != 0) {
        recordByName.emplace(platform::asciiUpper(text(*name)), h->handle());
        blockNames.emplace(h->handle(), text(*name));
    }
}

} // namespace morvane::drawing::dxf
