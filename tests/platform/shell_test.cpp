/*
 * Checks what Shell::open does with each sort of target: drawings go to a registered handler,
 * executables and batch files of the program folder are run, and the rest goes to the desktop's
 * opener. The fixture builds a shell over a temporary program folder and points PATH at a folder
 * that does not exist, so no installed program can answer in its place. The last test puts stub
 * scripts on PATH to play the desktop. Started programs work on their own, so results are awaited
 * before they are checked.
 */
#include "companion_support.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace morvane::platform;
using namespace morvane::platform::testing;
using namespace morvane::tests;

namespace {

// The desktop's opener is kept out of reach (an empty search path), so a true answer means
// the shell itself did something.
class PlatformShell : public ::testing::Test {
  protected:
    // The old PATH is kept for TearDown, since the environment belongs to the whole test process
    // and would otherwise leak into later tests.
    void SetUp() override {
        if (const char* path = std::getenv("PATH"))
            savedPath_ = path;
        ::setenv("PATH", (program / "no-such-folder").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    // The order of these members matters: they are built from top to bottom, the process table
    // from the clock, the shell from the table and the folder.
    TempFolder program;
    VirtualClock clock;
    ProcessTable processes{clock};
    Shell shell{processes, program.path()};

  private:
    std::string savedPath_;
};

} // namespace

TEST_F(PlatformShell, DrawingsGoToTheirHandlerAndAreNeverRun) {
    // A drawing that is also a runnable script, in the program folder.
    writeBytes(program / "PLAN.DWG", "#!/bin/sh\ntouch ran\n");
    writeBytes(program / "plan.dxf", "#!/bin/sh\ntouch ran\n");
    // With the executable bits set, the scripts could really be started, so a true answer for
    // plan.dxf would give away that it was run.
    std::filesystem::permissions(program / "PLAN.DWG", std::filesystem::perms(0755));
    std::filesystem::permissions(program / "plan.dxf", std::filesystem::perms(0755));
    std::vector<std::filesystem::path> opened;
    // Registered in lower case, yet PLAN.DWG must reach it: the extension is matched without
    // regard to case.
    shell.registerHandler(".dwg", [&](const std::filesystem::path& file) {
        opened.push_back(file);
        return true;
    });
    EXPECT_TRUE(shell.open((program / "PLAN.DWG").string()));
    EXPECT_EQ(opened, (std::vector<std::filesystem::path>{program / "PLAN.DWG"}));
    EXPECT_FALSE(shell.open((program / "plan.dxf").string())); // no handler, no opener
    // The type has a handler, but the file must exist before the handler is asked; `opened` stays
    // at one entry.
    EXPECT_FALSE(shell.open((program / "missing.dwg").string()));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PlatformShell, OnlyTheProgramsOwnToolsRunAsPrograms) {
    TempFolder elsewhere;
    // Processes are looked up by name, so the process id in it keeps a program started by another
    // test run from being taken for this one.
    const std::string name = "Tellwick-shell-" + std::to_string(::getpid()) + ".exe";
    std::filesystem::copy_file(COMPANION_EXE, program / name);
    std::filesystem::copy_file(COMPANION_EXE, elsewhere / name);

    // The same program under the same name, so only its folder can be the reason for the refusal.
    EXPECT_FALSE(shell.open((elsewhere / name).string()));
    ASSERT_TRUE(shell.open((program / name).string()));
    EXPECT_TRUE(waitForReal([&] { return processes.running(name); }));
    // Ends the companion, which would otherwise outlive the test. The process may take a moment to
    // go, hence the wait.
    EXPECT_TRUE(processes.killFirst(name));
    EXPECT_TRUE(waitForReal([&] { return !processes.running(name); }));
}

TEST_F(PlatformShell, BatchFilesRunThroughTheInterpreter) {
    // The program's batch runs its rotation tool and nothing else of the program folder.
    std::filesystem::copy_file(ECHO_ARGS_EXE, program / "rotate.exe");
    std::filesystem::copy_file(ECHO_ARGS_EXE, program / "echo-args.exe");
    ASSERT_TRUE(writeGbkFile(program / "rotatepdf.bat",
                             "@echo off\r\npath \"" + program.path().string() +
                                 "/\"\r\necho-args.exe other\r\nrotate.exe \"页 1.pdf\"\r\n"
                                 "pause\r\n"));
    EXPECT_TRUE(shell.open((program / "rotatepdf.bat").string(), Shell::Show::Hidden));
    // The tool's output is complete only once the batch has ended, so this must come before
    // argv.txt is read.
    shell.waitForBatches();
    // The quoted name arrives as one argument, its blank kept and its quotes gone, and the tool
    // runs in the program folder.
    EXPECT_EQ(readBytes(program / "argv.txt"),
              "argc 1\n[页 1.pdf]\ncwd " + program.path().string() + "\n");
}

TEST_F(PlatformShell, FoldersAddressesAndDocumentsNeedTheDesktopsOpener) {
    writeBytes(program / "report.xlsx", "x");
    for (const std::string& target :
         {program.path().string(), std::string("https://example.org/help"),
          (program / "report.xlsx").string(), std::string(""), std::string("c:\\x")}) {
        SCOPED_TRACE("\"" + target + "\"");
        EXPECT_FALSE(shell.open(target));
    }
}

// A document goes to the desktop's opener only when the desktop names a program for its type.
TEST_F(PlatformShell, ADocumentOpensOnlyWithAProgramForItsType) {
    TempFolder desktop;
    const std::filesystem::path opened = desktop / "opened.txt";
    auto script = [&](const std::string& name, const std::string& body) {
        writeBytes(desktop / name, "#!/bin/sh\n" + body);
        std::filesystem::permissions(desktop / name, std::filesystem::perms::owner_all);
    };
    // Stands in for the opener and records its first argument. The stubs name /bin/sh in full and
    // use only what the shell has built in, so they work with PATH reduced to this folder.
    script("xdg-open", "echo \"$1\" > '" + opened.string() + "'\n");
    writeBytes(program / "qev.xls", "x");
    ::setenv("PATH", desktop.path().c_str(), 1);
    // The empty name comes first and must give false; "calc.desktop" then gives true. The document
    // is the same both times, so only the desktop's answer makes the difference.
    for (const std::string application : {"", "calc.desktop"}) {
        SCOPED_TRACE("\"" + application + "\"");
        // Answers a question for the file type with a fixed type and any other with the
        // application of this round.
        script("xdg-mime", "if [ \"$2\" = filetype ]; then echo application/vnd.ms-excel; "
                           "else echo '" +
                               application + "'; fi\n");
        EXPECT_EQ(shell.open((program / "qev.xls").string()), !application.empty());
    }
    // The opener may still be at work when open returns, so its record is awaited.
    EXPECT_TRUE(waitForReal([&] { return std::filesystem::exists(opened); }));
    EXPECT_EQ(readBytes(opened), (program / "qev.xls").string() + "\n");
}
