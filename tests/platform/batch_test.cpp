/*
 * Runs batch files through the platform's interpreter and checks what it executes, what it refuses
 * and how it reports both. The fixture writes the lines to a file in a temporary folder and runs
 * it with one permitted tool, which records its arguments and working folder in argv.txt beside
 * itself, so a test can compare the record with exact text. Lines that are understood but cannot
 * be carried out are expected in failedLines, and lines outside the interpreter's commands in
 * unknownLines, both in file order and word for word.
 */
#include "platform/batch.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace morvane::platform;
using namespace morvane::tests;

namespace {

// A folder with spaces and Chinese in its name holding the echo-args tool, and a folder of
// PDFs; the batch text is written as the program writes it (GBK, CR LF).
class PlatformBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(tools);
        // The tool is copied rather than run from the build folder, so that its own path contains
        // spaces and Chinese and argv.txt starts out absent for each test.
        std::filesystem::copy_file(ECHO_ARGS_EXE, tools / "echo-args.exe");
        std::filesystem::create_directories(pdfs);
    }
    BatchReport run(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines)
            text += line + "\r\n";
        EXPECT_TRUE(writeGbkFile(root / "rotatepdf.bat", text));
        // The batch file lies in root, which is therefore the working folder the tool records. The
        // second argument names the tool folder and the programs that may run from it.
        return runBatchFile(root / "rotatepdf.bat", BatchTools{tools, {"echo-args.exe"}});
    }
    // The folder name contains a space, hence the quotes; the trailing slash must not keep it from
    // being recognised as the tool folder.
    std::string pathLine() const { return "path \"" + tools.string() + "/\""; }
    std::string recorded() const { return readBytes(tools / "argv.txt"); }
    std::string q(const std::filesystem::path& p) const { return "\"" + p.string() + "\""; }

    // root must stay first, because the two paths below are initialised from it.
    TempFolder root;
    std::filesystem::path tools = root / "my tools 工具";
    std::filesystem::path pdfs = root / "图纸 一";
};

} // namespace

TEST_F(PlatformBatch, RunsProgramsWithExactlyTheWordsOfTheLine) {
    auto report = run({
        "@echo off",
        pathLine(),
        "echo-args.exe " + q(pdfs / "A1.pdf") + " " + q(pdfs / "A1xxxxx.pdf") + " /p2,5 /r-90",
        "ECHO-ARGS.EXE 50% %PATH% %% a&b \"x\"&\"y\" >out.txt | \"\" un\"quo ted\"",
    });
    // Both runs are appended to one record. In the second, nine words arrive: percent signs, "&",
    // ">" and "|" are plain text, "x"&"y" joins to x&y, the empty quotes give an empty word, and
    // quotes opening inside a word keep its space.
    EXPECT_EQ(recorded(), "argc 4\n[" + (pdfs / "A1.pdf").string() + "]\n[" +
                              (pdfs / "A1xxxxx.pdf").string() + "]\n[/p2,5]\n[/r-90]\ncwd " +
                              root.path().string() +
                              "\n"
                              "argc 9\n[50%]\n[%PATH%]\n[%%]\n[a&b]\n[x&y]\n[>out.txt]\n[|]\n[]\n"
                              "[unquo ted]\ncwd " +
                              root.path().string() + "\n");
    EXPECT_EQ(report.programsRun, 2);
    EXPECT_TRUE(report.unknownLines.empty());
    EXPECT_TRUE(report.failedLines.empty());
    EXPECT_FALSE(std::filesystem::exists(root / "out.txt")); // no redirection
}

