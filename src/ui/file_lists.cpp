#include "ui/file_lists.h"

#include "internal/list_index.h"
#include "platform/files.h"

#include <filesystem>
#include <system_error>

namespace morvane::ui {

// ---- DirListBox

namespace {

void requireFolder(const std::string& nativePath) {
    std::error_code ec;
    if (!std::filesystem::is_directory(nativePath, ec))
        throw PropertyError("path not found: " + nativePath);
}

} // namespace

DirListBox::DirListBox(Form& form, std::string name, Control* container, Rect rect)
    : Control(form, std::move(name), ControlKind::DirListBox, container, rect, "") {}

const std::string& DirListBox::path() {
    touch();
    return path_;
}

void DirListBox::setPath(const std::string& nativePath) {
    touch();
    requireFolder(nativePath);
    path_ = nativePath;
    changed();
    fire(change_);
}

void DirListBox::refresh() {
    touch();
    changed();
}

void DirListBox::reset() {
    Control::reset();
    path_.clear();
}

// ---- FileListBox

FileListBox::FileListBox(Form& form, std::string name, Control* container, Rect rect)
    : Control(form, std::move(name), ControlKind::FileListBox, container, rect, "") {}

const std::string& FileListBox::path() {
    touch();
    return path_;
}

void FileListBox::setPath(const std::string& nativePath) {
    touch();
    requireFolder(nativePath);
    path_ = nativePath;
    reread();
}

const std::string& FileListBox::pattern() {
    touch();
    return pattern_;
}

void FileListBox::setPattern(const std::string& pattern) {
    touch();
    pattern_ = pattern;
    reread();
}

void FileListBox::refresh() {
    touch();
    reread();
}

int FileListBox::listCount() {
    touch();
    return static_cast<int>(files_.size());
}

std::string FileListBox::list(int index) {
    touch();
    checkIndex(index, listCount());
    return files_[index];
}

void FileListBox::reread() {
    // A folder that has gone lists nothing.
    files_ = path_.empty() ? std::vector<std::string>{} : platform::listFiles(path_, pattern_);
    changed();
}

void FileListBox::reset() {
    Control::reset();
    path_.clear();
    pattern_ = "*.*";
    files_.clear();
}

} // namespace morvane::ui
