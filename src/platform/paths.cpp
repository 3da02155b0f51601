/*
 * Cuts path texts at the last '/' and the last dot without touching the disk, and finds the folder
 * the program runs from. The text helpers build on one another: extensionLower takes what
 * stripExtension cuts off, which in turn uses fileName to find where the name starts.
 */
#include "platform/paths.h"
#include "platform/text_case.h"

#include <cctype>
#include <mutex>
#include <optional>

namespace morvane::platform {

namespace {

std::mutex programFolderMutex;
std::optional<std::filesystem::path> programFolderOverride;

} // namespace

std::string folderPart(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stripExtension(const std::string& path) {
    auto nameStart = path.size() - fileName(path).size();
    auto dot = path.rfind('.');
    // A dot at or before the start of the name is no extension: in "/jobs/a.b/plan" the name
    // starts at 10 and the dot is at 7.
    if (dot == std::string::npos || dot <= nameStart)
        return path;
    return path.substr(0, dot);
}

std::string extensionLower(const std::string& path) {
    return asciiLower(path.substr(stripExtension(path).size()));
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::filesystem::path programFolder() {
    {
        // The copy is made under the lock, so a concurrent setProgramFolder cannot change it
        // half-way.
        std::lock_guard lock(programFolderMutex);
        if (programFolderOverride)
            return *programFolderOverride;
    }
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

void setProgramFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(programFolderMutex);
    programFolderOverride = folder;
}

} // namespace morvane::platform
