#pragma once
// The drawing model: an entity database keyed by handle, the layer table, block definitions
// (model space and each paper space are blocks too) and layouts as views over those blocks.
// A copy of a Document shares its entities with the original until either changes one, so an
// undo mark costs the tables, not the drawing.

#include "drawing/entity.h"
#include "drawing/plot_settings.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace morvane::drawing {

// An axis-aligned box; empty until a point is added.
struct Box {
    Vec3 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity()};
    Vec3 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()};
    bool empty() const { return min.x > max.x; }
    void add(const Vec3& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void merge(const Box& b) {
        if (!b.empty()) {
            add(b.min);
            add(b.max);
        }
    }
    bool intersects(const Box& b) const {
        return !empty() && !b.empty() && min.x <= b.max.x && b.min.x <= max.x && min.y <= b.max.y &&
               b.min.y <= max.y;
    }
};

// A transform onto the world's XY plane (insert placement, object coordinates):
// x' = a x + c y + e z + tx, y' = b x + d y + f z + ty; z is translated only.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0, e = 0, f = 0;
    Vec3 apply(const Vec3& p) const {
        return {a * p.x + c * p.y + e * p.z + tx, b * p.x + d * p.y + f * p.z + ty, p.z + tz};
    }
    // This transform applied after inner: result(p) = this(inner(p)).
    Transform after(const Transform& in) const {
        return {a * in.a + c * in.b,
                b * in.a + d * in.b,
                a * in.c + c * in.d,
                b * in.c + d * in.d,
                a * in.tx + c * in.ty + e * in.tz + tx,
                b * in.tx + d * in.ty + f * in.tz + ty,
                in.tz + tz,
                a * in.e + c * in.f + e,
                b * in.e + d * in.f + f};
    }
    // The larger axis scale, for flattening tolerances and text heights.
    double scale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }
};

struct Layer {
    std::string name;
    int color = 7; // positive; "off" is kept apart (DXF stores it as a negative colour)
    bool frozen = false;
    bool on = true;
    bool plottable = true;
    std::string linetype = "CONTINUOUS";
    Handle handle = 0;
    int lineweight = kLineweightDefault; // a real weight or the default, never by layer/block
    std::uint32_t trueColor = 0;         // drawn instead of the colour index when set
};

// A linetype of the drawing's table. Its pattern is in drawing units: positive a dash,
// negative a gap, 0 a dot, repeated along the line; empty: a continuous line. The shapes and
// texts a complex linetype sets between its dashes are not kept (their dashes and gaps are).
struct Linetype {
    std::string name;
    std::string description = {};
    std::vector<double> pattern = {};
    Handle handle = 0;
};

// A text style: the fonts its texts are drawn with, as the drawing names them.
struct TextStyle {
    std::string name;
    std::string font;       // 3: a shape font ("txt.shx") or a TrueType file
    std::string bigFont;    // 4: the shape font of wide (Chinese) characters
    std::string family;     // a TrueType face the extended data names; empty: none
    long long trueType = 0; // the extended data's pitch, family and character set (1071)
    double height = 0;      // 40: a fixed height; 0: none
    double widthFactor = 1; // 41
    double oblique = 0;     // 50, degrees
    int flags = 0;          // 70
    int generation = 0;     // 71: backwards, upside down
    Handle handle = 0;
};

// A table record kept as it was read: its name, handle and groups.
struct KeptRecord {
    std::string name;
    Handle handle = 0;
    std::shared_ptr<const KeptGroups> groups;
};

// A block definition. Layout blocks are "*Model_Space" and "*Paper_Space..." and point back
// to their layout.
struct Block {
    Handle handle = 0; // the block record
    std::string name;
    Vec3 base;
    std::vector<Handle> entities; // drawing order
    Handle layout = 0;            // the Layout::handle for a layout block, else 0
    bool isLayout() const { return layout != 0; }
};

struct Layout {
    Handle handle = 0;
    std::string name;
    int tabOrder = 0; // 0 is the model layout
    Handle block = 0; // Block::handle
    PlotSettings plot;
};

