// The drawing list: filled from a folder tree, from chosen files, from a drop and from the
// drawings open in the CAD program; edited in place. List order is plot order, a ticked entry
// is one to plot, and each path stands once, at its first place.
#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "platform/files.h"
#include "ui/runtime.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace morvane::app {

namespace {

// What the two file-type boxes choose: the patterns searched, in order, and the filter the
// file dialog offers (empty: every file).
struct SearchGroup {
    std::vector<std::string> patterns;
    std::string filter;
};

SearchGroup searchGroup(Form1& form) {
    bool dwg = form.dwgfile.value() == 1;
    bool dxf = form.dxffile.value() == 1;
    if (dwg && dxf)
        return {{"*.dwg", "*.DWG", "*.dxf", "*.DXF"},
                "CAD文件（*.dwg,*.dxf,*.DWG,*.DXF)|*.dwg;*.dxf;*.DWG;*.DXF"};
    if (dwg)
        return {{"*.dwg", "*.DWG"}, "CAD文件（*.dwg,*.DWG)|*.dwg;*.DWG"};
    if (dxf)
        return {{"*.dxf", "*.DXF"}, "CAD文件（*.dxf,*.DXF)|*.dxf;*.DXF"};
    return {};
}

bool isFolder(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// A dropped entry taken for a folder: a real folder, or a text without a three-letter
// extension.
bool looksLikeFolder(const std::string& text) {
    return isFolder(text) || text.size() < 4 || text[text.size() - 4] != '.';
}

bool namesDrawing(const std::string& text) {
    for (const char* extension : {".dwg", ".DWG", ".dxf", ".DXF"})
        if (text.find(extension) != std::string::npos)
            return true;
    return false;
}

} // namespace

void Form1::wireListAndHelpers() {
    Command11.onClick([this] { Command11_Click(); });
    Command12.onClick([this] { Command12_Click(); });
    List2.onDrop([this](const std::vector<std::string>& paths) { List2_OLEDragDrop(paths); });
    List2.onClick([this] { List2_Click(); });
    Command13.onClick([this] { Command13_Click(); });
    moveup.onClick([this] { moveup_Click(); });
    movedown.onClick([this] { movedown_Click(); });
    dangqianq.onClick([this] { dangqianq_Click(); });
    dqq.onClick([this] { dqq_Click(); });
    Command14.onClick([this] { Command14_Click(); });
    heibai.onClick([this] { heibai_Click(); });
    about.onClick([this] { about_Click(); });
    help.onClick([this] { help_Click(); });
    pdfset.onClick([this] { pdfset_Click(); });
    http.onClick([this] { http_Click(); });
    QQlianxi.onClick([this] { QQlianxi_Click(); });
    Label6.onClick([this] { Label6_Click(); });
    Label10.onClick([this] { Label10_Click(); });
    Label11.onClick([this] { Label11_Click(); });
    Check1.onClick([this] { Check1_Click(); });
}

// ---- Fills ----------------------------------------------------------------------------------

std::string Form1::StripNulls(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

void Form1::FindFilesAPI(std::string& folder, const std::string& pattern) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // Listed before any addition, as the folder stood when the search reached it.
    std::vector<std::string> subfolders = platform::listFolders(folder);
    for (const std::string& name : platform::listFiles(folder, pattern))
        skip([&] { List2.addItem(folder + name); });
    for (const std::string& name : subfolders) {
        std::string subfolder = folder + name + "/";
        FindFilesAPI(subfolder, pattern);
    }
}

void Form1::deletetong() {
    // The later copies go, from the last one back, so that earlier positions stay valid.
    std::unordered_set<std::string> seen;
    std::vector<int> later;
    for (int i = 0; i < List2.listCount(); ++i)
        if (!seen.insert(List2.list(i)).second)
            later.push_back(i);
    for (auto it = later.rbegin(); it != later.rend(); ++it)
        List2.removeItem(*it);
}

void Form1::showEntryCount(int count) {
    Text6.setText("共选择了" + std::to_string(count) + "个文件");
}

void Form1::finishFill() {
    int widest = 0;
    for (int i = 0; i < List2.listCount(); ++i)
        widest = std::max(widest, List2.textWidth(List2.list(i)));
    List2.setHorizontalExtent(widest + 10);
    for (int i = 0; i < List2.listCount(); ++i)
        List2.setSelected(i, true);
    skip([&] { Text6.setFocus(); });
    deletetong();
    showEntryCount(List2.listCount());
    bool single = List2.listCount() < 2;
    dqw.setVisible(single);
    pagecount1.setVisible(single);
}

void Form1::Command11_Click() {
    program.UseOpenDrawings = ListFromFiles;
    emptyPreviousFileSet();
    dqw.setValue(0);
    std::string folder = StripNulls(program.runtime().browseForFolder("").value_or(""));
    if (folder.empty()) {
        program.runtime().msgBox("请选择目录", ui::mb::OkOnly, ProgramTitle);
        return;
    }
    for (const std::string& pattern : searchGroup(*this).patterns) {
        std::string searched = folder;
        FindFilesAPI(searched, pattern);
    }
    finishFill();
}

void Form1::Command12_Click() {
    program.UseOpenDrawings = ListFromFiles;
    emptyPreviousFileSet();
    dqw.setValue(0);
    ui::OpenFileRequest request;
    request.filter = searchGroup(*this).filter;
    request.multiSelect = true;
    // The dialog answers with full paths, a drive root's files included; a cancel adds none.
    for (const std::string& path : program.runtime().openFileDialog(request))
        skip([&] { List2.addItem(path); });
    finishFill();
}

void Form1::List2_OLEDragDrop(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        skip([&] { List2.addItem(path); });
    std::vector<std::string> patterns = searchGroup(*this).patterns;
    // Entries from the search land after this walk's start and are not walked.
    for (int i = List2.listCount() - 1; i >= 0; --i) {
        std::string text = List2.list(i);
        if (!looksLikeFolder(text))
            continue;
        for (const std::string& pattern : patterns) {
            std::string searched = text;
            FindFilesAPI(searched, pattern);
        }
    }
    // Only drawing files stay: folders go, whatever their names, and so does any other file.
    for (int i = List2.listCount() - 1; i >= 0; --i) {
        std::string text = List2.list(i);
        if (!namesDrawing(text) || isFolder(text))
            skip([&] { List2.removeItem(i); });
    }
    for (int i = 0; i < List2.listCount(); ++i)
        skip([&] { List2.setSelected(i, true); });
    skip([&] { deletetong(); });
    showEntryCount(List2.listCount());
}

void Form1::dangqianq_Click() {
    program.UseOpenDrawings = ListFromOpenDrawings;
    ListOpenDocuments();
    List2.clear();
    for (int i = 0; i < openfile.listCount(); ++i)
        skip([&] { List2.addItem(openfile.list(i)); });
    finishFill();
}

void Form1::dqq_Click() {
    if (dqq.value() == 1)
        dqw.setValue(0);
    // One of the two stays ticked: ticking this one again runs this handler nested.
    if (dqq.value() != 1 && dqw.value() != 1)
        dqq.setValue(1);
    if (dqq.value() != 1)
        return;
    program.UseOpenDrawings = ListFromOpenDrawings;
    ListOpenDocuments();
    List2.clear();
    for (int i = 0; i < openfile.listCount(); ++i)
        skip([&] {
            List2.addItem(openfile.list(i));
            List2.setSelected(List2.listCount() - 1, true);
        });
}

// ---- Editing --------------------------------------------------------------------------------

void Form1::Command13_Click() {
    List2.clear();
    showEntryCount(0);
    pagecount1.setVisible(true);
    dqw.setVisible(true);
    dqw.setValue(1);
}

// The current entry one place up (-1) or down (+1), ticked and current there.
void Form1::moveCurrentEntry(int step) {
    int from = List2.listIndex();
    int to = from + step;
    if (from < 0 || to < 0 || to >= List2.listCount())
        return;
    std::string text = List2.list(from);
    List2.removeItem(from);
    List2.addItem(text, to);
    List2.setSelected(to, true);
    List2.setListIndex(to);
}

void Form1::moveup_Click() {
    moveCurrentEntry(-1);
}

void Form1::movedown_Click() {
    moveCurrentEntry(+1);
}

void Form1::List2_Click() {
    int ticked = List2.selCount();
    showEntryCount(ticked);
    if (ticked > 1) {
        pagecount1.setValue(0);
        pagecount1.setVisible(false);
        dqw.setValue(0);
        dqw.setVisible(false);
    } else {
        pagecount1.setVisible(true);
        dqw.setVisible(true);
    }
}

} // namespace morvane::app
