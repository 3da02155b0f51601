// DXF reading in one pass over the group codes, ASCII or binary: each object's groups are
// gathered (views into the text, numbers read with from_chars when asked for) and turned
// into the model at once. Texts are decoded by the file's code page as they are taken.
// Here: the pass over the sections, the blocks, the objects and the assembly of the
// document; the groups are read in dxf_groups.cpp, the header and tables in dxf_tables.cpp,
// each entity kind in its family's dxf_kinds_*.cpp.

#include "drawing/dxf.h"
#include "internal/dxf_kinds.h"
#include "platform/text_case.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace morvane::drawing {
namespace {

using namespace dxf;

const std::string kModelSpace = "*Model_Space";
const std::string kPaperSpace = "*Paper_Space";

PlotSettings readPlotSettings(const Groups& r) {
    PlotSettings s;
    auto text = [&](int code, std::string& out) {
        if (auto* g = after(r, "AcDbPlotSettings", code))
            out = std::string(g->text());
    };
    auto real = [&](int code, double& out) {
        if (auto* g = after(r, "AcDbPlotSettings", code))
            out = g->real(out);
    };
    auto integer = [&](int code, int& out) {
        if (auto* g = after(r, "AcDbPlotSettings", code))
            out = g->small(out);
    };
    text(2, s.configName);
    text(4, s.canonicalMediaName);
    text(7, s.styleSheet);
    real(46, s.plotOrigin.x);
    real(47, s.plotOrigin.y);
    real(48, s.windowLowerLeft.x);
    real(49, s.windowLowerLeft.y);
    real(140, s.windowUpperRight.x);
    real(141, s.windowUpperRight.y);
    real(142, s.customNumerator);
    real(143, s.customDenominator);
    integer(72, s.paperUnits);
    integer(73, s.plotRotation);
    s.plotRotation = ((s.plotRotation % 4) + 4) % 4;
    int type = static_cast<int>(s.plotType);
    integer(74, type);
    if (type >= 0 && type <= 5)
        s.plotType = static_cast<PlotType>(type);
    integer(75, s.standardScale);
    int flags = -1;
    integer(70, flags);
    if (flags >= 0) {
        s.centerPlot = flags & 4;
        s.useStandardScale = flags & 16;
        s.plotWithPlotStyles = flags & 32;
        s.plotWithLineweights = flags & 128;
    }
    return s;
}

// Counts an entity states beyond anything the file could hold mark it as damaged.
void checkCounts(std::string_view type, const Groups& r, std::size_t fileSize) {
    static const std::map<std::string_view, std::vector<int>> counted = {
        {"LWPOLYLINE", {90}}, {"SPLINE", {72, 73, 74}}, {"HATCH", {78, 79, 91, 93, 95, 96, 97, 98}},
        {"LEADER", {76}},     {"MLINE", {72, 73}},
    };
    auto it = counted.find(type);
    if (it == counted.end())
        return;
    for (const Group& g : r)
        for (int code : it->second)
            if (g.code == code) {
                const long long n = g.integer(-1);
                if (n < 0 || static_cast<unsigned long long>(n) > fileSize)
                    throw DxfError("damaged entity: count out of range");
            }
}

struct LayoutInfo {
    Handle handle = 0;
    std::string name;
    int tabOrder = 0;
    Handle blockRecord = 0;
    PlotSettings plot;
};

class Reader : public EntityReader {
  public:
    explicit Reader(std::string_view data) : data_(data), stream_(data) {}

    // `release(offset)` is told, now and then, that the text before offset is needed no more.
    Document read(const std::function<void(std::size_t)>& release = {}) {
        release_ = release;
        readGroups();
        Document doc;
        assemble(doc);
        doc.kindsNotRead = std::move(kindsNotRead_);
        return doc;
    }

  private:
    // ---- the pass over the groups ----

