// The automation objects of the built-in CAD server. Each is a small handle (the server, the
// drawing, a handle or name) and looks its target up on every call, so an object whose target
// was erased, undone or closed fails as the CAD program's would.

#include "drawing/dxf.h"
#include "drawing/filter.h"
#include "drawing/geometry.h"
#include "hosts/cad/plot/papers.h"
#include "hosts/cad/plot/plotter.h"
#include "hosts/cad/plot/styles.h"
#include "hosts/cad/server_state.h"
#include "platform/text_case.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

namespace morvane::hosts::cad {
namespace {

namespace ac = morvane::cad;
using ac::AutomationError;

using StatePtr = std::shared_ptr<ServerState>;
using DocPtr = std::shared_ptr<DocState>;

ac::Point3 toPoint(const Vec3& v) {
    return {v.x, v.y, v.z};
}

// The item at a collection's index, as Item(int) finds it.
template <class Items> auto& itemAt(Items& items, int index) {
    // The index is compared as a signed number, so -1 is refused instead of turning into a huge
    // subscript. With three items 0 to 2 pass, and an empty collection refuses whatever index it
    // is given.
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw AutomationError("Item: index out of range");
    // The result refers into the collection itself. Callers take a name, a handle or a shared
    // pointer out of it at once, since later calls may change the collection.
    return items[index];
}

// A member call on an object of one drawing.
class DocBound {
  public:
    DocBound(StatePtr s, DocPtr d) : s_(std::move(s)), d_(std::move(d)) {}

  protected:
    // The gate in front of the members of a drawing's objects: the server's own check comes first,
    // then the closed flag. Members that use d_ directly must have passed through here beforehand,
    // even when they have no other use for the result. `member` goes into the error text, so pass
    // the name of the public method that was called.
    DocState& doc(const std::string& member) const {
        s_->check(member);
        if (d_->closed)
            throw AutomationError(member + ": the drawing was closed");
        return *d_;
    }
    StatePtr s_;
    // Shared ownership keeps the drawing's state alive after it was closed, so an object the
    // caller still holds can read the closed flag and fail with an error.
    DocPtr d_;
};

// The kind is part of the key because the layer, layout, block and selection set collections of
// one drawing share both the owner's address and the handle 0. Each kind must stand for one
// wrapper class, as kept() casts by it without a check.
enum WrapperKind { kDocuments, kLayers, kLayouts, kBlocks, kSelectionSets, kBlock, kSet };

// The kept object of that key, made on first use.
template <class T, class Make>
std::shared_ptr<T> kept(const StatePtr& s, const void* owner, WrapperKind kind, Handle h,
                        Make make) {
    // The owner's address serves as an identity and is not followed here. A wrapper holds a shared
    // pointer to its owner, so the address cannot be given to another object while the entry
    // stands.
    auto key = std::make_tuple(owner, static_cast<int>(kind), h);
    auto it = s->wrappers.find(key);
    if (it != s->wrappers.end())
        return std::static_pointer_cast<T>(it->second);
    // The object is made before anything is entered, so a constructor that throws leaves no empty
    // entry behind. The map then holds a reference of its own, which keeps the wrapper alive after
    // the callers have dropped theirs.
    std::shared_ptr<T> made = make();
    s->wrappers.emplace(key, made);
    return made;
}

ac::EntityPtr makeEntity(const StatePtr& s, const DocPtr& d, Handle h);
ac::BlockPtr makeBlock(const StatePtr& s, const DocPtr& d, Handle h);
// Declared ahead because the classes make one another: a block returns its layout, a layout its
// block, and an entity the pieces it explodes into.
ac::LayoutPtr makeLayout(const StatePtr& s, const DocPtr& d, Handle h);

// ---- layers ----

class LayerImpl final : public ac::Layer, DocBound {
  public:
    // A layer is held by its name, not by a handle. After an undo, the object therefore reaches
    // whatever layer of that name the restored drawing has, and fails when there is none.
    LayerImpl(StatePtr s, DocPtr d, std::string name)
        : DocBound(std::move(s), std::move(d)), name_(std::move(name)) {}
    std::string Name() override { return layer("Name").name; }
    int Color() override { return layer("Color").color; }
    void SetColor(int color) override {
        // Colours 1 to 255 are accepted. 0 and 256, by block and by layer, make sense for an
        // entity but not for the layer itself, so EntityImpl takes them and this does not.
        if (color < 1 || color > 255)
            throw AutomationError("SetColor: not a layer colour");
        auto& l = layer("SetColor");
        l.color = color;
        // The true colour is cleared along with the change, so that no older value stays beside
        // the new colour index.
        l.trueColor = 0;
    }
    bool Freeze() override { return layer("Freeze").frozen; }
    void SetFreeze(bool frozen) override {
        // The layer is looked up before the rule is tested, so an erased layer is reported as
        // erased. Only freezing is restricted; thawing the current layer passes. SetActiveLayer
        // keeps the same rule from the other side by refusing a frozen layer, and so the two must
        // change together.
        auto& l = layer("SetFreeze");
        if (frozen && Document::sameName(l.name, d_->model.currentLayer))
            throw AutomationError("SetFreeze: the current layer cannot be frozen");
        l.frozen = frozen;
    }
    bool LayerOn() override { return layer("LayerOn").on; }
    void SetLayerOn(bool on) override { layer("SetLayerOn").on = on; }
    bool Plottable() override { return layer("Plottable").plottable; }
    void SetPlottable(bool plottable) override { layer("SetPlottable").plottable = plottable; }

  private:
    // Looks the layer up anew and throws when it is gone. The reference is meant for the statement
    // at hand and must not be stored, as Add and an undo change the list it points into.
    cad::Layer& layer(const std::string& member) {
        if (auto* l = doc(member).model.findLayer(name_))
            return *l;
        throw AutomationError(member + ": the layer was erased");
    }
    std::string name_;
};

bool validLayerName(const std::string& name) {
    // This is asked for new names only, so a drawing may hold layers whose names would fail here,
    // and they can still be found and changed.
    return !name.empty() && name.find_first_of("<>/\\\":;?*|,=`") == std::string::npos;
}

class LayersImpl final : public ac::Layers, DocBound {
  public:
    using DocBound::DocBound;
    int Count() override { return static_cast<int>(doc("Count").model.layers.size()); }
    ac::LayerPtr Item(int index) override {
        return std::make_shared<LayerImpl>(s_, d_, itemAt(doc("Item").model.layers, index).name);
    }
    ac::LayerPtr Item(const std::string& name) override {
        auto* l = doc("Item").model.findLayer(name);
        if (!l)
            throw AutomationError("Item: no layer " + name);
        // The object gets the name as the drawing stores it, not as the caller spelled it.
        return std::make_shared<LayerImpl>(s_, d_, l->name);
    }
    ac::LayerPtr Add(const std::string& name) override {
        auto& d = doc("Add");
        // Adding a layer that exists returns that layer without an error, where SelectionSets.Add
        // refuses a repeated name. The test comes before the name check, so an existing layer is
        // returned even if its name would not be allowed for a new one.
        if (auto* l = d.model.findLayer(name))
            return std::make_shared<LayerImpl>(s_, d_, l->name);
        if (!validLayerName(name))
            throw AutomationError("Add: invalid layer name " + name);
        Layer l;
        l.name = name;
        // The handle comes from the drawing's own counter, which entities draw on too, so one
        // number does not stand for two objects.
        l.handle = d.model.newHandle();
        d.model.layers.push_back(l);
        return std::make_shared<LayerImpl>(s_, d_, name);
    }
};

// ---- entities ----

class EntityImpl final : public ac::Entity, DocBound {
  public:
    // Keeps only the handle, so any number of these objects may stand for one entity and they all
    // see the same state. Reads go through get(), changes through editEntity() once the arguments
    // have passed.
    EntityImpl(StatePtr s, DocPtr d, cad::Handle h) : DocBound(std::move(s), std::move(d)), h_(h) {}