TEST_F(PlatformBatch, ProgramsComeOnlyFromThePathFolders) {
    // If this script ran it would leave a file named after itself, which is what the test looks
    // for.
    writeBytes(root / "local.exe", "#!/bin/sh\ntouch \"$0.ran\"\n");
    // Made executable, so that the interpreter's own rule and not the file's mode is what stops
    // it.
    std::filesystem::permissions(root / "local.exe", std::filesystem::perms(0755));
    auto report = run({
        "echo-args.exe before-path", // no search folder yet
        pathLine(),
        "local.exe", // lies beside the batch file, not in a search folder
        "/bin/touch " + q(root / "touched"),
        "sh -c \"touch pwned\"",
        "echo-args.exe after-path",
    });
    // The same tool fails before the path line and runs after it, so the record holds the last
    // call alone.
    EXPECT_EQ(recorded(), "argc 1\n[after-path]\ncwd " + root.path().string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(root / "local.exe.ran"));
    EXPECT_FALSE(std::filesystem::exists(root / "touched"));
    EXPECT_FALSE(std::filesystem::exists(root / "pwned"));
    // The two .exe names count as failed because they are not found in a search folder, while the
    // touch and sh lines count as unknown commands.
    EXPECT_EQ(report.failedLines,
              (std::vector<std::string>{"echo-args.exe before-path", "local.exe"}));
    EXPECT_EQ(report.unknownLines, (std::vector<std::string>{"/bin/touch " + q(root / "touched"),
                                                             "sh -c \"touch pwned\""}));
}

