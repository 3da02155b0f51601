/*
 * Runs the life of the simulated CAD program: starting, opening and closing drawings, and writing
 * its journal and log file. Nothing here runs in the background; shell opens are queued with a due
 * time, and advance() carries out what has come due whenever a call such as running(), shellOpen()
 * or check() reaches it. CadServer is a thin front over one shared ServerState, which its
 * callbacks refer to weakly. A drawing enters the list of open ones only after it has been read
 * and its tabs numbered.
 */
#include "hosts/cad/server.h"

#include "drawing/dxf.h"
#include "hosts/cad/plot/styles.h"
#include "hosts/cad/server_state.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>

namespace morvane::hosts::cad {

using morvane::cad::AutomationError;

namespace {

// The tabs of an opened drawing are numbered as the CAD program numbers them: the model 0,
// the paper-space layouts 1 to n-1 in the order of the tab orders the file gives them (gaps
// closed; equal ones in the order of the layout dictionary), so that the tab orders of an open
// drawing are always 0 to n-1.
void numberTabs(drawing::Document& drawing) {
    drawing::Layout* model = nullptr;
    for (auto& l : drawing.layouts)
        if (const auto* b = drawing.blockByHandle(l.block);
            b && drawing::Document::sameName(b->name, "*Model_Space"))
            model = &l;
    // Without a block of that name, the first layout with tab order 0 stands in for the model. If
    // there is none either, all layouts count as paper and are numbered from 1.
    for (auto& l : drawing.layouts)
        if (!model && l.tabOrder == 0)
            model = &l;
    std::vector<drawing::Layout*> paper;
    for (auto& l : drawing.layouts)
        if (&l != model)
            paper.push_back(&l);
    // Paper tab orders 5, 2, 5 sort to 2, 5, 5 and become 1, 2, 3; the stable sort keeps the two
    // fives in their given order.
    std::stable_sort(paper.begin(), paper.end(),
                     [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    for (std::size_t k = 0; k < paper.size(); ++k)
        paper[k]->tabOrder = static_cast<int>(k + 1);
    if (model)
        model->tabOrder = 0;
}

} // namespace

void ServerState::advance() {
    const auto now = clock.tickCount();
    // Falls through to the queue below, so the drawing that started the program opens in the same
    // call that completes the start.
    if (phase == Phase::Starting && now >= startAt)
        phase = Phase::Running;
    if (phase != Phase::Running)
        return;
    // Stopping at the first entry not yet due is enough, because shellOpen appends entries with
    // due times that do not decrease while the clock runs forward.
    while (!pending.empty() && pending.front().at <= now) {
        auto path = pending.front().path;
        // Removed before opening, so a drawing that fails to open is not tried again on the next
        // call.
        pending.erase(pending.begin());
        auto [folder, name] = splitPath(path);
        if (auto doc = find(folder + "/" + name)) {
            log("Activate " + doc->fullName());
            active = doc;
            continue;
        }
        try {
            open(path);
        } catch (const AutomationError&) {
            // The CAD program reports a drawing it cannot read to its user; nothing opens.
            log("OpenFailed " + path);
        }
    }
}

const std::vector<std::string>& ServerState::styleTableNames() {
    std::error_code ec;
    // Read before the folder is listed, so that a change made during the listing shows up as a
    // different stamp next time.
    const auto stamp = std::filesystem::last_write_time(plotStyles, ec);
    if (!styleTablesListed_ || ec || stamp != styleFolderStamp_) {
        styleTables_ = plot::plotStyleTableNames(plotStyles);
        // After an error the list is not marked as valid, and the next call lists the folder
        // again.
        styleFolderStamp_ = ec ? std::filesystem::file_time_type{} : stamp;
        styleTablesListed_ = !ec;
    }
    return styleTables_;
}

void ServerState::check(const std::string& member) {
    advance();
    if (failing.count(member))
        throw AutomationError(member + ": the call failed");
    // Counts this call and fails it when its number is in the set: with {2}, the first call
    // passes, the second fails and the third passes. A call already failed by the check above is
    // not counted.
    auto counted = failingCalls.find(member);
    if (counted != failingCalls.end() && counted->second.second.count(++counted->second.first))
        throw AutomationError(member + ": the call failed");
}

// Compares the text exactly, so callers build the path from the parts splitPath returns.
std::shared_ptr<DocState> ServerState::find(const std::string& fullPath) const {
    for (auto& d : docs)
        if (d->fullName() == fullPath)
            return d;
    return nullptr;
}

std::shared_ptr<DocState> ServerState::open(const std::string& path) {
    auto [folder, name] = splitPath(path);
    // An open drawing is activated and not read again, which keeps its unsaved changes.
    if (auto doc = find(folder + "/" + name)) {
        active = doc;
        return doc;
    }
    auto doc = std::make_shared<DocState>();
    try {
        doc->model = readDrawing(path, dwg, &doc->fromDwg);
        numberTabs(doc->model);
    } catch (const std::exception& e) { // damaged beyond what the reader names
        // Logged before throwing, so the reason reaches the log file even when the caller swallows
        // the error. The list of drawings and the active one are still untouched here.
        logRefusal(path, e.what());
        throw morvane::cad::FileRefused("Open: cannot open " + path + ": " + e.what());
    }
    doc->folder = folder;
    doc->name = name;
    if (auto* model = doc->model.modelLayout())
        doc->activeLayout = model->handle;
    log("Open " + doc->fullName());
    logKindsNotDrawn(doc->fullName(), doc->model.kindsNotRead);
    docs.push_back(doc);
    active = doc;
    return doc;
}

void ServerState::appendToLogFile(const std::string& line) const {
    if (logFile.empty())
        return;
    // Errors in creating the folder or writing the line are dropped: a log that cannot be written
    // must not stop a drawing from opening.
    std::error_code ignored;
    std::filesystem::create_directories(logFile.parent_path(), ignored);
    std::ofstream(logFile, std::ios::app) << line << "\n";
}

void ServerState::logRefusal(const std::string& path, const std::string& reason) const {
    const std::time_t t = std::chrono::system_clock::to_time_t(clock.now());
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    appendToLogFile(std::string(stamp) + " " + path + ": not opened: " + reason);
}

void ServerState::logKindsNotDrawn(const std::string& drawing,
                                   const std::map<std::string, int>& kinds) const {
    if (kinds.empty())
        return;
    std::string line = drawing + ": not drawn:";
    // The colon still at the end marks the first item, which gets a space, the later ones a comma:
    // "not drawn: 1 3DSOLID, 2 MESH".
    for (const auto& [kind, count] : kinds)
        line += (line.back() == ':' ? " " : ", ") + std::to_string(count) + " " + kind;
    appendToLogFile(line);
}

void ServerState::close(const std::shared_ptr<DocState>& doc) {
    // Others may still hold this state through their shared pointers; the flag tells them that the
    // drawing is gone.
    doc->closed = true;
    // Wrappers are keyed by address, for the drawing and for each selection set. Entries left
    // behind could be taken for those of a later object at the same address.
    forget(doc.get());
    for (auto& set : doc->sets)
        forget(set.get());
    std::erase(docs, doc);
    // Drawings are appended as they open, so the last one is the most recently opened of those
    // left.
    if (active == doc)
        active = docs.empty() ? nullptr : docs.back();
}

CadServer::CadServer(platform::Clock& clock, std::filesystem::path plotStyleFolder,
                     plot::DeviceRegistry& devices)
    : state_(std::make_shared<ServerState>(clock, std::move(plotStyleFolder), devices)) {
    // The state stores the conversion callback itself; a shared pointer in it would form a cycle
    // and the state would never be freed.
    std::weak_ptr<ServerState> weak = state_;
    state_->dwg.onConversion([weak](const std::filesystem::path& dwg) {
        if (auto s = weak.lock())
            s->log("ConvertDwg " + dwg.string());
    });
    registration_ =
        morvane::cad::RunningObjects::Register(kProgId, [weak]() -> morvane::cad::ApplicationPtr {
            auto s = weak.lock();
            if (!s)
                return nullptr;
            s->advance();
            // Tested before check(), so lookups made while the program is not running do not use
            // up the numbered failures of "GetObject".
            if (s->phase != ServerState::Phase::Running)
                return nullptr;
            try {
                s->check("GetObject");
            } catch (const AutomationError&) {
                return nullptr;
            }
            return makeApplication(s);
        });
}

// The automation objects kept for the drawings point back at the state.
CadServer::~CadServer() {
    state_->wrappers.clear();
}

bool CadServer::shellOpen(const std::string& path) {
    auto& s = *state_;
    // Brings the phase up to date first, as the start may have completed since the last call.
    s.advance();
    s.log("ShellOpen " + path);
    const auto now = s.clock.tickCount();
    switch (s.phase) {
    case ServerState::Phase::Stopped:
        s.phase = ServerState::Phase::Starting;
        s.startAt = now + kStartDelayMs;
        s.pending.push_back({s.startAt, path});
        break;
    case ServerState::Phase::Starting:
        // Never due before the start completes: with a start at 4000, a request at 2000 is due at
        // max(4000, 2500) = 4000 and one at 3800 at 4300.
        s.pending.push_back({std::max(s.startAt, now + kShellOpenDelayMs), path});
        break;
    case ServerState::Phase::Running:
        s.pending.push_back({now + kShellOpenDelayMs, path});
        break;
    }
    return true;
}

void CadServer::registerWith(platform::Shell& shell) {
    for (const char* extension : {".dwg", ".dxf"})
        shell.registerHandler(extension, [this](const std::filesystem::path& path) {
            return shellOpen(path.string());
        });
}

bool CadServer::running() {
    state_->advance();
    return state_->phase == ServerState::Phase::Running;
}

morvane::cad::ApplicationPtr CadServer::application() {
    // Does not go through check("GetObject"), so failures set for that name affect the registered
    // lookup but not this call.
    return running() ? makeApplication(state_) : nullptr;
}

void CadServer::failMemberCalls(const std::string& member, std::set<int> calls) {
    // Replaces earlier numbers for the member and restarts its count at zero.
    state_->failingCalls[member] = {0, std::move(calls)};
}

void CadServer::setDwgConverter(DwgConverter converter) {
    state_->dwg.setConverter(std::move(converter));
}

void CadServer::failMember(const std::string& member, bool fail) {
    if (fail)
        state_->failing.insert(member);
    else
        state_->failing.erase(member);
}

const std::vector<std::string>& CadServer::journal() const {
    return state_->journal;
}

void CadServer::clearJournal() {
    state_->journal.clear();
}

void CadServer::setJournalLimit(std::size_t lines) {
    // Lines already there are trimmed when the next one is logged, not here.
    state_->journalLimit = lines;
}

void CadServer::setLogFile(std::filesystem::path file) {
    state_->logFile = std::move(file);
}

void CadServer::setPickProvider(std::shared_ptr<PickProvider> provider) {
    state_->picker = std::move(provider);
}

const Document* CadServer::drawing(const std::string& fullPath) const {
    // Does not advance the clock's effects, so an open that has come due is not seen until another
    // call carries it out. The pointer is into the open drawing's state and must not be kept past
    // its closing.
    auto doc = state_->find(fullPath);
    return doc ? &doc->model : nullptr;
}

} // namespace morvane::hosts::cad
