#pragma once
// Shell execution ("open" a file as the desktop would): drawings go to the handler that the
// built-in CAD server registers, batch files to the batch interpreter, the program's own
// tools run as programs, and folders, web addresses and other documents go to the desktop's
// opener (xdg-open).

#include "platform/processes.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvane::platform {

class Shell {
  public:
    using Handler = std::function<bool(const std::filesystem::path&)>;
    enum class Show { Normal, Minimized, Hidden };

    Shell(ProcessTable& processes, std::filesystem::path programFolder);
    // Waits for the batch files still running (see open).
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Files of `extension` (".dwg", any case) go to `handler`, which gets the native path.
    void registerHandler(const std::string& extension, Handler handler);

    // Opens `target` and returns at once; false when nothing could be done with it:
    // - a file of a registered extension: its handler, whose answer is returned;
    // - a ".bat" file: run by the batch interpreter on a thread of this program, not waited
    //   for (there is no console, so `show` changes nothing); it may run rotate.exe from the
    //   program folder and no other program;
    // - an executable file without an extension or with ".exe", in the program folder:
    //   started as a program, detached; such a file anywhere else is not run;
    // - a folder, a web address ("scheme://...", "mailto:...") or any other existing file:
    //   handed to xdg-open, when the desktop has it; a file only when the desktop names a
    //   program for its type (xdg-mime).
    bool open(const std::string& target, Show show = Show::Normal);

    // Blocks until every batch file started so far has run to its end.
    void waitForBatches();

  private:
    struct Batch {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void startBatch(const std::filesystem::path& file);
    bool isOwnTool(const std::filesystem::path& file) const;
    bool openWithDesktop(const std::string& target);

    ProcessTable& processes_;
    std::filesystem::path programFolder_;
    std::mutex mutex_;
    std::map<std::string, Handler> handlers_; // lower-case extension -> handler
    std::vector<Batch> batches_;
};

} // namespace morvane::platform
