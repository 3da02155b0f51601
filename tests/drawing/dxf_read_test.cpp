// Drawings as other CAD programs write them: texts in the file's code page and its escapes,
// planar entities in their object coordinate system, multiple inserts, attributes, embedded
// objects, binary files, long lines and a missing EOF.

#include "drawing/dxf.h"
#include "drawing/filter.h"
#include "drawing/geometry.h"
#include "support/mline_dxf.h"
#include "support/proxy_recording.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace morvane::drawing {
namespace {

// An ASCII DXF of the given version and code page with the given entities in model space.
std::string drawing(const std::string& entities, const std::string& version = "AC1015",
                    const std::string& codePage = "") {
    std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n";
    if (!codePage.empty())
        header += "9\n$DWGCODEPAGE\n3\n" + codePage + "\n";
    return header +
           "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n30\n0\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n0\nENDBLK\n"
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
           entities + "0\nENDSEC\n0\nEOF\n";
}

std::string text(const std::string& content) {
    return "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\n" + content + "\n";
}

const Entity& first(const Document& d) {
    return *d.entity(d.modelSpace()->entities.at(0));
}

TEST(DxfRead, TextsAreDecodedAsTheFileSays) {
    struct Case {
        const char* what;
        std::string version, codePage, raw, expected;
    } cases[] = {
        {"GBK in an R2004 drawing", "AC1018", "ANSI_936", "\xCD\xBC\xBA\xC5 A-01", "图号 A-01"},
        {"Big5", "AC1018", "ANSI_950", "\xB9\xCF\xB8\xB9", "圖號"},
        {"a degree byte in an R2000 drawing", "AC1015", "", "25\xB0", "25°"},
        {"a degree byte, Latin code page named", "AC1015", "ANSI_1252", "25\xB0", "25°"},
        {"UTF-8 a program wrote whatever the version", "AC1015", "", "图号", "图号"},
        {"an invalid byte in an R2007 drawing", "AC1021", "",
         "a\xFF"
         "b",
         "a\uFFFDb"},
        {"a Unicode escape", "AC1015", "", "%%c50 \\U+00B0 \\U+56FE", "%%c50 ° 图"},
        {"a GBK escape", "AC1015", "", "\\M+5CDBC", "图"},
        {"caret codes", "AC1015", "", "a^Jb ^ c", "a\nb ^c"},
    };
    for (const Case& c : cases) {
        const Document d = parseDxf(drawing(text(c.raw), c.version, c.codePage));
        EXPECT_EQ(first(d).get<Text>()->text, c.expected) << c.what;
    }
    // Layer names are texts too.
    const Document d = parseDxf(drawing(
        "0\nLINE\n8\n\xCD\xBC\xBF\xF2\n10\n0\n20\n0\n11\n1\n21\n1\n", "AC1018", "ANSI_936"));
    EXPECT_EQ(first(d).layer, "图框");
    EXPECT_NE(d.findLayer("图框"), nullptr);
}

// A mirrored block (extrusion 0,0,-1) lands on the other side of the origin, as do circles
// and polylines drawn in that plane.
TEST(DxfRead, PlanarEntitiesLieInTheirObjectCoordinates) {
    const std::string mirrored = "210\n0\n220\n0\n230\n-1\n";
    struct Case {
        const char* what;
        std::string entity;
        Box expected;
    } cases[] = {
        {"insert",
         "0\nINSERT\n8\n0\n2\nB\n10\n5\n20\n0\n30\n0\n" + mirrored,
         {{-15, 0, 0}, {-5, 0, 0}}},
        {"circle",
         "0\nCIRCLE\n8\n0\n10\n10\n20\n3\n30\n0\n40\n1\n" + mirrored,
         {{-11, 2, 0}, {-9, 4, 0}}},
        {"polyline",
         "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n1\n20\n1\n10\n4\n20\n2\n" + mirrored,
         {{-4, 1, 0}, {-1, 2, 0}}},
        {"upright insert", "0\nINSERT\n8\n0\n2\nB\n10\n5\n20\n0\n30\n0\n", {{5, 0, 0}, {15, 0, 0}}},
    };
    for (const Case& c : cases) {
        const Document d = parseDxf(drawing(c.entity));
        const Box box = boundingBox(d, first(d));
        for (auto [got, want] : {std::pair{box.min, c.expected.min}, {box.max, c.expected.max}}) {
            EXPECT_NEAR(got.x, want.x, 1e-9) << c.what;
            EXPECT_NEAR(got.y, want.y, 1e-9) << c.what;
        }
    }
    // An arc of the mirrored plane runs the other way round: its top half stays on top.
    const Document d =
        parseDxf(drawing("0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n" + mirrored));
    const Box arc = boundingBox(d, first(d));
    EXPECT_NEAR(arc.min.x, -1, 1e-9);
    EXPECT_NEAR(arc.max.x, 0, 1e-9);
    EXPECT_NEAR(arc.max.y, 1, 1e-9);
}

TEST(DxfRead, MultipleInsertRepeatsItsBlockInRowsAndColumns) {
    const Document d = parseDxf(
        drawing("0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n70\n3\n71\n2\n44\n20\n45\n5\n"));
    const Entity& insert = first(d);
    EXPECT_STREQ(className(insert), "AcDbMInsertBlock");
    const Box box = boundingBox(d, insert);
    EXPECT_EQ(box.min, (Vec3{0, 0, 0}));
    EXPECT_EQ(box.max, (Vec3{50, 5, 0})); // three copies 20 apart, two rows 5 apart
    int copies = 0;
    forEachInsertCopy(d, insert, [&](const Transform&) { ++copies; });
    EXPECT_EQ(copies, 6);
}

TEST(DxfRead, AttributesFollowTheirInsert) {
    const Document d =
        parseDxf(drawing("0\nINSERT\n8\n0\n66\n1\n2\nB\n10\n0\n20\n0\n30\n0\n"
                         "0\nATTRIB\n8\n0\n10\n0\n20\n-20\n30\n0\n40\n2\n1\nA-01\n2\nNO\n70\n0\n"
                         "0\nATTRIB\n8\n0\n10\n0\n20\n-30\n30\n0\n40\n2\n1\nhidden\n2\nH\n70\n1\n"
                         "0\nSEQEND\n8\n0\n" +
                         text("after")));
    ASSERT_EQ(d.modelSpace()->entities.size(), 2u);
    const Insert& insert = *first(d).get<Insert>();
    ASSERT_EQ(insert.attributes.size(), 2u);
    EXPECT_EQ(insert.attributes[0].tag, "NO");
    EXPECT_EQ(insert.attributes[0].text, "A-01");
    EXPECT_TRUE(insert.attributes[1].invisible);
    EXPECT_NEAR(boundingBox(d, first(d)).min.y, -20, 1e-9); // the hidden one takes no room
    // Saved and read again, the attributes stay with the insert.
    const Document back = parseDxf(formatDxf(d));
    EXPECT_EQ(first(back).get<Insert>()->attributes.size(), 2u);
    EXPECT_EQ(back.modelSpace()->entities.size(), 2u);
}

// From R2018 an MTEXT may carry an embedded object (group 101) with values of its own; they
// are not the text's.
TEST(DxfRead, EmbeddedObjectOfMultilineTextLeavesItsValues) {
    const Document d = parseDxf(drawing(
        "0\nMTEXT\n8\n0\n100\nAcDbMText\n10\n1\n20\n2\n30\n0\n40\n2\n41\n50\n71\n1\n"
        "1\nNOTE\n11\n1\n21\n0\n31\n0\n"
        "101\nEmbedded Object\n70\n1\n10\n0.39\n20\n0.92\n30\n0\n11\n1\n21\n2\n31\n0\n"
        "40\n48\n41\n30\n42\n60\n43\n48\n71\n2\n72\n1\n44\n10\n45\n5\n73\n0\n74\n0\n46\n48\n",
        "AC1032"));
    const MText& m = *first(d).get<MText>();
    EXPECT_EQ(m.position, (Vec3{1, 2, 0}));
    EXPECT_EQ(m.height, 2);
    EXPECT_EQ(m.width, 50);
    EXPECT_NEAR(m.rotation, 0, 1e-9);
    EXPECT_EQ(m.text, "NOTE");
}

// A binary DXF: the sentinel, then groups with one-byte codes (R12) or two-byte codes.
class BinaryDxf {
  public:
    explicit BinaryDxf(bool shortCodes) : shortCodes_(shortCodes) {}
    BinaryDxf& str(int c, const std::string& s) {
        code(c);
        out_ += s;
        out_ += '\0';
        return *this;
    }
    BinaryDxf& real(int c, double v) { return value(c, v); }
    BinaryDxf& int32(int c, std::int32_t v) { return value(c, v); }
    // A binary chunk: its length in a byte, then its bytes.
    BinaryDxf& chunk(int c, const std::string& bytes) {
        code(c);
        out_ += static_cast<char>(bytes.size());
        out_ += bytes;
        return *this;
    }
    const std::string& bytes() const { return out_; }

