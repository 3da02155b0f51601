// Real DWG drawings of other CAD programs and libraries (the shared corpus): each converts and
// opens, or is refused with a clear reason; where the same source saved the drawing as DXF
// too, both read alike; and each drawing with content plots a page that is not blank.

#include "drawing/dwg_import.h"
#include "drawing/dxf.h"
#include "drawing/geometry.h"
#include "hosts/cad/plot/plotter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace morvane::hosts::cad {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(MORVANE_CORPUS_DIR) / "dwg";

struct Opened {
    fs::path file;
    std::optional<Document> drawing;
    std::string refusal;
};

// Every DWG of the corpus, read through the converter; a few imports side by side (each runs
// one conversion at a time) keep the test inside the test run's time.
std::vector<Opened> openCorpus() {
    std::vector<Opened> opened;
    for (const auto& entry : fs::directory_iterator(kCorpus))
        if (entry.path().extension() == ".dwg")
            opened.push_back({entry.path(), std::nullopt, {}});
    std::sort(opened.begin(), opened.end(),
              [](const Opened& a, const Opened& b) { return a.file < b.file; });
    std::atomic<std::size_t> next = 0;
    auto work = [&] {
        DwgImport dwg(DwgConverter::inProgramFolder(MORVANE_BIN_DIR));
        for (std::size_t k = next++; k < opened.size(); k = next++) {
            try {
                opened[k].drawing = readDrawing(opened[k].file, dwg);
            } catch (const DxfError& e) {
                opened[k].refusal = e.what();
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned n = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u); n > 0; --n)
        workers.emplace_back(work);
    for (auto& worker : workers)
        worker.join();
    return opened;
}

class DwgCorpus : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!fs::is_directory(kCorpus))
            return;
        const auto start = std::chrono::steady_clock::now();
        corpus_ = new std::vector<Opened>(openCorpus());
        const auto took = std::chrono::steady_clock::now() - start;
        std::printf("converted %zu DWG drawings in %.1f s\n", corpus_->size(),
                    std::chrono::duration<double>(took).count());
    }
    static void TearDownTestSuite() {
        delete corpus_;
        corpus_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(kCorpus))
            << "the drawing corpus is missing: " << kCorpus
            << " (shared/ beside the source tree, or cmake -DMORVANE_CORPUS_DIR=...)";
    }
    static std::vector<Opened>* corpus_;
};

std::vector<Opened>* DwgCorpus::corpus_ = nullptr;

// What a reader of both files must agree on. Entities drawn by their proxy graphics and those
// of kinds not drawn at all are left out: the converter does not always carry them over.
struct Summary {
    std::map<std::string, std::map<std::string, int>> typesByLayout; // layout -> type -> count
    std::set<std::string> layers;
    std::set<std::string> layersOff;
    std::set<std::string> layersFrozen;
    std::set<std::string> blocks;
    std::set<std::string> namedBlocks;
    std::size_t blockCount = 0;
    std::set<std::string> layouts;
};

Summary summarise(const Document& d) {
    Summary s;
    for (const Layer& l : d.layers) {
        s.layers.insert(l.name);
        if (!l.on)
            s.layersOff.insert(l.name);
        if (l.frozen)
            s.layersFrozen.insert(l.name);
    }
    for (const Block& b : d.blocks) {
        if (b.isLayout())
            continue;
        ++s.blockCount;
        s.blocks.insert(b.name);
        if (!b.name.starts_with("*"))
            s.namedBlocks.insert(b.name);
    }
    for (const Layout& l : d.layouts) {
        s.layouts.insert(l.name);
        auto& types = s.typesByLayout[l.name];
        if (const Block* b = d.blockByHandle(l.block))
            for (Handle h : b->entities)
                if (const Entity* e = d.entity(h);
                    e && e->readAs != drawing::ReadAs::Proxy && e->readAs != drawing::ReadAs::Kept)
                    ++types[dxfTypeName(*e)];
    }
    return s;
}

// The reference DXF without the entities of kinds the converter does not always carry over
// from a DWG (tables, wipeouts, images and multileaders). Nor does it carry proxy graphics:
// what is drawn by them is not counted on either side.
Document readWithoutUncarriedKinds(const fs::path& dxf) {
    static const std::set<std::string> uncarried = {"ACAD_TABLE", "WIPEOUT", "IMAGE",
                                                    "MULTILEADER"};
    std::ifstream in(dxf, std::ios::binary);
    std::string code, value, kept;
    bool skipping = false;
    while (std::getline(in, code) && std::getline(in, value)) {
        auto trimmed = [](std::string t) {
            t.erase(0, t.find_first_not_of(" \t"));
            t.erase(t.find_last_not_of(" \t\r") + 1);
            return t;
        };
        if (trimmed(code) == "0")
            skipping = uncarried.count(trimmed(value)) > 0;
        if (!skipping)
            kept += code + "\n" + value + "\n";
    }
    return drawing::parseDxf(kept);
}

template <typename T> std::string listed(const T& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + std::string(item);
    return text;
}