    std::string ObjectName() override { return className(get("ObjectName")); }
    std::string EntityName() override { return className(get("EntityName")); }
    ac::ObjectId ObjectID() override { return static_cast<ac::ObjectId>(get("ObjectID").handle); }
    std::string Handle() override { return handleText(get("Handle").handle); }
    ac::ObjectId OwnerID() override { return static_cast<ac::ObjectId>(get("OwnerID").owner); }
    std::string Name() override {
        // Only a block insert has a name. For other entities the call fails as a late-bound call
        // to a missing member does, and callers can use that to tell inserts apart.
        const auto* insert = get("Name").get<Insert>();
        if (!insert)
            throw AutomationError("Name: member not found");
        return insert->block;
    }
    std::string Layer() override { return get("Layer").layer; }
    void SetLayer(const std::string& layer) override {
        get("SetLayer");
        // The entity was checked first, so a missing entity is reported before a missing layer.
        // Edit access is asked for last, which leaves the entity untouched when the call fails.
        auto* l = d_->model.findLayer(layer);
        if (!l)
            throw AutomationError("SetLayer: no layer " + layer);
        d_->editEntity(h_).layer = l->name;
    }
    int Color() override { return get("Color").color; }
    void SetColor(int color) override {
        get("SetColor");
        // 0 and 256 are allowed here: they are the by-block and by-layer colours.
        if (color < 0 || color > 256)
            throw AutomationError("SetColor: not a colour");
        drawing::Entity& e = d_->editEntity(h_);
        e.color = color;
        e.trueColor = 0;
    }
    // Returns one flat list whose step depends on the kind: a line gives six numbers, a
    // lightweight polyline x and y per vertex, other entities with vertices x, y and z. Three
    // vertices thus make 6 numbers in a lightweight polyline and 9 in an older one.
    std::vector<double> Coordinates() override {
        auto& e = get("Coordinates");
        std::vector<double> out;
        if (auto* line = e.get<Line>()) {
            for (const Vec3& p : {line->start, line->end})
                out.insert(out.end(), {p.x, p.y, p.z});
            return out;
        }
        const Vertices* v = e.vertices();
        // vertices() is null for kinds that have none, such as a text, and the call then fails
        // like a missing member.
        if (!v)
            throw AutomationError("Coordinates: member not found");
        const bool lightweight = e.type() == EntityType::LwPolyline;
        for (auto& p : v->points)
            if (lightweight)
                out.insert(out.end(), {p.x, p.y});
            else
                out.insert(out.end(), {p.x, p.y, p.z});
        return out;
    }
    void SetCoordinates(const std::vector<double>& c) override {
        const EntityType type = get("SetCoordinates").type();
        // The same steps as Coordinates uses, so a list read there can be written back here
        // unchanged.
        std::size_t stride = type == EntityType::LwPolyline ? 2 : 3;
        // Demands a kind that can be written, whole vertices, at least two of them, exactly two
        // for a line, and finite numbers. For a lightweight polyline 8 numbers are four vertices,
        // while 5 are refused as 5 % 2 is 1. The code below indexes the list without further
        // checks and depends on this test.
        bool ok = (type == EntityType::LwPolyline || type == EntityType::Polyline ||
                   type == EntityType::Line) &&
                  c.size() % stride == 0 && c.size() >= 2 * stride &&
                  (type != EntityType::Line || c.size() == 6) &&
                  std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
        if (!ok)
            throw AutomationError("SetCoordinates: invalid coordinates");
        cad::Entity& e = d_->editEntity(h_);
        if (auto* line = e.get<Line>()) {
            *line = Line{{c[0], c[1], c[2]}, {c[3], c[4], c[5]}};
        } else {
            Vertices& v = *e.vertices();
            // A lightweight polyline's list carries no z, so the first old vertex's z is given to
            // all the new ones. It has to be read before the points are cleared.
            double z = v.points.empty() ? 0 : v.points[0].z;
            v.points.clear();
            for (std::size_t k = 0; k < c.size(); k += stride)
                v.points.push_back({c[k], c[k + 1], stride == 3 ? c[k + 2] : z});
            // Keeps one bulge per vertex. Going from five vertices to three drops the last two
            // bulges; going from three to five keeps the first three and makes the added segments
            // straight with 0.
            v.bulges.resize(v.points.size(), 0);
        }
        // Comes after the new points are in place. Window selections and the extents work from an
        // index of the drawing, so a change of geometry has to be announced, which a change of
        // layer or colour through this class does not do.
        d_->touch();
    }
    void GetBoundingBox(ac::Point3& minPoint, ac::Point3& maxPoint) override {
        auto& e = get("GetBoundingBox");
        Box b = boundingBox(d_->model, e);
        // Something without an extent fails here, before either output is written, so the caller's
        // points keep their old values.
        if (b.empty())
            throw AutomationError("GetBoundingBox: the object has no extent");
        minPoint = toPoint(b.min);
        maxPoint = toPoint(b.max);
    }
    // There is no screen image to redraw; the call only confirms that the entity still exists.
    void Update() override { get("Update"); }
    void Erase() override {
        get("Erase");
        d_->erase({h_});
    }
    std::vector<ac::EntityPtr> Explode() override {
        get("Explode");
        std::vector<ac::EntityPtr> out;
        // The pieces are returned in the order explode gave their handles. This method does not
        // erase the source entity itself; explodeAll, which imitates the command, does that as a
        // separate step.
        for (auto h : d_->explode(h_))
            out.push_back(makeEntity(s_, d_, h));
        return out;
    }

  private:
    // Goes through doc() first, so a closed drawing is reported before a missing entity. The
    // reference is constant on purpose: changes must take the route over editEntity().
    const cad::Entity& get(const std::string& member) { return doc(member).entity(h_); }
    cad::Handle h_;
};

// ---- blocks ----

// A block or a layout: a named record of the drawing's tables, looked up by its handle.
template <class Interface, class Record>
class TableRecordImpl : public Interface, protected DocBound {
  public:
    // `objectName` is the fixed class name that the derived class passes in; the rest is read from
    // the record on each call.
    TableRecordImpl(StatePtr s, DocPtr d, cad::Handle h, std::string objectName)
        : DocBound(std::move(s), std::move(d)), h_(h), objectName_(std::move(objectName)) {}
    std::string ObjectName() override {
        get("ObjectName");
        return objectName_;
    }
    ac::ObjectId ObjectID() override { return static_cast<ac::ObjectId>(get("ObjectID").handle); }
    std::string Handle() override { return handleText(get("Handle").handle); }
    ac::ObjectId OwnerID() override {
        get("OwnerID");
        // Tables are not objects a caller can reach here, so a record reports no owner. The lookup
        // above still makes an erased record fail.
        return 0;
    }
    std::string Name() override { return get("Name").name; }

