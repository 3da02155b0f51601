// config.dat: written at exit, restored at start-up; every saved line comes back, short and
// damaged files are handled line by line, and a failed write keeps the old file.
#include "app_harness.h"
#include "support/full_disk.h"

#include "support/rows.h"
#include "titleblocks/form4.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::ElementsAre;

constexpr const char* SettingsNotWritten =
    "无法写入程序目录下的设置文件config.dat（程序目录只读、磁盘已满或被同名目录占用），本次的打印"
    "设置没有保存，下次启动时仍使用原来的设置。";

// A saved file in which every line differs from what start-up or the defaults would give.
std::vector<std::string> everyLineChanged() {
    std::vector<std::string> lines = {
        "pdfFactory Pro",     // 1 device
        "monochrome.ctb",     // 2 style
        "A3",                 // 3 paper
        "1:50",               // 4 scale
        "False",              // 5 haomi
        "True",               // 6 yingc
        "100",                // 7 denominator
        "3",                  // 8 copies
        "False",              // 9 printlayeron
        "True",               // 10 printlayeroff
        "False",              // 11 xhhl
        "True",               // 12 xlhh
        "1",                  // 13 pianyi
        "12.5",               // 14 offx
        "-7",                 // 15 offy
        "1",                  // 16 wbcz1
        "False",              // 17 modelprint
        "True",               // 18 layoutprint
        "False",              // 19 modelone
        "False",              // 20 layoutone
        "False",              // 21 ks
        "False",              // 22 zs
        "True",               // 23 ms
        "False",              // 24 onepdf
        "False",              // 25 cadmulu
        "True",               // 26 onemulu
        "/data/pdf",          // 27 PdfOutputFolder
        "1",                  // 28 dwgfile
        "1",                  // 29 dxffile
        "/data/pdf",          // 30 PdfOutputFolder
        "PDF输出->/data/pdf", // 31 outpath
        "1",                  // 32 dqw
        "1",                  // 33 pagecount1
        "1",                  // 34 slider
        "False",              // 35 tkauto
        "True",               // 36 tkzhiding
        "1",                  // 37 juxing
        "0",                  // 38 tukuai
        "1",                  // 39 sitiaoxian
        "0",                  // 40 mianyu
        "0",                  // 41 buzhidao
        "1",                  // 42 tkmodi
        "1",                  // 43 xxb1
        "0.5",                // 44 xxbili
        "TK",                 // 45.. title-block layers, in the drawing's order
        "FRAME-2",
    };
    lines.resize(100);
    return lines;
}

class AppSettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        writeBytes(app.programFile("Morvane.dwg"), drawingWithLayers({"TK", "dim", "FRAME-2"}));
    }
    AppHarness app;
};

TEST_F(AppSettingsFile, EveryLineRoundTrips) {
    app.writeConfig(everyLineChanged());
    app.start();
    Form1& f = app.form1();
    // What the restore put into the controls.
    EXPECT_EQ(f.syc.value(), 1);
    EXPECT_EQ(f.moren.value(), 0);
    EXPECT_EQ(f.Combo1.text(), "pdfFactory Pro");
    EXPECT_TRUE(f.yingc.value());
    EXPECT_EQ(f.Label1.caption(), "英寸=");
    EXPECT_TRUE(f.layoutprint.value());
    EXPECT_TRUE(f.layselect.enabled());
    EXPECT_TRUE(f.onemulu.value());
    EXPECT_EQ(f.outpath.caption(), "PDF输出->/data/pdf");
    EXPECT_EQ(app.program->PdfOutputFolder, "/data/pdf");
    EXPECT_EQ(app.program->OutputModeChosen, 0); // the restored mode did not ask
    EXPECT_TRUE(app.responder.folderDialogs().empty());
    EXPECT_EQ(f.Sd1.value(), 1);
    EXPECT_EQ(f.Frame17.caption(), "调速器：慢");
    EXPECT_TRUE(f.tkzhiding.value());
    EXPECT_FALSE(app.program->form4().visible()); // the restored manual mode stays hidden
    EXPECT_TRUE(f.offx.enabled());
    EXPECT_EQ(app.boxesWithText("连接CAD成功，请点击《确定》"), 1);

    app.quit();
    EXPECT_EQ(app.configLines(), everyLineChanged());
}

