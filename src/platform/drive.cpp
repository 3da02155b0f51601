#include "platform/drive.h"
#include "platform/text_case.h"

#include <cctype>
#include <vector>

namespace morvane::platform {

namespace {

// The parts between separators; "." dropped and ".." stepping back, never above the drive's
// root (as on Windows, "c:\.." is "c:\"), so a stored text cannot reach outside the drive.
std::vector<std::string> driveComponents(const std::string& rest) {
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : rest) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    return parts;
}

// Windows names ignore case: an existing entry spelt in another case is the same one.
std::string existingSpelling(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(folder / name, ec))
        return name;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsIgnoringCase(entry, name))
            return entry;
    }
    return name;
}

} // namespace

Drive::Drive(std::filesystem::path root) : root_(std::move(root)) {}

bool Drive::isWindowsPath(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::filesystem::path Drive::toNative(const std::string& windowsOrNativePath) const {
    if (!isWindowsPath(windowsOrNativePath))
        return windowsOrNativePath;
    std::filesystem::path native = root_;
    for (const auto& part : driveComponents(windowsOrNativePath.substr(2)))
        native /= existingSpelling(native, part);
    return native;
}

} // namespace morvane::platform