TEST_F(DwgCorpus, EveryDrawingOpensOrIsRefusedWithAReason) {
    int refused = 0;
    for (const Opened& o : *corpus_) {
        if (o.drawing)
            continue;
        ++refused;
        std::printf("refused %s: %s\n", o.file.filename().c_str(), o.refusal.c_str());
        // The converter's own reason, not a bare exit status.
        EXPECT_EQ(o.refusal.find("exit status"), std::string::npos) << o.file;
        EXPECT_GT(o.refusal.size(), 10u) << o.file;
    }
    // Nearly all real drawings open: a broken converter set-up refuses them all.
    EXPECT_LE(refused * 20, static_cast<int>(corpus_->size())) << refused << " refused";
}

TEST_F(DwgCorpus, DrawingsReadLikeTheDxfTheirSourceSaved) {
    int compared = 0;
    for (const Opened& o : *corpus_) {
        const fs::path ref = kCorpus / "ref" / o.file.filename().replace_extension(".dxf");
        if (!o.drawing || !fs::exists(ref))
            continue;
        ++compared;
        const Summary dwg = summarise(*o.drawing);
        const Summary dxf = summarise(readDxf(ref));
        const std::string name = o.file.filename().string();
        EXPECT_EQ(dwg.layers, dxf.layers) << name;
        EXPECT_EQ(dwg.layersOff, dxf.layersOff) << name;
        EXPECT_EQ(dwg.layersFrozen, dxf.layersFrozen) << name;
        // Each writer numbers the anonymous blocks (*D, *U, *T) anew.
        EXPECT_EQ(dwg.blockCount, dxf.blockCount) << name;
        for (const std::string& block : dxf.namedBlocks)
            EXPECT_TRUE(dwg.blocks.count(block)) << name << " " << block;
        EXPECT_EQ(dwg.layouts, dxf.layouts) << name;
        // The converter leaves out the tables, wipeouts, images and multileaders of some
        // versions (R2004).
        if (dwg.typesByLayout != dxf.typesByLayout)
            EXPECT_EQ(dwg.typesByLayout, summarise(readWithoutUncarriedKinds(ref)).typesByLayout)
                << name;
    }
    EXPECT_GE(compared, 10);
}

// A layout whose extents have an area (a lone point has none, so plots a blank page).
bool hasPlotArea(const Document& d, const Layout& layout) {
    const Block* block = d.blockByHandle(layout.block);
    if (!block)
        return false;
    const Box box = blockExtents(d, *block);
    return !box.empty() && box.max.x > box.min.x && box.max.y > box.min.y;
}

// The extents of each layout on A3: true when a page has something drawn on it.
bool plotsInk(const Document& d, const std::string& name) {
    plot::PlotSettings settings;
    settings.canonicalMediaName = "ISO_A3_(297.00_x_420.00_MM)";
    settings.plotType = plot::PlotType::Extents;
    settings.centerPlot = true;
    for (const Layout& layout : d.layouts) {
        const plot::PlotPage page = plot::composePage({d, layout, name}, settings);
        if (!page.polylines.empty() || !page.arcs.empty() || !page.fills.empty() ||
            !page.texts.empty())
            return true;
    }
    return false;
}

TEST_F(DwgCorpus, EachDrawingWithContentPlotsAPageThatIsNotBlank) {
    int plotted = 0;
    for (const Opened& o : *corpus_) {
        if (!o.drawing || std::none_of(o.drawing->layouts.begin(), o.drawing->layouts.end(),
                                       [&](const Layout& l) { return hasPlotArea(*o.drawing, l); }))
            continue;
        ++plotted;
        EXPECT_TRUE(plotsInk(*o.drawing, o.file.filename().string())) << o.file;
    }
    // Most have an area to plot; those that have none hold only points, infinite lines or
    // kinds of entity the server does not draw (helices, solids).
    EXPECT_GE(plotted * 3, static_cast<int>(corpus_->size()) * 2) << plotted << " plotted";
}

// The multiline drawings read their multilines, each drawn from its style, and plot them.
TEST_F(DwgCorpus, MultilinesAreReadFromTheirStyles) {
    int drawings = 0;
    for (const Opened& o : *corpus_) {
        if (o.file.filename().string().find("_Multiline") == std::string::npos)
            continue;
        ++drawings;
        ASSERT_TRUE(o.drawing) << o.file << ": " << o.refusal;
        EXPECT_FALSE(o.drawing->kindsNotRead.count("MLINE")) << o.file;
        int mlines = 0;
        for (const Entity& e : o.drawing->entities)
            if (e.readAs == ReadAs::MLine) {
                ++mlines;
                EXPECT_GE(e.get<Parts>()->entities.size(), 2u) << o.file;
            }
        EXPECT_GT(mlines, 0) << o.file;
        EXPECT_TRUE(plotsInk(*o.drawing, o.file.filename().string())) << o.file;
    }
    EXPECT_GE(drawings, 2);
}

} // namespace
} // namespace morvane::hosts::cad
