// Reading and writing drawings: what is saved reopens the same, and bad files fail to open
// without crashing or hanging.

#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "platform/processes.h"
#include "support/dxf_builder.h"
#include "support/hostile_nesting_dxf.h"
#include "support/kept_kinds_dxf.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace morvane::drawing {
namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const Entity& only(const Document& d, const Block& b, std::size_t k = 0) {
    return *d.entity(b.entities.at(k));
}

TEST(CadDxf, SavedDrawingReopensWithLayersBlocksLayoutsAndEntities) {
    tests::TempFolder tmp;
    DxfBuilder b;
    b.layer("TK", 3).layer("Frozen", 5, true).layer("Off", 6, false, false);
    b.layer("NoPlot", 7, false, true, false);
    b.block("FRAME", 10, 10).rect(10, 10, 430, 307, "TK");
    b.block("FRAME").text(20, 20, 5, "图号 A-01", "TK");
    b.model().insert("FRAME", 1000, 0, 2, 2, 90, "TK");
    b.line(0, 0, 100, 50, "Off");
    b.layout("布局2", 2).rect(0, 0, 297, 210, "TK");
    b.layout("布局1", 1).circle(50, 50, 10, "NoPlot");
    b.save(tmp.file("a.dxf"));

    Document d = readDxf(tmp.file("a.dxf"));

    ASSERT_NE(d.findLayer("TK"), nullptr);
    EXPECT_EQ(d.findLayer("TK")->color, 3);
    EXPECT_TRUE(d.findLayer("Frozen")->frozen);
    EXPECT_FALSE(d.findLayer("Off")->on);
    EXPECT_EQ(d.findLayer("Off")->color, 6);
    EXPECT_FALSE(d.findLayer("NoPlot")->plottable);
    EXPECT_TRUE(d.findLayer("TK")->plottable);

    ASSERT_EQ(d.layouts.size(), 3u);
    std::map<std::string, int> tabs;
    for (auto& l : d.layouts)
        tabs[l.name] = l.tabOrder;
    EXPECT_EQ(tabs, (std::map<std::string, int>{{"Model", 0}, {"布局1", 1}, {"布局2", 2}}));

    const Block* frame = d.findBlock("FRAME");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->base, (Vec3{10, 10, 0}));
    ASSERT_EQ(frame->entities.size(), 2u);
    EXPECT_EQ(only(d, *frame, 1).get<Text>()->text, "图号 A-01");

    const Block* model = d.modelSpace();
    ASSERT_EQ(model->entities.size(), 2u);
    const Entity& insert = only(d, *model);
    ASSERT_EQ(insert.type(), EntityType::Insert);
    EXPECT_EQ(insert.get<Insert>()->block, "FRAME");
    EXPECT_EQ(insert.get<Insert>()->rotation, 90);
    EXPECT_EQ(insert.get<Insert>()->scale.x, 2);
    EXPECT_EQ(insert.owner, model->handle);
    EXPECT_EQ(only(d, *model, 1).type(), EntityType::Line);

    for (auto& l : d.layouts) {
        const Block* block = d.blockByHandle(l.block);
        ASSERT_NE(block, nullptr) << l.name;
        EXPECT_EQ(block->layout, l.handle);
        if (l.name == "布局2") {
            ASSERT_EQ(block->entities.size(), 1u);
            ASSERT_EQ(only(d, *block).type(), EntityType::LwPolyline);
            EXPECT_TRUE(only(d, *block).vertices()->closed);
            EXPECT_EQ(only(d, *block).owner, block->handle);
        }
        if (l.name == "布局1")
            EXPECT_EQ(only(d, *block).type(), EntityType::Circle);
    }

    // A second round trip changes nothing that can be seen.
    EXPECT_EQ(formatDxf(d), formatDxf(parseDxf(formatDxf(d))));
}

// What a strict reader of DXF files (the ezdxf library Debian packages) finds in a file: the
// warnings of its loading, the errors and repairs of its audit, then the layouts, the layers,
// how many entities model space holds and how many attributes its inserts carry.
std::string strictReading(const std::string& path) {
    const char* script = R"(
import logging, sys, ezdxf
logging.basicConfig(level=logging.WARNING, format="log %(message)s")
sys.stdout.reconfigure(encoding="utf-8")
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for error in auditor.errors:
    print("error", error.code, error.message)
for fix in auditor.fixes:
    print("fix", fix.code, fix.message)
print("layouts", "|".join(sorted(doc.layout_names())))
# the library adds a "Defpoints" layer of its own
layers = [layer.dxf.name for layer in doc.layers if layer.dxf.name != "Defpoints"]
print("layers", "|".join(sorted(layers)))
print("model", len(doc.modelspace()))
print("attributes", sum(len(insert.attribs) for insert in doc.modelspace().query("INSERT")))
)";
    const platform::LimitedRun run =
        platform::runWithTimeLimit("/usr/bin/python3", {"-c", script, path}, 60000);
    if (run.end != platform::LimitedRun::End::Exited || run.exitCode != 0)
        return "failed: " + run.output;
    return run.output;
}

// What the strict reader should find in a drawing's file, as strictReading puts it.
std::string expectedReading(const Document& d) {
    std::set<std::string> layouts, layers;
    for (const Layout& l : d.layouts)
        layouts.insert(l.name);
    for (const Layer& l : d.layers)
        layers.insert(l.name);
    auto joined = [](const std::set<std::string>& names) {
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : "|") + name;
        return text;
    };
    std::size_t attributes = 0;
    for (Handle h : d.modelSpace()->entities)
        if (const Insert* insert = d.entity(h)->get<Insert>())
            attributes += insert->attributes.size();
    return "layouts " + joined(layouts) + "\nlayers " + joined(layers) + "\nmodel " +
           std::to_string(d.modelSpace()->entities.size()) + "\nattributes " +
           std::to_string(attributes) + "\n";
}