    void readGroups() {
        Group g;
        bool have = stream_.next(g);
        while (have && g.code != 0) // comments before the first object
            have = stream_.next(g);
        if (!have)
            throw DxfError("empty file");
        if (g.text() != "SECTION")
            throw DxfError("not a DXF file");
        Groups record;
        while (have) {
            const std::string_view type = g.text();
            if (type == "EOF")
                return; // whatever follows is no part of the drawing
            record.clear();
            while ((have = stream_.next(g)) && g.code != 0)
                record.push_back(g);
            take(type, record);
            // Only the value of the group just read still points into the text, at its end.
            const std::size_t live = g.value.size() + 2;
            if (release_ && have && stream_.position() > live)
                release_(stream_.position() - live);
        }
        // A file cut short after its last section is whole; one cut inside a section is not.
        if (!section_.empty())
            throw DxfError("truncated file: no EOF");
    }

    void take(std::string_view type, const Groups& r) {
        if (type == "SECTION") {
            const Group* name = find(r, 2);
            section_ = name ? std::string(name->text()) : "?";
            if (section_ == "HEADER")
                tables_.readHeader(r);
            return;
        }
        if (type == "ENDSEC") {
            endSequence();
            section_.clear();
            return;
        }
        checkCounts(type, r, data_.size());
        if (section_ == "TABLES") {
            tables_.take(type, r);
        } else if (section_ == "BLOCKS") {
            if (type == "BLOCK")
                beginBlock(r);
            else if (type == "ENDBLK") {
                endSequence();
                block_ = nullptr;
            } else if (block_)
                entity(type, r, *block_);
        } else if (section_ == "ENTITIES") {
            entity(type, r, spaceOf(r));
        } else if (section_ == "OBJECTS" && type == "LAYOUT") {
            layout(r);
        } else if (section_ == "OBJECTS" && type == "MLINESTYLE") {
            mlineStyle(r);
        } else if (section_ == "OBJECTS" && type == "TABLESTYLE") {
            tableStyle(r);
        }
    }

    void beginBlock(const Groups& r) {
        endSequence();
        auto info = std::make_unique<BlockInfo>();
        for (const Group& g : r) {
            if (g.code == 2)
                info->name = text(g);
            else if (g.code == 330)
                info->record = g.handle();
            else
                setPoint(info->base, g, 10);
        }
        blocks_.push_back(std::move(info));
        block_ = blocks_.back().get();
    }

    BlockInfo& spaceOf(const Groups& r) {
        const bool paper = intOf(r, 67) == 1;
        std::unique_ptr<BlockInfo>& space = paper ? paperEntities_ : modelEntities_;
        if (!space) {
            space = std::make_unique<BlockInfo>();
            space->name = paper ? kPaperSpace : kModelSpace;
        }
        return *space;
    }

    void layout(const Groups& r) {
        LayoutInfo l;
        if (const Group* h = find(r, 5))
            l.handle = h->handle();
        auto* name = after(r, "AcDbLayout", 1);
        auto* tab = after(r, "AcDbLayout", 71);
        auto* record = after(r, "AcDbLayout", 330);
        l.name = name ? text(*name) : "";
        l.tabOrder = tab ? tab->small() : 0;
        l.blockRecord = record ? record->handle() : 0;
        l.plot = readPlotSettings(r);
        if (!l.name.empty())
            layouts_.push_back(std::move(l));
    }

    // ---- entities ----

    // The groups every kind shares; the position of the first group of the kind's own data
    // is not needed: kinds read the groups they know and skip the rest.
    void common(const Groups& r, Entity& e) {
        // An embedded object (group 101) holds values of its own: none of its groups are the
        // entity's. The true colour is the common section's, not a kind's own 420.
        bool commonSection = true;
        for (std::size_t k = 0, n = ownGroups(r); k < n; ++k) {
            const Group& g = r[k];
            switch (g.code) {
            case 100:
                commonSection = g.text() == "AcDbEntity";
                break;
            case 420:
                if (commonSection && !e.trueColor)
                    e.trueColor = trueColor(g);
                break;
            case 5:
                e.handle = g.handle();
                break;
            case 8:
                if (!g.text().empty()) // a stray empty layer group names no layer
                    e.layer = text(g);
                break;
            case 62:
                e.color = g.small(kColorByLayer);
                break;
            case 6:
                e.linetype = linetypeName(g);
                break;
            case 48: {
                const double scale = g.real(1);
                e.linetypeScale = scale > 0 ? scale : 1;
                break;
            }
            case 370:
                e.lineweight = lineweightOf(&g, kLineweightByLayer);
                break;
            case 210:
            case 220:
            case 230:
                setPoint(e.extrusion, g, 210);
                break;
            default:
                break;
            }
        }
        if (e.layer.empty())
            e.layer = "0";
        if (!finite(e.extrusion) || e.extrusion == Vec3{})
            e.extrusion = {0, 0, 1};
    }

