#include "hosts/pdfprinter/qt/printer_window.h"

#include "platform/fonts.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace morvane::hosts::pdfprinter {
namespace {

// Millimetres to a tenth, without a trailing ".0": 841, 215.9.
QString millimetres(double mm) {
    return QString::number(std::round(mm * 10) / 10, 'g', 8);
}

// One list line: "A1.dwg — 841 × 594 mm".
QString pageLine(const cad::plot::PlotPage& page) {
    return QString::fromStdString(page.drawingName) + " — " + millimetres(page.widthMm) + " × " +
           millimetres(page.heightMm) + " mm";
}

std::optional<std::filesystem::path> askForPath(QWidget* parent) {
    // Qt's own dialog, which speaks the application's language whatever the desktop.
    const QString chosen = QFileDialog::getSaveFileName(
        parent, "保存为PDF", QString(), "PDF (*.pdf)", nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

} // namespace

PrinterWindow::PrinterWindow(PdfPrinter& printer)
    : printer_(printer), choosePath_(askForPath), list_(new QListWidget(this)),
      saveButton_(new QPushButton(kSaveButtonCaption, this)) {
    setWindowTitle(kWindowTitle);
    QFont cjk = font();
    cjk.setFamilies({platform::CjkFont});
    setFont(cjk);
    // Pages arrive while the program runs its own windows and modal loops; showing this one
    // must not take the focus from them.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Another program's window, as it would be on Windows: it does not keep Morvane running.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(saveButton_, 0, Qt::AlignRight);
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    resize(420, 300);
    printer_.setObserver(this);
    // The save that the program asks for through the printer's window.
    printer_.setSaveChooser([this] { return choosePath_(this); });
    printerChanged();
}

PrinterWindow::~PrinterWindow() {
    printer_.setObserver(nullptr);
    printer_.setSaveChooser(nullptr);
}

void PrinterWindow::save() {
    const auto path = choosePath_(this);
    if (!path)
        return;
    // Saved pages are done with: they are no longer held, as after the program's own save.
    if (printer_.saveToAndEnd(*path))
        return;
    QMessageBox::critical(this, kWindowTitle,
                          "无法保存PDF文件：\n" + QString::fromStdString(path->string()));
}

void PrinterWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    printer_.endSession();
}

void PrinterWindow::printerChanged() {
    list_->clear();
    for (const cad::plot::PlotPage& page : printer_.pages())
        list_->addItem(pageLine(page));
    saveButton_->setEnabled(!printer_.pages().empty());
    // The printer's window in the platform's table stands for this one: it is there exactly
    // while the session lasts, unless the printer was told never to show a window.
    const bool inSession = printer_.window() != 0;
    if (inSession && !isVisible())
        show();
    else if (!inSession && isVisible())
        hide();
}

} // namespace morvane::hosts::pdfprinter
