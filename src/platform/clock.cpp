#include "platform/clock.h"

#include <algorithm>
#include <thread>

namespace morvane::platform {

RealClock::RealClock() : origin_(std::chrono::steady_clock::now()) {}

std::int64_t RealClock::tickCount() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 origin_)
        .count();
}

Clock::WallTime RealClock::now() const {
    return std::chrono::system_clock::now();
}

void RealClock::sleep(std::int64_t ms) {
    // Zero or a negative wait returns at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool waitUntil(Clock& clock, std::int64_t boundMs, const std::function<bool()>& done,
               std::int64_t checkMs) {
    const std::int64_t until = clock.tickCount() + boundMs;
    for (;;) {
        if (done())
            return true;
        clock.doEvents();
        const std::int64_t left = until - clock.tickCount();
        if (left <= 0)
            return false;
        clock.sleep(std::min(std::max<std::int64_t>(checkMs, 1), left));
    }
}

VirtualClock::VirtualClock(WallTime start) : start_(start) {}

Clock::WallTime VirtualClock::defaultStart() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1772440200));
}

} // namespace morvane::platform