  protected:
    // The derived class supplies the lookup and its error text. The reference leads straight into
    // the drawing's tables, so a setter writes through it and nobody may keep it beyond the call.
    virtual Record& get(const std::string& member) = 0;
    cad::Handle h_;

  private:
    std::string objectName_;
};

class BlockImpl final : public TableRecordImpl<ac::Block, cad::Block> {
  public:
    BlockImpl(StatePtr s, DocPtr d, cad::Handle h)
        : TableRecordImpl(std::move(s), std::move(d), h, "AcDbBlockTableRecord") {}
    ac::LayoutPtr Layout() override {
        auto& b = get("Layout");
        // An ordinary block has no layout, and the error tells the caller so. Code that asks which
        // layout an entity is on goes from the owner's id to the block and from there through this
        // method.
        if (!b.isLayout())
            throw AutomationError("Layout: the block is not a layout's");
        return makeLayout(s_, d_, b.layout);
    }
    int Count() override { return static_cast<int>(get("Count").entities.size()); }
    ac::EntityPtr Item(int index) override {
        // The block lists handles, not entities, so the position is turned into a handle and the
        // entity is looked up when the returned object is used.
        return makeEntity(s_, d_, itemAt(get("Item").entities, index));
    }
    bool IsLayout() override { return get("IsLayout").isLayout(); }
    ac::EntityPtr AddLightWeightPolyline(const std::vector<double>& c) override {
        auto& b = get("AddLightWeightPolyline");
        // At least two points in whole pairs, all finite: 4 numbers make one segment, while 2 or 5
        // are refused. Nothing has been added to the drawing at this point.
        if (c.size() < 4 || c.size() % 2 != 0 ||
            !std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); }))
            throw AutomationError("AddLightWeightPolyline: invalid coordinates");
        DocState& d = *d_;
        Entity e;
        auto* layer = d.model.findLayer(d.model.currentLayer);
        // The new entity goes on the current layer, or on "0" when the current layer's name leads
        // to no layer.
        e.layer = layer ? layer->name : "0";
        LwPolyline polyline;
        for (std::size_t k = 0; k < c.size(); k += 2) {
            polyline.points.push_back({c[k], c[k + 1], 0});
            // One bulge per vertex, 0 for a straight segment, so that both lists keep the same
            // length as the code that rewrites coordinates expects.
            polyline.bulges.push_back(0);
        }
        e.geometry = std::move(polyline);
        e.handle = d.model.newHandle();
        // The link is kept from both sides: the entity names its block as owner, and the block
        // lists the entity's handle. Walks over a layout use the list and OwnerID uses the other,
        // so setting just one of them would make the two disagree.
        e.owner = b.handle;
        b.entities.push_back(e.handle);
        // Taken out beforehand, because `e` is moved into the drawing on the next line and is not
        // to be read after that.
        cad::Handle h = e.handle;
        d.model.entities.insert(std::move(e));
        d.touch();
        return makeEntity(s_, d_, h);
    }

  private:
    // An undo can remove a block as well as an erase can, and this is where an object that
    // outlived its block fails.
    cad::Block& get(const std::string& member) override {
        if (auto* b = doc(member).model.blockByHandle(h_))
            return *b;
        throw AutomationError(member + ": the block was erased");
    }
};

class BlocksImpl final : public ac::Blocks, DocBound {
  public:
    using DocBound::DocBound;
    int Count() override { return static_cast<int>(doc("Count").model.blocks.size()); }
    ac::BlockPtr Item(int index) override {
        return makeBlock(s_, d_, itemAt(doc("Item").model.blocks, index).handle);
    }
    ac::BlockPtr Item(const std::string& name) override {
        auto* b = doc("Item").model.findBlock(name);
        if (!b)
            throw AutomationError("Item: no block " + name);
        return makeBlock(s_, d_, b->handle);
    }
};

// ---- layouts ----