TEST_F(PlatformBatch, RunsOnlyItsToolsFromTheToolFolder) {
    // A program beside the tool that is not one of the tools, and a folder of other programs.
    writeBytes(tools / "other.exe", "#!/bin/sh\ntouch \"$0.ran\"\n");
    std::filesystem::permissions(tools / "other.exe", std::filesystem::perms(0755));
    // A path line is accepted when it names the tool folder and nothing else. The fourth line adds
    // /usr/bin and is refused whole, so the tool still has no folder in the fifth; the sixth
    // reaches the same folder through ".." and is accepted.
    const std::vector<std::string> lines = {
        "path /usr/bin",
        "touch " + q(root / "pwned"),
        "echo-args.exe no-folder",
        "path \"" + tools.string() + "/\";/usr/bin",
        "echo-args.exe still-no-folder",
        "path=" + (root / "my tools 工具" / ".." / "my tools 工具").string(),
        "other.exe",
        "echo-args.exe from-the-tool-folder",
    };
    auto report = run(lines);
    EXPECT_FALSE(std::filesystem::exists(root / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(tools / "other.exe.ran"));
    EXPECT_EQ(recorded(), "argc 1\n[from-the-tool-folder]\ncwd " + root.path().string() + "\n");
    EXPECT_EQ(report.programsRun, 1);
    // Indexes 0 and 3 are the refused path lines, 2 and 4 the tool without a folder, and 6 the
    // program that is not a listed tool.
    EXPECT_EQ(report.failedLines,
              (std::vector<std::string>{lines[0], lines[2], lines[3], lines[4], lines[6]}));
    EXPECT_EQ(report.unknownLines, (std::vector<std::string>{lines[1]}));
}

TEST_F(PlatformBatch, GuardedBlockReplacesThePdfOnlyWhenTheTurnedFileExists) {
    // The tool here writes nothing, so the turned file exists only when the test makes it.
    for (bool turnedWritten : {false, true}) {
        SCOPED_TRACE(turnedWritten);
        writeBytes(pdfs / "A1.pdf", "original");
        // Removes what an earlier round may have left, so the turned file exists in the second
        // round alone.
        std::filesystem::remove(pdfs / "A1xxxxx.pdf");
        if (turnedWritten)
            writeBytes(pdfs / "A1xxxxx.pdf", "turned");
        const auto tmp = q(pdfs / "A1xxxxx.pdf");
        // The delete has to come before the rename, because rename does not replace an existing
        // file. When the turned file is missing, both guards are false and the original stays.
        auto report = run({
            "@echo off",
            pathLine(),
            "echo-args.exe " + q(pdfs / "A1.pdf") + " " + tmp + " / /r0",
            "if exist " + tmp + " del " + q(pdfs / "A1.pdf"),
            "if exist " + tmp + " rename " + tmp + " \"A1.pdf\"",
            "if not exist " + tmp + " rem nothing left over",
        });
        EXPECT_EQ(readBytes(pdfs / "A1.pdf"), turnedWritten ? "turned" : "original");
        // Holds in both rounds: the turned file was either never made or renamed away.
        EXPECT_FALSE(std::filesystem::exists(pdfs / "A1xxxxx.pdf"));
        EXPECT_TRUE(report.failedLines.empty());
        EXPECT_TRUE(report.unknownLines.empty());
    }
}

TEST_F(PlatformBatch, DeleteAndRenameAsCmdDoes) {
    writeBytes(pdfs / "a.pdf", "a");
    writeBytes(pdfs / "b.pdf", "b");
    writeBytes(pdfs / "c.pdf", "c");
    writeBytes(root / "relative.txt", "r");
    // A folder with a .pdf name shows that del goes by what the entry is, not by its extension.
    std::filesystem::create_directories(pdfs / "folder.pdf");
    const std::vector<std::string> lines = {
        "rename " + q(pdfs / "a.pdf") + " \"b.pdf\"",        // never replaces: fails
        "rename " + q(pdfs / "a.pdf") + " " + q(root / "x"), // the new name has a folder: fails
        "ren " + q(pdfs / "c.pdf") + " \"新 c.pdf\"",        // within the file's own folder
        "del " + q(pdfs / "missing.pdf"),                    // nothing to delete: fails
        "del " + q(pdfs / "folder.pdf"),                     // never a folder: fails
        "del relative.txt",                                  // from the batch file's folder
    };
    auto report = run(lines);
    // a.pdf has been through two refused renames and must still be there with its content, as must
    // b.pdf, the target of the first.
    EXPECT_EQ(readBytes(pdfs / "a.pdf"), "a");
    EXPECT_EQ(readBytes(pdfs / "b.pdf"), "b");
    EXPECT_EQ(readBytes(pdfs / "新 c.pdf"), "c");
    EXPECT_FALSE(std::filesystem::exists(pdfs / "c.pdf"));
    EXPECT_FALSE(std::filesystem::exists(root / "x"));
    EXPECT_TRUE(std::filesystem::is_directory(pdfs / "folder.pdf"));
    // The relative name was resolved against the batch file's folder, where the file was written
    // above.
    EXPECT_FALSE(std::filesystem::exists(root / "relative.txt"));
    // Indexes 2 and 5, the ren and the relative del, succeeded and are therefore absent.
    EXPECT_EQ(report.failedLines,
              (std::vector<std::string>{lines[0], lines[1], lines[3], lines[4]}));
}

TEST_F(PlatformBatch, UnknownLinesAreReportedAndSkipped) {
    writeBytes(pdfs / "a.pdf", "a");
    // An echo with text is not carried out, so its redirection creates no file, and an if without
    // a command is reported even though its condition holds.
    const std::vector<std::string> unknown = {
        "copy " + q(pdfs / "a.pdf") + " " + q(pdfs / "b.pdf"),
        "echo hello > " + q(pdfs / "echo.txt"),
        "goto end",
        "if exist " + q(pdfs / "a.pdf"), // no command to run
        "set PATH=/bin",
    };
    std::vector<std::string> lines = unknown;
    // Blank lines, rem and pause are accepted silently: they appear in no report, and pause does
    // not hold the run up.
    lines.insert(lines.begin(), {"", "   ", "rem " + q(pdfs / "a.pdf"), "pause"});
    lines.push_back("del " + q(pdfs / "a.pdf")); // the lines after them still run
    auto report = run(lines);
    // Equality also proves that the four lines put in front and the del at the end were not
    // reported.
    EXPECT_EQ(report.unknownLines, unknown);
    EXPECT_FALSE(std::filesystem::exists(pdfs / "b.pdf"));
    EXPECT_FALSE(std::filesystem::exists(pdfs / "echo.txt"));
    EXPECT_FALSE(std::filesystem::exists(pdfs / "a.pdf"));
}

TEST(PlatformBatchWords, QuotesGroupAndNothingElseIsSpecial) {
    // Spaces and tabs both separate words, and runs of them, also at the ends of the line, produce
    // no empty words.
    EXPECT_EQ(splitBatchLine("  rotate.exe \"/a b/c.pdf\"\t/p2,5  /r-90 "),
              (std::vector<std::string>{"rotate.exe", "/a b/c.pdf", "/p2,5", "/r-90"}));
    // Quotes may open and close inside a word, so a"b c"d becomes "ab cd", while a bare pair
    // yields an empty word. The caret is no escape here.
    EXPECT_EQ(splitBatchLine("a\"b c\"d \"\" %x% ^&"),
              (std::vector<std::string>{"ab cd", "", "%x%", "^&"}));
    // A quote that is never closed takes in the rest of the line instead of failing.
    EXPECT_EQ(splitBatchLine("\"unterminated quote"),
              (std::vector<std::string>{"unterminated quote"}));
}
