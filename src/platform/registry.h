#pragma once
// The registry as the program and its built-in hosts use it: keys hold string values and
// 32-bit values. The store lives in one file and is written through at every change, so it
// persists; a value set to what it holds already changes nothing and writes nothing, and the
// changes made while a Burst is held are written once, as the burst ends.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace morvane::platform {

class RegistryStore {
  public:
    // Loads the store from `file` (missing: empty).
    explicit RegistryStore(std::filesystem::path file);

    // Keys are written as Windows keys, for example
    // "HKEY_CURRENT_USER\Software\FinePrint Software\pdfFactory1"; compared case-insensitively.
    // Returns false when the store cannot be written.
    bool setString(const std::string& key, const std::string& valueName, const std::string& value);
    // Nullopt when there is no such value or it is not a string.
    std::optional<std::string> getString(const std::string& key,
                                         const std::string& valueName) const;
    bool setDword(const std::string& key, const std::string& valueName, std::uint32_t value);
    // Nullopt when there is no such value or it is not a 32-bit value.
    std::optional<std::uint32_t> getDword(const std::string& key,
                                          const std::string& valueName) const;
    bool deleteValue(const std::string& key, const std::string& valueName);

    // While held, changes are kept in memory only (and succeed); when the last burst ends,
    // the store is written once, whole and atomically, if anything changed.
    class Burst {
      public:
        explicit Burst(RegistryStore& store);
        ~Burst();
        Burst(const Burst&) = delete;
        Burst& operator=(const Burst&) = delete;

      private:
        RegistryStore& store_;
    };

    // How many times the file has been written since the store was loaded.
    int fileWrites() const;

    const std::filesystem::path& file() const { return file_; }

  private:
    struct Value {
        std::string name; // as first written
        std::string text; // a 32-bit value in decimal
        bool dword = false;
    };
    struct Key {
        std::string name;                    // as first written
        std::map<std::string, Value> values; // folded value name -> value
    };
    using Keys = std::map<std::string, Key>; // folded key name -> key

    void load();
    bool setValue(const std::string& key, const std::string& valueName, const std::string& text,
                  bool dword);
    const Value* find(const std::string& key, const std::string& valueName) const;
    bool save(const Keys& keys) const;
    // Makes `changed` the store's content: written now, or when the burst ends.
    bool commit(Keys changed);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    Keys keys_;
    int bursts_ = 0;
    bool unsaved_ = false;
    mutable int writes_ = 0;
};

} // namespace morvane::platform
