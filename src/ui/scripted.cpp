/*
 * Plays a prepared user for the UI runtime: box, file and folder dialogs each take the front entry
 * of their own queue, or a default when it is empty, and add a record. Message boxes are the
 * involved case: runMessageBox() writes the record first and keeps it current through a change
 * callback, while a press, a script or the running clock closes the box. Modal form scripts are
 * looked up by name and stay in place for later showings. Until attach() is called there is no
 * clock, so times read 0 and waiting gives up at once.
 */
#include "ui/scripted.h"

namespace morvane::ui {

void ScriptedFrontEnd::expectBox(int answerId) {
    boxAnswers_.push_back({BoxAnswer::Kind::Press, answerId, {}});
}

void ScriptedFrontEnd::expectBoxRuns() {
    boxAnswers_.push_back({BoxAnswer::Kind::Run, 0, {}});
}

void ScriptedFrontEnd::expectBox(BoxScript script) {
    boxAnswers_.push_back({BoxAnswer::Kind::Script, 0, std::move(script)});
}

void ScriptedFrontEnd::answerOpenFile(std::vector<std::string> paths) {
    fileAnswers_.push_back(std::move(paths));
}

void ScriptedFrontEnd::answerFolder(std::optional<std::string> folder) {
    folderAnswers_.push_back(std::move(folder));
}

void ScriptedFrontEnd::onModal(const std::string& formName, FormScript script) {
    modalScripts_[formName] = std::move(script);
}

std::vector<std::string> ScriptedFrontEnd::boxTexts() const {
    std::vector<std::string> texts;
    for (const BoxRecord& box : boxes_)
        texts.push_back(box.text);
    return texts;
}

void ScriptedFrontEnd::clearRecords() {
    boxes_.clear();
    fileDialogs_.clear();
    folderDialogs_.clear();
    printerDialogs_.clear();
    modalForms_.clear();
    problems_.clear();
}

std::int64_t ScriptedFrontEnd::now() const {
    return runtime_ != nullptr ? runtime_->clock().tickCount() : 0;
}

void ScriptedFrontEnd::runMessageBox(MessageBox& box) {
    // Nested boxes (a timer opening one) append records, so keep an index, not a reference.
    const std::size_t index = boxes_.size();
    BoxRecord record;
    record.style = box.style();
    record.title = box.title();
    record.text = box.text();
    record.texts.push_back(box.text());
    for (int id : box.buttons())
        record.buttons[id] = box.buttonCaption(id);
    record.shownAt = now();
    boxes_.push_back(std::move(record));

    bool byResponder = false;
    std::int64_t lastChange = now();
    // Keeps the record current while the box is open. byResponder is read at the moment of
    // closing, so a path below that presses a button itself sets it first; otherwise the close
    // would be recorded as closedByItself.
    box.onChanged([this, index, &box, &byResponder, &lastChange] {
        lastChange = now();
        BoxRecord& r = boxes_[index];
        if (r.texts.back() != box.text())
            r.texts.push_back(box.text());
        if (box.closed() && r.answer == 0) {
            r.answer = box.result();
            r.lastText = box.text();
            r.closedAt = now();
            r.closedByItself = !byResponder;
        }
    });

    BoxAnswer answer{letRun_ ? BoxAnswer::Kind::Run : BoxAnswer::Kind::Press, 0, {}};
    bool queued = !boxAnswers_.empty();
    if (queued) {
        // Taken off the queue before it is played, so a box opened while this one is up gets the
        // next answer.
        answer = std::move(boxAnswers_.front());
        boxAnswers_.pop_front();
    }
    switch (answer.kind) {
    case BoxAnswer::Kind::Press:
        byResponder = true;
        pressOrDefault(box, queued ? answer.id : box.defaultButton());
        break;
    case BoxAnswer::Kind::Run:
        if (!runUntilClosed(box, lastChange)) {
            if (queued)
                problems_.push_back("the box did not close by itself: " + box.text());
            byResponder = true;
            box.press(box.defaultButton());
        }
        break;
    case BoxAnswer::Kind::Script:
        byResponder = true;
        answer.script(box);
        if (!box.closed())
            box.press(box.defaultButton());
        break;
    }
    // The callback refers to locals of this call, so it has to be removed before they go out of
    // scope.
    box.onChanged({});
}

void ScriptedFrontEnd::pressOrDefault(MessageBox& box, int id) {
    if (box.press(id))
        return;
    problems_.push_back("the box has no button " + std::to_string(id) + ": " + box.text());
    box.press(box.defaultButton());
}

// lastChange refers to the caller's variable, which the change callback moves while timers run, so
// a change to the box restarts the idle limit. With the last change at 2000 and a limit of 10000,
// a timer due at 12000 still runs, while one due at 12001 ends the wait.
bool ScriptedFrontEnd::runUntilClosed(MessageBox& box, const std::int64_t& lastChange) {
    if (runtime_ == nullptr)
        return false;
    for (int step = 0; step < maxRunSteps_; ++step) {
        runtime_->runPending();
        if (box.closed())
            break;
        std::int64_t next = runtime_->nextTimerDue();
        if (next < 0 || next - lastChange > idleLimitMs_)
            break;
        runtime_->advanceToNextTimer();
    }
    return box.closed();
}

void ScriptedFrontEnd::runModalForm(Form& form) {
    modalForms_.push_back(form.name());
    auto script = modalScripts_.find(form.name());
    if (script != modalScripts_.end() && script->second) {
        // Called through a copy, since the script may itself call onModal() for this form and
        // replace the stored function while it is running.
        FormScript call = script->second;
        call(form);
    }
    if (form.visible())
        form.hide();
}

std::vector<std::string> ScriptedFrontEnd::openFileDialog(const OpenFileRequest& request) {
    std::vector<std::string> answer;
    if (!fileAnswers_.empty()) {
        answer = std::move(fileAnswers_.front());
        fileAnswers_.pop_front();
    }
    fileDialogs_.push_back({request, answer});
    return answer;
}

std::optional<std::string> ScriptedFrontEnd::browseForFolder(const std::string& prompt) {
    std::optional<std::string> answer;
    if (!folderAnswers_.empty()) {
        answer = std::move(folderAnswers_.front());
        folderAnswers_.pop_front();
    }
    folderDialogs_.push_back({prompt, answer});
    return answer;
}

void ScriptedFrontEnd::printerDialog(const std::vector<std::string>& printers) {
    printerDialogs_.push_back(printers);
}

} // namespace morvane::ui
