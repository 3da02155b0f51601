#pragma once
// The C: drive folder: fixed Windows locations such as "c:\pdftemp\autosave" map into a
// folder owned by the platform layer (by default drive_c/ in the program folder; tests use a
// temporary folder).

#include <filesystem>
#include <string>

namespace morvane::platform {

class Drive {
  public:
    explicit Drive(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }
    // "c:\pdftemp\autosave" (any case, either separator) -> root/pdftemp/autosave; any other
    // drive letter maps to the same root. A native path (not "X:...") is returned unchanged.
    std::filesystem::path toNative(const std::string& windowsOrNativePath) const;
    static bool isWindowsPath(const std::string& path);

  private:
    std::filesystem::path root_;
};

} // namespace morvane::platform
