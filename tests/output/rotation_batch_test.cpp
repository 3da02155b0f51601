// The page-rotation batch: page lists, the exact bytes of rotatepdf.bat, and the PDFs turned
// by running it through the platform's batch interpreter with the real rotate.exe.
#include "output_harness.h"

#include "output/rotation_batch.h"
#include "output/windows.h"
#include "pdf_probe.h"
#include "platform/files.h"

#include <gmock/gmock.h>

namespace morvane::output::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(OutputRotationBatch, PageListNamesTheTurnedSheets) {
    struct Case {
        const char* name;
        std::vector<int> turned; // entries set to their own number
        int highest;
        std::string list;
    };
    for (const Case& c : std::vector<Case>{{"two sheets", {2, 5}, 5, "p2,5"},
                                           {"none turned", {}, 5, ""},
                                           {"the only sheet", {1}, 1, "p1"},
                                           {"one past the highest", {3, 7}, 5, "p3"},
                                           {"the last entry", {1000}, 2000, "p1000"}}) {
        std::array<std::int16_t, 1001> pages{};
        for (int n : c.turned)
            pages[n] = static_cast<std::int16_t>(n);
        EXPECT_EQ(RotationPageList(pages, c.highest), c.list) << c.name;
    }
}

// For OneLargePdf the helper below clicks nothing and leaves the mode as the program started with
// it.
enum class Mode { NextToDrawing, ChosenFolder, OneLargePdf };
// Landscape turns whole PDFs, Adaptive only the pages in the list, and Portrait none.
enum class Orientation { Portrait, Landscape, Adaptive };

// Chooses the output mode as the user does in the main window, and the orientation.
void choose(OutputHarness& app, Mode mode, Orientation orientation, const std::string& folder) {
    app::Form1& f = app.form1();
    if (mode == Mode::NextToDrawing)
        f.cadmulu.userClick();
    if (mode == Mode::ChosenFolder) {
        // The answer has to be waiting before the click, because the click itself opens the folder
        // dialog.
        app.responder.answerFolder(folder);
        f.onemulu.userClick();
    }
    // The orientation options lie under the drawing list: only code sets them.
    if (orientation == Orientation::Portrait)
        f.zongxiang.setValue(true);
    if (orientation == Orientation::Landscape)
        f.hengxiang.setValue(true);
    if (orientation == Orientation::Adaptive)
        f.zongheng.setValue(true);
}

