/*
 * Keeps one due time per timer on the runtime's clock, recomputed by reschedule(); the runtime
 * knows the timer from construction to destruction.
 */
#include "ui/timer.h"

#include "ui/flag_scope.h"
#include "ui/form.h"
#include "ui/runtime.h"

namespace morvane::ui {

Timer::Timer(Form& form, std::string name, int intervalMs, bool enabled)
    : Control(form, std::move(name), ControlKind::Timer, nullptr, Rect{}, ""),
      interval_(intervalMs), designInterval_(intervalMs), designEnabled_(enabled) {
    setDesignEnabled(enabled);
    form.runtime().registerTimer(this);
}

Timer::~Timer() {
    form().runtime().unregisterTimer(this);
}

int Timer::interval() {
    touch();
    return interval_;
}

void Timer::setInterval(int ms) {
    touch();
    if (ms < 0)
        throw PropertyError("timer interval below 0: " + std::to_string(ms));
    interval_ = ms;
    reschedule();
}

void Timer::reschedule() {
    // Counts from now: an interval of 500 set at tick 2000 is due at 2500, whatever part of the
    // old interval had passed.
    bool running = form().loaded() && enabledNow() && interval_ > 0;
    due_ = running ? form().runtime().clock().tickCount() + interval_ : -1;
}

void Timer::fire() {
    touch();
    if (firing_)
        return;
    // Scheduled before the handler, so clock time passing inside it does not delay the next tick.
    reschedule();
    FlagScope firing(firing_);
    Control::fire(timer_);
}

void Timer::reset() {
    Control::reset();
    interval_ = designInterval_;
    setDesignEnabled(designEnabled_);
    due_ = -1;
}

} // namespace morvane::ui
