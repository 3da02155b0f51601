/*
 * Wires the platform services together around one clock, trying to create the drive folder before
 * the registry store gets its path inside it.
 */
#include "platform/platform.h"

#include "platform/paths.h"

namespace morvane::platform {

namespace {

std::filesystem::path madeFolder(std::filesystem::path folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

} // namespace

// Members are built in declaration order, so drive must stay ahead of registry, and processes
// ahead of shell. this->programFolder is needed because the parameter has been moved from.
Platform::Platform(Clock& clock, std::filesystem::path programFolder,
                   std::filesystem::path driveFolder)
    : clock(clock), programFolder(std::move(programFolder)), drive(madeFolder(driveFolder)),
      registry(drive.root() / "registry.ini"), processes(clock),
      shell(processes, this->programFolder) {}

Platform::Platform(Clock& clock)
    : Platform(clock, morvane::platform::programFolder(),
               morvane::platform::programFolder() / "drive_c") {}

} // namespace morvane::platform
