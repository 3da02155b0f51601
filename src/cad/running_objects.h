#pragma once
// The attach step: a tiny running-object table. A server registers a provider under its
// programmatic identifier; GetObject returns the running application or fails while none runs.

#include "cad/automation.h"

#include <functional>
#include <string>

namespace morvane::cad {

class RunningObjects {
  public:
    // Returns the application, or nullptr while the program is not running.
    using Provider = std::function<ApplicationPtr()>;

    // Keeps the provider registered while it lives.
    class Registration {
      public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

      private:
        friend class RunningObjects;
        explicit Registration(long id) : id_(id) {}
        long id_ = 0;
    };

    // Identifiers compare without regard to letter case; a later registration of the same
    // identifier wins while it lives.
    [[nodiscard]] static Registration Register(const std::string& progId, Provider provider);
    // Throws AutomationError while nothing registered under progId runs.
    static ApplicationPtr GetObject(const std::string& progId);
};

} // namespace morvane::cad