// Row n of one list belongs to row n of the other. Fewer page lists than PDFs are allowed, as the
// window's own writer takes none.
void plan(OutputHarness& app, const std::vector<std::string>& pdfs,
          const std::vector<std::string>& pageLists) {
    RotatePDF& store = app.program->rotatePdf();
    for (const std::string& pdf : pdfs)
        store.List1.addItem(pdf);
    for (const std::string& list : pageLists)
        store.List2.addItem(list);
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// One block: turn `pdf` into `rotated`, then replace it by `renamed` when that exists.
std::vector<std::string> block(const std::string& programFolder, const std::string& pdf,
                               const std::string& rotated, const std::string& renamed,
                               const std::string& switches) {
    // The rename command takes a bare file name as its target, not a path.
    std::string name = fs::path(pdf).filename().string();
    // Both "if exist" lines protect the PDF: the original is deleted only once the turned copy is
    // there, and only an existing copy takes over its name. A rotation that wrote nothing leaves
    // the original untouched.
    return {"@echo off", "path \"" + programFolder + "/\"",
            "rotate.exe \"" + pdf + "\" \"" + rotated + "\"" + switches,
            "if exist \"" + rotated + "\" del \"" + pdf + "\"",
            "if exist \"" + renamed + "\" rename \"" + renamed + "\" \"" + name + "\""};
}

// The lines of `first`, then those of `second`.
std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(OutputRotationBatch, BatchFileBytesForTheFourCases) {
    struct Case {
        const char* name;
        Mode mode;
        Orientation orientation;
        std::vector<std::string> pageLists;
        // Built from the job folder J (the drawings' PDFs), the chosen folder O, the program
        // folder P: the expected lines and PdfOutputFolder afterwards.
        std::function<std::vector<std::string>(const std::string& J, const std::string& O,
                                               const std::string& P)>
            lines;
        std::function<std::string(const std::string& J, const std::string& O)> folderAfter;
    };
    const std::vector<Case> cases{
        {"next to the drawing, adaptive",
         Mode::NextToDrawing,
         Orientation::Adaptive,
         {"p2,5", ""},
         [](auto J, auto, auto P) {
             return joined(
                 block(P, J + "/图纸/A1.pdf", J + "/图纸/A1xxxxx.pdf", J + "/图纸/A1xxxxx.pdf",
                       " /p2,5 /r-90"),
                 block(P, J + "/B1.pdf", J + "/B1xxxxx.pdf", J + "/B1xxxxx.pdf", " / /r0"));
         },
         [](auto J, auto) { return J + "/"; }},
        {"chosen folder, adaptive",
         Mode::ChosenFolder,
         Orientation::Adaptive,
         {"p1", ""},
         [](auto, auto O, auto P) {
             return joined(
                 block(P, O + "/图纸/A1.pdf", O + "/A1xxxxx.pdf", O + "/A1xxxxx.pdf", " /p1 /r-90"),
                 block(P, O + "/B1.pdf", O + "/B1xxxxx.pdf", O + "/B1xxxxx.pdf", " / /r0"));
         },
         [](auto, auto O) { return O; }},
        {"next to the drawing, landscape",
         Mode::NextToDrawing,
         Orientation::Landscape,
         {"p2,5", ""},
         [](auto J, auto, auto P) {
             return joined(
                 block(P, J + "/图纸/A1.pdf", J + "/图纸/A1xxxxx.pdf", J + "/图纸/A1xxxxx.pdf",
                       " /r-90"),
                 block(P, J + "/B1.pdf", J + "/B1xxxxx.pdf", J + "/B1xxxxx.pdf", " /r-90"));
         },
         [](auto J, auto) { return J + "/"; }},
        {"chosen folder, landscape",
         Mode::ChosenFolder,
         Orientation::Landscape,
         {"p1", ""},
         [](auto, auto O, auto P) {
             return joined(
                 block(P, O + "/图纸/A1.pdf", O + "/A1xxxxx.pdf", O + "/图纸/A1xxxxx.pdf",
                       " /r-90"),
                 block(P, O + "/B1.pdf", O + "/B1xxxxx.pdf", O + "/B1xxxxx.pdf", " /r-90"));
         },
         [](auto, auto O) { return O; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputHarness app;
        const std::string J = app.jobFolder().string();
        const std::string O = app.driveFile("out").string();
        const std::string P = app.program->programFolder().string();
        choose(app, c.mode, c.orientation, O);
        // A folder under the chosen one tells the two folders of "chosen folder, landscape" apart.
        const std::string root = c.mode == Mode::ChosenFolder ? O : J;
        plan(app, {root + "/图纸/A1.pdf", root + "/B1.pdf"}, c.pageLists);
        writeBytes(app.programFile("rotatepdf.bat"), "rem an earlier run\r\n");

        WriteRotationBatch(*app.program);
        app.platform.shell.waitForBatches();

        std::string bytes = readBytes(app.programFile("rotatepdf.bat"));
        EXPECT_EQ(bytes, platform::utf8ToGbk(crlf(c.lines(J, O, P))));
        EXPECT_THAT(bytes, HasSubstr("/\xcd\xbc\xd6\xbd/A1.pdf")); // 图纸
        EXPECT_EQ(app.program->PdfOutputFolder, c.folderAfter(J, O));
    }
}

TEST(OutputRotationBatch, PortraitOrOneLargePdfWritesNothing) {
    struct Case {
        const char* name;
        Mode mode;
        Orientation orientation;
    };
    for (const Case& c : {Case{"portrait", Mode::NextToDrawing, Orientation::Portrait},
                          Case{"one large PDF", Mode::OneLargePdf, Orientation::Portrait}}) {
        SCOPED_TRACE(c.name);
        OutputHarness app;
        choose(app, c.mode, c.orientation, "");
        app.program->PdfOutputFolder = "/kept";
        plan(app, {app.drawing("A1.pdf")}, {"p1"});
        writeBytes(app.programFile("rotatepdf.bat"), "rem an earlier run\r\n");

        WriteRotationBatch(*app.program);
        app.platform.shell.waitForBatches();

        EXPECT_EQ(readBytes(app.programFile("rotatepdf.bat")), "rem an earlier run\r\n");
        EXPECT_EQ(app.program->PdfOutputFolder, "/kept");
    }
}

// A PDF of `pages` sheets written by the plot back end.
void writePdf(const fs::path& file, int pages) {
    fs::create_directories(file.parent_path());
    std::vector<hosts::cad::plot::PlotPage> sheets(pages, sheet("x.dwg"));
    // Stops only this helper on failure; the test goes on and then fails where it reads the PDF.
    ASSERT_TRUE(hosts::cad::plot::renderPdf(sheets, file));
}

// The angle stored in each page, in page order, so a test can tell which pages were turned and not
// just how many.
std::vector<int> rotations(const fs::path& pdf) {
    std::vector<int> out;
    for (const auto& page : morvane::testing::pdfPages(pdf))
        out.push_back(page.rotate);
    return out;
}

TEST(OutputRotationBatch, RunningTheBatchTurnsOnlyTheListedPages) {
    struct Case {
        const char* name;
        Orientation orientation;
        std::vector<int> first, second;
    };
    for (const Case& c : {Case{"adaptive", Orientation::Adaptive, {0, 270, 0}, {0, 0}},
                          Case{"landscape", Orientation::Landscape, {270, 270, 270}, {270, 270}}}) {
        SCOPED_TRACE(c.name);
        OutputHarness app;
        app.copyDataFile("rotate.exe");
        // Blanks, Chinese characters and a "%" stay whole inside their quotes.
        const fs::path first = app.jobFolder() / "图纸 100%PATH%" / "A1.pdf";
        const fs::path second = app.jobFolder() / "B1.pdf";
        writePdf(first, 3);
        writePdf(second, 2);
        choose(app, Mode::NextToDrawing, c.orientation, "");
        plan(app, {first.string(), second.string()}, {"p2", ""});

        WriteRotationBatch(*app.program);
        app.platform.shell.waitForBatches();

        EXPECT_THAT(rotations(first), ElementsAreArray(c.first));
        EXPECT_THAT(rotations(second), ElementsAreArray(c.second));
        EXPECT_THAT(platform::listFiles(first.parent_path(), "*.*"), ElementsAre("A1.pdf"));
        EXPECT_THAT(platform::listFiles(app.jobFolder(), "*.*"), ElementsAre("B1.pdf"));
    }
}

TEST(OutputRotationBatch, FailedRotationKeepsTheOriginals) {
    struct Case {
        const char* name;
        bool toolPresent;
        bool validPdf;
    };
    // Either the tool is missing or it gets a file it cannot read. In both cases no turned copy
    // appears, so the batch's "if exist" lines delete and rename nothing.
    for (const Case& c : {Case{"no rotate.exe", false, true}, Case{"not a PDF", true, false}}) {
        OutputHarness app;
        if (c.toolPresent)
            app.copyDataFile("rotate.exe");
        const fs::path pdf = app.jobFolder() / "A1.pdf";
        if (c.validPdf)
            writePdf(pdf, 2);
        else
            writeBytes(pdf, "not a PDF at all");
        // Compared as bytes, because one of the two files is no PDF and has no page angles to
        // read.
        const std::string before = readBytes(pdf);
        choose(app, Mode::NextToDrawing, Orientation::Landscape, "");
        plan(app, {pdf.string()}, {""});

        WriteRotationBatch(*app.program);
        app.platform.shell.waitForBatches();

        EXPECT_EQ(readBytes(pdf), before) << c.name;
        EXPECT_THAT(platform::listFiles(app.jobFolder(), "*.*"), ElementsAre("A1.pdf")) << c.name;
    }
}

// A folder name that a batch line cannot hold exactly never reaches the batch: its PDF keeps
// its pages as plotted, the user is told which one, and the other PDFs are turned.
TEST(OutputRotationBatch, NamesNoBatchLineHoldsAreLeftUnturnedAndNamed) {
    // Each name breaks a batch line in its own way: a line feed would end it and make the rest of
    // the name commands, a double quote would close the quoted path early, the four-byte UTF-8
    // character has no GBK code, and a lone carriage return is a line break too.
    for (const std::string& folder :
         {std::string("x\npath /usr/bin\ntouch pwned\nrem y"), std::string("a\" \"..\\B1"),
          std::string("图纸\xF0\x9F\x98\x80"), std::string("c\rd")}) {
        SCOPED_TRACE(folder);
        OutputHarness app;
        app.copyDataFile("rotate.exe");
        const fs::path hostile = app.jobFolder() / folder / "A1.pdf";
        const fs::path plain = app.jobFolder() / "B1.pdf";
        writePdf(hostile, 2);
        writePdf(plain, 2);
        choose(app, Mode::NextToDrawing, Orientation::Landscape, "");
        plan(app, {hostile.string(), plain.string()}, {"", ""});
        // Drops boxes recorded up to here, so the list checked at the end holds only what the
        // batch writer said.
        app.responder.clearRecords();

        WriteRotationBatch(*app.program);
        app.platform.shell.waitForBatches();

        EXPECT_THAT(rotations(hostile), ElementsAre(0, 0));
        // The second PDF shows that one unusable path does not stop the rest of the batch.
        EXPECT_THAT(rotations(plain), ElementsAre(270, 270));
        // This file would exist if a part of the folder name had been run as a command. Both
        // folders are checked because a relative name depends on where the batch runs.
        EXPECT_FALSE(fs::exists(app.programFile("pwned")));
        EXPECT_FALSE(fs::exists(app.jobFolder() / "pwned"));
        // Not even a partly converted line for this PDF may be written, so its file name must not
        // occur at all.
        EXPECT_THAT(readBytes(app.programFile("rotatepdf.bat")), Not(HasSubstr("A1.pdf")));
        // One message names the PDF with its path exactly as given, line breaks included, so the
        // user can find it and turn it by hand.
        EXPECT_THAT(app.responder.boxTexts(),
                    ElementsAre("以下PDF文件的路径含有换行、双引号或系统编码不支持的字符，页面没有"
                                "旋转，请手工旋转：\r\n\r\n" +
                                hostile.string()));
    }
}

TEST(OutputRotationBatch, ABatchFileThatCannotBeWrittenIsToldAndTurnsNothing) {
    OutputHarness app;
    app.copyDataFile("rotate.exe");
    // A folder in the batch file's place cannot be replaced, as a read-only folder would not.
    fs::create_directories(app.programFile("rotatepdf.bat") / "kept");
    const fs::path pdf = app.jobFolder() / "A1.pdf";
    writePdf(pdf, 1);
    choose(app, Mode::NextToDrawing, Orientation::Landscape, "");
    plan(app, {pdf.string()}, {""});
    app.responder.clearRecords();

    WriteRotationBatch(*app.program);
    app.platform.shell.waitForBatches();

    // The failure is reported in a message, not thrown, and the PDF keeps its plotted angle.
    EXPECT_THAT(rotations(pdf), ElementsAre(0));
    EXPECT_THAT(app.responder.boxTexts(),
                ElementsAre("无法在程序目录写入或启动旋转批处理文件rotatepdf.bat，PDF文件的页面"
                            "没有旋转，请检查程序目录是否可写。"));
}

TEST(OutputRotationBatch, WindowsOwnWriterTurnsEveryPageAndPauses) {
    OutputHarness app;
    const std::string J = app.jobFolder().string();
    plan(app, {J + "/A1.pdf", J + "/B1.pdf"}, {});

    // The window's button has a writer of its own, which looks at neither the page lists nor the
    // chosen orientation; the test therefore sets none.
    app.program->rotatePdf().Command1.press();
    app.platform.shell.waitForBatches();

    std::vector<std::string> lines;
    for (const char* name : {"A1", "B1"}) {
        const std::string pdf = J + "/" + name + ".pdf", copy = J + "/" + name + "xxxxx.pdf";
        std::vector<std::string> own = block("", pdf, copy, copy, " /r-90");
        // Skips the first two lines of the block, "@echo off" and "path", which this writer does
        // not produce. That is also why the block is built with an empty program folder.
        lines.insert(lines.end(), own.begin() + 2, own.end());
        // A "pause" follows each PDF, not just the last one, so two PDFs give two groups of four
        // lines.
        lines.push_back("pause");
    }
    EXPECT_EQ(readBytes(app.programFile("rotatepdf.bat")), crlf(lines));
    EXPECT_EQ(app.program->PdfOutputFolder, J + "/");
}

} // namespace
} // namespace morvane::output::testing