    void entity(std::string_view type, const Groups& r, BlockInfo& owner) {
        if (type == "VERTEX") {
            vertex(r);
            return;
        }
        if (type == "ATTRIB") {
            attribute(r);
            return;
        }
        if (type == "SEQEND") {
            endSequence();
            return;
        }
        endSequence();
        auto e = std::make_shared<Entity>();
        common(r, *e);
        const EntityKind* kind = entityKind(type);
        const KindInput in{type, r, ownGroups(r)};
        if (!(kind ? (this->*kind->read)(in, *e) : proxy(in, *e))) {
            // Not drawn, yet kept in its place so that a save loses nothing.
            ++kindsNotRead_[std::string(type)];
            Parts none;
            none.dxfType = std::string(type);
            none.className = lastSubclass(r, r.size());
            e->geometry = std::move(none);
            e->readAs = ReadAs::Kept;
        }
        if (e->readAs != ReadAs::Itself || (kind && kind->keptAsRead))
            e->kept = keptGroups(r, e->color, e->trueColor);
        owner.entities.push_back(std::move(e));
    }

    // A table style's borders as its first kind of cell (data cells) has them: visibility
    // (284 on) and colour (64 on), in the order of TableBorders.
    void tableStyle(const Groups& r) {
        const Group* handle = find(r, 5);
        if (!handle)
            return;
        TableBorders borders;
        std::array<bool, 6> shownSeen{}, colourSeen{};
        for (const Group& g : r) {
            if (g.code >= 284 && g.code <= 289 && !shownSeen[g.code - 284]) {
                shownSeen[g.code - 284] = true;
                borders.shown[g.code - 284] = g.integer(1) != 0;
            } else if (g.code >= 64 && g.code <= 69 && !colourSeen[g.code - 64]) {
                colourSeen[g.code - 64] = true;
                borders.colour[g.code - 64] = std::clamp(g.small(kColorByBlock), 0, 256);
            }
        }
        tableStyles_.emplace(handle->handle(), borders);
    }

    // A multiline style: its flags and fill colour, then per element (from its offset, 49 on)
    // the offset, colour and linetype.
    void mlineStyle(const Groups& r) {
        MLineStyle style;
        MLineStyle::Element* element = nullptr;
        for (std::size_t k = 0, n = ownGroups(r); k < n; ++k) {
            const Group& g = r[k];
            switch (g.code) {
            case 5:
                style.handle = g.handle();
                break;
            case 2:
                style.name = text(g);
                break;
            case 70:
                style.flags = g.small();
                break;
            case 49:
                element = &style.elements.emplace_back();
                element->offset = g.real();
                break;
            case 62:
                (element ? element->color : style.fillColor) = g.small(kColorByLayer);
                break;
            case 6:
                if (element)
                    element->linetype = linetypeName(g);
                break;
            default:
                break;
            }
        }
        mlineStyles_.push_back(std::move(style));
    }

    // ---- the document ----

    // Every handle the file gives, sorted, so that a handle given twice is known and fresh
    // handles lie beyond them all (cheaper than a set of every handle claimed).
    void gatherHandles() {
        for (const Layer& l : tables_.layers)
            wanted_.push_back(l.handle);
        for (const Linetype& l : tables_.linetypeRecords)
            wanted_.push_back(l.handle);
        for (const TextStyle& style : tables_.textStyles)
            wanted_.push_back(style.handle);
        for (const KeptRecord& style : tables_.dimStyleRecords)
            wanted_.push_back(style.handle);
        for (const auto& [name, h] : tables_.recordByName)
            wanted_.push_back(h);
        for (const auto& info : blocks_) {
            wanted_.push_back(info->record);
            for (const auto& e : info->entities)
                wanted_.push_back(e->handle);
        }
        for (const LayoutInfo& l : layouts_)
            wanted_.push_back(l.handle);
        std::sort(wanted_.begin(), wanted_.end());
        maxHandle_ = wanted_.empty() ? 0 : wanted_.back();
    }