  private:
    void code(int c) {
        if (shortCodes_) {
            out_ += static_cast<char>(c);
        } else {
            const std::int16_t v = static_cast<std::int16_t>(c);
            out_.append(reinterpret_cast<const char*>(&v), 2);
        }
    }
    template <class T> BinaryDxf& value(int c, T v) {
        code(c);
        out_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    bool shortCodes_;
    std::string out_{"AutoCAD Binary DXF\r\n\x1a\0", 22};
};

std::string binaryDrawing(bool shortCodes) {
    BinaryDxf out(shortCodes);
    out.str(0, "SECTION").str(2, "ENTITIES").str(0, "LINE").str(8, "WALL");
    out.real(10, 1).real(20, 2).real(30, 0).real(11, 4).real(21, 6).real(31, 0);
    return out.str(0, "ENDSEC").str(0, "EOF").bytes();
}

TEST(DxfRead, BinaryDrawingsOpen) {
    for (bool shortCodes : {true, false}) {
        const Document d = parseDxf(binaryDrawing(shortCodes));
        ASSERT_EQ(d.modelSpace()->entities.size(), 1u) << shortCodes;
        const Entity& line = first(d);
        EXPECT_EQ(line.layer, "WALL");
        EXPECT_EQ(line.get<Line>()->start, (Vec3{1, 2, 0}));
        EXPECT_EQ(line.get<Line>()->end, (Vec3{4, 6, 0}));
    }
    const std::string cut = binaryDrawing(true);
    EXPECT_THROW(parseDxf(cut.substr(0, cut.size() - 30)), DxfError);
}

// A proxy entity and an add-on's entity are drawn by their proxy graphics (the chunks after
// 92, in a text file as hex digits, in a binary one as they stand) and keep their own names;
// one without graphics is a kind not read, in the model only for a save to keep it (and a
// light, which never plots, whatever it carries), one whose graphics are cut short is drawn
// as far as they go and counted. Saved, a binary file's graphics go as hex digits.
TEST(DxfRead, ProxyGraphicsAreReadAsParts) {
    const std::string picture = tests::smallPicture();
    const std::string graphics = tests::proxyGraphicsGroups(picture);
    const std::string proxyHead =
        "100\nAcDbEntity\n8\nWALL\n100\nAcDbProxyEntity\n90\n498\n91\n500\n";
    const std::string cut = tests::proxyGraphicsGroups(picture.substr(0, picture.size() - 20));
    const Document d =
        parseDxf(drawing("0\nACAD_PROXY_ENTITY\n5\nA1\n" + proxyHead + graphics + "93\n0\n94\n0\n" +
                         "0\nTCH_WALL\n5\nA2\n100\nAcDbEntity\n8\nWALL\n" + graphics +
                         "100\nTDbWall\n10\n0\n" + "0\nACAD_PROXY_ENTITY\n5\nA3\n" + proxyHead +
                         "93\n0\n94\n0\n" + "0\nTCH_DOOR\n5\nA4\n100\nAcDbEntity\n8\n0\n" + cut +
                         "0\nLIGHT\n5\nA5\n100\nAcDbEntity\n8\n0\n" + graphics));
    const std::vector<Handle>& read = d.modelSpace()->entities;
    ASSERT_EQ(read.size(), 5u);
    for (std::size_t k : {2, 4}) { // without graphics: in the model only to be saved again
        EXPECT_EQ(d.entity(read[k])->readAs, ReadAs::Kept);
        EXPECT_TRUE(d.entity(read[k])->get<Parts>()->entities.empty());
    }
    EXPECT_STREQ(dxfTypeName(*d.entity(read[4])), "LIGHT");
    const Entity& proxy = *d.entity(read[0]);
    EXPECT_EQ(proxy.readAs, ReadAs::Proxy);
    EXPECT_STREQ(dxfTypeName(proxy), "ACAD_PROXY_ENTITY");
    EXPECT_STREQ(className(proxy), "AcDbProxyEntity");
    EXPECT_EQ(proxy.layer, "WALL");
    ASSERT_EQ(proxy.get<Parts>()->entities.size(), 3u);
    EXPECT_EQ(proxy.get<Parts>()->entities[2].get<Text>()->text, "DOOR");
    const Entity& wall = *d.entity(read[1]);
    EXPECT_STREQ(dxfTypeName(wall), "TCH_WALL");
    EXPECT_STREQ(className(wall), "TDbWall");
    EXPECT_EQ(wall.get<Parts>()->entities.size(), 3u);
    EXPECT_EQ(d.entity(read[3])->get<Parts>()->entities.size(), 2u); // the text is lost
    EXPECT_EQ(d.kindsNotRead,
              (std::map<std::string, int>{
                  {"ACAD_PROXY_ENTITY", 1}, {"LIGHT", 1}, {"TCH_DOOR (damaged graphics)", 1}}));

    BinaryDxf binary(false);
    binary.str(0, "SECTION").str(2, "ENTITIES").str(0, "ACAD_PROXY_ENTITY").str(8, "0");
    binary.str(100, "AcDbProxyEntity").int32(92, static_cast<std::int32_t>(picture.size()));
    for (std::size_t k = 0; k < picture.size(); k += 127)
        binary.chunk(310, picture.substr(k, 127));
    binary.str(0, "ENDSEC").str(0, "EOF");
    const Document fromBinary = parseDxf(binary.bytes());
    ASSERT_EQ(fromBinary.modelSpace()->entities.size(), 1u);
    EXPECT_EQ(first(fromBinary).get<Parts>()->entities.size(), 3u);
    EXPECT_EQ(first(parseDxf(formatDxf(fromBinary))).get<Parts>()->entities.size(), 3u);
}

TEST(DxfRead, LongLinesAndAMissingEofAreAccepted) {
    const std::string longText(300000, 'x');
    EXPECT_EQ(first(parseDxf(drawing(text(longText)))).get<Text>()->text, longText);

    std::string whole = drawing(text("A"));
    const std::string noEof = whole.substr(0, whole.rfind("0\nEOF"));
    EXPECT_EQ(first(parseDxf(noEof)).get<Text>()->text, "A");
    // Cut off inside its last section, a drawing is damaged.
    EXPECT_THROW(parseDxf(noEof.substr(0, noEof.rfind("0\nENDSEC"))), DxfError);
}

// Texts with line breaks, control characters and carets are saved so that they read back as
// they were, each value on one line.
TEST(DxfRead, SavedTextsReadBackAsTheyWere) {
    const std::string texts[] = {"a^Jb", "x^ y", "\\S1^ 2;", "tab^Iend"};
    std::string entities;
    for (const std::string& t : texts)
        entities += text(t);
    const Document read = parseDxf(drawing(entities));
    const Document back = parseDxf(formatDxf(read));
    ASSERT_EQ(back.modelSpace()->entities.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(back.entity(back.modelSpace()->entities[k])->get<Text>()->text,
                  read.entity(read.modelSpace()->entities[k])->get<Text>()->text)
            << texts[k];
    EXPECT_EQ(back.entity(back.modelSpace()->entities[0])->get<Text>()->text, "a\nb");
    EXPECT_EQ(back.entity(back.modelSpace()->entities[2])->get<Text>()->text, "\\S1^2;");
}

// A copy of a drawing (an undo mark) shares its entities until one side changes one.
TEST(DrawingModel, CopiesShareEntitiesUntilOneChanges) {
    const Document original = parseDxf(drawing(text("A") + text("B")));
    Document copy = original;
    const Handle a = original.modelSpace()->entities[0], b = original.modelSpace()->entities[1];
    EXPECT_EQ(copy.entity(a), original.entity(a)); // the same entity, not a copy of it
    copy.editEntity(a)->layer = "CHANGED";
    copy.editEntity(a)->get<Text>()->text = "A2";
    EXPECT_EQ(original.entity(a)->layer, "0");
    EXPECT_EQ(original.entity(a)->get<Text>()->text, "A");
    EXPECT_EQ(copy.entity(a)->get<Text>()->text, "A2");
    EXPECT_EQ(copy.entity(b), original.entity(b));
    copy.entities.erase(b);
    EXPECT_NE(original.entity(b), nullptr);
}

// A table, a leader and a wipeout are drawn as a block reference, a path and a fill, yet keep
// their own type: a selection of block references or polylines (the title-block scan's) never
// takes them, and a save keeps them as they were read.
TEST(DxfRead, KindsReadAsAnotherKeepTheirOwnType) {
    const Document d =
        parseDxf(drawing("0\nACAD_TABLE\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n"
                         "0\nLEADER\n8\n0\n10\n0\n20\n0\n30\n0\n10\n5\n20\n5\n30\n0\n"
                         "0\nWIPEOUT\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
                         "12\n0\n22\n10\n32\n0\n"
                         "0\nMLINE\n8\n0\n100\nAcDbMline\n2\nSTANDARD\n72\n0\n73\n0\n"));
    std::vector<std::string> types, classes;
    const SelectionFilter frames = SelectionFilter::parse(
        {-4, 0, 0, 0, 0, -4}, {"<Or", "INSERT", "LWPOLYLINE", "POLYLINE", "HATCH", "Or>"});
    for (Handle h : d.modelSpace()->entities) {
        const Entity& e = *d.entity(h);
        types.push_back(dxfTypeName(e));
        classes.push_back(className(e));
        EXPECT_FALSE(frames.matches(e)) << types.back();
    }
    EXPECT_EQ(types, (std::vector<std::string>{"ACAD_TABLE", "LEADER", "WIPEOUT", "MLINE"}));
    EXPECT_EQ(classes,
              (std::vector<std::string>{"AcDbTable", "AcDbLeader", "AcDbWipeout", "AcDbMline"}));
    const Document saved = parseDxf(formatDxf(d));
    std::vector<std::string> savedTypes;
    for (Handle h : saved.modelSpace()->entities)
        savedTypes.push_back(dxfTypeName(*saved.entity(h)));
    EXPECT_EQ(savedTypes, types);
}

// A multileader's text is decoded by the style it names, as other texts are: GB2312 bytes in
// a Chinese style of a Latin drawing, the drawing's code page otherwise; its codes stay.
TEST(DxfRead, MultileaderTextsAreDecodedByTheirStyle) {
    auto multiLeader = [](const std::string& style, const std::string& raw) {
        return "0\nMULTILEADER\n8\n0\n100\nAcDbMLeader\n300\nCONTEXT_DATA{\n290\n1\n304\n" + raw +
               "\n340\n" + style + "\n301\n}\n";
    };
    const Document d =
        parseDxf("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n9\n$DWGCODEPAGE\n3\nANSI_1252\n"
                 "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n"
                 "0\nSTYLE\n5\n30\n2\nHZ\n70\n0\n3\ntxt.shx\n4\ngbcbig.shx\n"
                 "0\nSTYLE\n5\n31\n2\nLATIN\n70\n0\n3\ntxt.shx\n0\nENDTAB\n0\nENDSEC\n"
                 "0\nSECTION\n2\nENTITIES\n" +
                 multiLeader("30", "\xCD\xBC\\P\xBA\xC5") + multiLeader("31", "25\xB0") +
                 "0\nENDSEC\n0\nEOF\n");
    std::vector<std::string> texts;
    for (Handle h : d.modelSpace()->entities)
        texts.push_back(d.entity(h)->get<Parts>()->entities.back().get<MText>()->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"图\\P号", "25°"}));
}

// A multileader's arrowhead block, named by its record, is placed at the start of each leader
// line and turned along it, at the style's arrowhead size times the multileader's scale.
TEST(DxfRead, MultileaderArrowheadsAreTheBlockItNames) {
    const Document d = parseDxf(
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n5\n1A\n2\n_Open30\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n_Open30\n10\n0\n20\n0\n30\n0\n"
        "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nMULTILEADER\n8\n0\n100\nAcDbMLeader\n"
        "300\nCONTEXT_DATA{\n40\n2\n302\nLEADER{\n290\n1\n10\n10\n20\n5\n30\n0\n"
        "304\nLEADER_LINE{\n10\n0\n20\n5\n30\n0\n305\n}\n303\n}\n301\n}\n342\n1A\n42\n1.25\n"
        "0\nENDSEC\n0\nEOF\n");
    const std::vector<Entity>& parts = first(d).get<Parts>()->entities;
    ASSERT_EQ(parts.size(), 2u);
    const Insert* arrow = parts[1].get<Insert>();
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->block, "_Open30");
    EXPECT_EQ(arrow->position, (Vec3{0, 5, 0}));
    EXPECT_DOUBLE_EQ(arrow->rotation, 180);
    EXPECT_EQ(arrow->scale, (Vec3{2.5, 2.5, 2.5}));
}

