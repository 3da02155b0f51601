#include "drawing/dxf.h"
#include "drawing/text_codec.h"
#include "internal/dxf_kinds.h"
#include "platform/text_case.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <variant>

namespace morvane::drawing {
namespace dxf {

void Out::handle(int code, Handle h) {
    pair(code, handleText(h));
}

Handles::Handles(const Document& doc) {
    Handle last = 0;
    for (const Layer& l : doc.layers)
        last = std::max(last, l.handle);
    for (const Linetype& l : doc.linetypes)
        last = std::max(last, l.handle);
    for (const TextStyle& style : doc.textStyles)
        last = std::max(last, style.handle);
    for (const KeptRecord& style : doc.dimensionStyles)
        last = std::max(last, style.handle);
    for (const Block& b : doc.blocks)
        last = std::max({last, b.handle, b.layout});
    for (const Layout& l : doc.layouts)
        last = std::max({last, l.handle, l.block});
    for (const Entity& e : doc.entities)
        last = std::max({last, e.handle, e.owner});
    next_ = last + 1;
}

// The paper-space flag and the layer that the entity's record and each of its sub-records carry.
static void spaceAndLayer(Out& o, const Entity& e, bool paper) {
    if (paper)
        o.integer(67, 1);
    o.pair(8, e.layer);
}

// The default direction, straight up the z axis, is left out because readers assume it.
void writeExtrusion(Out& o, const Entity& e) {
    if (e.extrusion != Vec3{0, 0, 1})
        o.point(210, e.extrusion);
}

void writeHeader(EntityWriting& w, const Entity& e, const char* type) {
    Out& o = w.o;
    o.pair(0, type);
    o.handle(5, w.ids.orFresh(e.handle));
    o.handle(330, e.owner);
    o.pair(100, "AcDbEntity");
    spaceAndLayer(o, e, w.paper);
    if (!e.linetype.empty())
        o.pair(6, e.linetype);
    if (e.color != kColorByLayer)
        o.integer(62, e.color);
    if (e.trueColor & kTrueColor)
        o.integer(420, e.trueColor & 0xFFFFFF);
    if (e.lineweight != kLineweightByLayer)
        o.integer(370, e.lineweight);
    if (e.linetypeScale != 1)
        o.real(48, e.linetypeScale);
}

void writeSubHeader(EntityWriting& w, const Entity& e, const char* type) {
    Entity header;
    header.layer = e.layer;
    header.owner = e.handle;
    writeHeader(w, header, type);
}

} // namespace dxf

namespace {

using namespace dxf;

// These two names decide where a block's entities are written: writeBlocks leaves them out of the
// block and formatDxf puts them in the ENTITIES section. DxfBuilder names its own blocks from the
// same constants.
const std::string kModelSpace = "*Model_Space";
const std::string kPaperSpace = "*Paper_Space";

// owner.
Handle beginTable(Out& o, Handles& ids, const char* name, std::size_t records) {
    const Handle table = ids.fresh();
    o.pair(0, "TABLE");
    o.pair(2, name);
    o.handle(5, table);
    o.handle(330, 0);
    o.pair(100, "AcDbSymbolTable");
    o.integer(70, static_cast<long long>(records));
    // The string_view makes this a comparison of the text; comparing the bare pointers would tell
    // nothing about the name.
    if (std::string_view(name) == "DIMSTYLE")
        o.pair(100, "AcDbDimStyleTable");
    return table;
}

// The groups a table record starts with: its type, handle (a dimension style's is group
// 105), owning table, subclass, name and flags.
void beginRecord(Out& o, const char* type, Handle handle, Handle table, const char* subclass,
                 const std::string& name, int flags) {
    o.pair(0, type);
    o.handle(std::string_view(type) == "DIMSTYLE" ? 105 : 5, handle);
    o.handle(330, table);
    o.pair(100, "AcDbSymbolTableRecord");
    o.pair(100, subclass);
    o.pair(2, name);
    o.integer(70, flags);
}

void writeLinetype(Out& o, Handles& ids, Handle table, const Linetype& l) {
    beginRecord(o, "LTYPE", ids.orFresh(l.handle), table, "AcDbLinetypeTableRecord", l.name, 0);
    o.pair(3, l.description);
    // The letter goes out as its character number, 65, because integer takes a number.
    o.integer(72, 'A');
    o.integer(73, static_cast<long long>(l.pattern.size()));
    // The pattern's full length counts gaps too, and those are negative, hence the absolute
    // values: a dash of 0.5 and a gap of -0.25 give 0.75.
    double total = 0;
    for (double element : l.pattern)
        total += std::abs(element);
    o.real(40, total);
    for (double element : l.pattern) {
        o.real(49, element);
        // Zero marks a plain dash, gap or dot with no shape or text embedded in it.
        o.integer(74, 0);
    }
}

// Used both to skip the document's own copies of these three and to leave their names out of the
// search for undefined ones. Both need the same answer, or a name would be defined twice or not at
// all.
bool builtInLinetype(const std::string& name) {
    return platform::equalsIgnoringCase(name, "BYBLOCK") ||
           platform::equalsIgnoringCase(name, "BYLAYER") ||
           platform::equalsIgnoringCase(name, "CONTINUOUS");
}

// The linetype table: by block, by layer and continuous, which every drawing has, then the
// drawing's own. A name a layer or an entity gives that the table lacks is written as a
// continuous linetype (as it plots), so the file defines every linetype it names.
void writeLinetypes(Out& o, Handles& ids, const Document& doc) {
    // The list is completed before anything is written, because beginTable needs the final count.
    std::vector<Linetype> table = {{"ByBlock"}, {"ByLayer"}, {"Continuous", "Solid line"}};
    for (Linetype& l : table) // the drawing's own keeps its handle
        if (const Linetype* own = doc.findLinetype(l.name))
            l.handle = own->handle;
    for (const Linetype& l : doc.linetypes)
        if (!builtInLinetype(l.name))
            table.push_back(l);
    // Adds a bare entry for a name not yet in the table. Names match regardless of case, so
    // "Dashed" on a layer and "DASHED" on an entity lead to one entry. An empty name asks for no
    // linetype and adds nothing.
    auto define = [&](const std::string& name) {
        if (name.empty() || builtInLinetype(name))
            return;
        for (const Linetype& l : table)
            if (platform::equalsIgnoringCase(l.name, name))
                return;
        table.push_back({name});
    };
    for (const Layer& l : doc.layers)
        define(l.linetype);
    for (const Entity& e : doc.entities)
        define(e.linetype);
    const Handle head = beginTable(o, ids, "LTYPE", table.size());
    for (const Linetype& l : table)
        writeLinetype(o, ids, head, l);
    o.pair(0, "ENDTAB");
}

void writeTextStyle(Out& o, Handles& ids, Handle table, const TextStyle& style) {
    beginRecord(o, "STYLE", ids.orFresh(style.handle), table, "AcDbTextStyleTableRecord",
                style.name, style.flags);
    o.real(40, style.height);
    o.real(41, style.widthFactor);
    o.real(50, style.oblique);
    o.integer(71, style.generation);
    // A height of 0 means the style does not fix one, so 2.5 stands in as the last used height.
    o.real(42, style.height > 0 ? style.height : 2.5); // the height last used
    o.pair(3, style.font);
    o.pair(4, style.bigFont);
    // A TrueType family has no group of its own in the record; it goes as extended data under the
    // application name "ACAD". That name must be registered, which the APPID table written by
    // formatDxf does.
    if (!style.family.empty()) {
        o.pair(1001, "ACAD");
        o.pair(1000, style.family);
        o.integer(1071, style.trueType);
    }
}

// The text style table: "Standard", which every drawing has, then the drawing's own. A name
// a text gives that the table lacks is written as a style of the plain shape font, so the
// file defines every style it names.
void writeTextStyles(Out& o, Handles& ids, const Document& doc) {
    std::vector<TextStyle> table;
    const TextStyle* standard = doc.findTextStyle("Standard");
    // The document's own "Standard" is copied whole, with its font, height and handle; the plain
    // one is made only when there is none.
    table.push_back(standard ? *standard : TextStyle{"Standard", "txt"});
    // The style already placed first is recognised by its address, which relies on findTextStyle
    // returning a pointer into doc.textStyles.
    for (const TextStyle& style : doc.textStyles)
        if (&style != standard)
            table.push_back(style);
    auto define = [&](const std::string& name) {
        if (name.empty())
            return;
        for (const TextStyle& style : table)
            if (platform::equalsIgnoringCase(style.name, name))
                return;
        table.push_back({name, "txt"});
    };
    // An insert names no style itself, but each of its attributes can. Kinds that hold no text are
    // passed over.
    for (const Entity& e : doc.entities) {
        if (const MText* m = e.get<MText>())
            define(m->style);
        else if (const Text* t = e.get<Text>())
            define(t->style);
        else if (const AttDef* a = e.get<AttDef>())
            define(a->style);
        else if (const Insert* insert = e.get<Insert>())
            for (const TaggedText& attribute : insert->attributes)
                define(attribute.style);
    }
    const Handle head = beginTable(o, ids, "STYLE", table.size());
    for (const TextStyle& style : table)
        writeTextStyle(o, ids, head, style);
    o.pair(0, "ENDTAB");
}

void writeLayers(Out& o, Handles& ids, const Document& doc) {
    const Handle table = beginTable(o, ids, "LAYER", doc.layers.size());
    for (auto& l : doc.layers) {
        beginRecord(o, "LAYER", ids.orFresh(l.handle), table, "AcDbLayerTableRecord", l.name,
                    l.frozen ? 1 : 0);
        o.integer(62, l.on ? l.color : -l.color);
        if (l.trueColor & kTrueColor)
            o.integer(420, l.trueColor & 0xFFFFFF);
        o.pair(6, l.linetype.empty() ? "CONTINUOUS" : l.linetype);
        o.integer(290, l.plottable ? 1 : 0);
        if (l.lineweight != kLineweightDefault)
            o.integer(370, l.lineweight);
    }
    o.pair(0, "ENDTAB");
}

// Block handles are written as they stand, without orFresh: entities, layouts and the BLOCK and
// ENDBLK records refer to them, and a new number here would cut those references. Every block must
// therefore have its handle already.
void writeBlockRecords(Out& o, Handles& ids, const Document& doc) {
    const Handle table = beginTable(o, ids, "BLOCK_RECORD", doc.blocks.size());
    for (auto& b : doc.blocks) {
        beginRecord(o, "BLOCK_RECORD", b.handle, table, "AcDbBlockTableRecord", b.name, 0);
        // The link runs both ways: a layout's block record names the layout here, and writeLayouts
        // names the block. A block that is no layout has 0 and gets no group.
        if (b.layout)
            o.handle(340, b.layout);
    }
    o.pair(0, "ENDTAB");
}

// A table of one record a CAD program wants in every drawing: the active viewport, the
// standard text and dimension styles, its own application name.
void writeOneRecordTable(Out& o, Handles& ids, const char* type, const char* subclass,
                         const char* name) {
    const Handle table = beginTable(o, ids, type, 1);
    beginRecord(o, type, ids.fresh(), table, subclass, name, 0);
    o.pair(0, "ENDTAB");
}

// An entity of a kind written as itself, through the table of kinds.
void writeEntity(EntityWriting& w, const Entity& e) {
    const char* type = dxfTypeName(e.type());
    writeHeader(w, e, type);
    if (const EntityKind* kind = entityKind(type); kind && kind->write)
        kind->write(w, e);
}

// The groups the common header of a kept record holds that writeHeader writes from the
// entity as it is now.
bool headerGroup(int code) {
    for (int written : {5, 330, 67, 8, 6, 62, 370, 48})
        if (code == written)
            return true;
    return false;
}

// An entity written again as it was read, under its handle and owner and with its layer,
// colour, linetype and lineweight as they are now. Its reactors and extension dictionary go:
// they name objects this file does not hold.
// Calls take(code, value) for each kept group but the reactors and extension dictionary, which
// name objects this file does not hold.
template <class Take> void forEachKeptGroup(const KeptGroups& kept, Take take) {
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const int code = kept.code(k);
        const std::string_view value = kept.value(k);
        // Moves k to the closing "}", and the loop's own step then passes it: an opening at 3
        // closed at 5 resumes at 6. If no closing group comes, the rest of the record is skipped.
        // Other groups bracketed by 102 go through whole.
        if (code == 102 &&
            (value.starts_with("{ACAD_REACTORS") || value.starts_with("{ACAD_XDICTIONARY"))) {
            while (k + 1 < kept.size() && !(kept.code(k) == 102 && kept.value(k) == "}"))
                ++k;
            continue;
        }
        take(code, value);
    }
}

void writeKept(EntityWriting& w, const Entity& e) {
    Out& o = w.o;
    writeHeader(w, e, dxfTypeName(e));
    const KeptGroups& kept = *e.kept;
    const bool recoloured = e.color != kept.color || e.trueColor != kept.trueColor;
    bool header = true; // up to the first subclass after the entity's own
    forEachKeptGroup(kept, [&](int code, std::string_view value) {
        const bool entityMarker = code == 100 && value.starts_with("AcDbEntity");
        if (code == 100 && !entityMarker)
            header = false;
        if (header &&
            (entityMarker || headerGroup(code) || code == 420 || (recoloured && code == 430)))
            return;
        o.pair(code, value);
    });
}

// The dimension style table: "Standard", which every drawing has, then the drawing's own, each
// written again as it was read, under its handle, in this table.
void writeDimensionStyles(Out& o, Handles& ids, const Document& doc) {
    bool standard = false;
    for (const KeptRecord& style : doc.dimensionStyles)
        standard |= platform::equalsIgnoringCase(style.name, "Standard");
    // The count allows for the "Standard" record added below when the document has none.
    const Handle table =
        beginTable(o, ids, "DIMSTYLE", doc.dimensionStyles.size() + (standard ? 0 : 1));
    if (!standard)
        beginRecord(o, "DIMSTYLE", ids.fresh(), table, "AcDbDimStyleTableRecord", "Standard", 0);
    for (const KeptRecord& style : doc.dimensionStyles) {
        o.pair(0, "DIMSTYLE");
        o.handle(105, ids.orFresh(style.handle));
        o.handle(330, table);
        bool owner = false; // the record's own owner goes: this table owns it here
        // The handle and the first 330 were written anew above, so the kept ones are dropped; any
        // later 330 is a reference of the style's own and stays. Reactors also use 330, but
        // forEachKeptGroup has removed them by now, so the first one seen here is the owner.
        forEachKeptGroup(*style.groups, [&](int code, std::string_view value) {
            if (code == 105 || (code == 330 && !owner)) {
                owner |= code == 330;
                return;
            }
            o.pair(code, value);
        });
    }
    o.pair(0, "ENDTAB");
}

void writeEntities(Out& o, Handles& ids, const Document& doc, const Block& b, bool paper) {
    // A kind read as another, or not read at all, goes as it was read; one known only by its
    // parts that was not read (made here) has nothing to write.
    EntityWriting w{o, ids, doc, paper};
    for (Handle h : b.entities) {
        const Entity* e = doc.entity(h);
        if (e && e->kept)
            writeKept(w, *e);
        else if (e && e->readAs == ReadAs::Itself && !e->get<Parts>())
            writeEntity(w, *e);
    }
}

void writeBlocks(Out& o, Handles& ids, const Document& doc) {
    // The records that open and close a block's entities, owned by its block record.
    auto record = [&](const Block& b, const char* type, const char* subclass) {
        o.pair(0, type);
        o.handle(5, ids.fresh());
        o.handle(330, b.handle);
        o.pair(100, "AcDbEntity");
        o.pair(8, "0");
        o.pair(100, subclass);
    };
    for (auto& b : doc.blocks) {
        record(b, "BLOCK", "AcDbBlockBegin");
        o.pair(2, b.name);
        o.integer(70, 0);
        o.point(10, b.base);
        o.pair(3, b.name);
        o.pair(1, "");
        bool inEntities =
            Document::sameName(b.name, kModelSpace) || Document::sameName(b.name, kPaperSpace);
        if (!inEntities)
            writeEntities(o, ids, doc, b, false);
        record(b, "ENDBLK", "AcDbBlockEnd");
    }
}

// An object's owner, which its reactors name too; the root dictionary has none.
void ownedBy(Out& o, Handle owner) {
    if (owner != 0) {
        o.pair(102, "{ACAD_REACTORS");
        o.handle(330, owner);
        o.pair(102, "}");
    }
    o.handle(330, owner);
}

// Layout handles are written as they stand, because the layout dictionary and the block records
// refer to them.
void writeLayouts(Out& o, const Document& doc, Handle dictionary) {
    for (auto& l : doc.layouts) {
        const auto& s = l.plot;
        o.pair(0, "LAYOUT");
        o.handle(5, l.handle);
        ownedBy(o, dictionary);
        o.pair(100, "AcDbPlotSettings");
        o.pair(1, "");
        o.pair(2, s.configName);
        o.pair(4, s.canonicalMediaName);
        o.pair(6, "");
        o.pair(7, s.styleSheet);
        o.real(46, s.plotOrigin.x);
        o.real(47, s.plotOrigin.y);
        o.real(48, s.windowLowerLeft.x);
        o.real(49, s.windowLowerLeft.y);
        o.real(140, s.windowUpperRight.x);
        o.real(141, s.windowUpperRight.y);
        o.real(142, s.customNumerator);
        o.real(143, s.customDenominator);
        // The settings are bits of one number: a centred plot with lineweights is 4 + 128 = 132.
        o.integer(70, (s.centerPlot ? 4 : 0) | (s.useStandardScale ? 16 : 0) |
                          (s.plotWithPlotStyles ? 32 : 0) | (s.plotWithLineweights ? 128 : 0));
        o.integer(72, s.paperUnits);
        o.integer(73, s.plotRotation);
        o.integer(74, static_cast<int>(s.plotType));
        o.integer(75, s.standardScale);
        // From this marker on, codes used above take on other meanings: 1 is now the layout's
        // name, 70 its own flags, and 330 its block instead of its owner. The two parts can't be
        // merged or swapped.
        o.pair(100, "AcDbLayout");
        o.pair(1, l.name);
        o.integer(70, 1);
        o.integer(71, l.tabOrder);
        o.handle(330, l.block);
    }
}

// A dictionary: `owner` (none for the root) owns it and is told of changes to it.
void writeDictionary(Out& o, Handle handle, Handle owner,
                     const std::vector<std::pair<std::string, Handle>>& entries) {
    o.pair(0, "DICTIONARY");
    o.handle(5, handle);
    ownedBy(o, owner);
    o.pair(100, "AcDbDictionary");
    o.integer(281, 1);
    for (const auto& [name, entry] : entries) {
        o.pair(3, name);
        o.handle(350, entry);
    }
}

// The objects: the root dictionary, the group dictionary (empty) and the layout dictionary
// owning the layouts.
void writeObjects(Out& o, Handles& ids, const Document& doc) {
    // All three handles are drawn before anything is written, since the root names the other two
    // and they name the root. The root must be the first object in the section: readers find the
    // others through it.
    const Handle root = ids.fresh(), groups = ids.fresh(), layouts = ids.fresh();
    writeDictionary(o, root, 0, {{"ACAD_GROUP", groups}, {"ACAD_LAYOUT", layouts}});
    writeDictionary(o, groups, root, {});
    std::vector<std::pair<std::string, Handle>> entries;
    for (const Layout& l : doc.layouts)
        entries.emplace_back(l.name, l.handle);
    writeDictionary(o, layouts, root, entries);
    writeLayouts(o, doc, layouts);
}

} // namespace

