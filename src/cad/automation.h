#pragma once
// The CAD program's automation objects as Morvane calls them. Members carry the names the
// automation interface gives them; every failing call throws AutomationError, so a caller
// that ignores errors wraps each statement on its own. A member that returns an object (a
// collection's Item, ActiveDocument, Open, ...) never returns a null pointer: where it has no
// object to give, it fails.

#include "platform/service_error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace morvane::cad {

class AutomationError : public platform::ServiceError {
  public:
    using platform::ServiceError::ServiceError;
};

// The CAD program's answer to an open of a file it cannot read (damaged, empty, not a
// drawing): it will not open that file however it is asked. The text gives its reason.
class FileRefused : public AutomationError {
  public:
    using AutomationError::AutomationError;
};

struct Point3 {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const Point3&) const = default;
};

// A system variable's value: EXTMIN/EXTMAX are points, BACKGROUNDPLOT an integer, LTSCALE a
// double; any other name keeps what was set.
using Variable = std::variant<std::int32_t, double, std::string, Point3>;

using ObjectId = std::int64_t;

class Application;
class Documents;
class Document;
class Layouts;
class Layout;
class Layers;
class Layer;
class Blocks;
class Block;
class Object;
class Entity;
class SelectionSets;
class SelectionSet;
class Plot;
class Utility;

using ApplicationPtr = std::shared_ptr<Application>;
using DocumentsPtr = std::shared_ptr<Documents>;
using DocumentPtr = std::shared_ptr<Document>;
using LayoutsPtr = std::shared_ptr<Layouts>;
using LayoutPtr = std::shared_ptr<Layout>;
using LayersPtr = std::shared_ptr<Layers>;
using LayerPtr = std::shared_ptr<Layer>;
using BlocksPtr = std::shared_ptr<Blocks>;
using BlockPtr = std::shared_ptr<Block>;
using ObjectPtr = std::shared_ptr<Object>;
using EntityPtr = std::shared_ptr<Entity>;
using SelectionSetsPtr = std::shared_ptr<SelectionSets>;
using SelectionSetPtr = std::shared_ptr<SelectionSet>;
using PlotPtr = std::shared_ptr<Plot>;
using UtilityPtr = std::shared_ptr<Utility>;

// Range-for over a collection that has Count() and Item(int): for (auto layer : *doc->Layers()).
// The server hands out one object per collection and keeps it while its drawing is open, so
// a loop over a collection that a call has just returned is safe; Each() below holds the
// collection itself, for any implementation.
template <class Collection, class Ptr> class ItemIterator {
  public:
    ItemIterator(Collection* c, int i) : c_(c), i_(i) {}
    Ptr operator*() const { return c_->Item(i_); }
    ItemIterator& operator++() {
        ++i_;
        return *this;
    }
    bool operator!=(const ItemIterator& o) const { return i_ != o.i_; }

  private:
    Collection* c_;
    int i_;
};

// for (auto layer : cad::Each(doc->Layers())): the count is taken once, as the loop starts.
template <class Collection> class Each {
  public:
    explicit Each(std::shared_ptr<Collection> c) : c_(std::move(c)), n_(c_->Count()) {}
    auto begin() const { return ItemIterator<Collection, decltype(c_->Item(0))>(c_.get(), 0); }
    auto end() const { return ItemIterator<Collection, decltype(c_->Item(0))>(c_.get(), n_); }

  private:
    std::shared_ptr<Collection> c_;
    int n_;
};

#define MORVANE_CAD_ITERABLE(Self, Ptr)                                                            \
    ItemIterator<Self, Ptr> begin() {                                                              \
        return {this, 0};                                                                          \
    }                                                                                              \
    ItemIterator<Self, Ptr> end() {                                                                \
        return {this, Count()};                                                                    \
    }

// Window states of the application.
enum WindowStateValue { acMin = 2, acMax = 3, acNorm = 1 };

// Coordinate systems of TranslateCoordinates.
enum CoordinateSystem { acWorld = 0, acUCS = 1, acDisplayDCS = 2 };

// Selection modes of SelectionSet::Select.
enum SelectMode { acSelectionSetWindow = 0, acSelectionSetCrossing = 1, acSelectionSetAll = 5 };

// Active space of a document.
enum ActiveSpaceValue { acPaperSpace = 0, acModelSpace = 1 };

// What a layout plots (Layout::SetPlotType) and the units of its paper (SetPaperUnits).
enum PlotTypeValue { acExtents = 1, acWindow = 4 };
enum PaperUnitsValue { acInches = 0, acMillimeters = 1 };

class Application {
  public:
    virtual ~Application() = default;
    virtual DocumentPtr ActiveDocument() = 0;
    virtual DocumentsPtr Documents() = 0;
    virtual bool Visible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void ZoomExtents() = 0;
    virtual int WindowState() = 0;
    virtual void SetWindowState(int state) = 0;
};