// A multileader's colours say by layer, by block, an index or a true colour in their top byte:
// by block takes the multileader's colour, by layer (and a true colour, as the reader keeps
// none) its layer's.
TEST(DxfRead, MultileaderColoursTakeTheLayerTheBlockOrAnIndex) {
    struct Case {
        const char* name;
        const char* packed;
        std::string layer;
        int colour;
    } cases[] = {{"by layer", "-1073741824", "NOTES", kColorByLayer},       // 0xC0000000
                 {"by block", "-1056964608", "0", kColorByBlock},           // 0xC1000000
                 {"an index", "-1023410173", "0", 3},                       // 0xC3000003
                 {"a true colour", "-1023475712", "NOTES", kColorByLayer}}; // 0xC2FF0000
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document d = parseDxf(drawing(
            std::string("0\nMULTILEADER\n8\nNOTES\n62\n5\n100\nAcDbMLeader\n300\nCONTEXT_DATA{\n"
                        "290\n1\n304\nA\n301\n}\n92\n") +
            c.packed + "\n"));
        const Entity& text = first(d).get<Parts>()->entities.back();
        EXPECT_EQ(text.layer, c.layer) << c.packed;
        EXPECT_EQ(text.color, c.colour) << c.packed;
    }
}

// ---- multilines ----

