/*
 * Names a folder from two random numbers under the system's temporary directory, hands out paths
 * inside it, and deletes it recursively on destruction.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace morvane::tests {

class TempFolder {
  public:
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("morvane-cad-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code the removal reports failure without throwing; an exception leaving a
        // destructor would end the run.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

} // namespace morvane::tests
