#pragma once
// One of each platform service, for the composition root and for tests.

#include "platform/clock.h"
#include "platform/drive.h"
#include "platform/printers.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/windows.h"

#include <filesystem>

namespace morvane::platform {

struct Platform {
    // The registry store lives in the drive folder, which is created when missing.
    Platform(Clock& clock, std::filesystem::path programFolder, std::filesystem::path driveFolder);
    // The program as a user runs it: the executable's folder and drive_c/ inside it.
    explicit Platform(Clock& clock);

    Clock& clock;
    const std::filesystem::path programFolder;
    Drive drive;
    RegistryStore registry;
    ProcessTable processes;
    WindowTable windows;
    Printers printers;
    Shell shell;
};

} // namespace morvane::platform
