/*
 * Gives a test its own directory and helpers that write and read whole files byte for byte. The
 * directory lasts as long as its TempFolder object, so its paths are of no use after that.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its content afterwards.

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace morvane::platform::testing {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // With an error_code a failed removal cannot throw out of the destructor, which would end
        // the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace morvane::platform::testing
