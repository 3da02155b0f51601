// Drawings that other CAD programs and libraries wrote (the shared corpus), read as a second
// DXF library reads them: every file opens, or is refused where that library refuses it too;
// model- and paper-space counts per kind we support equal its counts; the model extents agree
// within 1% where every kind drawn there is one we support. Texts and polyline widths are left
// out of that comparison: both libraries only estimate how far a text reaches without its
// font, and that library counts half a polyline's width into its extents. Its box of a curve
// is the box of the curve's control points, which reaches beyond the curve: where a drawing
// holds curves, our extents lie within its, grown by 1%.

#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "support/dxf_builder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace morvane::drawing {
namespace {

namespace fs = std::filesystem;

const std::set<std::string> kSupported = {
    "LINE",   "LWPOLYLINE", "POLYLINE", "CIRCLE",   "ARC",           "ELLIPSE",
    "SPLINE", "TEXT",       "MTEXT",    "ATTDEF",   "INSERT",        "SOLID",
    "TRACE",  "3DFACE",     "HATCH",    "VIEWPORT", "REGION",        "DIMENSION",
    "POINT",  "ACAD_TABLE", "LEADER",   "WIPEOUT",  "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION",
    "XLINE",  "RAY",        "IMAGE",    "SHAPE",    "TOLERANCE",     "MULTILEADER",
    "MLINE"};

fs::path corpusFolder() {
    return fs::path(MORVANE_CORPUS_DIR) / "dxf";
}

QJsonObject reference(const fs::path& drawing) {
    QFile file(QString::fromStdString(drawing.string() + ".ezdxf.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Kinds drawn by their proxy graphics, and those kept only for a save, are left out: they are
// kinds we do not support, drawn where they carry graphics, which the other library's counts do
// not tell.
std::map<std::string, int> countsOf(const Document& d, const Block* space) {
    std::map<std::string, int> counts;
    if (space)
        for (Handle h : space->entities)
            if (const Entity* e = d.entity(h);
                e && e->readAs != ReadAs::Proxy && e->readAs != ReadAs::Kept)
                ++counts[dxfTypeName(*e)];
    return counts;
}

std::map<std::string, int> supportedCounts(const QJsonObject& types) {
    std::map<std::string, int> counts;
    for (auto it = types.begin(); it != types.end(); ++it) {
        const std::string type = it.key().toStdString();
        if (kSupported.count(type))
            counts[type] += it.value().toInt();
    }
    return counts;
}

bool allSupported(const QJsonObject& types) {
    for (auto it = types.begin(); it != types.end(); ++it)
        if (!kSupported.count(it.key().toStdString()))
            return false;
    return true;
}

// Whether the drawing holds no texts (nor dimensions, which hold texts) and no polyline widths.
bool hasCurves(const Document& d) {
    for (const Entity& e : d.entities) {
        const EntityType t = e.type();
        if (t == EntityType::Arc || t == EntityType::Circle || t == EntityType::Ellipse ||
            t == EntityType::Spline || t == EntityType::Insert || t == EntityType::Hatch)
            return true;
        if (e.vertices())
            for (double b : e.vertices()->bulges)
                if (b != 0)
                    return true;
    }
    return false;
}

bool extentsComparable(const Document& d) {
    for (const Entity& e : d.entities) {
        const EntityType t = e.type();
        if (t == EntityType::Text || t == EntityType::MText || t == EntityType::AttDef ||
            t == EntityType::Dimension)
            return false;
        if (e.vertices() && !e.vertices()->widths.empty())
            return false;
        if (e.get<Insert>() && !e.get<Insert>()->attributes.empty())
            return false;
    }
    return true;
}

TEST(DrawingCorpus, OpensAndCountsAsAnotherLibraryDoes) {
    ASSERT_TRUE(fs::is_directory(corpusFolder()))
        << "the drawing corpus is missing: expected at " << corpusFolder()
        << " (a copy of shared/ beside the source tree, or -DMORVANE_CORPUS_DIR=...)";
    int files = 0, measured = 0;
    for (const auto& entry : fs::directory_iterator(corpusFolder())) {
        const fs::path path = entry.path();
        const std::string suffix = path.extension().string();
        if (suffix != ".dxf" && suffix != ".DXF")
            continue;
        ++files;
        SCOPED_TRACE(path.filename().string());
        const QJsonObject ref = reference(path);
        ASSERT_FALSE(ref.isEmpty()) << "no reference beside the drawing";
        Document d;
        try {
            d = readDxf(path);
        } catch (const DxfError& e) {
            EXPECT_TRUE(ref.contains("error")) << "refused: " << e.what();
            continue;
        }
        if (ref.contains("error"))
            continue; // the other library refuses it; opening it is fine too
        EXPECT_EQ(countsOf(d, d.modelSpace()), supportedCounts(ref["types"].toObject()));
        std::map<std::string, int> paper; // every paper-space layout together
        for (const Layout& layout : d.layouts)
            if (layout.tabOrder != 0)
                for (auto [type, n] : countsOf(d, d.blockByHandle(layout.block)))
                    paper[type] += n;
        EXPECT_EQ(paper, supportedCounts(ref["ps_types"].toObject()));
        const QJsonArray ext = ref["ext"].toArray();
        if (ext.size() != 4 || !allSupported(ref["types"].toObject()) || !extentsComparable(d))
            continue;
        ++measured;
        const Box box = blockExtents(d, *d.modelSpace());
        ASSERT_FALSE(box.empty());
        const double size =
            std::max(ext[2].toDouble() - ext[0].toDouble(), ext[3].toDouble() - ext[1].toDouble());
        const double tolerance = 0.01 * size;
        SCOPED_TRACE(::testing::Message()
                     << "extents " << box.min.x << " " << box.min.y << " " << box.max.x << " "
                     << box.max.y << " against " << ext[0].toDouble() << " " << ext[1].toDouble()
                     << " " << ext[2].toDouble() << " " << ext[3].toDouble());
        if (hasCurves(d)) {
            EXPECT_GE(box.min.x, ext[0].toDouble() - tolerance);
            EXPECT_GE(box.min.y, ext[1].toDouble() - tolerance);
            EXPECT_LE(box.max.x, ext[2].toDouble() + tolerance);
            EXPECT_LE(box.max.y, ext[3].toDouble() + tolerance);
        } else {
            EXPECT_NEAR(box.min.x, ext[0].toDouble(), tolerance);
            EXPECT_NEAR(box.min.y, ext[1].toDouble(), tolerance);
            EXPECT_NEAR(box.max.x, ext[2].toDouble(), tolerance);
            EXPECT_NEAR(box.max.y, ext[3].toDouble(), tolerance);
        }
    }
    EXPECT_GE(files, 70);
    EXPECT_GE(measured, 10);
}

// A drawing saved and reopened holds every entity of every block again, by kind: the kinds
// drawn as another, by their proxy graphics or not at all included (an architecture drawing's
// walls, doors and windows, a drawing of uncommon kinds).
TEST(DrawingCorpus, ASaveKeepsTheEntitiesOfEveryKind) {
    auto countsByBlock = [](const Document& d) {
        std::map<std::string, int> counts;
        for (const Block& b : d.blocks)
            for (Handle h : b.entities)
                ++counts[b.name + " " + dxfTypeName(*d.entity(h))];
        return counts;
    };
    for (const char* name : {"lrd_2013_gh109_1.dxf", "ezx_uncommon.dxf"}) {
        SCOPED_TRACE(name);
        const Document read = readDxf(corpusFolder() / name);
        EXPECT_TRUE(std::any_of(read.entities.begin(), read.entities.end(),
                                [](const Entity& e) { return e.kept != nullptr; }));
        const Document saved = parseDxf(formatDxf(read));
        EXPECT_EQ(countsByBlock(saved), countsByBlock(read));
        EXPECT_EQ(saved.kindsNotRead, read.kindsNotRead);
    }
}

// A drawing's multileaders are read, each as its leader line from its vertex to the landing,
// the arrowhead there, the landing line and its text.
TEST(DrawingCorpus, MultileadersAreReadAsTheirLeadersAndTexts) {
    const Document d = readDxf(corpusFolder() / "ezx_uncommon.dxf");
    EXPECT_FALSE(d.kindsNotRead.contains("MULTILEADER"));
    int multileaders = 0;
    for (const Entity& e : d.entities) {
        if (e.readAs != ReadAs::MultiLeader)
            continue;
        ++multileaders;
        EXPECT_STREQ(dxfTypeName(e), "MULTILEADER");
        EXPECT_STREQ(className(e), "AcDbMLeader");
        const std::vector<Entity>& parts = e.get<Parts>()->entities;
        ASSERT_EQ(parts.size(), 4u);
        ASSERT_TRUE(parts[0].vertices());
        EXPECT_EQ(parts[0].vertices()->points.size(), 2u);
        EXPECT_TRUE(parts[1].get<Solid>());
        EXPECT_EQ(parts[2].vertices()->points.front(), parts[0].vertices()->points.back());
        ASSERT_TRUE(parts[3].get<MText>());
        EXPECT_EQ(parts[3].get<MText>()->text, "LEADER");
    }
    EXPECT_EQ(multileaders, 2);
}

} // namespace
} // namespace morvane::drawing
