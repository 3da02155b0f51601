// The drawing check: every listed drawing is opened in the CAD program and must show entities;
// a drawing that stays empty is put to the user, who retries, skips it (unticked) or stops.
// Only the drawings the check opened itself are closed again, without saving.
#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "cad/running_objects.h"
#include "platform/clock.h"
#include "ui/runtime.h"

#include <algorithm>
#include <filesystem>

namespace morvane::app {

namespace {

constexpr int AttemptsBeforeQuestion = 10;
constexpr int AttemptsAfterRetry = 2;

std::string normalPath(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

// The open drawing of that path; nullptr when it is not open (or cannot be read).
cad::DocumentPtr openDrawing(cad::Application& app, const std::string& file) {
    std::string wanted = normalPath(file);
    cad::DocumentsPtr documents = valueOr([&] { return app.Documents(); }, cad::DocumentsPtr());
    int count = valueOr([&] { return need(documents).Count(); }, 0);
    for (int i = 0; i < count; ++i) {
        cad::DocumentPtr document = valueOr([&] { return documents->Item(i); }, cad::DocumentPtr());
        if (valueOr([&] { return normalPath(fullName(need(document))) == wanted; }, false))
            return document;
    }
    return nullptr;
}

// The full names of the drawings open now; none when the CAD program is not running.
std::vector<std::string> openDrawingNames() {
    std::vector<std::string> names;
    skip([&] {
        cad::DocumentsPtr documents = cad::RunningObjects::GetObject(CadProgId)->Documents();
        for (int i = 0; i < documents->Count(); ++i)
            skip([&] {
                cad::DocumentPtr document = documents->Item(i);
                names.push_back(normalPath(fullName(*document)));
            });
    });
    return names;
}

// The entities of every space of the drawing; 0 when it is not open or cannot be counted.
// A set of the same name left behind is replaced, so that it cannot fail every attempt.
int entityCount(cad::Application& app, const std::string& file) {
    cad::DocumentPtr document = openDrawing(app, file);
    if (!document)
        return 0;
    cad::SelectionSetsPtr sets =
        valueOr([&] { return document->SelectionSets(); }, cad::SelectionSetsPtr());
    if (!sets)
        return 0;
    skip([&] { sets->Item("ObjSS")->Delete(); });
    cad::SelectionSetPtr set = valueOr([&] { return sets->Add("ObjSS"); }, cad::SelectionSetPtr());
    if (!set)
        return 0;
    int count = valueOr(
        [&] {
            set->Select(cad::acSelectionSetAll);
            return set->Count();
        },
        0);
    skip([&] { set->Delete(); });
    return count;
}

std::string emptyDrawingQuestion(const std::string& file) {
    return "文件：" + file + "\r\n\r\n处理建议：\r\n\r\n" +
           "1.因为字体原因请手工干预完全打开CAD文件后点击 《重试》;CAD已经打开，点击《重试》" +
           "\r\n\r\n" +
           "2.非字体原因请手工干预打开CAD文件后点击 《忽略》；如CAD一点没有打开，也无其他提示，" +
           "点《忽略》" + "\r\n\r\n" + "3.退出程序请点击 《终止》";
}

} // namespace

void Form1::Command14_Click() {
    ui::Runtime& runtime = program.runtime();
    const std::vector<std::string> openBefore = openDrawingNames();
    auto openedByCheck = [&](const std::string& file) {
        return std::find(openBefore.begin(), openBefore.end(), normalPath(file)) ==
               openBefore.end();
    };
    auto closeIfOpenedByCheck = [&](cad::Application& app, const std::string& file) {
        if (!openedByCheck(file))
            return;
        if (cad::DocumentPtr document = openDrawing(app, file))
            skip([&] { document->Close(false, file); });
    };
    // The application of the last successful attach.
    cad::ApplicationPtr app;
    auto attach = [&] {
        for (;;) {
            app = valueOr([] { return cad::RunningObjects::GetObject(CadProgId); },
                          cad::ApplicationPtr());
            if (app && valueOr(
                           [&] {
                               app->SetVisible(true);
                               return true;
                           },
                           false))
                return;
            ShowWaitNotice();
            ShowWaitNotice();
        }
    };

    skip([&] { List2.setListIndex(0); });
    const int total = List2.listCount();
    int attempts = 0;
    bool nextEntryStartsAfresh = true;
    for (int n = 0; n < total; ++n) {
        if (nextEntryStartsAfresh)
            attempts = 0;
        nextEntryStartsAfresh = true;
        skip([&] { List2.setListIndex(n); });
        std::string file = valueOr([&] { return List2.list(n); }, std::string());
        int requests = exitproc(program, "acad.exe") ? 5 : 1;
        for (int r = 0; r < requests; ++r)
            skip([&] { shellOpen(program, file); });

        bool skipped = false;
        for (;;) {
            attach();
            if (entityCount(*app, file) > 0)
                break;
            attempts += 1;
            program.clock().sleep(1000);
            if (attempts < AttemptsBeforeQuestion)
                continue;
            int answer = runtime.msgBox(
                emptyDrawingQuestion(file),
                ui::mb::AbortRetryIgnore | ui::mb::Information | ui::mb::DefaultButton2, "Fennory");
            if (answer == ui::mb::IdRetry) {
                attempts = AttemptsAfterRetry;
                continue;
            }
            if (answer == ui::mb::IdIgnore) {
                skip([&] { List2.setSelected(n, false); });
                if (n == total - 1)
                    return;
                // The next drawing goes on with the attempts counted so far.
                nextEntryStartsAfresh = false;
                skipped = true;
                break;
            }
            return; // Abort
        }
        if (!skipped)
            closeIfOpenedByCheck(*app, file);
    }
    // Skipped drawings that did open in the end.
    if (app)
        for (int n = 0; n < total; ++n)
            closeIfOpenedByCheck(*app, valueOr([&] { return List2.list(n); }, std::string()));
    runtime.msgBox("所选CAD文件全部校验完毕，请开始打印&PDF", ui::mb::OkOnly, ProgramTitle);
    show();
}

} // namespace morvane::app
