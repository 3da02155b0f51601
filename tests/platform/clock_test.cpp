/*
 * Checks that a virtual clock moves its tick count and its wall time by the same amount, and that
 * a real clock's ticks never run backwards. Each test measures from readings taken first, so no
 * starting value is assumed.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

using namespace morvane::platform;

TEST(PlatformVirtualClock, SleepAndAdvanceMoveTicksAndWallTimeTogether) {
    VirtualClock clock;
    auto ticks = clock.tickCount();
    auto wall = clock.now();
    clock.sleep(1500);
    clock.advance(250);
    clock.sleep(-40); // a negative wait does nothing
    // 1500 slept plus 250 advanced gives 1750; the -40 must not pull it back to 1710.
    EXPECT_EQ(clock.tickCount() - ticks, 1750);
    EXPECT_EQ(clock.now() - wall, std::chrono::milliseconds(1750));
    EXPECT_TRUE(clock.isVirtual());
}

TEST(PlatformVirtualClock, DoEventsRunsTheInstalledPumpOnly) {
    VirtualClock clock;
    clock.doEvents(); // no pump yet: nothing happens
    int pumped = 0;
    clock.setEventPump([&] { ++pumped; });
    clock.doEvents();
    clock.sleep(100); // a plain sleep runs no events
    EXPECT_EQ(pumped, 1);
}

TEST(PlatformRealClock, TicksNeverGoBack) {
    RealClock clock;
    auto first = clock.tickCount();
    clock.sleep(0);
    EXPECT_GE(clock.tickCount(), first);
    EXPECT_FALSE(clock.isVirtual());
}