using tests::mlineGroups;
using tests::mlineStyleGroups;
using tests::MLineVertexGroups;

// Each part of a multiline: its points (x, y) and whether it closes.
struct PartPath {
    std::vector<std::pair<double, double>> points;
    bool closed = false;
    bool operator==(const PartPath&) const = default;
};
std::vector<PartPath> partPaths(const Entity& mline) {
    std::vector<PartPath> paths;
    for (const Entity& part : mline.get<Parts>()->entities) {
        PartPath path;
        const std::vector<Vec3>& points =
            part.vertices() ? part.vertices()->points : part.get<Hatch>()->points;
        for (const Vec3& p : points)
            path.points.emplace_back(std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000);
        path.closed = part.vertices() && part.vertices()->closed;
        paths.push_back(path);
    }
    return paths;
}

// Ten units along x from the origin, with these parameters per element at both vertices.
std::vector<MLineVertexGroups> straightRun(const std::vector<std::vector<double>>& parameters) {
    return {{0, 0, 1, 0, 0, 1, parameters}, {10, 0, 1, 0, 0, 1, parameters}};
}

// A multiline takes its style by handle (whatever name it gives), else by name, else the two
// lines the CAD program draws for a missing style, justified as the multiline is.
TEST(DxfRead, MultilinesTakeTheirStyleByHandleThenNameElseTheStandardTwoLines) {
    const std::string styles =
        mlineStyleGroups("A1", "WALL", 0, 256, {{1, 1}, {0, 256}, {-1, 0, "DASHED"}}) +
        mlineStyleGroups("B2", "THIN", 0, 256, {{0.25}, {-0.25}}) +
        mlineStyleGroups("C3", "LOW", 0, 256, {{-1}, {-3}});
    const std::vector<std::vector<double>> three = {{1, 0}, {0, 0}, {-1, 0}};
    const Document d = parseDxf(tests::mlineDrawing(
        mlineGroups("A1", "THIN", 1, 1, 1, straightRun(three)) +
            mlineGroups("FF", "thin", 1, 1, 1, straightRun({{0.25, 0}, {-0.25, 0}})) +
            mlineGroups("FF", "GONE", 4, 0, 1, straightRun(three)) +
            mlineGroups("C3", "LOW", 1, 0, 1, straightRun({})),
        styles));
    ASSERT_EQ(d.modelSpace()->entities.size(), 4u);
    EXPECT_TRUE(d.kindsNotRead.empty());
    auto line = [](double y) { return PartPath{{{0, y}, {10, y}}, false}; };
    const Entity& byHandle = *d.entity(d.modelSpace()->entities[0]);
    EXPECT_EQ(partPaths(byHandle), (std::vector{line(1), line(0), line(-1)}));
    const auto& parts = byHandle.get<Parts>()->entities;
    EXPECT_EQ(parts[0].color, 1);
    EXPECT_EQ(parts[1].color, kColorByLayer);
    EXPECT_EQ(parts[2].color, kColorByBlock);
    EXPECT_EQ(parts[2].linetype, "DASHED");
    EXPECT_EQ(parts[0].linetype, "");
    EXPECT_EQ(parts[0].layer, "0");
    EXPECT_EQ(partPaths(*d.entity(d.modelSpace()->entities[1])),
              (std::vector{line(0.25), line(-0.25)}));
    // Scale 4, top justified: the upper line on the vertices, the other 4 below.
    EXPECT_EQ(partPaths(*d.entity(d.modelSpace()->entities[2])), (std::vector{line(0), line(-4)}));
    // Without parameters, top justified, both elements below the axis: the upper on the vertices.
    EXPECT_EQ(partPaths(*d.entity(d.modelSpace()->entities[3])), (std::vector{line(0), line(-2)}));
}

