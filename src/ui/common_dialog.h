#pragma once
// The common-dialog control, which shows the system's dialogs.

#include "ui/control.h"

#include <string>
#include <vector>

namespace morvane::ui {

// The common-dialog control: no window of its own; it shows the system's common dialogs.
class CommonDialog : public Control {
  public:
    CommonDialog(Form& form, std::string name);
    // The printer dialog with its default settings, over the installed printers; nothing is
    // read back.
    void ShowPrinter(const std::vector<std::string>& printers);
};

} // namespace morvane::ui
