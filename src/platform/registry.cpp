/*
 * Keeps the store in memory as keys of values, under names folded to lower case, and mirrors it in
 * one file. The constructor fills the map from the file; a setter or deleteValue edits a copy of
 * the map and passes it to commit, which saves the copy before adopting it or, during a burst,
 * adopts it and leaves the writing to the last Burst's destructor. The mutex is not recursive:
 * setValue, deleteValue, the getters and Burst take it, while find, save and commit rely on their
 * caller holding it.
 */
#include "platform/registry.h"
#include "platform/text_case.h"

#include "platform/files.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

// The file holds one line per value: key, value name and value, separated by tabs, each with
// '\\', tab, CR and LF escaped, so that any text survives a round trip; a 32-bit value has a
// fourth field "dword" and its value in decimal.

namespace morvane::platform {

namespace {

const char* const DwordField = "dword";

// The backslash must be escaped too: a backslash followed by the letter t in a value would
// otherwise read back as a tab.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing after it to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

// Splits before unescaping, because only a raw tab separates fields; an escaped one must not
// split.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(unescape(field));
    // getline yields no field after a final tab, so a line holding key, name and an empty string
    // would give two fields and be skipped by load.
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

} // namespace

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

void RegistryStore::load() {
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        auto fields = splitTabs(line);
        const bool dword = fields.size() == 4 && fields[3] == DwordField;
        if (fields.size() != 3 && !dword)
            continue;
        Key& key = keys_[asciiLower(fields[0])];
        // The first line of a key fixes its spelling; later lines that differ only in case join
        // the same key.
        if (key.name.empty())
            key.name = fields[0];
        key.values[asciiLower(fields[1])] = Value{fields[1], fields[2], dword};
    }
}

bool RegistryStore::save(const Keys& keys) const {
    std::string text;
    for (const auto& [folded, key] : keys)
        for (const auto& [foldedName, value] : key.values)
            text += escape(key.name) + '\t' + escape(value.name) + '\t' + escape(value.text) +
                    (value.dword ? std::string("\t") + DwordField : std::string()) + '\n';
    std::error_code ec;
    // With the error code overload a failure here does not throw; the result of the write below
    // decides.
    std::filesystem::create_directories(file_.parent_path(), ec);
    ++writes_;
    return writeFileAtomically(file_, text);
}

bool RegistryStore::commit(Keys changed) {
    if (bursts_ > 0) {
        keys_ = std::move(changed);
        unsaved_ = true;
        return true;
    }
    // Saved before it is adopted: if the write fails, keys_ keeps its old content, so repeating
    // the same set tries again instead of finding the value already there.
    if (!save(changed))
        return false;
    keys_ = std::move(changed);
    return true;
}

// The lock is held only while counting, not for the burst's lifetime, so setters can run
// meanwhile, and changes from other threads are deferred as well.
RegistryStore::Burst::Burst(RegistryStore& store) : store_(store) {
    std::lock_guard lock(store_.mutex_);
    ++store_.bursts_;
}

RegistryStore::Burst::~Burst() {
    std::lock_guard lock(store_.mutex_);
    // Bursts nest: with two held, ending the inner one brings the count from 2 to 1 and writes
    // nothing.
    if (--store_.bursts_ > 0 || !store_.unsaved_)
        return;
    store_.unsaved_ = false;
    store_.save(store_.keys_);
}

int RegistryStore::fileWrites() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

bool RegistryStore::setString(const std::string& key, const std::string& valueName,
                              const std::string& value) {
    return setValue(key, valueName, value, false);
}

bool RegistryStore::setDword(const std::string& key, const std::string& valueName,
                             std::uint32_t value) {
    return setValue(key, valueName, std::to_string(value), true);
}

bool RegistryStore::setValue(const std::string& key, const std::string& valueName,
                             const std::string& value, bool dword) {
    std::lock_guard lock(mutex_);
    // The type is compared as well as the text, since the string "5" and the 32-bit value 5 are
    // both stored as "5".
    if (auto k = keys_.find(asciiLower(key)); k != keys_.end())
        if (auto v = k->second.values.find(asciiLower(valueName));
            v != k->second.values.end() && v->second.text == value && v->second.dword == dword)
            return true;
    Keys changed = keys_;
    Key& entry = changed[asciiLower(key)];
    if (entry.name.empty())
        entry.name = key;
    Value& stored = entry.values[asciiLower(valueName)];
    // Overwriting replaces text and type but keeps the spelling of the name first used.
    if (stored.name.empty())
        stored.name = valueName;
    stored.text = value;
    stored.dword = dword;
    return commit(std::move(changed));
}

// The pointer leads into keys_, which commit replaces, so it may be used only while the caller
// still holds the lock.
const RegistryStore::Value* RegistryStore::find(const std::string& key,
                                                const std::string& valueName) const {
    auto k = keys_.find(asciiLower(key));
    if (k == keys_.end())
        return nullptr;
    auto v = k->second.values.find(asciiLower(valueName));
    return v == k->second.values.end() ? nullptr : &v->second;
}

std::optional<std::string> RegistryStore::getString(const std::string& key,
                                                    const std::string& valueName) const {
    std::lock_guard lock(mutex_);
    const Value* value = find(key, valueName);
    if (value == nullptr || value->dword)
        return std::nullopt;
    return value->text;
}

std::optional<std::uint32_t> RegistryStore::getDword(const std::string& key,
                                                     const std::string& valueName) const {
    std::lock_guard lock(mutex_);
    const Value* value = find(key, valueName);
    if (value == nullptr || !value->dword)
        return std::nullopt;
    std::uint32_t number = 0;
    const char* end = value->text.data() + value->text.size();
    auto [at, error] = std::from_chars(value->text.data(), end, number);
    // The text may come from the file, so all of it must be a number in range: "12x" stops before
    // the end, and 4294967296 does not fit 32 bits.
    if (error != std::errc() || at != end)
        return std::nullopt;
    return number;
}

bool RegistryStore::deleteValue(const std::string& key, const std::string& valueName) {
    std::lock_guard lock(mutex_);
    auto k = keys_.find(asciiLower(key));
    if (k == keys_.end() || !k->second.values.count(asciiLower(valueName)))
        return false;
    Keys changed = keys_;
    auto& values = changed[asciiLower(key)].values;
    values.erase(asciiLower(valueName));
    // A key without values would get no line in the file, so it is dropped here to keep memory
    // equal to what a reload gives.
    if (values.empty())
        changed.erase(asciiLower(key));
    return commit(std::move(changed));
}

} // namespace morvane::platform
