/*
 * Finds, ends and starts processes on Linux, and runs helper programs to completion, with or
 * without captured output and a deadline. Name lookups check the in-process entries first, then
 * real processes: a scan of /proc or, with system processes hidden, the pids recorded by start.
 * Children are all created by one spawn helper and differ in session, redirections and who reaps
 * them: a detached thread for start, the calling function for the run functions. The table's mutex
 * is not recursive, so it is released before callbacks and nested lookups.
 */
#include "platform/processes.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace morvane::platform {

namespace {

// At most 1000 / 20 = 50 sleeps pass between SIGTERM and SIGKILL.
constexpr std::int64_t kTermWaitMs = 1000;
constexpr std::int64_t kTermPollMs = 20;

bool sameName(const std::string& a, const std::string& b, NameCase nameCase) {
    if (nameCase == NameCase::Exact)
        return a == b;
    return equalsIgnoringCase(a, b);
}

std::string baseName(std::string path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Small reads of /proc with plain system calls: a scan walks every process of the system.
std::string readProcFile(const std::string& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text(limit, '\0');
    // One read is enough for these callers; text beyond the limit is dropped, and a failed read
    // looks the same as a file that could not be opened: empty.
    ssize_t n = ::read(fd, text.data(), limit);
    ::close(fd);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// A process that has ended but is not reaped yet is no longer running.
bool isZombieOrGone(pid_t pid) {
    std::string text = readProcFile("/proc/" + std::to_string(pid) + "/stat", 512);
    // The line reads "pid (command) state ...", and the command may itself contain spaces and
    // parentheses, so the last ')' is the reliable mark. In "42 (a) b) Z 1" the state is two
    // characters after it. A vanished process gives empty text and counts as gone.
    auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' ||
           text[close + 2] == 'X';
}

// True when the file name of the process's executable, or of its argv[0], is `name`.
bool answersTo(pid_t pid, const std::string& name, NameCase nameCase) {
    const std::string proc = "/proc/" + std::to_string(pid);
    char target[4096];
    // readlink adds no terminating null, so the length comes from n. It fails where the link may
    // not be read, and then argv[0] below decides.
    ssize_t n = ::readlink((proc + "/exe").c_str(), target, sizeof target);
    if (n > 0) {
        std::string exe = baseName(std::string(target, static_cast<std::size_t>(n)));
        // The kernel appends this suffix once the executable's file has been removed, so "tool
        // (deleted)" must be cut back from 14 characters to 4 to match "tool".
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.ends_with(deleted))
            exe.resize(exe.size() - deleted.size());
        if (sameName(exe, name, nameCase))
            return true;
    }
    std::string cmdline = readProcFile(proc + "/cmdline", 4096);
    // Arguments in cmdline are separated by null bytes, so the first piece is argv[0]. Kernel
    // threads and zombies have an empty cmdline and never match here.
    std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    return !argv0.empty() && sameName(baseName(argv0), name, nameCase);
}

std::vector<pid_t> realProcessIds() {
    std::vector<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        // Only names that are digits to the end are processes; "self" parses as 0 and is skipped.
        if (pid > 0 && end && *end == '\0')
            pids.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    // readdir promises no order; sorting makes "first" mean the lowest pid.
    std::sort(pids.begin(), pids.end());
    return pids;
}

pid_t firstRealProcess(const std::string& name, NameCase nameCase) {
    const pid_t self = ::getpid();
    for (pid_t pid : realProcessIds())
        if (pid != self && answersTo(pid, name, nameCase) && !isZombieOrGone(pid))
            return pid;
    return 0;
}

std::vector<char*> argumentVector(const std::filesystem::path& program,
                                  const std::vector<std::string>& args,
                                  std::vector<std::string>& storage) {
    storage.clear();
    storage.push_back(program.string());
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only after storage is complete, because a later push_back could move the
    // strings. The storage must also outlive the returned vector, which owns no text.
    for (auto& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Children start with default signal handling and nothing blocked, whatever this process set.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    explicit SpawnAttributes(bool ownSession) {
        posix_spawnattr_init(&attr);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        // Ignored signals and the blocked mask would otherwise survive exec and reach the child.
        posix_spawnattr_setsigdefault(&attr, &all);
        // The mask and default set above have no effect unless their flags are set. With SETSID
        // the child leads a new process group whose id is its own pid, which the kill(-pid) in
        // runWithTimeLimit depends on.
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (ownSession)
            flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&attr, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
            bool ownSession, FileActions& actions) {
    std::vector<std::string> storage;
    auto argv = argumentVector(program, args, storage);
    SpawnAttributes attributes(ownSession);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, and it does not search PATH.
    // Failure is reported as 0, which is never a child's pid.
    if (posix_spawn(&pid, program.c_str(), &actions.actions, &attributes.attr, argv.data(),
                    environ) != 0)
        return 0;
    return pid;
}

std::optional<int> waitForExit(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave the child unreaped.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return std::nullopt;
    // An exit with code 3 gives 3, while a child ended by a signal gives nullopt.
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace

ProcessTable::ProcessTable(Clock& clock) : clock_(clock) {}

int ProcessTable::registerProcess(const std::string& name, std::function<void()> onEnd) {
    std::lock_guard lock(mutex_);
    inProcess_.push_back(InProcess{nextId_, name, std::move(onEnd)});
    return nextId_++;
}

// An id that killFirst has already removed is simply not found, so calling this afterwards does
// nothing.
void ProcessTable::unregisterProcess(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(inProcess_, [id](const InProcess& p) { return p.id == id; });
}

bool ProcessTable::running(const std::string& name, NameCase nameCase) const {
    {
        // The inner scope releases the lock before firstVisibleRealProcess takes the same mutex;
        // holding it across that call would deadlock.
        std::lock_guard lock(mutex_);
        for (const auto& p : inProcess_)
            if (sameName(p.name, name, nameCase))
                return true;
    }
    return firstVisibleRealProcess(name, nameCase) != 0;
}

void ProcessTable::setSystemProcessesVisible(bool visible) {
    std::lock_guard lock(mutex_);
    systemVisible_ = visible;
}

pid_t ProcessTable::firstVisibleRealProcess(const std::string& name, NameCase nameCase) const {
    {
        std::lock_guard lock(mutex_);
        // The recorded pids are searched in start order under the lock, while the full /proc scan
        // runs after it is released, so a long walk does not hold up other callers.
        if (!systemVisible_) {
            for (pid_t pid : started_)
                if (answersTo(pid, name, nameCase) && !isZombieOrGone(pid))
                    return pid;
            return 0;
        }
    }
    return firstRealProcess(name, nameCase);
}

bool ProcessTable::killFirst(const std::string& name) {
    std::function<void()> onEnd;
    bool foundInProcess = false;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(inProcess_.begin(), inProcess_.end(), [&](const InProcess& p) {
            return sameName(p.name, name, NameCase::Ignore);
        });
        if (it != inProcess_.end()) {
            // The callback is moved out and the entry erased under the lock, but it runs after the
            // unlock, so it may itself call into the table, for instance unregisterProcess.
            onEnd = std::move(it->onEnd);
            inProcess_.erase(it);
            foundInProcess = true;
        }
    }
    if (foundInProcess) {
        if (onEnd)
            onEnd();
        return true;
    }
    pid_t pid = firstVisibleRealProcess(name, NameCase::Ignore);
    if (pid == 0 || ::kill(pid, SIGTERM) != 0)
        return false;
    // The loop adds up requested sleeps rather than measuring time. With real sleeps, a process
    // that ends after 45 ms is noticed at the check where waited is 60.
    for (std::int64_t waited = 0; waited < kTermWaitMs; waited += kTermPollMs) {
        if (isZombieOrGone(pid))
            return true;
        clock_.sleep(kTermPollMs);
    }
    if (!isZombieOrGone(pid))
        ::kill(pid, SIGKILL);
    return true;
}

pid_t ProcessTable::start(const std::filesystem::path& program,
                          const std::vector<std::string>& args) {
    FileActions actions;
    pid_t pid = spawn(program, args, true, actions);
    // One small thread per child waits for it, so that no ended child stays a zombie and
    // nothing here has to watch SIGCHLD.
    if (pid > 0) {
        std::thread([pid] { waitForExit(pid); }).detach();
        std::lock_guard lock(mutex_);
        started_.push_back(pid);
    }
    return pid;
}

std::optional<int> runAndWait(const std::filesystem::path& program,
                              const std::vector<std::string>& args,
                              const std::filesystem::path& workingFolder) {
    FileActions actions;
    // The folder is changed in the child only, since the current folder of this process is shared
    // by all its threads. A relative program path is therefore resolved from workingFolder.
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions.actions, workingFolder.c_str());
    pid_t pid = spawn(program, args, false, actions);
    if (pid <= 0)
        return std::nullopt;
    return waitForExit(pid);
}

std::optional<std::string> runAndCapture(const std::filesystem::path& program,
                                         const std::vector<std::string>& args) {
    int pipeFds[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copy made by dup2 lacks
    // that flag and stays open as its standard output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    FileActions actions;
    posix_spawn_file_actions_adddup2(&actions.actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The parent's write end must be closed right after the spawn, or the read loop would never
    // see end of file.
    pid_t pid = spawn(program, args, false, actions);
    ::close(pipeFds[1]);
    std::string output;
    if (pid > 0) {
        char buffer[4096];
        // Output is drained before the child is waited for: a child blocked on a full pipe would
        // never exit.
        for (;;) {
            ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    // An empty optional also compares unequal to 0, so death by a signal counts as failure. The
    // pid test comes first because waitpid(0) would wait for any child in this process group.
    if (pid <= 0 || waitForExit(pid) != 0)
        return std::nullopt;
    return output;
}

namespace {

constexpr std::size_t kOutputLimit = 64 * 1024;

// Waits until the child ends or the deadline passes; false at the deadline.
bool reapBefore(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
    for (;;) {
        // WNOHANG returns 0 while the child still runs. Asking before looking at the deadline lets
        // a child that has already ended count as in time.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR) {
            // WIFEXITED is false for -1, so runWithTimeLimit reports Crashed.
            status = -1; // lost: counts as not ended normally
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::poll(nullptr, 0, 10);
    }
}

// Reads the child's output until it closes it or the deadline passes; false at the deadline.
bool drainBefore(int fd, std::chrono::steady_clock::time_point deadline, std::string& output) {
    using namespace std::chrono;
    for (;;) {
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd readable{fd, POLLIN, 0};
        // Capping each wait at one second also keeps a very large limit within int; a wait that
        // merely runs out loops and recomputes what is left.
        int ready = ::poll(&readable, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        // Output past the limit is still read but discarded, so the child never blocks on a full
        // pipe. With 65000 bytes held and 4096 arriving, 65536 - 65000 = 536 are kept.
        output.append(buffer, std::min(static_cast<std::size_t>(n),
                                       kOutputLimit - std::min(kOutputLimit, output.size())));
    }
}

} // namespace

LimitedRun runWithTimeLimit(const std::filesystem::path& program,
                            const std::vector<std::string>& args, std::int64_t limitMs) {
    LimitedRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    FileActions actions;
    posix_spawn_file_actions_adddup2(&actions.actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions.actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A session of its own, so that the whole group can be ended at the limit.
    pid_t pid = spawn(program, args, true, actions);
    ::close(pipeFds[1]);
    if (pid <= 0) {
        ::close(pipeFds[0]);
        return run;
    }
    // Both phases share one deadline: with a limit of 5000 ms, a child that closes its output
    // after 4000 has 1000 left to exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    bool inTime =
        drainBefore(pipeFds[0], deadline, run.output) && reapBefore(pid, deadline, status);
    ::close(pipeFds[0]);
    // Here the child has not been reaped, as reapBefore either was skipped or returned false, so
    // its pid is still valid. The negative pid reaches its whole group, and the wait then collects
    // the child.
    if (!inTime) {
        ::kill(-pid, SIGKILL);
        waitForExit(pid);
        run.end = LimitedRun::End::TimedOut;
        return run;
    }
    if (WIFEXITED(status)) {
        run.end = LimitedRun::End::Exited;
        run.exitCode = WEXITSTATUS(status);
    } else {
        run.end = LimitedRun::End::Crashed;
    }
    return run;
}

std::optional<std::filesystem::path> findInSearchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry traditionally means the current folder; it is not searched here.
        if (folder.empty())
            continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code ec;
        // Folders can pass the X_OK test too, hence the check for a regular file. Errors go to ec,
        // so an unreadable folder only moves the search on.
        if (std::filesystem::is_regular_file(candidate, ec) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace morvane::platform