// The handles of a drawing's layers, blocks, entities and layouts, and what they belong to.
std::string handlesOf(const Document& d) {
    std::ostringstream out;
    for (const Layer& l : d.layers)
        out << l.name << ' ' << l.handle << ' ' << l.linetype << ';';
    for (const Block& b : d.blocks) {
        out << b.name << ' ' << b.handle << ' ' << b.layout << ':';
        for (Handle h : b.entities)
            out << ' ' << h << ' ' << dxfTypeName(d.entity(h)->type());
        out << ';';
    }
    for (const Layout& l : d.layouts)
        out << l.name << ' ' << l.handle << ' ' << l.block << ';';
    return out.str();
}

// A saved drawing is a whole drawing file for a CAD program: a strict reader loads it, finds
// no fault in it and sees its layouts, layers, entities and attributes. Reopened here, what had
// handles keeps them and the layers that had none have one now. Both a drawing built here and
// one read from an old file without any handles.
// Blocks are found by name in any letter case while the table grows between look-ups (as a
// reading adds them), after blocks are taken out, and after a block is renamed in place.
TEST(CadDxf, BlocksAreFoundByNameAsTheTableChanges) {
    Document d;
    for (int k = 0; k < 50; ++k) {
        d.blocks.push_back(Block{});
        d.blocks.back().name = "Door-" + std::to_string(k);
        ASSERT_EQ(d.findBlock("DOOR-" + std::to_string(k)), &d.blocks.back()) << k;
        EXPECT_EQ(d.findBlock("door-" + std::to_string(k + 1)), nullptr) << k;
    }
    EXPECT_EQ(d.findBlock("door-0"), &d.blocks.front());
    d.blocks.erase(d.blocks.begin());
    EXPECT_EQ(d.findBlock("Door-0"), nullptr);
    EXPECT_EQ(d.findBlock("Door-1"), &d.blocks.front());
    d.blocks[1].name = "Window";
    EXPECT_EQ(d.findBlock("Door-2"), nullptr);
    EXPECT_EQ(d.findBlock("Door-49"), &d.blocks.back());
}

TEST(CadDxf, ASavedDrawingPassesAStrictReadersAudit) {
    DxfBuilder b;
    b.layer("TK", 3).layer("Hidden", 5, true);
    b.block("FRAME", 0, 0).rect(0, 0, 420, 297, "TK");
    const Handle insert = b.model().insert("FRAME", 100, 0, 1, 1, 0, "TK");
    b.line(0, 0, 100, 50, "Hidden");
    Polyline heavy; // its vertices and their end are records of their own
    heavy.points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    b.add(heavy, "TK");
    b.circle(50, 50, 10, "0");
    b.layout("布局1", 1).rect(0, 0, 297, 210, "TK");
    b.layout("布局2", 2).text(10, 10, 5, "图号", "TK");
    Document built = b.document();
    TaggedText number;
    number.tag = "图号";
    number.text = "A-01";
    number.height = 5;
    built.editEntity(insert)->get<Insert>()->attributes.push_back(number);
    built.linetypes.push_back({"DASHED", "Dashed __ __", {12.7, -6.35}});
    built.layers[1].linetype = "DASHED";
    built.textStyles.push_back({"HZ", "txt.shx", "gbcbig.shx"});
    for (const Layout& l : built.layouts)
        for (Handle h : built.blockByHandle(l.block)->entities)
            if (Text* t = built.editEntity(h)->get<Text>())
                t->style = "HZ";
    const Document old =
        parseDxf("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nTK\n70\n0\n62\n"
                 "2\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                 "0\nLINE\n8\nTK\n10\n0\n20\n0\n11\n10\n21\n0\n"
                 "0\nLINE\n8\n0\n67\n1\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");

    tests::TempFolder tmp;
    for (const Document* d : {static_cast<const Document*>(&built), &old}) {
        const char* which = d == &built ? "built" : "old";
        writeDxf(*d, tmp.file("a.dxf"));
        EXPECT_EQ(strictReading(tmp.file("a.dxf")), expectedReading(*d)) << which;

        const Document back = readDxf(tmp.file("a.dxf"));
        Document expected = *d;
        for (std::size_t k = 0; k < expected.layers.size() && k < back.layers.size(); ++k) {
            EXPECT_NE(back.layers[k].handle, 0u) << which << " " << back.layers[k].name;
            if (expected.layers[k].handle == 0)
                expected.layers[k].handle = back.layers[k].handle;
        }
        EXPECT_EQ(handlesOf(back), handlesOf(expected)) << which;
        EXPECT_GE(back.nextHandle, d->nextHandle) << which;
    }
}