// Handles are written as upper-case hexadecimal without a prefix: 26 is "1A" and 0 is "0". Even a
// 64-bit number takes only 16 digits, so the buffer has room.
std::string handleText(Handle h) {
    char buf[20];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, h, 16);
    return platform::asciiUpper(std::string_view(buf, static_cast<std::size_t>(p - buf)));
}

std::string formatDxf(const Document& doc) {
    // The body first: the header's handle seed goes past every handle it gives.
    Handles ids(doc);
    Out o;
    o.section("CLASSES");
    o.pair(0, "ENDSEC");
    o.section("TABLES");
    writeOneRecordTable(o, ids, "VPORT", "AcDbViewportTableRecord", "*Active");
    writeLinetypes(o, ids, doc);
    writeLayers(o, ids, doc);
    writeTextStyles(o, ids, doc);
    for (const char* empty : {"VIEW", "UCS"}) {
        beginTable(o, ids, empty, 0);
        o.pair(0, "ENDTAB");
    }
    writeOneRecordTable(o, ids, "APPID", "AcDbRegAppTableRecord", "ACAD");
    writeDimensionStyles(o, ids, doc);
    writeBlockRecords(o, ids, doc);
    o.pair(0, "ENDSEC");
    o.section("BLOCKS");
    writeBlocks(o, ids, doc);
    o.pair(0, "ENDSEC");
    o.section("ENTITIES");
    for (auto& b : doc.blocks) {
        if (Document::sameName(b.name, kModelSpace))
            writeEntities(o, ids, doc, b, false);
    }
    for (auto& b : doc.blocks) {
        if (Document::sameName(b.name, kPaperSpace))
            writeEntities(o, ids, doc, b, true);
    }
    o.pair(0, "ENDSEC");
    o.section("OBJECTS");
    writeObjects(o, ids, doc);
    o.pair(0, "ENDSEC");
    o.pair(0, "EOF");

    Out header;
    header.pair(999, "Morvane");
    header.section("HEADER");
    header.pair(9, "$ACADVER");
    header.pair(1, "AC1015");
    header.pair(9, "$DWGCODEPAGE");
    header.pair(3, kWrittenCodePage);
    header.pair(9, "$HANDSEED");
    header.handle(5, ids.seed(doc));
    header.pair(9, "$LTSCALE");
    header.real(40, doc.ltscale);
    header.pair(9, "$PSLTSCALE");
    header.integer(70, doc.psltscale ? 1 : 0);
    if (doc.pdmode != 0 || doc.pdsize != 0) { // how points are drawn, when not the default
        header.pair(9, "$PDMODE");
        header.integer(70, doc.pdmode);
        header.pair(9, "$PDSIZE");
        header.real(40, doc.pdsize);
    }
    header.pair(9, "$CLAYER");
    header.pair(8, doc.currentLayer);
    header.pair(0, "ENDSEC");
    return std::move(header.text()) + o.text();
}

// An existing file is replaced only once the new one is complete; until the rename it stays as it
// was. The text is made before any file is opened, so a failure there leaves nothing on disk.
void writeDxf(const Document& doc, const std::filesystem::path& path) {
    auto text = formatDxf(doc);
    auto temp = path;
    // The temporary file lies beside the target, so the rename stays within one file system. The
    // process number keeps two processes saving to the same path apart.
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Pushes out buffered data so that a failed write, such as on a full disk, shows in the
        // stream's state before it is tested. A failed open is caught by the same test.
        out.flush();
        if (!out) {
            std::error_code ec;
            // With an error code, a failed removal does not throw in place of the DxfError.
            std::filesystem::remove(temp, ec);
            throw DxfError("cannot write " + path.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw DxfError("cannot write " + path.string());
    }
}

} // namespace morvane::drawing
