#include "ui/common_dialog.h"

#include "ui/form.h"
#include "ui/runtime.h"

namespace morvane::ui {

CommonDialog::CommonDialog(Form& form, std::string name)
    : Control(form, std::move(name), ControlKind::CommonDialog, nullptr, Rect{}, "") {}

void CommonDialog::ShowPrinter(const std::vector<std::string>& printers) {
    touch();
    form().runtime().printerDialog(printers);
}

} // namespace morvane::ui