// The kinds a save cannot write from what it draws of them go as they were read, in their
// place: a table, a multileader, a proxy entity, an entity of an unknown class and a solid
// reopen with their type, handle, layer, data and graphics, the solid still counted as not
// drawn. A layer and colour set since go with them; their reactors and extension dictionary,
// naming objects the file does not hold, do not; their texts go in the file's code page. A
// second save gives the same file, and a strict reader takes it.
TEST(CadDxf, KindsReadAsAnotherOrNotReadAreKeptOnSave) {
    Document read = parseDxf(tests::keptKindsDrawing());
    read.editEntity(0xA3)->layer = "NOTES";
    read.editEntity(0xA3)->color = 5;
    EXPECT_EQ(tests::entitiesOf(read),
              "ACAD_TABLE A0 TABLES 3;3DSOLID A4 SOLIDS 256;MULTILEADER A1 "
              "NOTES 256;ACAD_PROXY_ENTITY A2 WALL 256;TCH_WALL A3 NOTES 5;");
    const std::string saved = formatDxf(read);
    const Document back = parseDxf(saved);
    EXPECT_EQ(tests::entitiesOf(back), tests::entitiesOf(read));
    EXPECT_EQ(back.kindsNotRead, (std::map<std::string, int>{{"3DSOLID", 1}}));
    EXPECT_EQ(back.entity(0xA2)->get<Parts>()->entities.size(), 3u);
    EXPECT_EQ(back.entity(0xA3)->get<Parts>()->entities.size(), 3u);
    EXPECT_EQ(back.entity(0xA1)->get<Parts>()->entities.size(),
              read.entity(0xA1)->get<Parts>()->entities.size());
    EXPECT_EQ(back.entity(0xA0)->get<Insert>()->block, "*T1");
    EXPECT_NE(saved.find("\n1\n\xB1\xED\xCD\xB7\n"), std::string::npos) << "GBK text";
    EXPECT_NE(saved.find("\n1\n400 26 1 0\n3\n@7 unknown\n100\nAcDb3dSolid\n"), std::string::npos);
    for (const char* gone : {"ACAD_REACTORS\n330\nF0\n", "\n360\nF1\n"})
        EXPECT_EQ(saved.find(gone), std::string::npos) << gone;
    // Saved again, the entities go the same; the file's own records keep their handles since.
    const std::string again = formatDxf(back);
    auto entitiesSection = [](const std::string& file) {
        const std::size_t from = file.find("\nENTITIES\n");
        return file.substr(from, file.find("\nOBJECTS\n") - from);
    };
    EXPECT_EQ(entitiesSection(again), entitiesSection(saved));
    EXPECT_EQ(formatDxf(parseDxf(again)), again);

    tests::TempFolder tmp;
    writeDxf(read, tmp.file("a.dxf"));
    EXPECT_EQ(strictReading(tmp.file("a.dxf")), expectedReading(read));
}

// Texts are saved in the Chinese code page, characters it lacks as escapes: GBK characters
// whose second byte is a backslash or a caret, a caret, a control character and a character
// beyond the Basic Multilingual Plane all come back as they were, in names too.
TEST(CadDxf, TextsOfEveryCharacterSurviveASaveInTheChineseCodePage) {
    const std::string text = "乗乛 图框^\t\U0001F600 é";
    DxfBuilder b;
    b.layer("图层乗", 1);
    b.text(0, 0, 2.5, text, "图层乗");
    const std::string file = b.dxf();
    EXPECT_NE(file.find("ANSI_936"), std::string::npos);
    EXPECT_NE(file.find("\\U+D83D\\U+DE00"), std::string::npos);
    EXPECT_EQ(file.find("\xE5\x9B\xBE"), std::string::npos); // no UTF-8 of 图 is left
    const Document d = parseDxf(file);
    const Entity& e = only(d, *d.modelSpace());
    EXPECT_EQ(e.get<Text>()->text, text);
    EXPECT_EQ(e.layer, "图层乗");
}

// The text styles and the style of each text survive a save: shape fonts with a Chinese big
// font, a TrueType face named in extended data; a style a text names that the table lacks is
// defined, so the file names no style it does not have.
TEST(CadDxf, TextStylesSurviveASave) {
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n9\n$DWGCODEPAGE\n3\nANSI_936\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n"
        "0\nSTYLE\n5\n11\n2\nStandard\n70\n0\n40\n0\n41\n1\n3\ntxt.shx\n4\n\n"
        "0\nSTYLE\n5\n12\n2\nHZ\n70\n0\n40\n3.5\n41\n0.7\n50\n15\n3\ntssdeng.shx\n4\ngbcbig.shx\n"
        "0\nSTYLE\n5\n13\n2\n\xCB\xCE\xCC\xE5\n70\n0\n40\n0\n41\n1\n3\nsimsun.ttc\n4\n\n"
        "1001\nACAD\n1000\nSimSun\n1071\n34078\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nTEXT\n5\n20\n8\n0\n10\n0\n20\n0\n40\n3.5\n1\n\xCD\xBC\xBA\xC5\n7\nHZ\n"
        "0\nMTEXT\n5\n21\n8\n0\n10\n0\n20\n10\n40\n3\n1\n\xB1\xC8\xC0\xFD\n7\n\xCB\xCE\xCC\xE5\n"
        "0\nTEXT\n5\n22\n8\n0\n10\n0\n20\n20\n40\n3\n1\nX\n7\nMISSING\n"
        "0\nENDSEC\n0\nEOF\n";
    const Document once = parseDxf(dxf);
    const Document back = parseDxf(formatDxf(once));
    ASSERT_EQ(back.textStyles.size(), 4u);
    const TextStyle* hz = back.findTextStyle("HZ");
    ASSERT_NE(hz, nullptr);
    EXPECT_EQ(hz->handle, 0x12u);
    EXPECT_EQ(hz->font, "tssdeng.shx");
    EXPECT_EQ(hz->bigFont, "gbcbig.shx");
    EXPECT_EQ(hz->height, 3.5);
    EXPECT_EQ(hz->widthFactor, 0.7);
    EXPECT_EQ(hz->oblique, 15);
    const TextStyle* song = back.findTextStyle("宋体");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->family, "SimSun");
    EXPECT_EQ(song->trueType, 34078);
    ASSERT_NE(back.findTextStyle("MISSING"), nullptr);
    EXPECT_EQ(back.entity(0x20)->get<Text>()->style, "HZ");
    EXPECT_EQ(back.entity(0x20)->get<Text>()->text, "图号");
    EXPECT_EQ(back.entity(0x21)->get<MText>()->style, "宋体");
    EXPECT_EQ(back.entity(0x21)->get<MText>()->text, "比例");
    EXPECT_EQ(back.entity(0x22)->get<Text>()->style, "MISSING");
    // A second save changes nothing.
    EXPECT_EQ(formatDxf(back), formatDxf(parseDxf(formatDxf(back))));
}

