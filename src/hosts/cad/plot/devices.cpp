/*
 * Delivers a composed page either into memory or to a system printer, and looks devices up by
 * name. Printing is synchronous: the page is rendered to a PDF in the spool folder, a print
 * command runs on it to its end, and its exit code decides the result. The registry stores the
 * added devices but only a name source for printers, so a printer device is built afresh for each
 * lookup.
 */
#include "hosts/cad/plot/devices.h"

#include "hosts/cad/plot/render.h"

#include <algorithm>
#include <atomic>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace morvane::hosts::cad::plot {
namespace {

// Runs `argv` (argv[0] looked up on PATH) and waits for it; true when it exited with 0.
bool runProgram(std::vector<std::string> argv) {
    // These pointers refer into the strings of `argv`, which is held by value and left unchanged
    // until the function returns.
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    // The argument vector must end in a null pointer, which is how the spawned program's argument
    // count is found.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::filesystem::path spoolFileName(const std::filesystem::path& folder) {
    // The process id separates processes sharing a folder and the atomic counter separates
    // threads, so concurrent plots get different files: plot-812-1.pdf, then plot-812-2.pdf.
    static std::atomic<unsigned> counter{0};
    return folder /
           ("plot-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".pdf");
}

} // namespace

bool RecordingDevice::plot(const PlotPage& page) {
    pages_.push_back(page);
    return true;
}

SystemPrinterDevice::SystemPrinterDevice(std::string printer, std::filesystem::path spoolFolder,
                                         std::string printCommand)
    : printer_(std::move(printer)), spoolFolder_(std::move(spoolFolder)),
      printCommand_(std::move(printCommand)) {}

bool SystemPrinterDevice::plot(const PlotPage& page) {
    std::error_code error;
    std::filesystem::create_directories(spoolFolder_, error);
    const std::filesystem::path file = spoolFileName(spoolFolder_);
    if (!renderPdf({page}, file))
        return false;
    const bool sent = runProgram({printCommand_, "-d", printer_, file.string()});
    // The command has ended by now, so the file is removed whether or not it succeeded; a failed
    // removal doesn't change the result.
    std::filesystem::remove(file, error);
    return sent;
}

void DeviceRegistry::add(std::shared_ptr<PlotDevice> device) {
    // A replacement takes over the old device's slot, so the list order, and with it entry 0,
    // stays put.
    auto same = std::find_if(devices_.begin(), devices_.end(),
                             [&](const auto& d) { return d->name() == device->name(); });
    if (same != devices_.end())
        *same = std::move(device);
    else
        devices_.push_back(std::move(device));
}

void DeviceRegistry::setSystemPrinters(NameSource names, std::filesystem::path spoolFolder,
                                       std::string printCommand) {
    systemNames_ = std::move(names);
    spoolFolder_ = std::move(spoolFolder);
    printCommand_ = std::move(printCommand);
}

std::vector<std::string> DeviceRegistry::names() const {
    std::vector<std::string> names;
    for (const auto& device : devices_)
        names.push_back(device->name());
    if (systemNames_)
        for (const std::string& name : systemNames_())
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    return names;
}

// Added devices are searched first, so one hides a system printer of the same name, matching the
// single entry in names().
std::shared_ptr<PlotDevice> DeviceRegistry::find(const std::string& name) const {
    for (const auto& device : devices_)
        if (device->name() == name)
            return device;
    if (systemNames_) {
        const std::vector<std::string> system = systemNames_();
        if (!name.empty() && std::find(system.begin(), system.end(), name) != system.end())
            return std::make_shared<SystemPrinterDevice>(name, spoolFolder_, printCommand_);
    }
    return nullptr;
}

} // namespace morvane::hosts::cad::plot