class Documents {
  public:
    virtual ~Documents() = default;
    virtual int Count() = 0;
    virtual DocumentPtr Item(int index) = 0;
    // Opens the drawing at once and makes it active.
    virtual DocumentPtr Open(const std::string& path) = 0;
    MORVANE_CAD_ITERABLE(Documents, DocumentPtr)
};

class Document {
  public:
    virtual ~Document() = default;
    // The folder (native separators, no trailing separator) and the file name; a drawing's
    // identity is Path() + "/" + Name().
    virtual std::string Path() = 0;
    virtual std::string Name() = 0;
    virtual bool Active() = 0;
    virtual void Activate() = 0;
    // Saves first when saveChanges is true (under fileName when one is given).
    virtual void Close(bool saveChanges, const std::string& fileName = "") = 0;

    virtual LayoutsPtr Layouts() = 0;
    virtual LayoutPtr ActiveLayout() = 0;
    virtual void SetActiveLayout(const LayoutPtr& layout) = 0;
    virtual int ActiveSpace() = 0;
    virtual void SetActiveSpace(int space) = 0;
    virtual BlockPtr ModelSpace() = 0;
    virtual BlockPtr PaperSpace() = 0;
    virtual LayersPtr Layers() = 0;
    virtual LayerPtr ActiveLayer() = 0;
    virtual void SetActiveLayer(const LayerPtr& layer) = 0;
    virtual BlocksPtr Blocks() = 0;
    virtual SelectionSetsPtr SelectionSets() = 0;
    virtual PlotPtr Plot() = 0;
    virtual UtilityPtr Utility() = 0;
    virtual ObjectPtr ObjectIdToObject(ObjectId id) = 0;

    virtual Variable GetVariable(const std::string& name) = 0;
    virtual void SetVariable(const std::string& name, const Variable& value) = 0;
    // Queued command text: words and answers each ended by "\r".
    virtual void SendCommand(const std::string& text) = 0;
};

class Utility {
  public:
    virtual ~Utility() = default;
    virtual Point3 TranslateCoordinates(const Point3& point, int from, int to,
                                        bool displacement) = 0;
};

class Layouts {
  public:
    virtual ~Layouts() = default;
    virtual int Count() = 0;
    virtual LayoutPtr Item(int index) = 0;
    virtual LayoutPtr Item(const std::string& name) = 0;
    MORVANE_CAD_ITERABLE(Layouts, LayoutPtr)
};

// Every database object; members an object lacks fail as a late-bound call would.
class Object {
  public:
    virtual ~Object() = default;
    virtual std::string ObjectName() = 0;
    virtual ObjectId ObjectID() = 0;
    virtual std::string Handle() = 0;
    virtual ObjectId OwnerID() = 0;
    // A block's name, or an insert's block name.
    virtual std::string Name() { throw AutomationError("Name: member not found"); }
    // The layout of a layout's block.
    virtual LayoutPtr Layout() { throw AutomationError("Layout: member not found"); }
};

class Layout : public Object {
  public:
    virtual int TabOrder() = 0;
    virtual BlockPtr Block() = 0;

    virtual std::string ConfigName() = 0;
    virtual void SetConfigName(const std::string& device) = 0;
    virtual void RefreshPlotDeviceInfo() = 0;
    virtual std::vector<std::string> GetPlotDeviceNames() = 0;
    virtual std::vector<std::string> GetCanonicalMediaNames() = 0;
    virtual std::string GetLocaleMediaName(const std::string& canonical) = 0;
    virtual std::vector<std::string> GetPlotStyleTableNames() = 0;
    virtual std::string CanonicalMediaName() = 0;
    virtual void SetCanonicalMediaName(const std::string& name) = 0;
    virtual std::string StyleSheet() = 0;
    virtual void SetStyleSheet(const std::string& name) = 0;
    virtual int PaperUnits() = 0;
    virtual void SetPaperUnits(int units) = 0;
    virtual bool CenterPlot() = 0;
    virtual void SetCenterPlot(bool center) = 0;
    virtual Point3 PlotOrigin() = 0; // z is 0
    virtual void SetPlotOrigin(const Point3& origin) = 0;
    virtual int PlotRotation() = 0;
    virtual void SetPlotRotation(int rotation) = 0;
    virtual int PlotType() = 0;
    virtual void SetPlotType(int type) = 0;
    virtual void SetWindowToPlot(const Point3& lowerLeft, const Point3& upperRight) = 0;
    virtual void GetWindowToPlot(Point3& lowerLeft, Point3& upperRight) = 0;
    virtual bool UseStandardScale() = 0;
    virtual void SetUseStandardScale(bool standard) = 0;
    virtual int StandardScale() = 0;
    virtual void SetStandardScale(int scale) = 0;
    virtual void SetCustomScale(double numerator, double denominator) = 0;
    // The texts as a late-bound call converts them: not a number, or 0, fails.
    virtual void SetCustomScale(const std::string& numerator, const std::string& denominator) = 0;
    virtual void GetCustomScale(double& numerator, double& denominator) = 0;
    virtual bool PlotWithPlotStyles() = 0;
    virtual void SetPlotWithPlotStyles(bool on) = 0;
    virtual bool PlotWithLineweights() = 0;
    virtual void SetPlotWithLineweights(bool on) = 0;
};

