#pragma once
// The timer: a control without a window that runs its handler every interval.

#include "ui/control.h"

#include <cstdint>

namespace morvane::ui {

class Runtime;

class Timer : public Control {
  public:
    Timer(Form& form, std::string name, int intervalMs, bool enabled);
    ~Timer() override;
    int interval();
    void setInterval(int ms); // 0 stops it
    // Enabled and interval above 0: fires every interval while events are processed.
    void onTimer(Handler handler) { timer_ = std::move(handler); }
    // Milliseconds of the runtime's clock at which it fires next (-1: not running).
    std::int64_t nextDue() const { return due_; }
    void fire(); // runs the handler and schedules the next tick
    void reset() override;

  protected:
    void enabledChanged() override { reschedule(); }

  private:
    friend class Runtime;
    friend class Form;
    void reschedule();
    int interval_;
    int designInterval_;
    bool designEnabled_;
    std::int64_t due_ = -1;
    bool firing_ = false; // a tick never re-enters its own handler
    Handler timer_;
};

} // namespace morvane::ui
