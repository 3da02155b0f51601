#pragma once
// The built-in PDF printer's own window in the Qt front end.
//
// It shows itself while the printer holds pages (without taking the focus, so a modal loop of
// the program keeps it), lists them and saves them as one PDF where the user chooses. Closing
// it ends the printer's session as a close request for the printer's window does. The printer
// must outlive the window.

#include "hosts/pdfprinter/printer.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

namespace morvane::hosts::pdfprinter {

class PrinterWindow final : public QWidget, private PrinterObserver {
  public:
    // Asks where to save; nothing when the user cancels.
    using PathChooser = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;

    explicit PrinterWindow(PdfPrinter& printer);
    ~PrinterWindow() override;

    // Replaces the save dialog, for tests.
    void setPathChooser(PathChooser chooser) { choosePath_ = std::move(chooser); }
    // What the save button does: asks for a path and saves every held page there, which ends
    // the printer's job (the pages are dropped, the window goes); a failure is reported in a
    // message box and keeps the pages.
    void save();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void printerChanged() override;

    PdfPrinter& printer_;
    PathChooser choosePath_;
    QListWidget* list_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace morvane::hosts::pdfprinter