class Layers {
  public:
    virtual ~Layers() = default;
    virtual int Count() = 0;
    virtual LayerPtr Item(int index) = 0;
    virtual LayerPtr Item(const std::string& name) = 0;
    // An existing name returns that layer unchanged.
    virtual LayerPtr Add(const std::string& name) = 0;
    MORVANE_CAD_ITERABLE(Layers, LayerPtr)
};

class Layer {
  public:
    virtual ~Layer() = default;
    virtual std::string Name() = 0;
    virtual int Color() = 0;
    virtual void SetColor(int color) = 0;
    virtual bool Freeze() = 0;
    virtual void SetFreeze(bool frozen) = 0;
    virtual bool LayerOn() = 0;
    virtual void SetLayerOn(bool on) = 0;
    virtual bool Plottable() = 0;
    virtual void SetPlottable(bool plottable) = 0;
};

class Blocks {
  public:
    virtual ~Blocks() = default;
    virtual int Count() = 0;
    virtual BlockPtr Item(int index) = 0;
    virtual BlockPtr Item(const std::string& name) = 0;
    MORVANE_CAD_ITERABLE(Blocks, BlockPtr)
};

// A block definition; model space and each paper space are the blocks of their layouts.
class Block : public Object {
  public:
    virtual int Count() = 0;
    virtual EntityPtr Item(int index) = 0;
    virtual bool IsLayout() = 0;
    // A polyline of (x, y) pairs on the active layer.
    virtual EntityPtr AddLightWeightPolyline(const std::vector<double>& coordinates) = 0;
    MORVANE_CAD_ITERABLE(Block, EntityPtr)
};

class Entity : public Object {
  public:
    virtual std::string EntityName() = 0; // the class name, as ObjectName
    virtual std::string Layer() = 0;
    virtual void SetLayer(const std::string& layer) = 0;
    virtual int Color() = 0;
    virtual void SetColor(int color) = 0;
    // Polylines: x, y per vertex (lightweight) or x, y, z (others); lines: both points.
    virtual std::vector<double> Coordinates() = 0;
    virtual void SetCoordinates(const std::vector<double>& coordinates) = 0;
    // World-coordinate box; an insert's box is that of its block's entities transformed.
    virtual void GetBoundingBox(Point3& minPoint, Point3& maxPoint) = 0;
    virtual void Update() = 0;
    virtual void Erase() = 0;
    // The new entities, added to the same space; the entity itself stays.
    virtual std::vector<EntityPtr> Explode() = 0;
};

class SelectionSets {
  public:
    virtual ~SelectionSets() = default;
    virtual int Count() = 0;
    virtual SelectionSetPtr Item(int index) = 0;
    virtual SelectionSetPtr Item(const std::string& name) = 0;
    // A name in use fails.
    virtual SelectionSetPtr Add(const std::string& name) = 0;
    MORVANE_CAD_ITERABLE(SelectionSets, SelectionSetPtr)
};

class SelectionSet {
  public:
    virtual ~SelectionSet() = default;
    virtual std::string Name() = 0;
    virtual int Count() = 0;
    virtual EntityPtr Item(int index) = 0;
    // Removes the set from the document's collection.
    virtual void Delete() = 0;
    virtual void Clear() = 0;
    // Erases every member from the drawing and empties the set.
    virtual void Erase() = 0;
    // Adds the entities that the mode and the filter (parallel arrays of DXF group codes and
    // values) select. Mode 5 takes every entity of model space and of every layout; mode 1
    // those crossing or inside the window p1-p2 in the active layout's space.
    virtual void Select(int mode, const Point3& p1 = {}, const Point3& p2 = {},
                        const std::vector<int>& filterCodes = {},
                        const std::vector<std::string>& filterValues = {}) = 0;
    virtual void SelectOnScreen(const std::vector<int>& filterCodes = {},
                                const std::vector<std::string>& filterValues = {}) = 0;
    MORVANE_CAD_ITERABLE(SelectionSet, EntityPtr)
};

class Plot {
  public:
    virtual ~Plot() = default;
    virtual void SetLayoutsToPlot(const std::vector<std::string>& layoutNames) = 0;
    virtual int NumberOfCopies() = 0;
    virtual void SetNumberOfCopies(int copies) = 0;
    // Plots synchronously; true when the device took the job.
    virtual bool PlotToDevice(const std::string& configName = "") = 0;
};

#undef MORVANE_CAD_ITERABLE

} // namespace morvane::cad