    // The handle the file wanted, unless it is none or was claimed already.
    Handle claim(Handle wanted) {
        if (wanted == 0)
            return 0;
        auto [lo, hi] = std::equal_range(wanted_.begin(), wanted_.end(), wanted);
        if (hi - lo > 1 && !claimedTwice_.insert(wanted).second)
            return 0;
        if (lo == hi && !claimedTwice_.insert(wanted).second) // not from the file
            return 0;
        return wanted;
    }
    Handle fresh() { return nextFresh_ = std::max<Handle>({nextFresh_, maxHandle_, 0xFFFFF}) + 1; }

    void assemble(Document& doc) {
        makeMLineParts(mlineStyles_);
        makeDimensionParts(blocks_);
        makeTableParts(blocks_, tableStyles_);
        gatherHandles();
        for (auto& l : tables_.layers) {
            if (doc.findLayer(l.name))
                continue;
            l.handle = claim(l.handle);
            doc.layers.push_back(l);
        }
        if (!doc.findLayer("0"))
            doc.layers.insert(doc.layers.begin(), Layer{"0"});
        for (auto& l : tables_.linetypeRecords) {
            l.handle = claim(l.handle);
            doc.linetypes.push_back(std::move(l));
        }
        for (auto& style : tables_.textStyles) {
            style.handle = claim(style.handle);
            doc.textStyles.push_back(std::move(style));
        }
        for (auto& style : tables_.dimStyleRecords) {
            style.handle = claim(style.handle);
            doc.dimensionStyles.push_back(std::move(style));
        }
        assembleBlocks(doc);
        assembleLayouts(doc);
        std::vector<std::shared_ptr<Entity>> entities;
        entities.reserve(wanted_.size());
        std::map<std::string, bool> missingLayers;
        std::unordered_set<std::string> known; // folded names of the table's layers
        for (const Layer& l : doc.layers)
            known.insert(Document::folded(l.name));
        const std::string* lastLayer = nullptr; // runs of entities share a layer
        for (auto& [info, block] : placed_) {
            for (auto& e : info->entities) {
                if (auto column = columnOf_.find(e->handle);
                    column != columnOf_.end() && e->get<MText>() && column->second != e.get()) {
                    column->second->get<MText>()->columns.push_back(*e->get<MText>());
                    continue;
                }
                e->handle = claim(e->handle);
                if (e->handle == 0)
                    e->handle = fresh();
                e->owner = block->handle;
                if ((!lastLayer || *lastLayer != e->layer) &&
                    !known.count(Document::folded(e->layer)))
                    missingLayers.emplace(e->layer, true);
                lastLayer = &e->layer;
                block->entities.push_back(e->handle);
                entities.push_back(std::move(e));
            }
            std::vector<std::shared_ptr<Entity>>().swap(info->entities); // memory back now
        }
        std::vector<Handle>().swap(wanted_);
        doc.entities.assign(std::move(entities));
        for (auto& [name, _] : missingLayers)
            doc.layers.push_back(Layer{name});
        doc.ltscale = tables_.ltscale > 0 ? tables_.ltscale : 1;
        doc.psltscale = tables_.psltscale;
        doc.pdmode = tables_.pdmode;
        doc.pdsize = std::isfinite(tables_.pdsize) ? tables_.pdsize : 0;
        if (const Layer* current = doc.findLayer(tables_.currentLayer))
            doc.currentLayer = current->name;
        doc.nextHandle =
            std::max<Handle>({doc.nextHandle, tables_.handseed, maxHandle_ + 1, nextFresh_ + 1});
    }