// A number as a late-bound call converts a text: the whole text, surrounding blanks aside.
double convertNumber(const std::string& text, const std::string& member) {
    auto first = text.find_first_not_of(" \t");
    auto last = text.find_last_not_of(" \t");
    // Must come before the view is built: with no character found, both positions are npos and the
    // length would be nonsense.
    if (first == std::string::npos)
        throw AutomationError(member + ": type mismatch");
    std::string_view s(text.data() + first, last - first + 1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number has to fill the whole trimmed text: " 2.5 " gives 2.5, while "2.5mm" stops at the
    // "m" and is refused. from_chars ignores the locale, so the decimal sign is a point, and it
    // takes no leading "+". It does read "inf" and "nan", which is why the finite test is needed.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        throw AutomationError(member + ": type mismatch");
    return v;
}

class LayoutImpl final : public TableRecordImpl<ac::Layout, cad::Layout> {
  public:
    LayoutImpl(StatePtr s, DocPtr d, cad::Handle h)
        : TableRecordImpl(std::move(s), std::move(d), h, "AcDbLayout") {}
    int TabOrder() override { return get("TabOrder").tabOrder; }
    ac::BlockPtr Block() override { return makeBlock(s_, d_, get("Block").block); }

    std::string ConfigName() override { return get("ConfigName").plot.configName; }
    void SetConfigName(const std::string& device) override {
        auto& l = get("SetConfigName");
        // The device must be known to the server when it is set. The name is all that is stored,
        // and the device itself is found again when the layout is plotted.
        if (!s_->devices.find(device))
            throw AutomationError("SetConfigName: no plot device " + device);
        l.plot.configName = device;
    }
    void RefreshPlotDeviceInfo() override {
        get("RefreshPlotDeviceInfo");
        s_->refreshStyleTables();
    }
    std::vector<std::string> GetPlotDeviceNames() override {
        get("GetPlotDeviceNames");
        return s_->devices.names();
    }
    std::vector<std::string> GetCanonicalMediaNames() override {
        get("GetCanonicalMediaNames");
        std::vector<std::string> out;
        // The list does not depend on the configured device: every layout offers the same standard
        // papers.
        for (auto& p : plot::standardPapers())
            out.push_back(p.canonicalName);
        return out;
    }
    std::string GetLocaleMediaName(const std::string& canonical) override {
        get("GetLocaleMediaName");
        auto* p = plot::findPaperByCanonicalName(canonical);
        if (!p)
            throw AutomationError("GetLocaleMediaName: no paper " + canonical);
        return p->localName;
    }
    std::vector<std::string> GetPlotStyleTableNames() override {
        get("GetPlotStyleTableNames");
        return s_->styleTableNames();
    }
    std::string CanonicalMediaName() override {
        return get("CanonicalMediaName").plot.canonicalMediaName;
    }
    void SetCanonicalMediaName(const std::string& name) override {
        auto& l = get("SetCanonicalMediaName");
        if (!plot::findPaperByCanonicalName(name))
            throw AutomationError("SetCanonicalMediaName: no paper " + name);
        l.plot.canonicalMediaName = name;
    }
    std::string StyleSheet() override { return get("StyleSheet").plot.styleSheet; }
    void SetStyleSheet(const std::string& name) override {
        auto& l = get("SetStyleSheet");
        const auto& names = s_->styleTableNames();
        // An empty name is allowed and takes the style table away. Other names must match one in
        // the list exactly, letter case included.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            throw AutomationError("SetStyleSheet: no plot style table " + name);
        l.plot.styleSheet = name;
    }
    int PaperUnits() override { return get("PaperUnits").plot.paperUnits; }
    void SetPaperUnits(int units) override {
        set("SetPaperUnits", units, 0, 2).plot.paperUnits = units;
    }
    bool CenterPlot() override { return get("CenterPlot").plot.centerPlot; }
    void SetCenterPlot(bool center) override { get("SetCenterPlot").plot.centerPlot = center; }
    ac::Point3 PlotOrigin() override {
        auto& o = get("PlotOrigin").plot.plotOrigin;
        return {o.x, o.y, 0};
    }
    void SetPlotOrigin(const ac::Point3& origin) override {
        get("SetPlotOrigin").plot.plotOrigin = {origin.x, origin.y};
    }
    int PlotRotation() override { return get("PlotRotation").plot.plotRotation; }
    void SetPlotRotation(int rotation) override {
        set("SetPlotRotation", rotation, 0, 3).plot.plotRotation = rotation;
    }
    int PlotType() override { return static_cast<int>(get("PlotType").plot.plotType); }
    // The range test in set() runs before the cast, so the stored value is one of the numbers 0 to
    // 5.
    void SetPlotType(int type) override {
        set("SetPlotType", type, 0, 5).plot.plotType = static_cast<plot::PlotType>(type);
    }
    void SetWindowToPlot(const ac::Point3& ll, const ac::Point3& ur) override {
        auto& l = get("SetWindowToPlot");
        // The corners are stored as given, without sorting them, and their z is dropped.
        // GetWindowToPlot returns them in the same order with z as 0.
        l.plot.windowLowerLeft = {ll.x, ll.y};
        l.plot.windowUpperRight = {ur.x, ur.y};
    }
    void GetWindowToPlot(ac::Point3& ll, ac::Point3& ur) override {
        auto& l = get("GetWindowToPlot");
        ll = {l.plot.windowLowerLeft.x, l.plot.windowLowerLeft.y, 0};
        ur = {l.plot.windowUpperRight.x, l.plot.windowUpperRight.y, 0};
    }
    bool UseStandardScale() override { return get("UseStandardScale").plot.useStandardScale; }
    void SetUseStandardScale(bool standard) override {
        get("SetUseStandardScale").plot.useStandardScale = standard;
    }
    int StandardScale() override { return get("StandardScale").plot.standardScale; }
    void SetStandardScale(int scale) override {
        // The value is tested before either field is written, so a refused scale leaves the former
        // choice of standard or custom scale in force.
        auto& plot = set("SetStandardScale", scale, 0, 32).plot;
        plot.standardScale = scale;
        plot.useStandardScale = true; // the scale set last is the one plotted
    }
    void SetCustomScale(double numerator, double denominator) override {
        auto& l = get("SetCustomScale");
        // Written as "not greater than 0" so that NaN is refused too, as any comparison with it is
        // false. The finite tests then catch infinity.
        if (!(numerator > 0) || !(denominator > 0) || !std::isfinite(numerator) ||
            !std::isfinite(denominator))
            throw AutomationError("SetCustomScale: invalid scale");
        l.plot.customNumerator = numerator;
        l.plot.customDenominator = denominator;
        // The standard scale's number stays stored. After SetStandardScale(5) and
        // SetCustomScale(1, 2) the layout uses 1 to 2, and SetUseStandardScale(true) brings 5
        // back.
        l.plot.useStandardScale = false;
    }
    void SetCustomScale(const std::string& numerator, const std::string& denominator) override {
        // Both texts are converted before the other overload stores anything, so "1" with "abc"
        // leaves the old scale as it was.
        SetCustomScale(convertNumber(numerator, "SetCustomScale"),
                       convertNumber(denominator, "SetCustomScale"));
    }
    void GetCustomScale(double& numerator, double& denominator) override {
        auto& l = get("GetCustomScale");
        numerator = l.plot.customNumerator;
        denominator = l.plot.customDenominator;
    }
    bool PlotWithPlotStyles() override { return get("PlotWithPlotStyles").plot.plotWithPlotStyles; }
    void SetPlotWithPlotStyles(bool on) override {
        get("SetPlotWithPlotStyles").plot.plotWithPlotStyles = on;
    }
    bool PlotWithLineweights() override {
        return get("PlotWithLineweights").plot.plotWithLineweights;
    }
    void SetPlotWithLineweights(bool on) override {
        get("SetPlotWithLineweights").plot.plotWithLineweights = on;
    }

    // Answers without looking at the drawing, so the caller has to check that the layout still
    // exists, as SetActiveLayout does.
    cad::Handle handle() const { return h_; }

  private:
    cad::Layout& get(const std::string& member) override {
        if (auto* l = doc(member).model.layoutByHandle(h_))
            return *l;
        throw AutomationError(member + ": the layout was erased");
    }
    // get() with a range test for settings that are numbers; both ends are allowed. With 0 to 3, a
    // 4 throws before the caller's assignment runs, so the old setting stays.
    cad::Layout& set(const std::string& member, int value, int lo, int hi) {
        auto& l = get(member);
        if (value < lo || value > hi)
            throw AutomationError(member + ": value out of range");
        return l;
    }
};

class LayoutsImpl final : public ac::Layouts, DocBound {
  public:
    using DocBound::DocBound;
    int Count() override { return static_cast<int>(doc("Count").model.layouts.size()); }
    ac::LayoutPtr Item(int index) override {
        return makeLayout(s_, d_, itemAt(doc("Item").model.layouts, index).handle);
    }
    ac::LayoutPtr Item(const std::string& name) override {
        for (auto& l : doc("Item").model.layouts)
            if (Document::sameName(l.name, name))
                return makeLayout(s_, d_, l.handle);
        throw AutomationError("Item: no layout " + name);
    }
};

// ---- selection sets ----

class SelectionSetImpl final : public ac::SelectionSet, DocBound {
  public:
    // The state is shared with the drawing's list of sets. This object can therefore outlive the
    // set and still read its deleted flag.
    SelectionSetImpl(StatePtr s, DocPtr d, std::shared_ptr<SelectionSetState> set)
        : DocBound(std::move(s), std::move(d)), set_(std::move(set)) {}
    std::string Name() override { return get("Name").name; }
    int Count() override { return static_cast<int>(get("Count").items.size()); }
    ac::EntityPtr Item(int index) override {
        // The set holds handles, so this succeeds for an item whatever became of its entity. A
        // missing entity shows when the returned object is used.
        return makeEntity(s_, d_, itemAt(get("Item").items, index));
    }
    void Delete() override {
        get("Delete");
        // The flag comes first because the state may live on in other hands, and get() must refuse
        // it from then on. Taking it out of the drawing's list afterwards frees its name for a new
        // set.
        set_->deleted = true;
        std::erase(d_->sets, set_);
        s_->forget(set_.get()); // last: this object may go with it
    }
    void Clear() override { get("Clear").clear(); }
    void Erase() override {
        auto& set = get("Erase");
        // The entities go from the drawing before the list is emptied, since the list says which
        // ones to erase. The set itself remains and can be filled again, unlike after Delete.
        d_->erase(set.items);
        set.clear();
    }
    void Select(int mode, const ac::Point3& p1, const ac::Point3& p2, const std::vector<int>& codes,
                const std::vector<std::string>& values) override {
        auto& set = get("Select");
        s_->log("Select " + std::to_string(mode) + " " + set.name);
        // The filter is parsed before any item is added, so a faulty one leaves the set unchanged.
        // What the set already holds is not cleared: a second Select adds to the first one's
        // items.
        auto filter = parseFilter(codes, values);
        DocState& d = *d_;
        // This mode ignores the two points and goes through all layouts, not just the active one.
        // It does not ask whether a layer is shown either, so entities on frozen layers are found.
        if (mode == ac::acSelectionSetAll) {
            std::vector<const cad::Layout*> layouts;
            for (auto& l : d.model.layouts)
                layouts.push_back(&l);
            // Fixes the order in which items enter the set: model space first, then the papers by
            // tab. Layouts with equal tab orders keep their order in the drawing.
            std::stable_sort(layouts.begin(), layouts.end(),
                             [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
            // A layout the filter rules out is not walked at all.
            for (auto* l : layouts)
                if (auto* b =
                        filter.admitsLayout(l->name) ? d.model.blockByHandle(l->block) : nullptr)
                    for (cad::Handle h : b->entities)
                        if (auto* e = d.model.entity(h); e && filter.matches(*e, l->name))
                            set.add(h);
            return;
        }
        if (mode != ac::acSelectionSetCrossing && mode != ac::acSelectionSetWindow)
            throw AutomationError("Select: unsupported mode " + std::to_string(mode));
        Box window;
        // The box grows to hold both points, so the caller may give the corners in any order.
        window.add({p1.x, p1.y, 0});
        window.add({p2.x, p2.y, 0});
        // A window is a matter of x and y. Without limits in z, an entity drawn at a height of 500
        // is met just like one at 0.
        window.min.z = -std::numeric_limits<double>::infinity();
        window.max.z = std::numeric_limits<double>::infinity();
        const std::string& layoutName = d.layout().name;
        // A window reaches the active layout only, so a filter for another layout's name selects
        // nothing and needs no search.
        if (!filter.admitsLayout(layoutName))
            return;
        const SpatialIndex& index = d.index(d.space().handle);
        // Lets the crossing test search inside the blocks that inserts refer to. The return type
        // is written out because a lambda would otherwise return a copy of the index.
        BlockIndex blockIndex = [&d](const cad::Block& b) -> const SpatialIndex& {
            return d.index(b.handle);
        };
        for (auto i : index.query(window)) {
            // The query yields positions in the index's item list, not handles, and its hits are
            // candidates that still have to be tested.
            const auto& item = index.items()[i];
            auto* e = d.model.entity(item.handle);
            // The cheap tests come before the crossing test, which may have to go through a whole
            // block. An indexed handle whose entity is not found is passed over.
            if (!e || !visible(d, *e) || !filter.matches(*e, layoutName))
                continue;
            // Crossing needs the geometry to meet the window; Window needs the whole box inside,
            // edges included. With a window from 0 to 10, a box from 2 to 10 is taken in Window
            // mode and one from 2 to 12 is not, while Crossing leaves both to the exact test.
            bool hit = mode == ac::acSelectionSetCrossing
                           ? crossesWindow(d.model, *e, item.box, window, blockIndex)
                           : item.box.min.x >= window.min.x && item.box.max.x <= window.max.x &&
                                 item.box.min.y >= window.min.y && item.box.max.y <= window.max.y;
            if (hit)
                set.add(item.handle);
        }
    }
    void SelectOnScreen(const std::vector<int>& codes,
                        const std::vector<std::string>& values) override {
        auto& set = get("SelectOnScreen");
        s_->log("SelectOnScreen " + set.name);
        auto filter = parseFilter(codes, values);
        // Without a picker nobody can point at anything, and the call ends like a selection in
        // which nothing was picked: no error and no new items.
        if (!s_->picker)
            return;
        DocState& d = *d_;
        // The picker returns handles from the active space, and the filter is applied to them
        // here, so a picker need not know of it.
        for (cad::Handle h : s_->picker->pick(d.name, d.model, d.space().handle))
            if (auto* e = d.model.entity(h); e && filter.matches(*e, d.layout().name))
                set.add(h);
    }

  private:
    SelectionSetState& get(const std::string& member) {
        // Called for its checks alone, so a closed drawing is reported before a deleted set.
        doc(member);
        if (set_->deleted)
            throw AutomationError(member + ": the selection set was deleted");
        return *set_;
    }
    static SelectionFilter parseFilter(const std::vector<int>& codes,
                                       const std::vector<std::string>& values) {
        try {
            return SelectionFilter::parse(codes, values);
        } catch (const FilterError& e) {
            // Callers handle AutomationError, so the filter's own exception must not get past this
            // class.
            throw AutomationError(std::string("Select: ") + e.what());
        }
    }
    // A window picks what the screen shows: not what lies on a frozen or switched-off layer.
    static bool visible(const DocState& d, const cad::Entity& e) {
        auto* l = d.model.findLayer(e.layer);
        // An entity whose layer is not in the drawing counts as shown.
        return !l || (!l->frozen && l->on);
    }
    std::shared_ptr<SelectionSetState> set_;
};

ac::SelectionSetPtr makeSet(const StatePtr& s, const DocPtr& d,
                            const std::shared_ptr<SelectionSetState>& set) {
    // Keyed by the state's address, so Add and both forms of Item return the same object for one
    // set. Delete has to remove that entry again.
    return kept<SelectionSetImpl>(s, set.get(), kSet, 0,
                                  [&] { return std::make_shared<SelectionSetImpl>(s, d, set); });
}

class SelectionSetsImpl final : public ac::SelectionSets, DocBound {
  public:
    using DocBound::DocBound;
    int Count() override { return static_cast<int>(doc("Count").sets.size()); }
    ac::SelectionSetPtr Item(int index) override {
        return makeSet(s_, d_, itemAt(doc("Item").sets, index));
    }
    ac::SelectionSetPtr Item(const std::string& name) override {
        for (auto& set : doc("Item").sets)
            if (Document::sameName(set->name, name))
                return makeSet(s_, d_, set);
        throw AutomationError("Item: no selection set " + name);
    }
    ac::SelectionSetPtr Add(const std::string& name) override {
        auto& d = doc("Add");
        if (name.empty())
            throw AutomationError("Add: empty selection set name");
        // A repeated name is an error, so a caller who wants a new set under a used name has to
        // delete the old one first, as freshSet does.
        for (auto& set : d.sets)
            if (Document::sameName(set->name, name))
                throw AutomationError("Add: the selection set " + name + " exists");
        auto set = std::make_shared<SelectionSetState>();
        set->name = name;
        d.sets.push_back(set);
        return makeSet(s_, d_, set);
    }
};

// ---- plot, utility ----

class PlotImpl final : public ac::Plot, DocBound {
  public:
    using DocBound::DocBound;
    void SetLayoutsToPlot(const std::vector<std::string>& names) override {
        auto& d = doc("SetLayoutsToPlot");
        // All the names are checked before any is stored, so one unknown name leaves the earlier
        // choice in place.
        for (auto& n : names)
            if (!findLayout(d, n))
                throw AutomationError("SetLayoutsToPlot: no layout " + n);
        d.layoutsToPlot = names;
    }
    int NumberOfCopies() override { return doc("NumberOfCopies").copies; }
    void SetNumberOfCopies(int copies) override {
        auto& d = doc("SetNumberOfCopies");
        if (copies < 1)
            throw AutomationError("SetNumberOfCopies: at least one copy");
        // The number stays for later plots too, unlike the chosen layouts, which one plot uses up.
        d.copies = copies;
    }
    bool PlotToDevice(const std::string& configName) override {
        auto& d = doc("PlotToDevice");
        // The layouts chosen hold for this plot only; the next one plots the active layout
        // again unless it is given its own.
        std::vector<std::string> names = std::exchange(d.layoutsToPlot, {});
        if (names.empty())
            names.push_back(d.layout().name);
        bool ok = true;
        for (auto& name : names) {
            // Looked up again although SetLayoutsToPlot checked it, since an undo in between may
            // have taken the layout away. A missing one makes the result false, but the remaining
            // layouts are still plotted.
            auto* layout = findLayout(d, name);
            if (!layout) {
                ok = false;
                continue;
            }
            // A copy, so that a device given for this call does not change the device stored in
            // the layout.
            plot::PlotSettings settings = layout->plot;
            if (!configName.empty())
                settings.configName = configName;
            s_->log("PlotToDevice " + layout->name + " " + settings.configName);
            for (int copy = 0; copy < d.copies; ++copy) {
                long visited = 0;
                const plot::PlotResult result = plot::plotLayout(
                    {d.model, *layout, d.name, modelNear(d)}, settings, s_->devices, &visited);
                if (result == plot::PlotResult::PageTooLarge)
                    s_->log("PageTooLarge " + layout->name + " " + std::to_string(visited));
                // One failure makes the result false for good, while the other copies and layouts
                // are still tried. True therefore means that every one of them was plotted.
                ok &= result == plot::PlotResult::Plotted;
            }
        }
        return ok;
    }

  private:
    // The model-space entities near a plot window, from the index the crossing selections
    // use, so that each sheet of a large drawing costs what lies on it.
    static plot::ModelFinder modelNear(DocState& d) {
        // Without a model layout there is no block to search, and the plot is given an empty
        // finder.
        const cad::Layout* model = d.model.modelLayout();
        if (!model)
            return nullptr;
        // The function refers to the drawing's state and must not outlive the plot it is made for.
        // The block's handle is copied, and the index is asked for when the plot calls it.
        return [&d, block = model->block](const Box& box) {
            return d.index(block).handlesMeeting(box);
        };
    }
    static const cad::Layout* findLayout(DocState& d, const std::string& name) {
        for (auto& l : d.model.layouts)
            if (Document::sameName(l.name, name))
                return &l;
        return nullptr;
    }
};

class UtilityImpl final : public ac::Utility, DocBound {
  public:
    using DocBound::DocBound;
    ac::Point3 TranslateCoordinates(const ac::Point3& point, int from, int to,
                                    bool displacement) override {
        doc("TranslateCoordinates");
        if (from < 0 || from > 3 || to < 0 || to > 3)
            throw AutomationError("TranslateCoordinates: unknown coordinate system");
        // The user coordinate system is always the world's, and the view is not turned.
        return point;
    }
};

// ---- document ----

std::vector<std::string> commandTokens(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        // Runs of separators count as one: "undo\rb\r" gives "undo" and "b", and a bare Enter
        // gives no token at all. Commands that expect an empty answer can therefore not be told
        // apart here.
        if (c == '\r' || c == '\n' || c == ' ') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A last word counts even when no Enter follows it.
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

std::string commandWord(std::string w) {
    // Takes off the marks that may stand before a command name: "_.ZOOM" becomes "zoom". A minus
    // sign goes as well, so numbers must be read from the raw token and not through here.
    while (!w.empty() && (w[0] == '_' || w[0] == '.' || w[0] == '\'' || w[0] == '-'))
        w.erase(0, 1);
    return platform::asciiLower(w);
}

// Drawings are saved as DXF, so a save never writes over a DWG file (the drawing's own or
// another): the DXF goes beside it, under the same name with ".dxf".
std::string saveTarget(const DocState& d, const std::string& fileName) {
    std::filesystem::path target = fileName.empty() ? d.fullName() : fileName;
    // The first test covers the drawing's own file by name, the second any other target that holds
    // a DWG. A drawing opened from plan.dwg is saved as plan.dxf, while a target that is neither
    // keeps its name.
    if ((d.fromDwg && target == d.fullName()) || holdsDwg(target))
        target.replace_extension(".dxf");
    return target.string();
}

class DocumentImpl final : public ac::Document, DocBound {
  public:
    using DocBound::DocBound;
    std::string Path() override { return doc("Path").folder; }
    std::string Name() override { return doc("Name").name; }
    bool Active() override {
        doc("Active");
        // Compares the drawings' states, not the wrappers, because each access makes a new
        // document object for the same drawing.
        return s_->active == d_;
    }
    void Activate() override {
        doc("Activate");
        s_->log("Activate " + d_->fullName());
        s_->active = d_;
    }
    void Close(bool saveChanges, const std::string& fileName) override {
        auto& d = doc("Close");
        s_->log(std::string("Close ") + (saveChanges ? "true" : "false") +
                (fileName.empty() ? "" : " " + fileName));
        if (saveChanges) {
            // Saving comes before closing, so when the file cannot be written the error leaves the
            // drawing open with its changes. When nothing is to be saved, `fileName` is only
            // logged.
            try {
                writeDxf(d.model, saveTarget(d, fileName));
            } catch (const DxfError& e) {
                throw AutomationError(std::string("Close: ") + e.what());
            }
        }
        s_->close(d_);
    }
    ac::LayoutsPtr Layouts() override {
        doc("Layouts");
        return kept<LayoutsImpl>(s_, d_.get(), kLayouts, 0,
                                 [&] { return std::make_shared<LayoutsImpl>(s_, d_); });
    }
    ac::LayoutPtr ActiveLayout() override {
        return makeLayout(s_, d_, doc("ActiveLayout").layout().handle);
    }
    void SetActiveLayout(const ac::LayoutPtr& layout) override {
        auto& d = doc("SetActiveLayout");
        // Accepts only layout objects of this server. A null pointer also ends up as a null
        // `impl`, so one test covers both cases.
        auto* impl = dynamic_cast<LayoutImpl*>(layout.get());
        if (!impl || !d.model.layoutByHandle(impl->handle()))
            throw AutomationError("SetActiveLayout: not a layout of this drawing");
        d.activeLayout = impl->handle();
    }
    int ActiveSpace() override {
        return doc("ActiveSpace").layout().tabOrder == 0 ? ac::acModelSpace : ac::acPaperSpace;
    }
    void SetActiveSpace(int space) override {
        auto& d = doc("SetActiveSpace");
        if (space != ac::acModelSpace && space != ac::acPaperSpace)
            throw AutomationError("SetActiveSpace: unknown space");
        // Tab order 0 marks the model layout. When the wanted kind of space is active already
        // nothing changes, so asking for paper space on the third paper layout does not jump to
        // the first.
        if ((space == ac::acModelSpace) == (d.layout().tabOrder == 0))
            return;
        d.activeLayout =
            space == ac::acModelSpace ? d.model.modelLayout()->handle : firstPaperLayout(d).handle;
    }
    ac::BlockPtr ModelSpace() override {
        auto* b = doc("ModelSpace").model.modelSpace();
        if (!b)
            throw AutomationError("ModelSpace: missing");
        return makeBlock(s_, d_, b->handle);
    }
    ac::BlockPtr PaperSpace() override {
        auto& d = doc("PaperSpace");
        // On a paper layout this is that layout's own block; from model space it is the first
        // paper's. Which block comes back thus depends on the active layout at the time of the
        // call.
        auto& l = d.layout().tabOrder != 0 ? d.layout() : firstPaperLayout(d);
        return makeBlock(s_, d_, l.block);
    }
    ac::LayersPtr Layers() override {
        doc("Layers");
        return kept<LayersImpl>(s_, d_.get(), kLayers, 0,
                                [&] { return std::make_shared<LayersImpl>(s_, d_); });
    }
    ac::LayerPtr ActiveLayer() override {
        auto& d = doc("ActiveLayer");
        auto* l = d.model.findLayer(d.model.currentLayer);
        // Falls back to the name "0" when the current layer's name leads nowhere, without looking
        // whether "0" exists; the returned object does that on its first use.
        return std::make_shared<LayerImpl>(s_, d_, l ? l->name : "0");
    }
    void SetActiveLayer(const ac::LayerPtr& layer) override {
        auto& d = doc("SetActiveLayer");
        // Reading the name runs the layer object's own checks, so an erased layer fails here. A
        // null pointer becomes an empty name, which then fails as an unknown layer.
        auto name = layer ? layer->Name() : std::string();
        auto* l = d.model.findLayer(name);
        if (!l)
            throw AutomationError("SetActiveLayer: no such layer");
        if (l->frozen)
            throw AutomationError("SetActiveLayer: the layer is frozen");
        d.model.currentLayer = l->name;
    }
    ac::BlocksPtr Blocks() override {
        doc("Blocks");
        return kept<BlocksImpl>(s_, d_.get(), kBlocks, 0,
                                [&] { return std::make_shared<BlocksImpl>(s_, d_); });
    }
    ac::SelectionSetsPtr SelectionSets() override {
        doc("SelectionSets");
        return kept<SelectionSetsImpl>(s_, d_.get(), kSelectionSets, 0,
                                       [&] { return std::make_shared<SelectionSetsImpl>(s_, d_); });
    }
    ac::PlotPtr Plot() override {
        doc("Plot");
        // The copies and the chosen layouts are stored in the drawing, not in this object, so
        // making a new one for each call loses nothing.
        return std::make_shared<PlotImpl>(s_, d_);
    }
    ac::UtilityPtr Utility() override {
        doc("Utility");
        return std::make_shared<UtilityImpl>(s_, d_);
    }
    ac::ObjectPtr ObjectIdToObject(ac::ObjectId id) override {
        auto& d = doc("ObjectIdToObject");
        auto h = static_cast<cad::Handle>(id);
        // An id is a handle, and handles do not tell what they stand for, so entities, blocks and
        // layouts are tried in turn. Layers are not found this way.
        if (d.model.entity(h))
            return makeEntity(s_, d_, h);
        if (d.model.blockByHandle(h))
            return makeBlock(s_, d_, h);
        if (d.model.layoutByHandle(h))
            return makeLayout(s_, d_, h);
        throw AutomationError("ObjectIdToObject: no object " + std::to_string(id));
    }
    ac::Variable GetVariable(const std::string& name) override {
        auto& d = doc("GetVariable");
        // Variables are stored under capital letters, so "ltscale" and "LTSCALE" are the same one.
        // SetVariable must build its key in the same way.
        auto key = platform::asciiUpper(name);
        if (key == "EXTMIN" || key == "EXTMAX") {
            const Box& ext = d.index(d.space().handle).extents();
            // An empty space reports a minimum above its maximum, 1e20 against -1e20. A caller can
            // recognise it by that and must not compute a size from it.
            if (ext.empty())
                return key == "EXTMIN" ? ac::Point3{1e20, 1e20, 1e20}
                                       : ac::Point3{-1e20, -1e20, -1e20};
            return toPoint(key == "EXTMIN" ? ext.min : ext.max);
        }
        if (key == "LTSCALE")
            return d.model.ltscale;
        if (key == "CTAB")
            return d.layout().name;
        // The names above are answered from the drawing itself; the rest come from a plain table
        // that holds what was stored before.
        auto it = d.variables.find(key);
        if (it == d.variables.end())
            throw AutomationError("GetVariable: unknown variable " + name);
        return it->second;
    }
    void SetVariable(const std::string& name, const ac::Variable& value) override {
        auto& d = doc("SetVariable");
        auto key = platform::asciiUpper(name);
        if (key == "LTSCALE") {
            // Takes a real or a 32-bit integer. A value of another type becomes 0 and is refused
            // by the test that follows, as are NaN and negative numbers.
            double v = std::holds_alternative<double>(value)         ? std::get<double>(value)
                       : std::holds_alternative<std::int32_t>(value) ? std::get<std::int32_t>(value)
                                                                     : 0;
            if (!(v > 0))
                throw AutomationError("SetVariable: invalid LTSCALE");
            d.model.ltscale = v;
            return;
        }
        if (key == "EXTMIN" || key == "EXTMAX" || key == "CTAB")
            throw AutomationError("SetVariable: " + name + " is read-only");
        // An unknown name is not refused but added, so GetVariable can return it from then on.
        d.variables[key] = value;
    }
    void SendCommand(const std::string& text) override {
        auto& d = doc("SendCommand");
        s_->log("SendCommand " + text);
        // The commands have run when the call returns. An unknown command raises no error, so a
        // call that succeeds does not prove that anything was done.
        runCommands(d, commandTokens(text));
    }

  private:
    static cad::Layout& firstPaperLayout(DocState& d) {
        cad::Layout* best = nullptr;
        for (auto& l : d.model.layouts)
            if (l.tabOrder > 0 && (!best || l.tabOrder < best->tabOrder))
                best = &l;
        if (!best)
            throw AutomationError("PaperSpace: the drawing has no paper layout");
        return *best;
    }

    // The commands the program sends; anything else is recorded and ignored.
    void runCommands(DocState& d, const std::vector<std::string>& tokens) {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            auto word = commandWord(tokens[i]);
            // Looks ahead without moving on, and is empty when the command is the last word.
            auto arg = i + 1 < tokens.size() ? commandWord(tokens[i + 1]) : std::string();
            if (word == "zoom" || word == "z" || word == "ucs" || word == "undo" || word == "u" ||
                word == "lts" || word == "ltscale")
                ++i; // the command's answer
            if (word == "zoom" || word == "z") {
                if (arg == "e" || arg == "extents")
                    s_->log("ZoomExtents");
            } else if (word == "undo") {
                if (arg == "m" || arg == "mark")
                    d.marks.push_back(d.model);
                else if (arg == "b" || arg == "back")
                    undoBack(d);
            } else if (word == "lts" || word == "ltscale") {
                try {
                    // Reads the raw token, because commandWord would turn "-2" into "2". A missing
                    // or unreadable answer throws and is swallowed below, and 0 or less is
                    // ignored, so the old scale stays in each of these cases.
                    double v = convertNumber(i < tokens.size() ? tokens[i] : "", "lts");
                    if (v > 0)
                        d.model.ltscale = v;
                } catch (const AutomationError&) {
                }
            } else if (word == "ai_selall") {
                // Remembers the active space's entities for the next explode command, which takes
                // the list and leaves it empty. An explode with no selection before it therefore
                // does nothing.
                d.pickFirst = d.space().entities;
            } else if (word == "x" || word == "explode") {
                explodeAll(d, std::exchange(d.pickFirst, {}));
            }
        }
    }
    static void undoBack(DocState& d) {
        // With no mark left the command has no effect and reports nothing.
        if (d.marks.empty())
            return;
        // Handles stay unique across the undo, so an object of the undone state never
        // becomes a new one.
        cad::Handle next = d.model.nextHandle;
        // Only the model goes back, including its layers, current layer and line type scale. The
        // variables, selection sets, active layout and number of copies belong to the drawing's
        // state and stay as they are.
        d.model = std::move(d.marks.back());
        d.marks.pop_back();
        // If the mark was set at handle 100 and twenty objects followed, the counter stays at 120
        // and does not return to 100.
        d.model.nextHandle = std::max(next, d.model.nextHandle);
        // Has to follow the exchange, as whatever was derived from the old model no longer fits.
        d.touch();
    }
    static void explodeAll(DocState& d, const std::vector<cad::Handle>& handles) {
        std::vector<cad::Handle> exploded;
        // The list was taken beforehand, so the pieces that arise are not exploded in turn: a
        // block within a block comes apart by one level per command.
        for (cad::Handle h : handles) {
            try {
                d.explode(h);
                // Reached only when the explode succeeded. An entity that cannot be exploded
                // throws, is left out of the list and so stays in the drawing.
                exploded.push_back(h);
            } catch (const AutomationError&) {
            }
        }
        d.erase(exploded);
    }
};

// ---- application ----

class DocumentsImpl final : public ac::Documents {
  public:
    // Belongs to the server and not to one drawing, so it has no doc() to go through and each
    // member calls the server's check itself.
    explicit DocumentsImpl(StatePtr s) : s_(std::move(s)) {}
    int Count() override {
        s_->check("Count");
        return static_cast<int>(s_->docs.size());
    }
    ac::DocumentPtr Item(int index) override {
        s_->check("Item");
        return std::make_shared<DocumentImpl>(s_, itemAt(s_->docs, index));
    }
    ac::DocumentPtr Open(const std::string& path) override {
        s_->check("Open");
        return std::make_shared<DocumentImpl>(s_, s_->open(path));
    }

  private:
    StatePtr s_;
};

class ApplicationImpl final : public ac::Application {
  public:
    explicit ApplicationImpl(StatePtr s) : s_(std::move(s)) {}
    ac::DocumentPtr ActiveDocument() override {
        s_->check("ActiveDocument");
        // The check above does not cover this case: the server can be running with no drawing
        // open.
        if (!s_->active)
            throw AutomationError("ActiveDocument: no drawing is open");
        return std::make_shared<DocumentImpl>(s_, s_->active);
    }
    ac::DocumentsPtr Documents() override {
        s_->check("Documents");
        // There is one list of drawings per server, so the server's own address serves as the
        // owner in the key.
        return kept<DocumentsImpl>(s_, s_.get(), kDocuments, 0,
                                   [&] { return std::make_shared<DocumentsImpl>(s_); });
    }
    bool Visible() override {
        s_->check("Visible");
        return s_->visible;
    }
    void SetVisible(bool visible) override {
        s_->check("SetVisible");
        s_->visible = visible;
    }
    void ZoomExtents() override {
        s_->check("ZoomExtents");
        // Only recorded, as the "zoom" command is too; nothing in the drawing changes.
        s_->log("ZoomExtents");
    }
    int WindowState() override {
        s_->check("WindowState");
        return s_->windowState;
    }
    void SetWindowState(int state) override {
        s_->check("SetWindowState");
        if (state != ac::acMin && state != ac::acMax && state != ac::acNorm)
            throw AutomationError("SetWindowState: unknown state");
        s_->windowState = state;
    }

  private:
    StatePtr s_;
};

ac::EntityPtr makeEntity(const StatePtr& s, const DocPtr& d, Handle h) {
    // A new object for each request, so a walk over a large drawing leaves no entry per entity in
    // the map. Two objects for one entity are different pointers, so compare their handles
    // instead.
    return std::make_shared<EntityImpl>(s, d, h);
}
ac::BlockPtr makeBlock(const StatePtr& s, const DocPtr& d, Handle h) {
    // Kept by drawing and handle, so repeated requests for a block return the same object as long
    // as its entry stands.
    return kept<BlockImpl>(s, d.get(), kBlock, h,
                           [&] { return std::make_shared<BlockImpl>(s, d, h); });
}
ac::LayoutPtr makeLayout(const StatePtr& s, const DocPtr& d, Handle h) {
    // Made anew each time, which works because SetActiveLayout goes by the handle and not by the
    // object's identity.
    return std::make_shared<LayoutImpl>(s, d, h);
}

} // namespace

morvane::cad::ApplicationPtr makeApplication(std::shared_ptr<ServerState> state) {
    // The way in for callers. Each call makes a new application object, but those made from one
    // state share its drawings, log and kept objects.
    return std::make_shared<ApplicationImpl>(std::move(state));
}

} // namespace morvane::hosts::cad
