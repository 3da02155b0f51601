#pragma once
// The runtime that forms live in: the clock, timers, posted messages, message boxes, the
// common dialogs, and the front end that shows all of it (the Qt front end for a user, the
// scripted responder in tests).

#include "platform/clock.h"
#include "ui/form.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::ui {

// Ending the program at once (VB's End): unwinds to the composition root; no handler runs
// after it. Deliberately not a std::exception, so that error-ignoring code never swallows it.
struct EndProgram {
    int exitCode = 0;
};

// Message-box styles and results, with the values the Windows call uses.
namespace mb {
constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
              RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;
// The static text control of a box.
constexpr int TextControlId = 0xFFFF;
} // namespace mb

// A message box while it is open: its texts can change and code can press its buttons.
class MessageBox {
  public:
    MessageBox(std::string text, std::string title, int style);

    const std::string& title() const { return title_; }
    int style() const { return style_; }
    // mb::Critical, mb::Question, mb::Exclamation, mb::Information or 0.
    int icon() const { return style_ & 0xF0; }
    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // Button ids for the style, in order (for example 3, 4, 5 for Abort/Retry/Ignore).
    const std::vector<int>& buttons() const { return buttons_; }
    bool hasButton(int id) const;
    std::string buttonCaption(int id) const;
    // Sets the text of a control by id: a button, or mb::TextControlId for the text.
    bool setItemText(int id, const std::string& text);
    int defaultButton() const;
    // Presses a button (as a posted click does): the box closes with that id.
    bool press(int id);
    bool closed() const { return result_ != 0; }
    int result() const { return result_; }

    // Observers (the front end) learn of every change.
    void onChanged(std::function<void()> f) { changed_ = std::move(f); }

  private:
    std::string text_, title_;
    int style_;
    std::vector<int> buttons_;
    std::vector<std::string> captions_;
    int result_ = 0;
    std::function<void()> changed_;
};

// What the user answered in an open-file dialog.
struct OpenFileRequest {
    std::string title;
    std::string filter; // "CAD文件 (*.dwg)|*.dwg|..." as the common dialog takes it
    std::string initialFolder;
    bool multiSelect = false;
};

// What a form or a dialog needs from the toolkit. The runtime calls it; it never calls the
// program back except through controls' user actions.
class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // The runtime introduces itself once, when it is constructed.
    virtual void attach(Runtime& runtime) {}
    // A form is being destroyed; drop whatever shows it.
    virtual void formDestroyed(Form& form) {}
    // Repaints a control (nullptr: the whole form) at once, without processing input.
    virtual void repaint(Form& form, Control* control) {}
    // Width of a text in pixels in a list box's font. The default counts 7 pixels for an
    // ASCII character and 12 for any other, as the 9-point system font roughly measures.
    virtual int textWidth(const std::string& text);
    // A form was shown, hidden, changed, or one of its controls changed (nullptr: the form).
    virtual void formChanged(Form& form, Control* control) = 0;
    // Runs a modal loop for the open box until it is closed (by the user, or by code through
    // a timer); timers keep running meanwhile through Runtime::runDueTimers.
    virtual void runMessageBox(MessageBox& box) = 0;
    // Runs a modal loop until the form is hidden.
    virtual void runModalForm(Form& form) = 0;
    // Empty result: cancelled. Paths are native.
    virtual std::vector<std::string> openFileDialog(const OpenFileRequest& request) = 0;
    virtual std::optional<std::string> browseForFolder(const std::string& prompt) = 0;
    // The printer dialog with its default settings over these printers; modal, nothing is
    // read back.
    virtual void printerDialog(const std::vector<std::string>& printers) = 0;
    // Lets the toolkit process its own pending events (repaints, input) once.
    virtual void processEvents() = 0;
    // The screen's size in twips (for placing windows).
    virtual Rect screen() = 0;
    // Where the form's window stands on the screen now, in twips: its outer corner and size
    // (nullopt: the front end shows no window for it).
    virtual std::optional<Rect> windowPlace(Form& form) { return std::nullopt; }
};

class Runtime {
  public:
    Runtime(platform::Clock& clock, FrontEnd& frontEnd);
    ~Runtime();

    platform::Clock& clock() const { return clock_; }
    FrontEnd& frontEnd() const { return frontEnd_; }

    // The program's title (VB's App.Title): the title of a box that is given none.
    const std::string& appTitle() const { return appTitle_; }
    void setAppTitle(const std::string& title) { appTitle_ = title; }

    // VB's MsgBox: shows a box and returns the id of the button that closed it; an empty title
    // shows appTitle(). The callback runs when the box is activated, before the user sees it
    // (a hook may relabel it).
    int msgBox(const std::string& text, int style = mb::OkOnly, const std::string& title = "",
               const std::function<void(MessageBox&)>& onActivate = {});
    // The box open now, if any (the innermost one).
    MessageBox* openMessageBox() const;

    std::vector<std::string> openFileDialog(const OpenFileRequest& request);
    std::optional<std::string> browseForFolder(const std::string& prompt);
    void printerDialog(const std::vector<std::string>& printers);

    // Posts a call to run the next time events are processed.
    void post(Handler call);
    // Processes events once: the front end's own, posted calls, then due timers.
    void doEvents();
    // Posted calls, then due timers: one round of a modal loop, without the front end's own.
    void runPending();
    // Runs the timers due at the clock's current time (each at most once per call).
    void runDueTimers();
    // The earliest time at which a running timer fires next (-1: none).
    std::int64_t nextTimerDue() const;
    // Virtual clock only: advances to the next due timer and runs it; false when none runs.
    bool advanceToNextTimer();

    // Ends the program at once.
    [[noreturn]] void end(int exitCode = 0);
    // Stops for good what the program left behind (posted calls, timers), as an ending does,
    // without throwing: message boxes still show.
    void halt();

    // Registration of forms and timers, by the forms themselves.
    void registerForm(Form* form);
    void unregisterForm(Form* form);
    const std::vector<Form*>& forms() const { return forms_; }
    void registerTimer(Timer* timer);
    void unregisterTimer(Timer* timer);

  private:
    platform::Clock& clock_;
    FrontEnd& frontEnd_;
    std::vector<Form*> forms_;
    std::vector<Timer*> timers_;
    std::deque<Handler> posted_;
    std::vector<MessageBox*> boxes_;
    bool ended_ = false;
    std::string appTitle_ = "Morvane";
};

} // namespace morvane::ui
