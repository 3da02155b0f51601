#pragma once
// Folder listing with Windows-style patterns, and the text files of the program, which are in
// the Chinese ANSI code page (GBK) while strings inside the program are UTF-8.

#include <filesystem>
#include <functional>
#include <iconv.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::platform {

// Windows-style pattern: "*" and "?", case-insensitive; several patterns joined by ';'.
// "*.*" matches every name, with or without an extension.
bool matchesPattern(const std::string& name, const std::string& pattern);
// Names (not paths) of the regular files in `folder` matching `pattern`, hidden files (a
// leading '.') excluded, sorted case-insensitively as a Windows list shows them.
std::vector<std::string> listFiles(const std::filesystem::path& folder, const std::string& pattern);
// Names of the subfolders, hidden ones excluded, same order; links to folders are not listed.
std::vector<std::string> listFolders(const std::filesystem::path& folder);

// One pass of an open conversion; a character that does not convert becomes `replacement`
// (a whole UTF-8 sequence at once when `fromUtf8`) and the pass goes on after it.
std::string convertWith(iconv_t cd, std::string_view input, std::string_view replacement,
                        bool fromUtf8 = false);
std::string utf8ToGbk(const std::string& utf8);
std::string gbkToUtf8(const std::string& gbk);
// Whether GBK holds `utf8` exactly: every character has a GBK form that reads back the same.
bool gbkHolds(const std::string& utf8);
// Whole-file reads and writes of text in GBK; nullopt / false on failure.
std::optional<std::string> readGbkFile(const std::filesystem::path& file);
// Written safely: a temporary file beside it, then a rename, so a failed write keeps the old.
bool writeGbkFile(const std::filesystem::path& file, const std::string& utf8);
bool appendGbkFile(const std::filesystem::path& file, const std::string& utf8);
bool writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);
// The safe write itself, for a writer that needs a file name: `write` fills a new file beside
// `file` (true when it succeeded), which then replaces `file` by a rename. A failed write
// leaves the old file and no temporary behind.
bool replaceFileWith(const std::filesystem::path& file,
                     const std::function<bool(const std::filesystem::path& temporary)>& write);

} // namespace morvane::platform
