#pragma once
// A front end for the Qt scenario tests: windows drawn by Qt, dialogs answered by the scripted
// responder (an offscreen dialog would wait for a user forever). Shared by the app tests that
// run the real main window on the offscreen platform.

#include "ui/qt/qt_front_end.h"
#include "ui/scripted.h"

namespace morvane::app::testing {

class QtWindowsScriptedDialogs : public ui::FrontEnd {
  public:
    QtWindowsScriptedDialogs(ui::qt::QtFrontEnd& qt, ui::ScriptedFrontEnd& scripted)
        : qt_(qt), scripted_(scripted) {}
    void attach(ui::Runtime& runtime) override {
        qt_.attach(runtime);
        scripted_.attach(runtime);
    }
    void formDestroyed(ui::Form& form) override { qt_.formDestroyed(form); }
    void repaint(ui::Form& form, ui::Control* control) override { qt_.repaint(form, control); }
    int textWidth(const std::string& text) override { return qt_.textWidth(text); }
    void formChanged(ui::Form& form, ui::Control* control) override {
        qt_.formChanged(form, control);
    }
    void runMessageBox(ui::MessageBox& box) override { scripted_.runMessageBox(box); }
    void runModalForm(ui::Form& form) override { scripted_.runModalForm(form); }
    std::vector<std::string> openFileDialog(const ui::OpenFileRequest& request) override {
        return scripted_.openFileDialog(request);
    }
    std::optional<std::string> browseForFolder(const std::string& prompt) override {
        return scripted_.browseForFolder(prompt);
    }
    void processEvents() override { qt_.processEvents(); }
    ui::Rect screen() override { return qt_.screen(); }

  private:
    ui::qt::QtFrontEnd& qt_;
    ui::ScriptedFrontEnd& scripted_;
};

} // namespace morvane::app::testing
