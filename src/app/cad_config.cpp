// The black-and-white plot style and its one-off configuration.
#include "app/cad_config.h"

#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "ui/runtime.h"

#include <filesystem>

namespace morvane::app {

namespace {

// heibai_Click compares this with the list entries exactly, upper and lower case included.
constexpr const char* BlackWhiteTable = "black_white.ctb";

// Where profiles live, as Windows paths; the platform maps them into its drive folder.
constexpr const char* ProfileRoots[] = {
    "C:\\Documents and Settings",
    "D:\\Documents and Settings",
    "E:\\Documents and Settings",
    "F:\\Documents and Settings",
    "C:\\Users",
    "D:\\Users",
    "E:\\Users",
    "F:\\Users",
};

// Inside a profile, the tree the CAD program keeps its user folders in.
constexpr const char* CadUserTree = "/Application Data/Autodesk/";

} // namespace

blackconfig::blackconfig(Program& program)
    : ui::Form(program.runtime(), "blackconfig", ProgramTitle, ui::Rect{0, 0, 5775, 1815}),
      program(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    Command3.onClick([this] { Command3_Click(); });
    Command1.onClick([this] { Command1_Click(); });
    Command2.onClick([this] { Command2_Click(); });
}

// Prepares what the configuration later reads: File1 ends up with the table names of the program
// folder, and wincaduser with one path for each profile folder found. Command1_Click and
// Command3_Click depend on both lists being filled.
void blackconfig::Load() {
    centreOn(*this, program.form1());
    Label4.setVisible(false);
    std::string folder = platform::joinPath(program.programFolder().string(), "");
    for (ui::DirListBox* dir : {&Dir1, &Dir2})
        dir->setPath(folder);
    for (ui::FileListBox* files : {&File1, &File2}) {
        files->setPattern("*.ctb");
        files->setPath(folder);
    }
    // A root that does not exist contributes nothing.
    const platform::Drive& drive = program.platform().drive;
    // Each root has a skip of its own, so a failure at one drive leaves the remaining roots to be
    // tried.
    for (const char* root : ProfileRoots)
        skip([&] {
            std::string native = drive.toNative(root).string();
            winuser.setPath(native);
            for (const std::string& profile : platform::listFolders(native))
                wincaduser.addItem(platform::joinPath(native, profile));
        });
}

void blackconfig::Command1_Click() {
    // Each profile is searched once for each pattern, so one profile can add several hits to
    // List1. CadUserTree ends in a slash because SearchFiles appends names directly to the folder
    // it is given.
    for (int i = 0; i < wincaduser.listCount(); ++i) {
        std::string tree = wincaduser.list(i) + CadUserTree;
        SearchFiles(tree, "*.pc3");
        SearchFiles(tree, "*.ctb");
    }
}

// Depth-first search that records one hit for each branch. If "A/p/" holds x.ctb and y.ctb, only
// the first one listed is added and nothing below p is visited, but a sibling "A/q/" is still
// searched. One hit is enough, as Command3_Click uses only its folder.
void blackconfig::SearchFiles(const std::string& folder, const std::string& pattern) {
    // The first folder down each branch that holds a match is the one; below it nothing more.
    std::vector<std::string> matches = platform::listFiles(folder, pattern);
    // Pending window events are handled between the folder listings, so the window can repaint
    // during a long search.
    program.runtime().doEvents();
    if (!matches.empty()) {
        skip([&] { List1.addItem(folder + matches.front()); });
        return;
    }
    std::vector<std::string> subfolders = platform::listFolders(folder);
    program.runtime().doEvents();
    for (const std::string& name : subfolders)
        SearchFiles(folder + name + "/", pattern);
}

// Runs the search, copies every table into the folder of every hit, then reports. Problems are
// collected along the way, so the user sees a single message at the end, whatever the number of
// failed copies.
void blackconfig::Command3_Click() {
    ui::Runtime& runtime = program.runtime();
    // Shown before the search starts, since the search is what gives the window its chance to draw
    // the label.
    Label4.setVisible(true);
    Command1_Click();
    int tables = File1.listCount();
    skip([&] {
        // The bar runs over the table index: three tables give the range 0 to 2, matching i below.
        // The skip keeps a range the bar refuses, as may happen with no tables, from stopping the
        // configuration.
        jindup1.setMin(0);
        jindup1.setMax(tables - 1);
    });
    std::string failed;
    for (int i = 0; i < tables; ++i) {
        skip([&] { jindup1.setValue(i); });
        std::string table = File1.list(i);
        for (int h = 0; h < List1.listCount(); ++h) {
            // Swaps the file name of the hit for that of the table: "A/p/x.pc3" with "t.ctb" gives
            // "A/p/t.ctb". A folder that occurs twice in List1 is simply overwritten with the same
            // file.
            std::string target = platform::folderPart(List1.list(h)) + table;
            std::error_code error;
            std::filesystem::copy_file(program.programFile(table), target,
                                       std::filesystem::copy_options::overwrite_existing, error);
            // Keeps the first failed target for the message; the remaining copies are still
            // attempted.
            if (error && failed.empty())
                failed = target;
        }
    }
    // The substitute font, when one was chosen; without a choice there is nothing to copy.
    std::error_code ignored;
    std::filesystem::copy_file(Text1.text(), Text2.text(),
                               std::filesystem::copy_options::overwrite_existing, ignored);

    // The two empty cases need their own tests: with no tables or no folders the loops copy
    // nothing, `failed` stays empty, and the run would otherwise pass for a success.
    std::string failure;
    if (tables == 0)
        failure = "程序目录中没有打印样式表（*.ctb）";
    else if (List1.listCount() == 0)
        failure = "没有找到CAD的用户目录";
    else if (!failed.empty())
        failure = "无法复制到 " + failed;
    if (!failure.empty()) {
        // After a failure the wait label is hidden again and the form stays open; the program is
        // ended only on the success path below.
        Label4.setVisible(false);
        runtime.msgBox("软件配置失败：" + failure, ui::mb::OkOnly | ui::mb::Exclamation,
                       ProgramTitle);
        return;
    }
    runtime.msgBox("软件配置成功,请重新启动软件", ui::mb::OkOnly, ProgramTitle);
    runtime.end();
}

void blackconfig::Command2_Click() {
    ui::Runtime& runtime = program.runtime();
    ui::OpenFileRequest request;
    request.filter = "字体文件（*.shx)|*.shx";
    request.initialFolder = program.platform().drive.toNative("C:\\Program Files\\").string();
    request.multiSelect = true;
    std::vector<std::string> chosen = runtime.openFileDialog(request);
    if (chosen.size() == 1)
        Text1.setText(chosen.front());
    else
        runtime.msgBox("只能选择一个文件，请重新选择", ui::mb::OkOnly, ProgramTitle);
    const std::string& font = Text1.text();
    // The test is case-sensitive and looks at the whole path, file name included.
    if (font.find("CAD") == std::string::npos) {
        runtime.msgBox("路径选择不正确，请重新选择；左上角帮助有详细说明", ui::mb::OkOnly,
                       ProgramTitle);
        return;
    }
    // The target sits beside the chosen font under a prefixed name: "C:/CAD/a.shx" gives
    // "C:/CAD/@@@a.shx". Command3_Click later copies from Text1 to Text2.
    Text2.setText(platform::folderPart(font) + "@@@" + platform::fileName(font));
}

// ---- The main window's side ---------------------------------------------------------------

void Form1::heibai_Click() {
    // Selects the table when the CAD program already offers it; the configuration window opens
    // only when the whole list has been searched without a match.
    for (int i = 0; i < cboPlotStyleTableNames.listCount(); ++i) {
        if (cboPlotStyleTableNames.list(i) == BlackWhiteTable) {
            cboPlotStyleTableNames.setListIndex(i);
            return;
        }
    }
    program.blackconfig().show();
}

void ShowConfigHelp(Program& program) {
    shellOpen(program, program.programFile("软件配置.chm").string());
}

} // namespace morvane::app
