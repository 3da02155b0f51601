#pragma once
// The OK run as a user starts it: the program started on the built-in hosts with the CAD
// server running, drawings written with the fixture builder into a job folder and listed, and
// what the user sees recorded on the way: the progress window's step texts, and at each
// sheet-count question ("确认页数") the frames the layout pass put on the run's frame layer.

#include "app_harness.h"

#include "app/form1.h"
#include "drawing/geometry.h"
#include "output/windows.h"
#include "platform/paths.h"
#include "support/dxf_builder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace morvane::runs::batch::testing {

namespace fs = std::filesystem;
using drawing::DxfBuilder;

// Forwards everything to the scripted responder and keeps every text the progress window's
// step label showed, in order.
class ProgressRecorder : public ui::FrontEnd {
  public:
    void forwardTo(ui::ScriptedFrontEnd& responder, ui::Runtime& runtime) {
        responder_ = &responder;
        responder.attach(runtime);
    }
    std::vector<std::string> stepTexts;
    // The progress window's two lines each time it came on the screen.
    struct ProgressShown {
        std::string drawingLine, overallLine;
    };
    std::vector<ProgressShown> progressShown;
    std::function<void(ui::Form&)> onChange;

    void formChanged(ui::Form& form, ui::Control* control) override {
        if (onChange)
            onChange(form);
        if (form.name() == "Form5" && control && control->name() == "Label1" &&
            (stepTexts.empty() || stepTexts.back() != control->caption()))
            stepTexts.push_back(control->caption());
        if (form.name() == "Form5" && !control && form.visible() != progressVisible_) {
            progressVisible_ = form.visible();
            if (progressVisible_)
                progressShown.push_back(
                    {form.find("Label1")->caption(), form.find("Label2")->caption()});
        }
        if (responder_)
            responder_->formChanged(form, control);
    }
    void runMessageBox(ui::MessageBox& box) override { responder_->runMessageBox(box); }
    void runModalForm(ui::Form& form) override { responder_->runModalForm(form); }
    std::vector<std::string> openFileDialog(const ui::OpenFileRequest& request) override {
        return responder_->openFileDialog(request);
    }
    std::optional<std::string> browseForFolder(const std::string& prompt) override {
        return responder_->browseForFolder(prompt);
    }
    void printerDialog(const std::vector<std::string>& printers) override {
        responder_->printerDialog(printers);
    }
    // The rounds in which the windows could repaint.
    int eventRounds = 0;
    void processEvents() override { ++eventRounds; }
    ui::Rect screen() override { return ui::Rect{0, 0, 1920 * 15, 1080 * 15}; }

  private:
    ui::ScriptedFrontEnd* responder_ = nullptr;
    bool progressVisible_ = false;
};

// A box in whole drawing units.
struct Frame {
    int x0, y0, x1, y1;
    auto operator<=>(const Frame&) const = default;
};

// What one layout pass showed at its sheet-count question.
struct PassSeen {
    std::string layout;
    std::vector<Frame> frames; // the run layer's entities of that layout, sorted
    std::string question;
    int elsewhere = 0; // run-layer entities in other spaces: a pass not taken back
};

struct RecorderHolder {
    ProgressRecorder recorder;
};

class RunHarness : private RecorderHolder, public app::testing::AppHarness {
  public:
    RunHarness() : AppHarness(app::testing::Options{.cadRunning = true, .frontEnd = &recorder}) {
        recorder.forwardTo(responder, runtime);
        start();
        responder.clearRecords(); // start-up's notices
        fs::create_directories(driveFile("job"));
    }

    std::vector<std::string>& stepTexts() { return recorder.stepTexts; }
    std::vector<ProgressRecorder::ProgressShown>& progressShown() { return recorder.progressShown; }
    int eventRounds() const { return recorder.eventRounds; }
    // Called with the form at every change of a window.
    void recorderWatch(std::function<void(ui::Form&)> onChange) {
        recorder.onChange = std::move(onChange);
    }

    // Writes a drawing into the job folder; its full path.
    std::string save(DxfBuilder& drawing, const std::string& name) {
        const fs::path path = driveFile("job") / name;
        drawing.save(path);
        return path.string();
    }
    // Lists drawings to plot (not the active drawing alone).
    void list(const std::vector<std::string>& paths) {
        form1().dqw.setValue(0);
        form1().List2.clear(); // start-up listed the template drawing
        for (const std::string& path : paths)
            form1().List2.addItem(path);
    }
    // The user empties the list ("清空") and adds the drawings of a folder ("添加目录") by the
    // kinds of file ticked.
    void listFolder(const fs::path& folder) {
        form1().Command13.userClick();
        responder.answerFolder(folder.string());
        form1().Command11.userClick();
    }
    // A drawing opened in the CAD program before the run, as the user left it.
    void openBeforeRun(const std::string& path) { server->application()->Documents()->Open(path); }

    // Asks the sheet count of every layout pass and notes, for each question, the frames on
    // the run's frame layer; the questions are confirmed.
    void watchPasses(int passes) {
        form1().pagecount1.setValue(1);
        for (int n = 0; n < passes; ++n)
            responder.expectBox([this](ui::MessageBox& box) { passes_.push_back(seen(box)); });
    }
    const std::vector<PassSeen>& passes() const { return passes_; }

    void pressOk() { form1().print.userClick(); }

    std::string frameLayer() { return form1().Text2.text(); }
    // The layers of an open drawing.
    std::vector<std::string> layers(const std::string& path) const {
        std::vector<std::string> names;
        for (const auto& layer : server->drawing(path)->layers)
            names.push_back(layer.name);
        return names;
    }
    int journalCount(const std::string& line) const {
        const auto& j = server->journal();
        return static_cast<int>(std::count(j.begin(), j.end(), line));
    }

  private:
    PassSeen seen(ui::MessageBox& box) {
        PassSeen pass;
        pass.question = box.text();
        cad::DocumentPtr active = server->application()->ActiveDocument();
        pass.layout = active->ActiveLayout()->Name();
        const hosts::cad::Document& model =
            *server->drawing(platform::joinPath(active->Path(), active->Name()));
        const std::string runLayer = frameLayer();
        const auto* space = model.blockByHandle(active->ActiveLayout()->Block()->ObjectID());
        for (const hosts::cad::Entity& entity : model.entities)
            if (entity.layer == runLayer && entity.owner != space->handle &&
                model.blockByHandle(entity.owner)->isLayout())
                ++pass.elsewhere;
            else if (entity.layer == runLayer && entity.owner == space->handle) {
                hosts::cad::Box b = hosts::cad::boundingBox(model, entity);
                pass.frames.push_back({int(std::lround(b.min.x)), int(std::lround(b.min.y)),
                                       int(std::lround(b.max.x)), int(std::lround(b.max.y))});
            }
        std::sort(pass.frames.begin(), pass.frames.end());
        return pass;
    }
    std::vector<PassSeen> passes_;
};

inline std::ostream& operator<<(std::ostream& os, const Frame& f) {
    return os << "(" << f.x0 << "," << f.y0 << " " << f.x1 << "," << f.y1 << ")";
}

} // namespace morvane::runs::batch::testing
