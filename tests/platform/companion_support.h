#pragma once
// Real processes take real time to start and end: the only waits in these tests, bounded
// generously (they end as soon as the condition holds; a loaded machine may be slow).

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace morvane::platform::testing {

inline bool waitForReal(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Gone from /proc altogether: ended and reaped, not left a zombie.
inline bool processGone(pid_t pid) {
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

} // namespace morvane::platform::testing
