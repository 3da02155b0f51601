#include "companion_support.h"
#include "platform/processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

using namespace morvane::platform;
using namespace morvane::platform::testing;
using namespace morvane::tests;

namespace {

// A copy of the companion in `dir` under a name of this test run alone, so that no other
// run's companion interferes; returns the name.
std::string privateCompanion(const TempFolder& dir, const std::string& prefix) {
    const std::string name = prefix + std::to_string(::getpid()) + ".exe";
    std::filesystem::copy_file(COMPANION_EXE, dir / name);
    return name;
}

} // namespace

TEST(PlatformProcesses, TheCompanionIsFoundAndEndedByItsName) {
    VirtualClock clock;
    ProcessTable table(clock);
    const std::filesystem::path companion = std::string(MORVANE_BIN_DIR) + "/Tellwick.exe";
    ASSERT_EQ(std::filesystem::path(COMPANION_EXE), companion);
    pid_t pid = table.start(companion, {});
    ASSERT_GT(pid, 0);
    // The new process may not show under its name at once, so poll before checking the spelling
    // rules.
    ASSERT_TRUE(waitForReal([&] { return table.running("tellwick.EXE"); }));
    EXPECT_TRUE(table.running("Tellwick.exe", NameCase::Exact));
    EXPECT_FALSE(table.running("TELLWICK.EXE", NameCase::Exact));
    // Another run may have a companion of its own; ten calls end ours as the program's do.
    for (int i = 0; i < 10 && !processGone(pid); ++i) {
        table.killFirst("TELLWICK.EXE");
        // A short wait per call: if the call hit another run's companion, ours is still there
        // after 200 ms and the loop tries again.
        waitForReal([&] { return processGone(pid); }, std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(waitForReal([&] { return processGone(pid); })); // ended and reaped
}

TEST(PlatformProcesses, KillFirstEndsOnlyTheFirstOfTwo) {
    TempFolder dir;
    const std::string name = privateCompanion(dir, "Tellwick-");
    VirtualClock clock;
    ProcessTable table(clock);
    pid_t a = table.start(dir / name, {});
    pid_t b = table.start(dir / name, {"second"});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Both links must name the copy before anything is killed, since a child that has not yet
    // switched to its program still shows the test's own. The processGone checks come first
    // because read_symlink throws when the entry is missing.
    ASSERT_TRUE(waitForReal([&] {
        return !processGone(a) && !processGone(b) && table.running(name) &&
               std::filesystem::read_symlink("/proc/" + std::to_string(std::min(a, b)) + "/exe")
                       .filename() == name &&
               std::filesystem::read_symlink("/proc/" + std::to_string(std::max(a, b)) + "/exe")
                       .filename() == name;
    }));
    // First means the lower process id, not the earlier start: ids can wrap around, so b may be
    // the smaller.
    const pid_t first = std::min(a, b), second = std::max(a, b);

    EXPECT_TRUE(table.killFirst(name));
    EXPECT_TRUE(waitForReal([&] { return processGone(first); }));
    EXPECT_FALSE(processGone(second));
    EXPECT_TRUE(table.running(name));

    EXPECT_TRUE(table.killFirst(name));
    EXPECT_TRUE(waitForReal([&] { return processGone(second); }));
    EXPECT_FALSE(table.running(name));
    // With no match left the call answers false, which lets a caller loop until nothing remains.
    EXPECT_FALSE(table.killFirst(name));
}

TEST(PlatformProcesses, InProcessProgramsAnswerToTheirNames) {
    VirtualClock clock;
    ProcessTable table(clock);
    int ended = 0;
    table.registerProcess("fppdis3a.exe", [&] { ++ended; });
    // Adding 10 tells the callbacks apart: 1 means only the first ran, 10 only the second, 11
    // both.
    int other = table.registerProcess("fppdis3a.exe", [&] { ended += 10; });
    EXPECT_TRUE(table.running("FPPDIS3A.EXE"));
    EXPECT_FALSE(table.running("FPPDIS3A.EXE", NameCase::Exact));
    EXPECT_TRUE(table.killFirst("FppDis3a.exe"));
    EXPECT_EQ(ended, 1); // the first registered only
    table.unregisterProcess(other);
    // This also shows that killFirst took the first entry off the table; otherwise the name would
    // still be running.
    EXPECT_FALSE(table.running("fppdis3a.exe"));
    EXPECT_FALSE(table.killFirst("fppdis3a.exe"));
    // Unregistering removes an entry without calling its callback.
    EXPECT_EQ(ended, 1);
}

TEST(PlatformProcesses, StartFailsForAMissingProgram) {
    VirtualClock clock;
    ProcessTable table(clock);
    // Zero is the failure answer of start, so callers test for a value above zero before using the
    // id.
    EXPECT_EQ(table.start("/nonexistent/Tellwick.exe", {}), 0);
    EXPECT_EQ(runAndWait("/nonexistent/rotate.exe", {}), std::nullopt);
    EXPECT_EQ(runAndCapture("/bin/sh", {"-c", "printf 'a b'; exit 0"}), "a b");
    // Output is returned only after exit code 0; here the "x" already printed is dropped.
    EXPECT_EQ(runAndCapture("/bin/sh", {"-c", "printf x; exit 3"}), std::nullopt);
    EXPECT_EQ(findInSearchPath("sh").has_value(), true);
    // Only bare names are looked up: one with a slash gives no value even though the file exists.
    EXPECT_EQ(findInSearchPath("/bin/sh"), std::nullopt);
}

TEST(PlatformProcesses, AScopedTableSeesOnlyWhatItStarted) {
    TempFolder dir;
    const std::string name = privateCompanion(dir, "Tellwick-scope-");
    VirtualClock clock;
    ProcessTable system(clock);
    ProcessTable scoped(clock);
    // From here this table ignores processes it did not start, both when looking and when killing.
    scoped.setSystemProcessesVisible(false);
    pid_t pid = system.start(dir / name, {});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForReal([&] { return system.running(name); }));
    EXPECT_FALSE(scoped.running(name));
    EXPECT_FALSE(scoped.killFirst(name));
    // The false answer is not enough: the other table's process must also still be alive.
    EXPECT_FALSE(processGone(pid));
    pid_t own = scoped.start(dir / name, {"own"});
    ASSERT_GT(own, 0);
    ASSERT_TRUE(waitForReal([&] { return scoped.running(name); }));
    // Two processes now share the name, and the scoped table must pick its own.
    EXPECT_TRUE(scoped.killFirst(name));
    EXPECT_TRUE(waitForReal([&] { return processGone(own); }));
    EXPECT_FALSE(processGone(pid));
    system.killFirst(name);
    EXPECT_TRUE(waitForReal([&] { return processGone(pid); }));
}

// Whether the process has ended: gone, or a zombie its new parent has not reaped yet.
bool processEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && line.compare(close + 1, 3, " Z ") == 0;
}

