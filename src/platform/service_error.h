#pragma once
// The one base of the failures that the services below the program signal: a call of the CAD
// program's automation (cad::AutomationError), a property value a window control refuses
// (ui::PropertyError), a status text of the PDF printer that is no number (output::ScanError).
// The program ignores these where it means to (app/ignore.h); any other exception is a fault
// of the program itself and reaches the composition root.

#include <stdexcept>

namespace morvane::platform {

class ServiceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace morvane::platform