// An element the file cuts draws its pieces; a closed multiline draws rings, its fill the ring
// between the outer ones, and no caps; round caps and inner arcs bulge away from the ends,
// and joints show where the style asks.
TEST(DxfRead, MultilinesDrawTheirCutsRingsFillAndCaps) {
    const std::string styles =
        mlineStyleGroups("C3", "CAPPED", 1 | 16 | 256, 3, {{1, 1}, {-1, 5}}) +
        mlineStyleGroups("D4", "ROUND", 2 | 64 | 1024 | 512, 256, {{1}, {-0.5}, {-1}, {0.5}});
    // A square anticlockwise, the first element inside: the miters point in at 45 degrees.
    const double r = std::sqrt(2.0), m = 1 / r;
    const std::vector<MLineVertexGroups> square = {{0, 0, 1, 0, m, m, {{r}, {-r}}},
                                                   {10, 0, 0, 1, -m, m, {{r}, {-r}}},
                                                   {10, 10, -1, 0, -m, -m, {{r}, {-r}}},
                                                   {0, 10, 0, -1, m, -m, {{r}, {-r}}}};
    const Document d = parseDxf(tests::mlineDrawing(
        mlineGroups("C3", "CAPPED", 1, 1, 1, straightRun({{1, 0, 3, 6}, {-1}})) +
            mlineGroups("C3", "CAPPED", 1, 1, 1 | 2, square) +
            mlineGroups("D4", "ROUND", 1, 1, 1,
                        {{0, 0, 1, 0, 0, 1, {}}, {10, 0, 1, 0, 0, 1, {}}, {20, 0, 1, 0, 0, 1, {}}}),
        styles));
    ASSERT_EQ(d.modelSpace()->entities.size(), 3u);
    using Points = std::vector<std::pair<double, double>>;
    const std::vector<PartPath> cut = partPaths(*d.entity(d.modelSpace()->entities[0]));
    EXPECT_EQ(cut, (std::vector<PartPath>{{{{0, 1}, {10, 1}, {10, -1}, {0, -1}}},
                                          {{{0, 1}, {3, 1}}},
                                          {{{6, 1}, {10, 1}}},
                                          {{{0, -1}, {10, -1}}},
                                          {{{0, 1}, {0, -1}}},
                                          {{{10, 1}, {10, -1}}}}));
    const Entity& closed = *d.entity(d.modelSpace()->entities[1]);
    const Points inner = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    const Points outer = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}};
    Points both = inner;
    both.insert(both.end(), outer.rbegin(), outer.rend());
    EXPECT_EQ(partPaths(closed), (std::vector<PartPath>{{both}, {inner, true}, {outer, true}}));
    const Hatch& fill = *closed.get<Parts>()->entities[0].get<Hatch>();
    EXPECT_TRUE(fill.solidFill);
    EXPECT_EQ(fill.loopStarts, (std::vector<std::size_t>{0, 4}));
    EXPECT_EQ(closed.get<Parts>()->entities[0].color, 3);

    const Entity& round = *d.entity(d.modelSpace()->entities[2]);
    EXPECT_EQ(partPaths(round), (std::vector<PartPath>{{{{0, 1}, {10, 1}, {20, 1}}},
                                                       {{{0, -0.5}, {10, -0.5}, {20, -0.5}}},
                                                       {{{0, -1}, {10, -1}, {20, -1}}},
                                                       {{{0, 0.5}, {10, 0.5}, {20, 0.5}}},
                                                       {{{10, 1}, {10, -1}}},
                                                       {{{0, 1}, {0, -1}}},
                                                       {{{20, 1}, {20, -1}}},
                                                       {{{20, 0.5}, {20, -0.5}}}}));
    const Box box = boundingBox(d, round);
    EXPECT_NEAR(box.min.x, -1, 0.01);
    EXPECT_NEAR(box.max.x, 21, 0.01);
    EXPECT_NEAR(boundingBox(d, round.get<Parts>()->entities.back()).max.x, 20.5, 0.01);
}

} // namespace
} // namespace morvane::drawing
