// The output modes of the main window, the destination label, the chosen PDF folder, and the
// view and emptying of the PDF printer's auto-save folder.
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/runtime.h"

#include <filesystem>

namespace morvane::app {

namespace {

constexpr const char* OutputPrefix = "PDF输出->";
constexpr const char* FolderNotKeptText =
    "所选目录的名称含有系统编码不支持的字符，无法保存到设置中，下次启动时需要重新选择：\r\n\r\n";

// A folder as the browser returns it: no trailing separator unless it is the root.
std::string withoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

void Form1::Dir1_Change() {
    File1.setPath(Dir1.path());
}

// Sweeps over the listing of File1: each takes the file count once, then deletes by position
// and re-reads the listing after every deletion, so one sweep removes every other file.
void Form1::emptyingSweeps(int count, bool rereadBeforeCount, bool rereadBeforeDelete) {
    for (int sweep = 0; sweep < count; ++sweep) {
        if (rereadBeforeCount)
            skip([&] { File1.refresh(); });
        int files = valueOr([&] { return File1.listCount(); }, 0);
        for (int position = 0; position < files; ++position) {
            if (rereadBeforeDelete)
                skip([&] { File1.refresh(); });
            skip([&] {
                if (position < File1.listCount()) {
                    std::error_code ignored;
                    std::filesystem::remove(platform::joinPath(Dir1.path(), File1.list(position)),
                                            ignored);
                }
            });
            skip([&] { File1.refresh(); });
        }
    }
}

void Form1::pdfdelete_Click() {
    emptyingSweeps(3, true, false);
    emptyingSweeps(6, false, true);
}

void Form1::onepdf_Click() {
    program.OutputModeChosen = OutputModePicked;
    watch.setEnabled(false);
    hengxiang.setEnabled(false);
    hengxiang.setValue(false);
    zongxiang.setValue(true);
    zongheng.setValue(false);
    zongheng.setEnabled(false);
    outpath.setCaption(std::string(OutputPrefix) + "手工保存");
}

void Form1::cadmulu_Click() {
    program.OutputModeChosen = OutputModePicked;
    hengxiang.setEnabled(true);
    hengxiang.setValue(false);
    zongxiang.setValue(false);
    watch.setEnabled(true);
    cadmulu.setValue(true);
    onemulu.setValue(false);
    onepdf.setValue(false);
    skip([&] { File1.setPattern("*.*"); });
    emptyingSweeps(6, false, false);
    skip([&] { File1.refresh(); });
    skip([&] { File1.refresh(); });
    skip([&] { outpath.setCaption(std::string(OutputPrefix) + "与CAD同目录(文件夹)"); });
    skip([&] { zongheng.setEnabled(true); });
    skip([&] { zongheng.setValue(true); });
    skip([&] { hengxiang.setValue(false); });
    skip([&] { zongxiang.setValue(false); });
}

void Form1::onemulu_Click() {
    hengxiang.setEnabled(true);
    hengxiang.setValue(false);
    zongxiang.setValue(false);
    watch.setEnabled(true);
    onemulu.setValue(true);
    onepdf.setValue(false);
    cadmulu.setValue(false);
    skip([&] { File1.setPattern("*.*"); });
    emptyingSweeps(3, false, false);
    skip([&] { File1.refresh(); });
    skip([&] { File1.refresh(); });
    skip([&] { zongheng.setEnabled(true); });
    skip([&] { zongheng.setValue(true); });
    skip([&] { hengxiang.setValue(false); });
    skip([&] { zongxiang.setValue(false); });
    // A restored mode keeps its saved folder until another mode has been picked.
    if (syc.value() == 1 && program.OutputModeChosen < OutputModePicked)
        return;
    skip([&] {
        outpath.setCaption(std::string(OutputPrefix) + BrowseForFolder("请选择PDF文件保存目录"));
    });
}

std::string Form1::BrowseForFolder(const std::string& prompt) {
    auto chosen = program.runtime().browseForFolder(prompt);
    if (!chosen)
        return program.PdfOutputFolder;
    program.PdfOutputFolder = withoutTrailingSeparator(*chosen);
    // The settings file is GBK: a name it cannot hold would be restored as another folder.
    if (!platform::gbkHolds(program.PdfOutputFolder))
        program.runtime().msgBox(std::string(FolderNotKeptText) + program.PdfOutputFolder,
                                 ui::mb::OkOnly | ui::mb::Exclamation, ProgramTitle);
    return program.PdfOutputFolder;
}

void Form1::outpath_Click() {
    std::string target;
    if (onemulu.value()) {
        const std::string& caption = outpath.caption();
        std::string prefix = OutputPrefix;
        if (caption.compare(0, prefix.size(), prefix) == 0)
            target = caption.substr(prefix.size());
    } else if (cadmulu.value() && List2.listCount() > 0) {
        target = platform::folderPart(List2.list(0));
    }
    // The caption is text the settings file restores: only an existing folder is opened, never
    // a file or a program that a caption names.
    std::error_code ignored;
    if (!target.empty() && std::filesystem::is_directory(target, ignored))
        shellOpen(program, target);
}

} // namespace morvane::app
