#pragma once
// The Qt Widgets front end: every form of the runtime becomes a real top-level window at its
// twips geometry (15 twips = 1 pixel), each control the matching widget placed absolutely in
// its container (so a control outside its frame is clipped, and an earlier control lies above
// a later one). Model changes are shown on the next round of the event loop; what the user
// does goes to the controls' user actions. Message boxes, the open-file dialog and the folder
// browser are real Qt dialogs; the runtime's timers and posted calls run from a 10 ms poll.
//
// Ending the program (ui::EndProgram) never crosses Qt: it is caught where Qt calls in, every
// loop is left, and exec() (or the modal call that was running) throws it again. A fault of the
// program itself (any other exception but a service's failure) ends it the same way.

#include "ui/runtime.h"

#include <memory>

class QWidget;

namespace morvane::ui::qt {

// Installs Qt's Chinese translations into the application, once, so that Qt's own dialogs and
// buttons speak Chinese; false when they are not installed on this system.
bool installChineseTranslations();

class QtFrontEnd : public FrontEnd {
  public:
    // A QApplication must exist. Sets a Chinese-capable default font (with fallbacks for the
    // characters it lacks) when one is installed, and Qt's Chinese translations.
    QtFrontEnd();
    ~QtFrontEnd() override;

    // Runs the application's event loop until the program ends; throws the EndProgram or the
    // fault that ended it.
    void exec();

    // Applies the model changes not shown yet.
    void syncNow();
    // The window of a loaded form (its menu bar above its client area), its client area, and
    // the widget of a control (nullptr when there is none).
    QWidget* window(Form& form);
    QWidget* client(Form& form);
    QWidget* widget(Control& control);

    void attach(Runtime& runtime) override;
    void formChanged(Form& form, Control* control) override;
    void formDestroyed(Form& form) override;
    void repaint(Form& form, Control* control) override;
    int textWidth(const std::string& text) override;
    void runMessageBox(MessageBox& box) override;
    void runModalForm(Form& form) override;
    std::vector<std::string> openFileDialog(const OpenFileRequest& request) override;
    std::optional<std::string> browseForFolder(const std::string& prompt) override;
    void printerDialog(const std::vector<std::string>& printers) override;
    void processEvents() override;
    Rect screen() override;
    std::optional<Rect> windowPlace(Form& form) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace morvane::ui::qt
