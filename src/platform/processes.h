#pragma once
// The process table: real processes of the system, found by executable name through /proc,
// together with the in-process programs that the built-in hosts register by name (the
// built-in PDF printer is "fppdis3a.exe" to anyone who looks).

#include "platform/clock.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace morvane::platform {

enum class NameCase { Ignore, Exact };

class ProcessTable {
  public:
    explicit ProcessTable(Clock& clock);

    // An in-process program under an executable name; ending it by name runs `onEnd` and
    // removes it. Returns an id for unregisterProcess.
    int registerProcess(const std::string& name, std::function<void()> onEnd = nullptr);
    void unregisterProcess(int id);

    // True when a process of that executable name runs: the in-process ones, then the real
    // ones, whose name is the file name of their executable or of their argv[0].
    bool running(const std::string& name, NameCase nameCase = NameCase::Ignore) const;
    // Ends the first process of that name (case ignored): in-process ones first, then real
    // ones in process id order. A real one gets SIGTERM and, when it is still there after a
    // short wait on the clock, SIGKILL. The calling process is never ended. False when none.
    bool killFirst(const std::string& name);

    // Starts `program` (a path, never looked up through a shell) with `args`, detached: in a
    // session of its own and reaped when it ends. Returns its pid, 0 when it cannot start.
    pid_t start(const std::filesystem::path& program, const std::vector<std::string>& args);

    // Off: of the system's processes only those this table started are seen (and ended), so
    // that tests running side by side never end each other's companions.
    void setSystemProcessesVisible(bool visible);

  private:
    pid_t firstVisibleRealProcess(const std::string& name, NameCase nameCase) const;
    struct InProcess {
        int id;
        std::string name;
        std::function<void()> onEnd;
    };
    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<InProcess> inProcess_;
    int nextId_ = 1;
    bool systemVisible_ = true;
    std::vector<pid_t> started_;
};

// Runs `program` with `args` in `workingFolder` (empty: this one) and waits for it; its exit
// code, or nullopt when it could not start or did not exit normally.
std::optional<int> runAndWait(const std::filesystem::path& program,
                              const std::vector<std::string>& args,
                              const std::filesystem::path& workingFolder = {});
// Runs it and returns what it wrote to its standard output; nullopt when it could not start
// or ended with a non-zero code.
std::optional<std::string> runAndCapture(const std::filesystem::path& program,
                                         const std::vector<std::string>& args);
// What became of a program run under a time limit.
struct LimitedRun {
    enum class End { Exited, Crashed, TimedOut, NotStarted };
    End end = End::NotStarted;
    int exitCode = -1;  // when it exited
    std::string output; // what it wrote to its standard output and error (the first 64 KiB)
};
// Runs `program` with `args` (standard input /dev/null) and waits for it at most `limitMs` of
// real time: the limit guards against a child that hangs, so it is the child's time, never a
// clock's. Past the limit the child and its process group are killed.
LimitedRun runWithTimeLimit(const std::filesystem::path& program,
                            const std::vector<std::string>& args, std::int64_t limitMs);
// The executable called `name` in the folders of $PATH; nullopt when there is none.
std::optional<std::filesystem::path> findInSearchPath(const std::string& name);

} // namespace morvane::platform
