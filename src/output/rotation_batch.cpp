#include "output/rotation_batch.h"

#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "output/pdf_collection.h"
#include "output/windows.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "ui/runtime.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace morvane::output {

namespace fs = std::filesystem;

namespace {

constexpr const char* BatchFileName = "rotatepdf.bat";
// Ends the name of the rotated copy of a PDF, after the PDF's own name less ".pdf".
constexpr const char* CopySuffix = "xxxxx.pdf";
constexpr const char* UnturnedText =
    "以下PDF文件的路径含有换行、双引号或系统编码不支持的字符，页面没有旋转，请手工旋转：";
constexpr const char* NotWrittenText =
    "无法在程序目录写入或启动旋转批处理文件rotatepdf.bat，PDF文件的页面没有旋转，"
    "请检查程序目录是否可写。";

enum class Rotation {
    ListedPages, // "纵横向自适应": the pages plotted turned
    AllPages,    // "横向"
};

struct BatchCase {
    PdfMode mode;
    Rotation rotation;
};

struct PdfNames {
    std::string path;
    std::string fileName;
    std::string baseName;
    std::string folder; // ends in the separator
};

std::optional<BatchCase> selectedCase(app::Program& program) {
    std::optional<PdfMode> mode = selectedPdfMode(program);
    app::Form1& form1 = program.form1();
    if (!mode)
        return std::nullopt;
    if (form1.zongheng.value())
        return BatchCase{*mode, Rotation::ListedPages};
    if (form1.hengxiang.value())
        return BatchCase{*mode, Rotation::AllPages};
    return std::nullopt;
}

PdfNames namesOf(const std::string& pdfPath) {
    std::string name = platform::fileName(pdfPath);
    return {pdfPath, name, platform::stripExtension(name), platform::folderPart(pdfPath)};
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A text that a quoted word of a batch line holds exactly: a line break would start a line of
// its own, a double quote would end the word, and a character the GBK file cannot hold would
// name another file.
bool lineHolds(const std::string& text) {
    return text.find_first_of("\r\n\"") == std::string::npos && platform::gbkHolds(text);
}

bool linesHold(const std::vector<std::string>& texts) {
    return std::all_of(texts.begin(), texts.end(), lineHolds);
}

std::string withSeparator(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string rotationSwitches(Rotation rotation, const std::string& pageList) {
    if (rotation == Rotation::AllPages)
        return " /r-90";
    if (pageList.empty())
        return " / /r0";
    return " /" + pageList + " /r-90";
}

// Turns the PDF into `rotatedCopy`, then replaces the PDF by the copy only when the copy is
// there: a failed rotation keeps the PDF.
std::vector<std::string> rotateAndReplaceLines(const PdfNames& pdf, const std::string& rotatedCopy,
                                               const std::string& renamedCopy,
                                               const std::string& switches) {
    return {
        "rotate.exe " + quoted(pdf.path) + " " + quoted(rotatedCopy) + switches,
        "if exist " + quoted(rotatedCopy) + " del " + quoted(pdf.path),
        "if exist " + quoted(renamedCopy) + " rename " + quoted(renamedCopy) + " " +
            quoted(pdf.fileName),
    };
}

bool appendBlock(const fs::path& batchFile, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return platform::appendGbkFile(batchFile, text);
}

// What became of the PDFs of one writing: those whose names no batch line can hold, and
// whether the batch file was written and started.
struct BatchOutcome {
    std::vector<std::string> unturned;
    bool written = true;
    int blocks = 0;

    void append(const fs::path& batchFile, const std::vector<std::string>& lines) {
        ++blocks;
        written = app::valueOr([&] { return appendBlock(batchFile, lines); }, false) && written;
    }
    // Starts the batch when it holds a block; an empty list gives nothing to start.
    void start(app::Program& program, const fs::path& batchFile, platform::Shell::Show show) {
        if (blocks == 0 || !written)
            return;
        written = app::valueOr(
            [&] { return program.platform().shell.open(batchFile.string(), show); }, false);
    }
    // Tells the user which pages stay as they were plotted.
    void report(app::Program& program) const {
        std::string text;
        if (!written)
            text = NotWrittenText;
        else if (!unturned.empty()) {
            text = std::string(UnturnedText) + "\r\n";
            for (const std::string& pdf : unturned)
                text += "\r\n" + pdf;
        }
        if (!text.empty())
            program.runtime().msgBox(text, ui::mb::OkOnly | ui::mb::Exclamation, app::ProgramTitle);
    }
};

// The rows of RotatePDF.List1 that name a PDF.
std::vector<std::string> plannedPdfs(RotatePDF& store) {
    std::vector<std::string> pdfs;
    int rows = app::valueOr([&] { return store.List1.listCount(); }, 0);
    for (int i = 0; i < rows; ++i)
        pdfs.push_back(app::valueOr([&] { return store.List1.list(i); }, std::string()));
    return pdfs;
}

fs::path freshBatchFile(app::Program& program) {
    fs::path batchFile = program.programFile(BatchFileName);
    std::error_code ignored;
    fs::remove(batchFile, ignored);
    return batchFile;
}

} // namespace

std::string RotationPageList(const std::array<std::int16_t, 1001>& rotatePages, int highestIndex) {
    std::string list = "p";
    int last = std::min(highestIndex, static_cast<int>(rotatePages.size()) - 1);
    for (int k = 1; k <= last; ++k)
        if (rotatePages[k] != 0)
            list += std::to_string(rotatePages[k]) + ",";
    list.pop_back();
    return list;
}

void recordRotationPageList(app::Program& program, int highestIndex) {
    std::string list = RotationPageList(program.RotatePages, highestIndex);
    app::skip([&] { program.rotatePdf().List2.addItem(list); });
}

void WriteRotationBatch(app::Program& program) {
    std::optional<BatchCase> batchCase = selectedCase(program);
    if (!batchCase)
        return;
    RotatePDF& store = program.rotatePdf();
    fs::path batchFile = freshBatchFile(program);
    const std::string programFolder = withSeparator(program.programFolder().string());
    std::vector<std::string> pdfs = plannedPdfs(store);
    BatchOutcome outcome;
    // A program folder that no path line can hold leaves every PDF unturned.
    outcome.written = pdfs.empty() || lineHolds(programFolder);
    for (std::size_t i = 0; i < pdfs.size() && outcome.written; ++i) {
        if (pdfs[i].empty())
            continue;
        PdfNames pdf = namesOf(pdfs[i]);
        if (batchCase->mode == PdfMode::NextToDrawing)
            program.PdfOutputFolder = pdf.folder;
        std::string pageList =
            app::valueOr([&] { return store.List2.list(static_cast<int>(i)); }, std::string());
        std::string ownCopy = pdf.folder + pdf.baseName + CopySuffix;
        std::string chosenCopy = withSeparator(program.PdfOutputFolder) + pdf.baseName + CopySuffix;
        bool chosenFolder = batchCase->mode == PdfMode::ChosenFolder;
        std::string rotatedCopy = chosenFolder ? chosenCopy : ownCopy;
        std::string renamedCopy =
            chosenFolder && batchCase->rotation == Rotation::ListedPages ? chosenCopy : ownCopy;
        if (!linesHold({pdf.path, rotatedCopy, renamedCopy})) {
            outcome.unturned.push_back(pdf.path);
            continue;
        }
        std::vector<std::string> lines{"@echo off", "path " + quoted(programFolder)};
        for (std::string& line : rotateAndReplaceLines(
                 pdf, rotatedCopy, renamedCopy, rotationSwitches(batchCase->rotation, pageList)))
            lines.push_back(std::move(line));
        outcome.append(batchFile, lines);
    }
    outcome.start(program, batchFile, platform::Shell::Show::Hidden);
    outcome.report(program);
}

void RotatePDF::Command1_Click() {
    fs::path batchFile = freshBatchFile(program_);
    BatchOutcome outcome;
    for (const std::string& pdfPath : plannedPdfs(*this)) {
        if (pdfPath.empty())
            continue;
        PdfNames pdf = namesOf(pdfPath);
        program_.PdfOutputFolder = pdf.folder;
        std::string copy = pdf.folder + pdf.baseName + CopySuffix;
        if (!linesHold({pdf.path, copy})) {
            outcome.unturned.push_back(pdf.path);
            continue;
        }
        std::vector<std::string> lines =
            rotateAndReplaceLines(pdf, copy, copy, rotationSwitches(Rotation::AllPages, ""));
        lines.push_back("pause");
        outcome.append(batchFile, lines);
    }
    outcome.start(program_, batchFile, platform::Shell::Show::Minimized);
    outcome.report(program_);
}

} // namespace morvane::output
