#pragma once
// The drawing preparations open listed drawings through the shell and then work on the
// document of exactly that path, never on whatever drawing happens to be active: a drawing
// that does not turn up in time is left alone, and no other drawing is changed or saved in
// its place.

#include "cad/automation.h"

#include <string>

namespace morvane::platform {
class Clock;
}

namespace morvane::titleblocks {

// The open document of exactly that path, or nullptr; a CAD program that cannot be reached
// has none.
cad::DocumentPtr findOpenDrawing(const std::string& path);

// Waits until the document of that path is open with its layouts, for at most `checks` times
// `intervalMs`, looking every few tens of milliseconds; nullptr when it did not appear.
cad::DocumentPtr waitForDrawing(platform::Clock& clock, const std::string& path, int checks,
                                int intervalMs);

} // namespace morvane::titleblocks