// A file whose lines end in LF alone (as an editor elsewhere may save it), or in CR alone,
// is read as the program's own CR LF file, and written back whole at exit.
TEST_F(AppSettingsFile, LinesEndedInLfOrCrAloneAreReadAlike) {
    for (const char* end : {"\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR");
        AppHarness run;
        writeBytes(run.programFile("Morvane.dwg"), drawingWithLayers({"TK", "dim", "FRAME-2"}));
        std::string file;
        for (const std::string& line : everyLineChanged())
            file += line + end;
        writeBytes(run.programFile("config.dat"), platform::utf8ToGbk(file));

        run.start();
        Form1& f = run.form1();
        EXPECT_EQ(f.Combo1.text(), "pdfFactory Pro");
        EXPECT_EQ(f.cboPaperSize.text(), "A3");
        EXPECT_TRUE(f.onemulu.value());
        EXPECT_EQ(f.outpath.caption(), "PDF输出->/data/pdf");
        EXPECT_EQ(run.program->PdfOutputFolder, "/data/pdf");
        EXPECT_TRUE(f.tkzhiding.value());
        EXPECT_EQ(f.xxbili.text(), "0.5");

        run.quit();
        EXPECT_EQ(run.configLines(), everyLineChanged());
        const std::string bytes = readBytes(run.programFile("config.dat"));
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 100);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 100);
    }
}

// A value that holds a line break (a list text set that way) is not written: every other
// setting stays on its own line.
TEST_F(AppSettingsFile, AValueWithALineBreakIsNotWrittenBack) {
    app.writeConfig(everyLineChanged());
    app.start();
    app.form1().xxbili.setText("0.5\r\n2");

    app.quit();

    std::vector<std::string> expected = everyLineChanged();
    expected[43] = "";
    EXPECT_EQ(app.configLines(), expected);
}

TEST_F(AppSettingsFile, ExitWritesOneHundredGbkLinesEndedByCrLf) {
    app.start();
    // A picked title block is saved as automatic detection; the pick finds nothing and is
    // left at its retry question.
    app.responder.expectBox(ui::mb::IdOk);
    app.responder.expectBox(ui::mb::IdCancel);
    app.form1().Option8.userClick();
    app.quit();
    std::string bytes = readBytes(app.programFile("config.dat"));
    std::string gbkCaption = platform::utf8ToGbk("PDF输出->手工保存");
    EXPECT_NE(bytes.find("\r\n" + gbkCaption + "\r\n"), std::string::npos);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    std::vector<std::string> lines = app.configLines();
    ASSERT_EQ(lines.size(), 100u);
    struct Line {
        int number;
        const char* text;
    };
    for (Line expected :
         {Line{1, "pdfFactory Pro"}, Line{3, "A4"}, Line{4, "按图纸空间缩放"}, Line{5, "True"},
          Line{8, "1"}, Line{24, "True"}, Line{27, ""}, Line{30, ""}, Line{31, "PDF输出->手工保存"},
          Line{34, "2"}, Line{35, "True"}, Line{36, "False"}, Line{45, ""}, Line{100, ""}})
        EXPECT_EQ(lines.at(expected.number - 1), expected.text) << "line " << expected.number;
}

TEST_F(AppSettingsFile, ClosingTheWindowSavesAndEndsTheCompanion) {
    app.writeConfig(everyLineChanged()); // restored: the window still has its Close command
    app.start();
    int ended = 0;
    for (int n = 0; n < 2; ++n)
        app.platform.processes.registerProcess("TELLWICK.EXE", [&ended] { ++ended; });
    EXPECT_THROW(app.form1().userClose(), ui::EndProgram);
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(app.platform.processes.running("Tellwick.exe"));
    EXPECT_EQ(app.configLines(), everyLineChanged());
}

