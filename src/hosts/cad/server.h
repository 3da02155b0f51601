#pragma once
// The built-in CAD automation server. To the program it looks like a separate program: not
// running until a drawing is opened through the shell, then starting (the drawing opens once
// the start delay has passed on the clock), then running, reachable through
// cad::RunningObjects under "AutoCAD.Application".

#include "cad/automation.h"
#include "cad/running_objects.h"
#include "drawing/dwg_import.h"
#include "hosts/cad/plot/devices.h"
#include "hosts/cad/plot/drawing_names.h"
#include "platform/clock.h"
#include "platform/shell.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace morvane::hosts::cad {

// The user's on-screen pick: the handles picked in the given space of the drawing. Tests
// script it; the interactive pick plugs in here.
class PickProvider {
  public:
    virtual ~PickProvider() = default;
    virtual std::vector<Handle> pick(const Document& drawing, Handle spaceBlock) = 0;
    // The server calls this one, with the drawing's file name ("plan.dwg") for a provider
    // that shows the drawing to the user.
    virtual std::vector<Handle> pick(const std::string& drawingName, const Document& drawing,
                                     Handle spaceBlock) {
        return pick(drawing, spaceBlock);
    }
};

struct ServerState;

class CadServer {
  public:
    static constexpr std::int64_t kStartDelayMs = 3000;
    static constexpr std::int64_t kShellOpenDelayMs = 500;
    static constexpr const char* kProgId = "AutoCAD.Application";

    CadServer(platform::Clock& clock, std::filesystem::path plotStyleFolder,
              plot::DeviceRegistry& devices);
    ~CadServer();
    CadServer(const CadServer&) = delete;
    CadServer& operator=(const CadServer&) = delete;

    // The shell's "open" of a drawing: starts the program when it is not running; the drawing
    // opens after the start delay, or after a short delay when running (an open drawing is
    // activated instead). Always true: the shell hands the file over and does not wait.
    bool shellOpen(const std::string& path);
    // Makes the shell hand ".dwg" and ".dxf" files to shellOpen; the server must outlive the
    // shell's use of it.
    void registerWith(platform::Shell& shell);

    // The converter that DWG drawings are read through; without one they fail to open.
    void setDwgConverter(DwgConverter converter);

    bool running();
    // The application object; nullptr while not running.
    morvane::cad::ApplicationPtr application();

    // For tests: any member of that name fails with AutomationError while set.
    void failMember(const std::string& member, bool fail = true);
    // For tests: the calls of that member with these numbers fail, counted from now (1 is the
    // next call).
    void failMemberCalls(const std::string& member, std::set<int> calls);
    // For tests: the calls that matter, one line each ("Open /d/a.dxf", "Close false",
    // "SendCommand undo\rm\r", "Select 5", "PlotToDevice Layout1 pdfFactory Pro",
    // "PageTooLarge Model 1000001" (a page refused after that many entities visited),
    // "ConvertDwg /d/a.dwg", ...).
    const std::vector<std::string>& journal() const;
    void clearJournal();
    // Keeps only the last `lines` lines of the journal from now on (tests keep them all).
    void setJournalLimit(std::size_t lines);
    // The plain text file that each opened drawing's entities of kinds the server cannot draw
    // are appended to, one line per drawing that has any: "<path>: not drawn: 1 3DSOLID, 2 MESH",
    // and each drawing it refuses to open, with the time and the reason:
    // "2026-03-02 08:30:00 <path>: not opened: <reason>". None by default.
    void setLogFile(std::filesystem::path file);
    void setPickProvider(std::shared_ptr<PickProvider> provider);

    // The model of an open drawing, by its full path; nullptr when it is not open.
    const Document* drawing(const std::string& fullPath) const;

  private:
    std::shared_ptr<ServerState> state_;
    morvane::cad::RunningObjects::Registration registration_;
};

} // namespace morvane::hosts::cad
