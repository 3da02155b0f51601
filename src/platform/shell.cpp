#include "platform/shell.h"
#include "platform/text_case.h"

#include "platform/batch.h"
#include "platform/paths.h"

#include <cctype>
#include <unistd.h>

namespace morvane::platform {

namespace {

// The only tool the program's batch files run, from the program folder.
const std::vector<std::string> BatchToolNames{"rotate.exe"};

bool isWebAddress(const std::string& target) {
    auto colon = target.find(':');
    if (colon == std::string::npos || colon < 2 ||
        !std::isalpha(static_cast<unsigned char>(target[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = target[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return target.compare(colon, 3, "://") == 0 || asciiLower(target.substr(0, colon)) == "mailto";
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Whether the desktop names a program for the file's type. Where it cannot be asked (no
// xdg-mime), the opener decides.
bool desktopHasProgramFor(const std::string& file) {
    const auto mime = findInSearchPath("xdg-mime");
    if (!mime)
        return true;
    const std::string type =
        trimmed(runAndCapture(*mime, {"query", "filetype", file}).value_or(""));
    return !type.empty() &&
           !trimmed(runAndCapture(*mime, {"query", "default", type}).value_or("")).empty();
}

} // namespace

Shell::Shell(ProcessTable& processes, std::filesystem::path programFolder)
    : processes_(processes), programFolder_(std::move(programFolder)) {}

Shell::~Shell() {
    waitForBatches();
}

void Shell::registerHandler(const std::string& extension, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[asciiLower(extension)] = std::move(handler);
}

bool Shell::open(const std::string& target, Show show) {
    if (target.empty())
        return false;
    if (isWebAddress(target))
        return openWithDesktop(target);

    std::filesystem::path file = target;
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        return false;
    if (std::filesystem::is_directory(status))
        return openWithDesktop(std::filesystem::absolute(file).string());

    const std::string extension = extensionLower(target);
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(extension);
        if (it != handlers_.end())
            handler = it->second;
    }
    if (handler)
        return handler(file);
    if (extension == ".bat") {
        startBatch(file);
        return true;
    }
    if ((extension.empty() || extension == ".exe") && ::access(file.c_str(), X_OK) == 0)
        return isOwnTool(file) && processes_.start(std::filesystem::absolute(file), {}) != 0;
    // A document: nothing would show it when the desktop has no program for its type.
    const std::string absolute = std::filesystem::absolute(file).string();
    return desktopHasProgramFor(absolute) && openWithDesktop(absolute);
}

bool Shell::isOwnTool(const std::filesystem::path& file) const {
    std::error_code ec;
    auto folder = std::filesystem::canonical(file, ec).parent_path();
    auto own = std::filesystem::canonical(programFolder_, ec);
    return !ec && folder == own && std::filesystem::is_regular_file(file, ec);
}

bool Shell::openWithDesktop(const std::string& target) {
    auto opener = findInSearchPath("xdg-open");
    // Targets are absolute paths or web addresses, so none can pass for an option.
    return opener && processes_.start(*opener, {target}) != 0;
}

// A thread of our own rather than a child process: the interpreter is this program's code,
// and a forked copy of a threaded program may run only async-signal-safe code.
void Shell::startBatch(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    std::erase_if(batches_, [](Batch& batch) {
        if (!batch.done->load())
            return false;
        batch.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([file = std::filesystem::absolute(file), done,
                        tools = BatchTools{programFolder_, BatchToolNames}] {
        runBatchFile(file, tools);
        done->store(true);
    });
    batches_.push_back(Batch{std::move(thread), done});
}

void Shell::waitForBatches() {
    std::vector<Batch> running;
    {
        std::lock_guard lock(mutex_);
        running.swap(batches_);
    }
    for (auto& batch : running)
        batch.thread.join();
}

} // namespace morvane::platform