TEST(PlatformProcesses, ATimeLimitedRunReportsHowTheChildEnded) {
    using End = LimitedRun::End;
    const struct {
        const char* name;
        std::string script;
        End end;
        int exitCode;
        std::string output;
    } cases[] = {
        {"exits", "echo out; echo err >&2; exit 0", End::Exited, 0, "out\nerr\n"},
        {"fails", "echo 'no way' >&2; exit 3", End::Exited, 3, "no way\n"},
        {"crashes", "kill -SEGV $$", End::Crashed, -1, ""},
        // It hangs for good with its output closed, and with a child of its own holding it
        // open; each writes the processes it is made of to the file $1. A run that did not end
        // them would never return.
        {"hangs silently",
         "echo $$ > \"$1\"; exec >/dev/null 2>&1; exec sh -c 'while :; do sleep 1; done'",
         End::TimedOut, -1, ""},
        {"hangs with a child",
         "echo started; (while :; do sleep 1; done) & echo $$ $! > \"$1\"; wait", End::TimedOut, -1,
         "started\n"},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const std::string pids = dir.file("pids");
        LimitedRun run = runWithTimeLimit("/bin/sh", {"-c", c.script, "sh", pids}, 300);
        EXPECT_EQ(run.end, c.end) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
        // A child that hangs is ended, with whatever holds its output.
        if (c.end != End::TimedOut)
            continue;
        std::ifstream listed(pids);
        std::vector<pid_t> processes{std::istream_iterator<pid_t>(listed),
                                     std::istream_iterator<pid_t>()};
        EXPECT_FALSE(processes.empty()) << c.name;
        for (pid_t pid : processes)
            EXPECT_TRUE(waitForReal([&] { return processEnded(pid); })) << c.name << " " << pid;
    }
    EXPECT_EQ(runWithTimeLimit("/nonexistent/node", {}, 300).end, End::NotStarted);
}
