/*
 * Shows the runtime's modal dialogs: message boxes, file and folder choosers and a printer list.
 * Each entry point calls syncNow, builds its dialog on the stack and waits in a nested event loop
 * run by runLoop, so the call returns to the program once the dialog is over. The file and folder
 * choosers share lastUsedFolder: a choice made in one is where the next starts, unless an open
 * request names its own folder.
 */
#include "ui/qt/qt_front_end.h"

#include "internal/conversions.h"
#include "internal/front_end_impl.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace morvane::ui::qt {

namespace {

const char* const FolderBrowserTitle = "浏览文件夹";
constexpr int TextRightMargin = 12;

QMessageBox::Icon iconOf(int icon) {
    switch (icon) {
    case mb::Critical:
        return QMessageBox::Critical;
    case mb::Question:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// "CAD文件 (*.dwg)|*.dwg;*.DWG|..." -> Qt name filters "CAD文件 (*.dwg) (*.dwg *.DWG)".
QStringList nameFilters(const std::string& filter) {
    // Parts are taken in pairs and a last part without a partner is dropped, so an empty filter
    // gives an empty list and openFileDialog then sets no filters.
    QStringList parts = qs(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ') + ")";
    return filters;
}

std::string nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

bool QtFrontEnd::Impl::runDialog(QDialog& dialog) {
    QEventLoop loop;
    // Connected before the dialog opens, so that its end cannot come while nothing listens and
    // leave the loop waiting.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.open();
    runLoop(loop);
    return dialog.result() == QDialog::Accepted;
}

void QtFrontEnd::runMessageBox(MessageBox& box) {
    syncNow();
    QMessageBox dialog(QApplication::activeWindow());
    dialog.setWindowTitle(qs(box.title()));
    // Plain text keeps characters such as < from being read as markup.
    dialog.setTextFormat(Qt::PlainText);
    dialog.setIcon(iconOf(box.icon()));
    std::map<QAbstractButton*, int> ids;
    for (int id : box.buttons()) {
        // One role for all keeps the buttons in the order of the box type.
        QPushButton* button = dialog.addButton(qs(box.buttonCaption(id)), QMessageBox::AcceptRole);
        ids[button] = id;
        if (id == box.defaultButton())
            dialog.setDefaultButton(button);
        // Esc presses Cancel, or OK when it stands alone; a box with neither gets no escape button
        // here.
        if (id == mb::IdCancel || (id == mb::IdOk && box.buttons().size() == 1))
            dialog.setEscapeButton(button);
    }
    auto show = [&] {
        dialog.setText(plainText(box.text()));
        for (auto& [button, id] : ids)
            button->setText(qs(box.buttonCaption(id)));
    };
    show();
    // Room to the right of the text, as much as the icon keeps on the left: a line that fills
    // the box does not run into its edge.
    if (auto* label = dialog.findChild<QLabel*>("qt_msgbox_label"))
        label->setContentsMargins(0, 0, TextRightMargin, 0);

    QEventLoop loop;
    // The program can change or close the box while it is open. A close from that side has no Qt
    // click behind it, so the dialog is hidden and the loop ended by hand.
    box.onChanged([&] {
        show();
        if (box.closed()) {
            dialog.hide();
            loop.quit();
        }
    });
    // The callback refers to locals of this function. detach is declared after dialog and loop and
    // so is destroyed before them, on an exception too, leaving the box no callback into dead
    // objects.
    struct Detach {
        MessageBox& box;
        ~Detach() { box.onChanged({}); }
    } detach{box};
    QObject::connect(&dialog, &QMessageBox::buttonClicked, &dialog, [&](QAbstractButton* button) {
        impl_->invoke([&] { box.press(ids[button]); });
    });
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // quit() has no effect on a loop that is not running yet, so a box closed by now must not
    // enter it: nothing would end the wait.
    if (!box.closed())
        impl_->runLoop(loop);
}

namespace {

// A file dialog of Qt's own, so that it speaks the program's language whatever the desktop.
QFileDialog& ownDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

} // namespace

std::vector<std::string> QtFrontEnd::openFileDialog(const OpenFileRequest& request) {
    syncNow();
    QFileDialog dialog(QApplication::activeWindow(), qs(request.title),
                       request.initialFolder.empty() ? impl_->lastFolder()
                                                     : qs(request.initialFolder));
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    std::vector<std::string> paths;
    if (impl_->runDialog(ownDialog(dialog)))
        for (const QString& file : dialog.selectedFiles())
            paths.push_back(nativePath(file));
    // A cancelled dialog leaves the folder as it was; picking /a/b/c.dwg makes it /a/b.
    if (!paths.empty())
        impl_->lastUsedFolder = QFileInfo(qs(paths.front())).absolutePath();
    return paths;
}

// The printer dialog: the printers to choose from, the default selected, OK and Cancel.
void QtFrontEnd::printerDialog(const std::vector<std::string>& printers) {
    syncNow();
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle("打印设置");
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("名称(&N):", &dialog));
    auto* names = new QComboBox(&dialog);
    // The first name added becomes the current one, so the default is selected when it heads the
    // list the caller passes.
    for (const std::string& printer : printers)
        names->addItem(qs(printer));
    row->addWidget(names, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The button box just emits these signals; without the connections neither button would close
    // the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    impl_->runDialog(dialog);
}

std::optional<std::string> QtFrontEnd::browseForFolder(const std::string& prompt) {
    syncNow();
    QFileDialog dialog(QApplication::activeWindow(), FolderBrowserTitle, impl_->lastFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The prompt stands at the top, where the shell's folder browser shows it.
    if (!prompt.empty())
        dialog.setLabelText(QFileDialog::LookIn, qs(prompt));
    if (!impl_->runDialog(ownDialog(dialog)) || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Kept with Qt's forward slashes for the next dialog to start from; the caller gets the
    // platform's separators.
    impl_->lastUsedFolder = dialog.selectedFiles().front();
    return nativePath(impl_->lastUsedFolder);
}

} // namespace morvane::ui::qt