TEST_F(AppSettingsFile, ShortAndDamagedFilesApplyWhatTheyCan) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> edits; // line -> text; line 0: keep n lines
        std::function<void(Form1&)> check;
    };
    std::vector<Case> cases = {
        {"ten lines: the rest counts as empty",
         {{0, "10"}},
         [](Form1& f) {
             EXPECT_EQ(f.Combo1.text(), "pdfFactory Pro");
             EXPECT_FALSE(f.xhhl.value());
             EXPECT_FALSE(f.xlhh.value());
             for (ui::OptionButton* o : {&f.modelprint, &f.layoutprint, &f.modelone, &f.layoutone,
                                         &f.onepdf, &f.cadmulu, &f.onemulu})
                 EXPECT_FALSE(o->value()) << o->name();
             EXPECT_EQ(f.offx.text(), "");
             EXPECT_EQ(f.xxbili.text(), "");
             EXPECT_EQ(f.outpath.caption(), "");
             // No title-block mode restored: start-up chooses the automatic one.
             EXPECT_TRUE(f.tkauto.value());
         }},
        {"unreadable values keep their controls",
         {{5, "yes"},
          {6, "False"},
          {13, "ticked"},
          {24, ""},
          {26, "False"},
          {34, "fast"},
          {37, "7"}},
         [](Form1& f) {
             EXPECT_TRUE(f.haomi.value()); // as start-up left it
             EXPECT_FALSE(f.yingc.value());
             EXPECT_EQ(f.pianyi.value(), 0);
             EXPECT_TRUE(f.onepdf.value());
             EXPECT_EQ(f.Sd1.value(), 2);
             EXPECT_EQ(f.Frame17.caption(), "调速器：中");
             EXPECT_EQ(f.program.form4().juxing.value(), 1); // ticked by the manual mode
         }},
        {"a slider position outside its range leaves it",
         {{34, "9"}},
         [](Form1& f) { EXPECT_EQ(f.Sd1.value(), 2); }},
        {"option texts in any case, numbers as booleans",
         {{11, "TRUE"}, {12, "0"}},
         [](Form1& f) {
             EXPECT_TRUE(f.xhhl.value());
             EXPECT_FALSE(f.xlhh.value());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness run;
        writeBytes(run.programFile("Morvane.dwg"), drawingWithLayers({"TK", "dim", "FRAME-2"}));
        std::vector<std::string> lines = everyLineChanged();
        for (const auto& [number, text] : c.edits) {
            if (number == 0)
                lines.resize(std::stoul(text));
            else
                lines[number - 1] = text;
        }
        run.writeConfig(lines);
        run.start();
        c.check(run.form1());
    }
}

TEST_F(AppSettingsFile, AFailedWriteKeepsTheOldFile) {
    app.writeConfig(everyLineChanged());
    app.start();
    app.form1().moren.userClick(); // the defaults: the file would change
    std::string before = readBytes(app.programFile("config.dat"));

    // A full disk: no file may grow beyond a few bytes while the exit writes.
    {
        morvane::testing::FullDisk full(16);
        app.quit();
    }

    EXPECT_EQ(readBytes(app.programFile("config.dat")), before);
    for (const auto& entry : fs::directory_iterator(app.programFile("")))
        EXPECT_EQ(entry.path().filename().string().find(".config.dat"), std::string::npos)
            << "left behind: " << entry.path();
    EXPECT_EQ(app.boxesWithText(SettingsNotWritten), 1);
}

TEST_F(AppSettingsFile, AFolderInPlaceOfTheFileIsToldAndLeftAlone) {
    app.start();
    fs::create_directories(app.programFile("config.dat") / "kept");
    app.quit();
    EXPECT_TRUE(fs::is_directory(app.programFile("config.dat") / "kept"));
    EXPECT_EQ(app.boxesWithText(SettingsNotWritten), 1);
}

// GBK holds no emoji: the chosen folder is named at once and at exit, saved empty rather than
// as "?", so the next start asks for the folder again instead of using one that does not exist.
TEST_F(AppSettingsFile, AFolderNameTheFileCannotHoldIsNamedAndNotSavedAsAnother) {
    app.start();
    const std::string folder = app.driveFile("图纸\xF0\x9F\x98\x80").string();
    fs::create_directories(folder);
    app.responder.answerFolder(folder);
    app.form1().onemulu.userClick();
    EXPECT_EQ(app.program->PdfOutputFolder, folder);
    EXPECT_EQ(app.boxesWithText("所选目录的名称含有系统编码不支持的字符，无法保存到设置中，下次启动"
                                "时需要重新选择：\r\n\r\n" +
                                folder),
              1);

    app.quit();
    EXPECT_EQ(app.boxesWithText("以下设置含有系统编码不支持的字符，无法保存，下次启动时需要重新设置"
                                "：\r\n\r\nPDF文件保存目录"),
              1);
    std::vector<std::string> lines = app.configLines();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[26], "");
    EXPECT_EQ(lines[29], "");
    EXPECT_EQ(lines[30], "");
    EXPECT_EQ(lines[25], "True"); // the mode itself is kept
    EXPECT_EQ(readBytes(app.programFile("config.dat")).find('?'), std::string::npos);
}

TEST_F(AppSettingsFile, UntickingTheRestoreByHandRestoresTwice) {
    app.writeConfig(everyLineChanged());
    app.start();
    titleblocks::Form4& form4 = app.program->form4();
    ASSERT_EQ(form4.List3.listCount(), 2);
    app.form1().syc.userClick();
    EXPECT_EQ(app.form1().syc.value(), 1);
    EXPECT_EQ(app.form1().moren.value(), 0);
    EXPECT_THAT(tests::rows(form4.List3),
                ElementsAre("TK", "FRAME-2", "TK", "FRAME-2", "TK", "FRAME-2"));
}

} // namespace
} // namespace morvane::app::testing
