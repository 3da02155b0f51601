#pragma once
// A front end for the Qt scenario tests: windows drawn by Qt, dialogs answered by the scripted
// responder (an offscreen dialog would wait for a user forever). Shared by the app tests that
// run the real main window on the offscreen platform.

#include "app_harness.h"
#include "ui/qt/qt_front_end.h"
#include "ui/scripted.h"

#include <QApplication>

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
    void printerDialog(const std::vector<std::string>& printers) override {
        scripted_.printerDialog(printers);
    }
    void processEvents() override { qt_.processEvents(); }
    ui::Rect screen() override { return qt_.screen(); }
    std::optional<ui::Rect> windowPlace(ui::Form& form) override { return qt_.windowPlace(form); }

  private:
    ui::qt::QtFrontEnd& qt_;
    ui::ScriptedFrontEnd& scripted_;
};

// The program started with real Qt windows on the offscreen platform and scripted dialogs
// that let every box run.
class QtProgram {
  private:
    int argc_ = 1;
    char name_[16] = "app_qt_test";
    char* argv_[2] = {name_, nullptr};
    QApplication qapp_{argc_, argv_};

  public:
    QtProgram() : frontEnd(qt, dialogs), app({.frontEnd = &frontEnd}) {
        dialogs.letBoxesRun();
        app.start();
    }

    ui::qt::QtFrontEnd qt;
    ui::ScriptedFrontEnd dialogs;
    QtWindowsScriptedDialogs frontEnd;
    AppHarness app;
};

} // namespace morvane::app::testing
