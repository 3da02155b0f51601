/*
 * Starts a program with posix_spawnp, its standard output and error sent to two files in the
 * temporary folder, waits for it and returns the exit code with both texts. The files are named
 * after the calling process, so calls within one process must not overlap.
 */
#pragma once
// Runs a program from an argument vector (no shell) and collects its exit code and output.

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace morvane::testing {

struct ChildResult {
    int exitCode = -1; // -1: could not be started or did not exit normally
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string.
inline std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline ChildResult runChild(const std::vector<std::string>& args) {
    namespace fs = std::filesystem;
    fs::path outFile = fs::temp_directory_path() / ("morvane-child-" + std::to_string(getpid()));
    fs::path errFile = outFile;
    outFile += ".out";
    errFile += ".err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv;
    for (const auto& arg : args) {
        // posix_spawnp wants char* pointers; these point into args, which outlives the call.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    ChildResult result;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {
            // A child ended by a signal skips this and keeps -1.
            result.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid, when the child has written all it will write.
    result.out = readWhole(outFile);
    result.err = readWhole(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return result;
}

} // namespace morvane::testing