// The entities by handle. Entities are shared between copies of a table; a change goes to a
// copy of its own (copy on write), so copying a table of 100,000 entities is a copy of
// pointers.
class EntityTable {
  public:
    const Entity* find(Handle h) const {
        auto it = lowerBound(h);
        return it != items_.end() && it->first == h ? it->second.get() : nullptr;
    }
    // The entity to change; unshared from every copy first.
    Entity* edit(Handle h) {
        auto it = lowerBound(h);
        if (it == items_.end() || it->first != h)
            return nullptr;
        if (it->second.use_count() > 1)
            it->second = std::make_shared<Entity>(*it->second);
        return it->second.get();
    }
    // Adds the entity, or replaces the one of its handle.
    Entity& insert(Entity e) {
        const Handle h = e.handle;
        auto item = std::make_shared<Entity>(std::move(e));
        Entity& out = *item;
        if (items_.empty() || items_.back().first < h) {
            items_.emplace_back(h, std::move(item));
            return out;
        }
        auto it = lowerBound(h);
        if (it != items_.end() && it->first == h)
            it->second = std::move(item);
        else
            items_.emplace(it, h, std::move(item));
        return out;
    }
    // Takes many entities at once (a drawing being read), each handle once.
    void assign(std::vector<std::shared_ptr<Entity>> entities) {
        items_.clear();
        items_.reserve(entities.size());
        for (auto& e : entities) {
            const Handle h = e->handle;
            items_.emplace_back(h, std::move(e));
        }
        std::sort(items_.begin(), items_.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    template <class Predicate> std::size_t eraseIf(Predicate gone) {
        return std::erase_if(items_, [&](const auto& item) { return gone(item.first); });
    }
    bool erase(Handle h) {
        return eraseIf([h](Handle x) { return x == h; }) != 0;
    }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

  private:
    using Item = std::pair<Handle, std::shared_ptr<Entity>>;

  public:
    // Every entity, in handle order.
    class const_iterator {
      public:
        using difference_type = std::ptrdiff_t;
        using value_type = Entity;
        explicit const_iterator(std::vector<Item>::const_iterator at = {}) : at_(at) {}
        const Entity& operator*() const { return *at_->second; }
        const Entity* operator->() const { return at_->second.get(); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

      private:
        std::vector<Item>::const_iterator at_;
    };
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

  private:
    std::vector<Item>::const_iterator lowerBound(Handle h) const {
        return std::lower_bound(items_.begin(), items_.end(), h,
                                [](const Item& item, Handle x) { return item.first < x; });
    }
    std::vector<Item>::iterator lowerBound(Handle h) {
        return std::lower_bound(items_.begin(), items_.end(), h,
                                [](const Item& item, Handle x) { return item.first < x; });
    }
    std::vector<Item> items_;
};

struct Document {
    std::vector<Layer> layers;         // table order
    std::vector<Linetype> linetypes;   // table order; by block and by layer are no linetypes
    std::vector<TextStyle> textStyles; // table order
    // The dimension styles as read, for a save to write them again; table order.
    std::vector<KeptRecord> dimensionStyles;
    std::vector<Block> blocks; // table order
    std::vector<Layout> layouts;
    EntityTable entities;
    double ltscale = 1; // $LTSCALE: every linetype's pattern scaled by it
    // $PSLTSCALE: the linetypes of what a paper-space viewport shows are scaled as on the
    // paper (their dashes as long whatever the viewport's zoom), not as in model space.
    bool psltscale = true;
    // $PDMODE and $PDSIZE: how points are drawn. The mode's last three bits choose a figure (0
    // a dot, 1 none, 2 a cross, 3 an X, 4 a tick upwards), 32 adds a circle, 64 a square; the
    // size is drawing units when above 0, else a share of the view's height in percent (0: 5).
    int pdmode = 0;
    double pdsize = 0;
    // The current layer ($CLAYER): new entities go there.
    std::string currentLayer = "0";
    Handle nextHandle = 0x100;
    // The entities a reading left out, by DXF type name (kinds nothing here draws).
    std::map<std::string, int> kindsNotRead;

    Handle newHandle() { return nextHandle++; }

    // Layer and block names compare without regard to letter case, as the CAD program's tables
    // do.
    Layer* findLayer(const std::string& name) {
        for (auto& l : layers)
            if (sameName(l.name, name))
                return &l;
        return nullptr;
    }
    const Layer* findLayer(const std::string& name) const {
        return const_cast<Document*>(this)->findLayer(name);
    }
    const TextStyle* findTextStyle(const std::string& name) const {
        for (auto& style : textStyles)
            if (sameName(style.name, name))
                return &style;
        return nullptr;
    }
    const Linetype* findLinetype(const std::string& name) const {
        for (auto& l : linetypes)
            if (sameName(l.name, name))
                return &l;
        return nullptr;
    }
    Block* findBlock(const std::string& name) {
        if (blockNamesFor_ > blocks.size()) { // blocks were taken out: index afresh
            blockNames_.clear();
            blockNamesFor_ = 0;
        }
        // Blocks are appended between look-ups (a reading adds one at a time): only the new
        // ones are indexed, so that building a table of n blocks stays linear.
        for (; blockNamesFor_ < blocks.size(); ++blockNamesFor_)
            blockNames_.emplace(folded(blocks[blockNamesFor_].name), blockNamesFor_);
        auto it = blockNames_.find(folded(name));
        if (it == blockNames_.end())
            return nullptr;
        if (sameName(blocks[it->second].name, name))
            return &blocks[it->second];
        for (auto& b : blocks) // the table was edited in place since it was indexed
            if (sameName(b.name, name))
                return &b;
        return nullptr;
    }
    const Block* findBlock(const std::string& name) const {
        return const_cast<Document*>(this)->findBlock(name);
    }
    Block* blockByHandle(Handle h) {
        for (auto& b : blocks)
            if (b.handle == h)
                return &b;
        return nullptr;
    }
    const Block* blockByHandle(Handle h) const {
        return const_cast<Document*>(this)->blockByHandle(h);
    }
    Layout* layoutByHandle(Handle h) {
        for (auto& l : layouts)
            if (l.handle == h)
                return &l;
        return nullptr;
    }
    const Layout* layoutByHandle(Handle h) const {
        return const_cast<Document*>(this)->layoutByHandle(h);
    }
    const Entity* entity(Handle h) const { return entities.find(h); }
    // The entity to change (only this document's copy changes).
    Entity* editEntity(Handle h) { return entities.edit(h); }
    // The model layout has tab order 0.
    const Layout* modelLayout() const {
        for (auto& l : layouts)
            if (l.tabOrder == 0)
                return &l;
        return nullptr;
    }
    const Block* modelSpace() const {
        auto* l = modelLayout();
        return l ? blockByHandle(l->block) : nullptr;
    }
    // The layer an entity draws on; null when its layer is missing from the table.
    const Layer* layerOf(const Entity& e) const { return findLayer(e.layer); }

    static std::string folded(const std::string& s) { return platform::asciiLower(s); }
    static bool sameName(const std::string& a, const std::string& b) {
        return platform::equalsIgnoringCase(a, b);
    }

  private:
    // Block lookups by name come once per insert drawn or measured: keep them fast.
    mutable std::unordered_map<std::string, std::size_t> blockNames_;
    mutable std::size_t blockNamesFor_ = 0; // blocks[0, blockNamesFor_) are indexed
};

} // namespace morvane::drawing