// The dimension styles are written again as they were read, under their handles, so the
// kinds that name one (a tolerance here) still find it.
TEST(CadDxf, DimensionStylesSurviveASave) {
    const std::string dxf =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n"
        "0\nSTYLE\n5\n22\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n"
        "2\nHZ\n70\n0\n40\n0\n41\n1\n3\ntxt.shx\n4\ngbcbig.shx\n0\nENDTAB\n"
        "0\nTABLE\n2\nDIMSTYLE\n0\nDIMSTYLE\n105\n23\n330\nA\n100\nAcDbSymbolTableRecord\n"
        "100\nAcDbDimStyleTableRecord\n2\nISO-25\n70\n0\n41\n2.5\n140\n3.5\n340\n22\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
        "0\nTOLERANCE\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbFcf\n3\nISO-25\n"
        "10\n0\n20\n0\n30\n0\n1\nPOS\n11\n1\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n";
    const Document d = parseDxf(dxf);
    tests::TempFolder tmp;
    writeDxf(d, tmp.file("dims.dxf"));
    EXPECT_EQ(strictReading(tmp.file("dims.dxf")), expectedReading(d));
    const Document back = readDxf(tmp.file("dims.dxf"));
    ASSERT_EQ(back.dimensionStyles.size(), 2u); // "Standard", which every drawing has, first
    EXPECT_EQ(back.dimensionStyles[0].name, "Standard");
    EXPECT_EQ(back.dimensionStyles[1].name, "ISO-25");
    EXPECT_EQ(back.dimensionStyles[1].handle, 0x23u);
    EXPECT_NEAR(back.entity(0x20)->get<MText>()->height, 3.5, 1e-9);
}

// The header's variables: the current layer, the line-type scale and the next handle.
TEST(CadDxf, TheHeaderVariablesSurviveASave) {
    tests::TempFolder tmp;
    DxfBuilder b;
    b.layer("打印层", 3);
    b.rect(0, 0, 10, 10);
    Document d = b.document();
    d.currentLayer = "打印层";
    d.ltscale = 2.5;
    d.nextHandle = 0x5000;
    writeDxf(d, tmp.file("a.dxf"));
    Document back = readDxf(tmp.file("a.dxf"));
    EXPECT_EQ(back.currentLayer, "打印层");
    EXPECT_EQ(back.ltscale, 2.5);
    EXPECT_EQ(back.nextHandle, 0x5000u);
    // A current layer the drawing does not have leaves layer 0 current.
    d.currentLayer = "gone";
    writeDxf(d, tmp.file("b.dxf"));
    EXPECT_EQ(readDxf(tmp.file("b.dxf")).currentLayer, "0");
}

TEST(CadDxf, PlotSettingsOfALayoutSurviveASave) {
    DxfBuilder b;
    b.layout("S1", 1);
    Document d = b.document();
    auto& s = d.layouts[1].plot;
    s.configName = "pdfFactory Pro";
    s.canonicalMediaName = "ISO_A3_(420.00_x_297.00_MM)";
    s.styleSheet = "monochrome.ctb";
    s.plotRotation = 3;
    s.plotType = PlotType::Window;
    s.windowLowerLeft = {1.5, 2.5};
    s.windowUpperRight = {420, 297};
    s.useStandardScale = false;
    s.customNumerator = 1;
    s.customDenominator = 50;
    s.centerPlot = true;
    Document back = parseDxf(formatDxf(d));
    for (auto& l : back.layouts)
        if (l.name == "S1")
            EXPECT_EQ(l.plot, s);
}

