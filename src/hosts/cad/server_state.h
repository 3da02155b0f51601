#pragma once
// The server's state behind the automation objects (internal to the server).

#include "cad/automation.h"
#include "drawing/dwg_import.h"
#include "drawing/spatial_index.h"
#include "hosts/cad/plot/devices.h"
#include "hosts/cad/plot/drawing_names.h"
#include "hosts/cad/server.h"
#include "platform/clock.h"

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace morvane::hosts::cad {

struct SelectionSetState {
    std::string name;
    std::vector<Handle> items; // in the order they were added
    std::unordered_set<Handle> members;
    bool deleted = false;
    void add(Handle h) {
        if (members.insert(h).second)
            items.push_back(h);
    }
    void clear() {
        items.clear();
        members.clear();
    }
};

struct DocState {
    std::string folder; // Path(): no trailing separator
    std::string name;   // Name()
    Document model;
    bool fromDwg = false;        // read from a DWG file, which a save never overwrites
    std::vector<Document> marks; // undo marks, last on top (sharing unchanged entities)
    std::map<std::string, morvane::cad::Variable> variables;
    Handle activeLayout = 0;
    std::vector<std::shared_ptr<SelectionSetState>> sets;
    std::vector<std::string> layoutsToPlot; // for the next plot only
    int copies = 1;
    std::vector<Handle> pickFirst; // what "ai_selall" selected for the next command
    bool closed = false;

    // Geometry changes bump the revision; a space's index is rebuilt when it is behind.
    std::uint64_t revision = 1;
    struct CachedIndex {
        std::uint64_t revision = 0;
        SpatialIndex index;
    };
    std::map<Handle, CachedIndex> indexes;

    std::string fullName() const { return folder + "/" + name; }
    void touch() { ++revision; }
    Layout& layout(); // the active layout
    Block& space();   // the active layout's block
    const SpatialIndex& index(Handle block);
    const Entity& entity(Handle h) const;
    Entity& editEntity(Handle h); // this drawing's own copy, to change

    Block& ownerOf(const Entity& e);
    // Removes the entities from their blocks and the database.
    void erase(const std::vector<Handle>& handles);
    // The new entities; throws AutomationError for an entity that does not explode.
    std::vector<Handle> explode(Handle h);
};

struct ServerState {
    ServerState(platform::Clock& c, std::filesystem::path styles, plot::DeviceRegistry& d)
        : clock(c), plotStyles(std::move(styles)), devices(d) {}

    platform::Clock& clock;
    std::filesystem::path plotStyles;
    plot::DeviceRegistry& devices;

    enum class Phase { Stopped, Starting, Running } phase = Phase::Stopped;
    std::int64_t startAt = 0;
    struct PendingOpen {
        std::int64_t at;
        std::string path;
    };
    std::vector<PendingOpen> pending;

    std::vector<std::shared_ptr<DocState>> docs;
    std::shared_ptr<DocState> active;
    bool visible = true;
    int windowState = morvane::cad::acNorm;
    std::set<std::string> failing;
    // Member -> the calls made so far and the numbers of those that fail.
    std::map<std::string, std::pair<int, std::set<int>>> failingCalls;
    std::vector<std::string> journal;
    std::size_t journalLimit = std::numeric_limits<std::size_t>::max();
    std::filesystem::path logFile; // kinds not drawn per opened drawing; refused drawings
    std::shared_ptr<PickProvider> picker;
    DwgImport dwg;

    // One automation object per collection, block and selection set, kept until its drawing
    // closes (or the set is deleted): a loop over what a call just returned stays valid.
    // Keyed by owner (the state, a drawing or a set), kind and handle.
    std::map<std::tuple<const void*, int, Handle>, std::shared_ptr<void>> wrappers;
    void forget(const void* owner) {
        std::erase_if(wrappers, [owner](auto& w) { return std::get<0>(w.first) == owner; });
    }

    // The plot style tables of the plot-style folder. Listed once and again when the device
    // lists are refreshed or the folder changed since (a style table is assigned about a
    // hundred times a sheet: listing the folder each time would cost most of a plot).
    const std::vector<std::string>& styleTableNames();
    void refreshStyleTables() { styleTablesListed_ = false; }

    // Lets the clock's time take effect: the start completes, shell opens come due.
    void advance();
    // Every member call starts here: time moves on, a member switched to fail fails.
    void check(const std::string& member);
    void log(std::string line) {
        journal.push_back(std::move(line));
        if (journal.size() > journalLimit)
            journal.erase(journal.begin(), journal.end() - journalLimit);
    }

    // One line in the log file for a drawing with entities of kinds that are not drawn.
    void logKindsNotDrawn(const std::string& drawing,
                          const std::map<std::string, int>& kinds) const;
    // One line in the log file for a drawing that was refused: the time, its path, the reason.
    void logRefusal(const std::string& path, const std::string& reason) const;
    void appendToLogFile(const std::string& line) const;
    std::shared_ptr<DocState> find(const std::string& fullPath) const;
    std::shared_ptr<DocState> open(const std::string& path);
    void close(const std::shared_ptr<DocState>& doc);

  private:
    std::vector<std::string> styleTables_;
    std::filesystem::file_time_type styleFolderStamp_{};
    bool styleTablesListed_ = false;
};

// The drawing's folder and name as the program sees them.
std::pair<std::string, std::string> splitPath(const std::string& path);

// The automation objects.
morvane::cad::ApplicationPtr makeApplication(std::shared_ptr<ServerState> state);

} // namespace morvane::hosts::cad
