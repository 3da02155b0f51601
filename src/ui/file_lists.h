#pragma once
// The lists that show the file system: the folder list and the file list.

#include "ui/control.h"

#include <string>
#include <vector>

namespace morvane::ui {

// The folder list of a folder: assigning its path runs Change.
class DirListBox : public Control {
  public:
    DirListBox(Form& form, std::string name, Control* container, Rect rect);
    const std::string& path();
    // Runs Change every time; a folder that does not exist is refused with PropertyError.
    void setPath(const std::string& nativePath);
    void onChange(Handler handler) { change_ = std::move(handler); }
    void refresh();
    void reset() override;

  private:
    std::string path_;
    Handler change_;
};

// The files of one folder matching a Windows-style pattern ("*.*", "*.dwg;*.dxf").
class FileListBox : public Control {
  public:
    FileListBox(Form& form, std::string name, Control* container, Rect rect);
    const std::string& path();
    // Re-reads the folder; a folder that does not exist is refused with PropertyError.
    void setPath(const std::string& nativePath);
    const std::string& pattern();
    void setPattern(const std::string& pattern); // re-reads the folder
    void refresh();                              // re-reads the folder
    int listCount();
    std::string list(int index); // the file name, without folder
    void reset() override;

  private:
    void reread();
    std::string path_;
    std::string pattern_ = "*.*";
    std::vector<std::string> files_;
};

} // namespace morvane::ui