// Widths and lineweights as another program writes them: a lightweight polyline's constant
// width (43) that a vertex overrides (40/41), an old-style polyline's default widths that a
// vertex overrides, entity and layer lineweights (370). Saving and reading again keeps them.
TEST(CadDxf, PolylineWidthsAndLineweightsSurviveASave) {
    const std::string text =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
        "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
        "0\nLAYER\n2\nW\n70\n0\n62\n1\n6\nCONTINUOUS\n370\n70\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
        "0\nLWPOLYLINE\n5\n10\n100\nAcDbEntity\n8\nW\n370\n50\n"
        "100\nAcDbPolyline\n90\n3\n70\n0\n43\n2\n"
        "10\n0\n20\n0\n10\n10\n20\n0\n40\n1\n41\n3\n10\n10\n20\n10\n"
        "0\nPOLYLINE\n5\n20\n8\nW\n370\n-2\n66\n1\n10\n0\n20\n0\n30\n0\n"
        "70\n1\n40\n0.5\n41\n0.5\n"
        "0\nVERTEX\n5\n21\n8\nW\n10\n0\n20\n0\n30\n0\n"
        "0\nVERTEX\n5\n22\n8\nW\n10\n5\n20\n0\n30\n0\n40\n2\n41\n4\n"
        "0\nVERTEX\n5\n23\n8\nW\n10\n5\n20\n5\n30\n0\n"
        "0\nSEQEND\n5\n24\n8\nW\n"
        "0\nLINE\n5\n30\n8\n0\n370\n-3\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
        "0\nLINE\n5\n31\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
        "0\nLWPOLYLINE\n5\n40\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n10\n1\n20\n1\n"
        // Out of range: a negative width is none, an unknown weight is by layer.
        "0\nLWPOLYLINE\n5\n50\n8\n0\n370\n9999\n90\n2\n70\n0\n43\n-5\n"
        "10\n0\n20\n0\n10\n1\n20\n1\n"
        "0\nENDSEC\n0\nEOF\n";
    struct Expected {
        const char* name;
        Handle handle;
        std::vector<SegmentWidth> widths;
        int lineweight;
    };
    const Expected expected[] = {
        {"lightweight polyline of a width and a vertex's own", 0x10, {{2, 2}, {1, 3}, {2, 2}}, 50},
        {"polyline of a width and a vertex's own, by block",
         0x20,
         {{0.5, 0.5}, {2, 4}, {0.5, 0.5}},
         kLineweightByBlock},
        {"line of the default lineweight", 0x30, {}, kLineweightDefault},
        {"line without a lineweight", 0x31, {}, kLineweightByLayer},
        {"lightweight polyline without widths", 0x40, {}, kLineweightByLayer},
        {"lightweight polyline of a negative width and an unknown lineweight",
         0x50,
         {},
         kLineweightByLayer},
    };
    const Document read = parseDxf(text);
    const Document saved = parseDxf(formatDxf(read));
    for (const Document* d : {&read, &saved}) {
        const char* which = d == &read ? "read" : "saved";
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.name);
            const Entity* entity = d->entity(e.handle);
            ASSERT_NE(entity, nullptr) << which << " " << e.handle;
            const Vertices* vertices = entity->vertices(); // none for a line
            EXPECT_EQ(vertices ? vertices->widths : std::vector<SegmentWidth>{}, e.widths)
                << which << " " << e.handle;
            EXPECT_EQ(entity->lineweight, e.lineweight) << which << " " << e.handle;
        }
        EXPECT_EQ(d->entity(0x20)->type(), EntityType::Polyline) << which;
        EXPECT_EQ(d->findLayer("W")->lineweight, 70) << which;
        EXPECT_EQ(d->findLayer("0")->lineweight, kLineweightDefault) << which;
    }

    // The builder gives a rectangle one width all round.
    DxfBuilder b;
    const Handle rect = b.rect(0, 0, 10, 5, "0", 1.5);
    const Document built = parseDxf(b.dxf());
    EXPECT_EQ(built.entity(rect)->vertices()->widths, std::vector<SegmentWidth>(4, {1.5, 1.5}));
    EXPECT_EQ(constantWidth(*built.entity(rect)->vertices()), 1.5);
}

// A linetype table as another program writes it (a complex linetype's text element keeps its
// dash and gap), the paper-space linetype setting and entities' own linetype scales (48) are
// read, and a save keeps them; by block and by layer are no linetypes of the table, and a
// linetype an entity names that the table lacks is written as a continuous one, so the saved
// file defines every linetype it names.
TEST(CadDxf, LinetypesAndTheirScalesSurviveASave) {
    auto ltype = [](const std::string& name, const std::string& elements, int count) {
        return "0\nLTYPE\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n2\n" + name +
               "\n70\n0\n3\n" + name + " line\n72\n65\n73\n" + std::to_string(count) + "\n40\n" +
               "0\n" + elements;
    };
    const std::string text =
        "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n2\n9\n$PSLTSCALE\n70\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n5\n" +
        ltype("ByBlock", "", 0) + ltype("ByLayer", "", 0) + ltype("Continuous", "", 0) +
        ltype("DASHED", "49\n12.7\n74\n0\n49\n-6.35\n74\n0\n", 2) +
        ltype("GAS_LINE",
              "49\n12.7\n74\n0\n49\n-5.08\n74\n2\n75\n0\n340\n11\n46\n2.54\n50\n0\n44\n-2.54\n"
              "45\n-1.27\n9\nGAS\n49\n-2.54\n74\n0\n",
              3) +
        "0\nENDTAB\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nPIPES\n70\n0\n62\n7\n6\nGAS_LINE\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n5\n10\n8\n0\n6\nDASHED\n48\n2.5\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
        "0\nLINE\n5\n11\n8\nPIPES\n48\n-1\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
        "0\nLINE\n5\n12\n8\n0\n6\nGHOST\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
        "0\nENDSEC\n0\nEOF\n";
    const Document read = parseDxf(text);
    const Document saved = parseDxf(formatDxf(read));
    using Pattern = std::vector<double>;
    for (const Document* d : {&read, &saved}) {
        const char* which = d == &read ? "read" : "saved";
        std::vector<std::string> names;
        for (const Linetype& l : d->linetypes)
            names.push_back(l.name);
        std::vector<std::string> table = {"Continuous", "DASHED", "GAS_LINE"};
        if (d == &saved)
            table.push_back("GHOST");
        EXPECT_EQ(names, table) << which;
        ASSERT_NE(d->findLinetype("dashed"), nullptr) << which;
        EXPECT_EQ(d->findLinetype("dashed")->pattern, (Pattern{12.7, -6.35})) << which;
        EXPECT_EQ(d->findLinetype("dashed")->description, "DASHED line") << which;
        EXPECT_EQ(d->findLinetype("GAS_LINE")->pattern, (Pattern{12.7, -5.08, -2.54})) << which;
        EXPECT_TRUE(d->findLinetype("Continuous")->pattern.empty()) << which;
        EXPECT_EQ(d->findLayer("PIPES")->linetype, "GAS_LINE") << which;
        EXPECT_EQ(d->ltscale, 2) << which;
        EXPECT_FALSE(d->psltscale) << which;
        EXPECT_EQ(d->entity(0x10)->linetype, "DASHED") << which;
        EXPECT_EQ(d->entity(0x10)->linetypeScale, 2.5) << which;
        EXPECT_EQ(d->entity(0x11)->linetypeScale, 1) << which; // not a scale
    }
    EXPECT_TRUE(saved.findLinetype("GHOST")->pattern.empty());
    // A header without the paper-space setting keeps it on.
    EXPECT_TRUE(parseDxf("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n").psltscale);
}

