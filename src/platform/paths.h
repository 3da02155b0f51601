#pragma once
// The path rules of the program. Paths inside the program are native ('/' separates); the
// fixed Windows locations are mapped through Drive before they get here.

#include <filesystem>
#include <string>

namespace morvane::platform {

// "/jobs/a/A1.pdf" -> "/jobs/a/" (with its final separator); "" when there is no separator.
std::string folderPart(const std::string& path);
// "/jobs/a/A1.pdf" -> "A1.pdf"; the whole text when there is no separator.
std::string fileName(const std::string& path);
// The file name less its extension: "A1.tar.pdf" -> "A1.tar"; a name without a dot, or whose
// only dot leads (".profile"), is returned whole. Works on a path's last part only.
std::string stripExtension(const std::string& path);
// The extension with its dot, lower case: "PLAN.DWG" -> ".dwg"; "" when there is none.
std::string extensionLower(const std::string& path);
// Folder and name joined by one separator, none added when the folder already ends in one
// (a root such as "/"); an empty folder gives the name alone.
std::string joinPath(const std::string& folder, const std::string& name);

// The program folder: the folder of the running executable, unless a test set another.
std::filesystem::path programFolder();
void setProgramFolder(const std::filesystem::path& folder);

} // namespace morvane::platform
