// The external-reference title-block preparation. The backup is written first and never over
// an earlier one, so the original title block survives any number of preparations; without a
// backup nothing is changed. Only the document of the chosen path is exploded and saved.
#include "titleblocks/xref_prep.h"

#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "cad/running_objects.h"
#include "platform/platform.h"
#include "titleblocks/listed_drawing.h"
#include "ui/runtime.h"

#include <filesystem>

namespace morvane::titleblocks {

using app::need;
using app::skip;
using app::valueOr;

namespace {

namespace fs = std::filesystem;

// How long the chosen drawing may take to open.
constexpr int DrawingChecks = 30;
constexpr int DrawingCheckMs = 2000;
// Backup names tried beside the drawing before giving up.
constexpr int BackupNames = 1000;

const char* const ExplodeAll = "_ai_selall\rX\r";

} // namespace

test::test(app::Program& program)
    : ui::Form(program.runtime(), "test", app::ProgramTitle, ui::Rect{0, 0, 8730, 2175}),
      program(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    Label1.setDesignLook(ui::color::ButtonText, ui::Font{.bold = true});
    Command1.onClick([this] { Command1_Click(); });
    Command2.onClick([this] { Command2_Click(); });
    Command3.onClick([this] { Command3_Click(); });
}

void test::Load() {
    app::centreOn(*this, program.form1());
}

std::optional<std::string> test::backupName(const std::string& path, int attempt) {
    if (path.size() < 4)
        return std::nullopt;
    std::string suffix = attempt <= 1 ? "-Back" : "-Back" + std::to_string(attempt);
    return path.substr(0, path.size() - 4) + suffix + ".dwg";
}

void test::Command1_Click() {
    ui::OpenFileRequest request;
    request.filter = "图框外部参照文件（*.dwg)|*.dwg";
    request.initialFolder = program.platform().drive.toNative("C:\\Program Files\\").string();
    request.multiSelect = true;
    std::vector<std::string> chosen = runtime().openFileDialog(request);
    if (chosen.size() != 1) {
        runtime().msgBox("只能选择一个文件，请重新选择", ui::mb::OkOnly, app::ProgramTitle);
        return;
    }
    Text1.setText(chosen.front());
}

void test::Command3_Click() {
    program.form1().wbcz.setValue(0);
    hide();
}

// A copy of the drawing under the first backup name not yet taken; nothing when none could be
// written.
std::optional<std::string> test::writeBackup(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    for (int attempt = 1; attempt <= BackupNames; ++attempt) {
        std::optional<std::string> name = backupName(path, attempt);
        if (!name)
            return std::nullopt;
        if (fs::exists(*name, error))
            continue;
        // Never over an existing file, even one that appeared just now.
        if (fs::copy_file(path, *name, fs::copy_options::none, error))
            return name;
        return std::nullopt;
    }
    return std::nullopt;
}

void test::Command2_Click() {
    app::Form1& f = program.form1();
    hide();
    const std::string path = Text1.text();
    std::optional<std::string> backup = writeBackup(path);
    if (!backup) {
        runtime().msgBox("无法备份图框文件：" + path + "\r\n\r\n图框文件没有处理，保持原样。",
                         ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
        return;
    }
    app::shellOpen(program, path);
    skip([&] { f.setWindowState(ui::WindowState::Normal); });
    cad::DocumentPtr doc = waitForDrawing(program.clock(), path, DrawingChecks, DrawingCheckMs);
    if (!doc) {
        runtime().msgBox("图框文件没有在CAD中打开：" + path +
                             "\r\n\r\n图框文件没有处理，保持原样。",
                         ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
        return;
    }
    skip([] { need(cad::RunningObjects::GetObject(app::CadProgId)).ZoomExtents(); });
    skip([&] { doc->Activate(); });
    skip([&] { doc->SetVariable("BACKGROUNDPLOT", std::int32_t{0}); });
    skip([&] { doc->SendCommand("_zoom\re\r"); });
    hide();
    f.hide();
    // The second explode takes apart what the first one produced.
    skip([&] { doc->SendCommand(ExplodeAll); });
    skip([&] { doc->SendCommand(ExplodeAll); });
    f.show();
    // Saved before success is reported: a failed save leaves the file as it was.
    try {
        doc->Close(true, path);
    } catch (const platform::ServiceError&) {
        runtime().msgBox("图框文件保存失败：" + path + "\r\n\r\n图框文件保持原样。",
                         ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
        return;
    }
    runtime().msgBox("1）成功读入外部参照图框信息；\r\n\r\n2）请用软件进行批量打印&PDF",
                     ui::mb::OkOnly | ui::mb::Information, app::ProgramTitle);
    f.show();
}

} // namespace morvane::titleblocks

namespace morvane::app {

void Form1::gaojichuli_Click() {
    wbcz.setValue(1);
}

void Form1::wbcz_Click() {
    if (wbcz.value() != 1) {
        wbcz.setValue(0);
        return;
    }
    int answer = program.runtime().msgBox(
        "请注意：\r\n\r\n1) 点击确定，将关闭所有已经打开的CAD文件，请手工保存相关文件；\r\n\r\n"
        "2) 全部文件保存后，点《确定》继续执行，点《取消》返回主界面。",
        ui::mb::OkCancel | ui::mb::Information, ProgramTitle);
    if (answer != ui::mb::IdOk) {
        wbcz.setValue(0);
        return;
    }
    cad::ApplicationPtr app;
    while (!(app = valueOr([] { return cad::RunningObjects::GetObject(CadProgId); },
                           cad::ApplicationPtr())))
        ShowWaitNotice();
    for (int n = 0; n < 101; ++n)
        skip([&] { need(app->ActiveDocument()).Close(false); });
    program.test().show();
    wbcz.setValue(0);
}

} // namespace morvane::app
