#pragma once
// One clock for every wait in the program. The real clock sleeps; the virtual clock of the
// tests advances at once, so runs full of fixed waits and retries finish in milliseconds.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace morvane::platform {

class Clock {
  public:
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    // Milliseconds since an arbitrary origin; never goes back.
    virtual std::int64_t tickCount() const = 0;
    // Wall-clock time, for time stamps and "now" texts.
    virtual WallTime now() const = 0;
    // A plain sleep: the window thread does nothing meanwhile, so no timer fires and no
    // posted message runs; outside programs (the built-in hosts) go on progressing.
    virtual void sleep(std::int64_t ms) = 0;
    // True for the deterministic test clock.
    virtual bool isVirtual() const = 0;

    // Lets the windows process what is pending: due timers and posted messages run.
    // The window runtime installs the pump; without one this does nothing.
    void doEvents() {
        if (pump_)
            pump_();
    }
    void setEventPump(std::function<void()> pump) { pump_ = std::move(pump); }

  private:
    std::function<void()> pump_;
};

class RealClock final : public Clock {
  public:
    RealClock();
    std::int64_t tickCount() const override;
    WallTime now() const override;
    void sleep(std::int64_t ms) override;
    bool isVirtual() const override { return false; }

  private:
    std::chrono::steady_clock::time_point origin_;
};

// Starts at a fixed wall time and moves only when slept or advanced.
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(WallTime start = defaultStart());
    std::int64_t tickCount() const override { return ticks_; }
    WallTime now() const override { return start_ + std::chrono::milliseconds(ticks_); }
    void sleep(std::int64_t ms) override {
        if (ms > 0)
            slept_ += ms;
        advance(ms);
    }
    bool isVirtual() const override { return true; }
    // The milliseconds spent in sleep() so far (not those the owner advanced by hand).
    std::int64_t slept() const { return slept_; }
    void advance(std::int64_t ms) {
        if (ms > 0)
            ticks_ += ms;
    }
    // 2026-03-02 08:30:00 UTC: any fixed moment would do.
    static WallTime defaultStart();

  private:
    WallTime start_;
    std::int64_t ticks_ = 1000;
    std::int64_t slept_ = 0;
};

// How often a wait for another program looks whether what it waits for has happened.
inline constexpr std::int64_t WaitCheckMs = 20;

// Waits until `done` answers true, looking at once and then every `checkMs`, for at most
// `boundMs`: a program that cannot tell when it is ready gets the whole bound. The windows
// process what is pending between looks. True when `done` answered true.
bool waitUntil(Clock& clock, std::int64_t boundMs, const std::function<bool()>& done,
               std::int64_t checkMs = WaitCheckMs);

} // namespace morvane::platform
