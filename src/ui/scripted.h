#pragma once
// The scripted responder: the front end of the tests. It plays the user in front of message
// boxes, common dialogs and modal forms, answering from scripts the test sets up beforehand,
// and records everything it was shown, so that a test can check what a user would have seen.
//
//     platform::VirtualClock clock;
//     ui::ScriptedFrontEnd responder;
//     ui::Runtime runtime(clock, responder);
//     responder.expectBox(ui::mb::IdYes);          // the next box: press "是"
//     responder.expectBoxRuns();                   // the one after: wait until it closes itself
//     responder.answerOpenFile({"/tmp/a.dxf"});    // the next open-file dialog
//     responder.onModal("Form4", [](ui::Form& f) { /* tick things, press OK */ });
//     ... drive the program ...
//     EXPECT_EQ(responder.boxes().at(0).text, "请选择目录");
//     EXPECT_EQ(responder.boxes().at(0).answer, ui::mb::IdOk);
//
// Message boxes without a queued answer get their default button at once, unless
// letBoxesRun() is on. Open-file dialogs and folder browsers without a queued answer are
// cancelled. A modal form without a script is hidden at once (as if closed).

#include "ui/runtime.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvane::ui {

// One message box as the responder saw it.
struct BoxRecord {
    int style = 0;
    std::string title;
    std::string text;                   // when shown (after the activation hook ran)
    std::vector<std::string> texts;     // every text it showed, in order, `text` first
    std::string lastText;               // the text just before it closed
    std::map<int, std::string> buttons; // id -> caption when shown
    int answer = 0;                     // the id of the button that closed it
    bool closedByItself = false;        // code (a timer) pressed the button, not the responder
    std::int64_t shownAt = 0;           // clock ticks (ms) when shown and when closed
    std::int64_t closedAt = 0;
};

struct FileDialogRecord {
    OpenFileRequest request;
    std::vector<std::string> answer; // empty: cancelled
};

struct FolderDialogRecord {
    std::string prompt;
    std::optional<std::string> answer; // nullopt: cancelled
};

class ScriptedFrontEnd : public FrontEnd {
  public:
    // A script that acts on the open box (reads it, presses a button). A box it leaves open
    // gets its default button.
    using BoxScript = std::function<void(MessageBox&)>;
    using FormScript = std::function<void(Form&)>;

    // ---- Answers, used in the order they were queued

    // The next box is answered with this button id. A box without that button is recorded in
    // problems() and answered with its default button.
    void expectBox(int answerId);
    // The next box is left alone: the virtual clock advances from timer to timer (timers and
    // posted calls run) until code closes it. The responder gives up when the box has not
    // changed (text or captions) for idleLimitMs() of virtual time, or after maxRunSteps()
    // timer steps; a box still open then is recorded in problems() and answered with its
    // default button.
    void expectBoxRuns();
    // The next box is handed to a script.
    void expectBox(BoxScript script);
    // Boxes without a queued answer run by themselves as with expectBoxRuns() (off: they get
    // their default button at once). A box that no timer drives gets its default button when
    // the idle limit is reached (at once when no timer runs), without a problem being recorded:
    // a plain notice is read for a while and confirmed while other timers go on.
    void letBoxesRun(bool on = true) { letRun_ = on; }
    void setMaxRunSteps(int steps) { maxRunSteps_ = steps; }
    int maxRunSteps() const { return maxRunSteps_; }
    void setIdleLimitMs(std::int64_t ms) { idleLimitMs_ = ms; }
    std::int64_t idleLimitMs() const { return idleLimitMs_; }
    // Queued box answers not used yet.
    std::size_t pendingBoxAnswers() const { return boxAnswers_.size(); }

    // The next open-file dialog returns these native paths (empty: cancel).
    void answerOpenFile(std::vector<std::string> paths);
    // The next folder browser returns this folder (nullopt: cancel).
    void answerFolder(std::optional<std::string> folder);

    // Every modal showing of the form of that name runs the script; when the script leaves the
    // form visible, the responder hides it (the modal loop then ends).
    void onModal(const std::string& formName, FormScript script);

    // ---- What was shown

    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    // The texts of all boxes when shown, in order (handy for EXPECT_THAT ... ElementsAre).
    std::vector<std::string> boxTexts() const;
    const std::vector<FileDialogRecord>& fileDialogs() const { return fileDialogs_; }
    const std::vector<FolderDialogRecord>& folderDialogs() const { return folderDialogs_; }
    // The printers each printer dialog offered, one entry per dialog (closed with OK).
    const std::vector<std::vector<std::string>>& printerDialogs() const { return printerDialogs_; }
    // Names of the forms shown modally, in order.
    const std::vector<std::string>& modalForms() const { return modalForms_; }
    // Scripted answers that did not fit (a missing button, a box that did not close itself).
    const std::vector<std::string>& problems() const { return problems_; }
    // Forgets every record (not the queued answers).
    void clearRecords();

    // ---- FrontEnd
    void attach(Runtime& runtime) override { runtime_ = &runtime; }
    void formChanged(Form& form, Control* control) override {}
    void runMessageBox(MessageBox& box) override;
    void runModalForm(Form& form) override;
    std::vector<std::string> openFileDialog(const OpenFileRequest& request) override;
    std::optional<std::string> browseForFolder(const std::string& prompt) override;
    void printerDialog(const std::vector<std::string>& printers) override;
    void processEvents() override {}
    Rect screen() override { return Rect{0, 0, 1920 * 15, 1080 * 15}; }

  private:
    struct BoxAnswer {
        enum class Kind { Press, Run, Script } kind;
        int id = 0;
        BoxScript script;
    };
    // Lets timers run until the box closes; false when it is still open.
    bool runUntilClosed(MessageBox& box, const std::int64_t& lastChange);
    void pressOrDefault(MessageBox& box, int id);
    std::int64_t now() const;

    Runtime* runtime_ = nullptr;
    bool letRun_ = false;
    int maxRunSteps_ = 10000;
    std::int64_t idleLimitMs_ = 10000;
    std::deque<BoxAnswer> boxAnswers_;
    std::deque<std::vector<std::string>> fileAnswers_;
    std::deque<std::optional<std::string>> folderAnswers_;
    std::map<std::string, FormScript> modalScripts_;
    std::vector<BoxRecord> boxes_;
    std::vector<FileDialogRecord> fileDialogs_;
    std::vector<FolderDialogRecord> folderDialogs_;
    std::vector<std::vector<std::string>> printerDialogs_;
    std::vector<std::string> modalForms_;
    std::vector<std::string> problems_;
};

} // namespace morvane::ui