TEST(CadDxf, EveryEntityKindComesBack) {
    DxfBuilder b;
    b.add(Arc{{1, 2, 0}, 3, 10, 200});
    b.add(Ellipse{{5, 5, 0}, {4, 0, 0}, 0.5, 0, 6.283185307179586});
    Polyline polyline;
    polyline.points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    polyline.bulges = {0, 1, 0};
    polyline.closed = true;
    b.add(polyline);
    b.add(Spline{{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}});
    MText mtext;
    mtext.position = {0, 50, 0};
    mtext.height = 2.5;
    mtext.text = std::string(300, 'x') + "\\P第二行";
    mtext.attachment = 7;
    b.add(mtext);
    AttDef attdef;
    attdef.position = {3, 3, 0};
    attdef.height = 2;
    attdef.tag = "NO";
    attdef.text = "1";
    b.add(attdef);
    b.add(Solid{{{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}}});
    b.add(Face3d{{{Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{2, 2, 0}, Vec3{0, 2, 0}}}});
    b.add(Hatch{{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}}, {0}, true});
    b.add(Viewport{{100, 100, 0}, 200, 150, {}, 500, 2});
    b.add(Region{});
    b.add(Point{{7, 8, 0}});
    for (bool aligned : {false, true})
        b.add(Dimension{{{0, 10, 0}, {5, 10, 0}, {0, 0, 0}, {10, 0, 0}}, "", "", aligned});

    Document d = parseDxf(b.dxf());
    std::vector<EntityType> types;
    for (Handle h : d.modelSpace()->entities)
        types.push_back(d.entity(h)->type());
    EXPECT_EQ(types,
              (std::vector<EntityType>{EntityType::Arc, EntityType::Ellipse, EntityType::Polyline,
                                       EntityType::Spline, EntityType::MText, EntityType::AttDef,
                                       EntityType::Solid, EntityType::Face3d, EntityType::Hatch,
                                       EntityType::Viewport, EntityType::Region, EntityType::Point,
                                       EntityType::Dimension, EntityType::Dimension}));
    auto at = [&](int k) { return *d.entity(d.modelSpace()->entities[k]); };
    EXPECT_EQ(at(0).get<Arc>()->endAngle, 200);
    EXPECT_EQ(at(2).get<Polyline>()->bulges, (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(at(4).get<MText>()->text, std::string(300, 'x') + "\\P第二行");
    EXPECT_EQ(at(5).get<AttDef>()->tag, "NO");
    EXPECT_EQ(at(8).get<Hatch>()->points.size() >= 4, true);
    EXPECT_EQ(at(9).get<Viewport>()->width, 200);
    EXPECT_EQ(at(11).get<Point>()->position, (Vec3{7, 8, 0}));
    EXPECT_STREQ(className(at(12)), "AcDbRotatedDimension");
    EXPECT_STREQ(className(at(13)), "AcDbAlignedDimension");
    EXPECT_EQ(at(13).get<Dimension>()->points[3], (Vec3{10, 0, 0}));
}

TEST(CadDxf, R12DrawingWithoutLayoutsHasModelAndLayout1) {
    const std::string r12 = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n"
                            "0\nLAYER\n2\nTK\n70\n1\n62\n-2\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
                            "0\nSECTION\n2\nENTITIES\n"
                            "0\nLINE\n8\nTK\n10\n0\n20\n0\n11\n10\n21\n0\n"
                            "0\nPOLYLINE\n8\nTK\n66\n1\n70\n1\n"
                            "0\nVERTEX\n8\nTK\n10\n0\n20\n0\n0\nVERTEX\n8\nTK\n10\n5\n20\n5\n"
                            "0\nSEQEND\n"
                            "0\nLINE\n8\n0\n67\n1\n10\n0\n20\n0\n11\n1\n21\n1\n"
                            "0\nENDSEC\n0\nEOF\n";
    Document d = parseDxf(r12);
    ASSERT_EQ(d.layouts.size(), 2u);
    EXPECT_EQ(d.layouts[0].name, "Model");
    EXPECT_EQ(d.layouts[1].name, "Layout1");
    EXPECT_EQ(d.layouts[1].tabOrder, 1);
    const Layer* tk = d.findLayer("TK");
    ASSERT_NE(tk, nullptr);
    EXPECT_TRUE(tk->frozen);
    EXPECT_FALSE(tk->on);
    ASSERT_EQ(d.modelSpace()->entities.size(), 2u);
    const Entity& poly = *d.entity(d.modelSpace()->entities[1]);
    ASSERT_EQ(poly.type(), EntityType::Polyline);
    EXPECT_EQ(poly.vertices()->points.size(), 2u);
    const Block* paper = d.blockByHandle(d.layouts[1].block);
    ASSERT_EQ(paper->entities.size(), 1u);
    // Every entity got a handle of its own.
    std::set<Handle> handles;
    for (const Entity& e : d.entities)
        handles.insert(e.handle);
    EXPECT_EQ(handles.size(), 3u);
}

TEST(CadDxf, SplinesKeepTheirControlPointsOrElseAllTheirFitPoints) {
    const std::string fit = "11\n0\n21\n0\n11\n5\n21\n4\n11\n10\n21\n0\n";
    const std::string control = "10\n0\n20\n0\n10\n3\n20\n9\n10\n7\n20\n9\n10\n10\n20\n0\n";
    const struct {
        const char* name;
        std::string groups;
        std::vector<Vec3> points;
    } cases[] = {
        {"fit points only", "73\n0\n74\n3\n" + fit, {{0, 0, 0}, {5, 4, 0}, {10, 0, 0}}},
        {"control and fit points",
         "73\n4\n74\n3\n" + control + fit,
         {{0, 0, 0}, {3, 9, 0}, {7, 9, 0}, {10, 0, 0}}},
    };
    for (const auto& c : cases) {
        const Document d = parseDxf("0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n8\n71\n3\n" +
                                    c.groups + "0\nENDSEC\n0\nEOF\n");
        ASSERT_EQ(d.modelSpace()->entities.size(), 1u) << c.name;
        EXPECT_EQ(only(d, *d.modelSpace()).get<Spline>()->points, c.points) << c.name;
        // Saved with a degree its points allow: a strict reader keeps it.
        tests::TempFolder tmp;
        writeDxf(d, tmp.file("spline.dxf"));
        EXPECT_EQ(strictReading(tmp.file("spline.dxf")), expectedReading(d)) << c.name;
        EXPECT_EQ(only(parseDxf(formatDxf(d)), *d.modelSpace()).get<Spline>()->points, c.points)
            << c.name;
    }
}

// A spline's own degree, knots and weights, and a fit spline's end tangents, come back from a
// save, which a strict reader keeps.
TEST(CadDxf, SplinesKeepTheirKnotsWeightsAndTangents) {
    const std::string rational =
        "0\nSPLINE\n8\n0\n70\n8\n71\n2\n72\n6\n73\n3\n74\n0\n40\n0\n40\n0\n40\n0\n"
        "40\n1\n40\n1\n40\n1\n41\n1\n41\n0.5\n41\n1\n10\n1\n20\n0\n10\n1\n20\n1\n10\n0\n"
        "20\n1\n";
    const std::string fitted = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n0\n73\n0\n74\n2\n12\n0\n"
                               "22\n1\n13\n1\n23\n0\n11\n0\n21\n0\n11\n5\n21\n5\n";
    const Document d =
        parseDxf("0\nSECTION\n2\nENTITIES\n" + rational + fitted + "0\nENDSEC\n0\nEOF\n");
    tests::TempFolder tmp;
    writeDxf(d, tmp.file("splines.dxf"));
    EXPECT_EQ(strictReading(tmp.file("splines.dxf")), expectedReading(d));
    const Document again = parseDxf(formatDxf(d));
    ASSERT_EQ(again.modelSpace()->entities.size(), 2u);
    const Spline& arc = *only(again, *again.modelSpace()).get<Spline>();
    EXPECT_EQ(arc.degree, 2);
    EXPECT_EQ(arc.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(arc.weights, (std::vector<double>{1, 0.5, 1}));
    const Spline& fit = *only(again, *again.modelSpace(), 1).get<Spline>();
    EXPECT_TRUE(fit.fitPoints);
    EXPECT_EQ(fit.points, (std::vector<Vec3>{{0, 0, 0}, {5, 5, 0}}));
    EXPECT_EQ(fit.startTangent, (Vec3{0, 1, 0}));
    EXPECT_EQ(fit.endTangent, (Vec3{1, 0, 0}));
}

// Some writers put an embedded object (group 101) after an entity's own groups, and an empty
// layer group among them; the entity keeps its layer, and a missing one is layer 0.
TEST(CadDxf, AnEntitysLayerSurvivesAStrayEmptyLayerGroupAndAnEmbeddedObject) {
    const std::string embedded = "101\nEmbedded Object\n8\nELSEWHERE\n210\n0\n220\n0\n230\n0\n";
    const struct {
        const char* name;
        std::string groups;
        std::string layer;
    } cases[] = {
        {"stray empty layer, then an embedded object", "8\nTK\n8\n\n" + embedded, "TK"},
        {"only an empty layer", "8\n\n" + embedded, "0"},
        {"no layer", embedded, "0"},
    };
    for (const auto& c : cases) {
        const Document d =
            parseDxf("0\nSECTION\n2\nENTITIES\n0\nLINE\n" +
                     c.groups.substr(0, c.groups.find("101")) + "10\n0\n20\n0\n11\n5\n21\n5\n" +
                     c.groups.substr(c.groups.find("101")) + "0\nENDSEC\n0\nEOF\n");
        ASSERT_EQ(d.modelSpace()->entities.size(), 1u) << c.name;
        const Entity& line = only(d, *d.modelSpace());
        EXPECT_EQ(line.layer, c.layer) << c.name;
        EXPECT_EQ(line.extrusion, (Vec3{0, 0, 1})) << c.name;
        EXPECT_EQ(d.findLayer(""), nullptr) << c.name;
    }
}

TEST(CadDxf, HatchBoundariesOfBothKindsAreRead) {
    const std::string head = "0\nSECTION\n2\nENTITIES\n";
    const std::string polylineLoop =
        "0\nHATCH\n5\nA1\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n"
        "71\n0\n91\n1\n92\n3\n72\n0\n73\n1\n93\n4\n10\n0\n20\n0\n10\n5\n20\n0\n10\n5\n"
        "20\n5\n10\n0\n20\n5\n97\n0\n75\n0\n76\n1\n98\n1\n10\n1\n20\n1\n";
    const std::string arcLoop =
        "0\nHATCH\n5\nA2\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n"
        "2\nANSI31\n70\n0\n71\n0\n91\n1\n92\n1\n93\n1\n72\n2\n10\n10\n"
        "20\n10\n40\n2\n50\n0\n51\n360\n73\n1\n97\n0\n75\n0\n76\n1\n98\n0\n";
    Document d = parseDxf(head + polylineLoop + arcLoop + "0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(d.modelSpace()->entities.size(), 2u);
    const Entity& square = *d.entity(0xA1);
    EXPECT_TRUE(square.get<Hatch>()->solidFill);
    Box a = boundingBox(d, square);
    EXPECT_EQ(a.min, (Vec3{0, 0, 0}));
    EXPECT_EQ(a.max, (Vec3{5, 5, 0}));
    Box b = boundingBox(d, *d.entity(0xA2));
    EXPECT_NEAR(b.min.x, 8, 1e-9);
    EXPECT_NEAR(b.max.y, 12, 1e-9);
}

// A tolerance's text takes its dimension style's text height times its overall scale, the
// overrides of its extended data, or the drawing's own settings for a style it does not have.
TEST(CadDxf, TolerancesTakeTheirDimensionStylesTextHeight) {
    auto tolerance = [](const char* handle, const char* style, const std::string& xdata) {
        return std::string("0\nTOLERANCE\n5\n") + handle + "\n8\n0\n100\nAcDbFcf\n3\n" + style +
               "\n10\n0\n20\n0\n30\n0\n1\nPOS\n" + xdata;
    };
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$DIMTXT\n40\n0.18\n9\n$DIMSCALE\n40\n1\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n0\nDIMSTYLE\n2\nBig\n40\n2\n140\n5\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
        tolerance("A1", "BIG", "") +
        tolerance("A2", "Big",
                  "1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n140\n1040\n3.5\n1002\n}\n") +
        tolerance("A3", "Missing", "") + "0\nENDSEC\n0\nEOF\n";
    const Document d = parseDxf(dxf);
    const struct {
        const char* name;
        Handle handle;
        double height;
    } cases[] = {{"its style's height times its scale", 0xA1, 10},
                 {"overridden in its extended data", 0xA2, 7},
                 {"a style the drawing lacks", 0xA3, 0.18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity* e = d.entity(c.handle);
        ASSERT_TRUE(e && e->get<MText>()) << c.handle;
        EXPECT_NEAR(e->get<MText>()->height, c.height, 1e-9) << c.handle;
    }
}

TEST(CadDxf, FilesThatAreNotDrawingsFailToOpen) {
    tests::TempFolder tmp;
    DxfBuilder b;
    b.rect(0, 0, 10, 10);
    std::string good = b.dxf();
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x01\x02\x03"},
        {"plain text", "hello\nworld\n"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut off inside a section", good.substr(0, good.rfind("0\nENDSEC"))},
        {"code line not a number", "0\nSECTION\n2\nENTITIES\nxx\nLINE\n0\nEOF\n"},
        {"odd line count", "0\nSECTION\n2\n"},
        {"line beyond the limit", "0\nSECTION\n1\n" + std::string(5 << 20, 'a') + "\n0\nEOF\n"},
        {"vertex count beyond the file",
         "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n2000000000\n10\n0\n20\n0\n0\nENDSEC\n"
         "0\nEOF\n"},
        {"vertex count beyond the file, outside the entity sections",
         "0\nSECTION\n2\nOBJECTS\n0\nLWPOLYLINE\n90\n488888888\n0\nENDSEC\n0\nEOF\n"},
        {"spline knot count beyond the file",
         "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n72\n99999999999\n0\nENDSEC\n0\nEOF\n"},
    };
    for (auto& c : cases) {
        writeText(tmp.file("x.dwg"), c.content);
        EXPECT_THROW(readDxf(tmp.file("x.dwg")), DxfError) << c.name;
    }
    EXPECT_THROW(readDxf(tmp.file("missing.dxf")), DxfError);
    // The extension does not matter: DXF content under .dwg opens.
    writeText(tmp.file("ok.dwg"), good);
    EXPECT_EQ(readDxf(tmp.file("ok.dwg")).modelSpace()->entities.size(), 1u);
}

TEST(CadDxf, HostileNestingEndsQuickly) {
    DxfBuilder b = tests::hostileNesting();
    b.line(-1e300, 0, 1e300, 1e300);

    Document d = parseDxf(b.dxf());
    auto& ms = d.modelSpace()->entities;
    ASSERT_EQ(ms.size(), 4u);
    Box self = boundingBox(d, *d.entity(ms[0]));
    EXPECT_EQ(self.min, (Vec3{0, 0, 0}));
    EXPECT_EQ(self.max, (Vec3{1, 1, 0})); // the self-insert is cut off
    Box chain = boundingBox(d, *d.entity(ms[1]));
    EXPECT_TRUE(chain.empty()); // nested deeper than the limit: nothing is followed that far
    Box fan = boundingBox(d, *d.entity(ms[2]));
    EXPECT_FALSE(fan.empty());
    Box huge = boundingBox(d, *d.entity(ms[3]));
    EXPECT_EQ(huge.max.x, 1e300);
    // Each walk ends at its budget: the fan's 2^40 lines are never all visited.
    for (Handle h : ms) {
        long paths = 0;
        forEachPath(d, *d.entity(h), {}, [&](const Path&) { ++paths; });
        EXPECT_LE(paths, kMaxEntitiesWalked);
    }
}

} // namespace
} // namespace morvane::drawing
