/*
 * Measures elapsed time on the steady clock, which setting the system time does not move, and
 * takes wall time from the system clock, so differences between ticks stay right when the date is
 * changed.
 */
#include "platform/clock.h"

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

VirtualClock::VirtualClock(WallTime start) : start_(start) {}

Clock::WallTime VirtualClock::defaultStart() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1772440200));
}

} // namespace morvane::platform