    void assembleBlocks(Document& doc) {
        // The entities section holds model space and the active paper space.
        for (auto* space : {&modelEntities_, &paperEntities_})
            if (*space)
                blocks_.push_back(std::move(*space));
        for (auto& info : blocks_) {
            if (info->name.empty())
                continue;
            if (!doc.findBlock(info->name)) {
                Block b;
                b.name = info->name;
                b.base = finite(info->base) ? info->base : Vec3{};
                auto it = tables_.recordByName.find(platform::asciiUpper(info->name));
                b.handle = claim(it != tables_.recordByName.end() ? it->second : info->record);
                doc.blocks.push_back(std::move(b));
            }
        }
        for (auto* name : {&kModelSpace, &kPaperSpace})
            if (!doc.findBlock(*name)) {
                Block b;
                b.name = *name;
                doc.blocks.push_back(std::move(b));
            }
        for (auto& b : doc.blocks)
            if (b.handle == 0)
                b.handle = fresh();
        // Entities go to the block of their name (a second definition adds to the first).
        for (auto& info : blocks_)
            if (!info->name.empty())
                placed_.emplace_back(info.get(), doc.findBlock(info->name));
    }

    void assembleLayouts(Document& doc) {
        std::vector<std::pair<Layout, Block*>> found;
        for (auto& info : layouts_) {
            Block* block = nullptr;
            for (auto& b : doc.blocks)
                if (b.handle != 0 && b.handle == info.blockRecord)
                    block = &b;
            if (!block || block->layout != 0)
                continue;
            bool taken = false;
            for (auto& [l, b] : found)
                taken |= b == block;
            if (taken)
                continue;
            Layout l;
            l.handle = claim(info.handle);
            l.name = info.name;
            l.tabOrder = info.tabOrder;
            l.plot = info.plot;
            found.push_back({l, block});
        }
        bool model = false;
        for (auto& [l, b] : found)
            model |= Document::sameName(b->name, kModelSpace);
        if (!model)
            found.insert(found.begin(), {namedLayout("Model", 0), doc.findBlock(kModelSpace)});
        if (found.size() == 1)
            found.push_back({namedLayout("Layout1", 1), doc.findBlock(kPaperSpace)});
        for (auto& [l, b] : found) {
            if (l.handle == 0)
                l.handle = fresh();
            l.block = b->handle;
            b->layout = l.handle;
            doc.layouts.push_back(l);
        }
    }

    static Layout namedLayout(const std::string& name, int tabOrder) {
        Layout l;
        l.name = name;
        l.tabOrder = tabOrder;
        return l;
    }

    std::string_view data_;
    GroupStream stream_;
    std::function<void(std::size_t)> release_;
    std::string section_;
    std::vector<std::unique_ptr<BlockInfo>> blocks_;
    std::unique_ptr<BlockInfo> modelEntities_, paperEntities_;
    BlockInfo* block_ = nullptr; // the block being read
    std::vector<LayoutInfo> layouts_;

    std::unordered_map<Handle, TableBorders> tableStyles_;
    std::vector<MLineStyle> mlineStyles_;
    std::vector<Handle> wanted_;
    std::unordered_set<Handle> claimedTwice_; // handles given more than once, once claimed
    Handle maxHandle_ = 0, nextFresh_ = 0;
    std::vector<std::pair<BlockInfo*, Block*>> placed_;
};

} // namespace

Document parseDxf(std::string_view content) {
    return Reader(content).read();
}

// The file mapped into memory and read from there; what has been read is handed back to the
// system as the reading goes on, so a large drawing never sits in memory twice.
Document readDxf(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DxfError("cannot open " + path.string());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw DxfError("cannot open " + path.string());
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        ::close(fd);
        return parseDxf({});
    }
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        throw DxfError("cannot read " + path.string());
    ::madvise(map, size, MADV_SEQUENTIAL);
    struct Unmap {
        void* map;
        std::size_t size;
        ~Unmap() { ::munmap(map, size); }
    } unmap{map, size};
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t released = 0;
    auto release = [&](std::size_t offset) {
        const std::size_t upTo = offset / page * page;
        if (upTo >= released + (1u << 20)) { // in steps, not a call per object
            ::madvise(static_cast<char*>(map) + released, upTo - released, MADV_DONTNEED);
            released = upTo;
        }
    };
    return Reader(std::string_view(static_cast<const char*>(map), size)).read(release);
}

} // namespace morvane::drawing
