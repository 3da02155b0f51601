#include "internal/widgets.h"

#include "internal/conversions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QUrl>

namespace morvane::ui::qt {

// ---- FormWindow

void FormWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (onClose)
        onClose();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((!enter && key != Qt::Key_Escape) || !onKey)
        return QWidget::keyPressEvent(event);
    onKey(enter);
}

// ---- DropList

DropList::DropList(QWidget* parent) : QListWidget(parent) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void DropList::dragEnterEvent(QDragEnterEvent* event) {
    acceptUrls(event);
}

void DropList::dragMoveEvent(QDragMoveEvent* event) {
    acceptUrls(event);
}

void DropList::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls())
        return event->ignore();
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(QDir::toNativeSeparators(url.toLocalFile()).toStdString());
    event->acceptProposedAction();
    if (onDrop && !paths.empty())
        onDrop(paths);
}

void DropList::acceptUrls(QDropEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- FixedRows

QSize FixedRows::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
}

// ---- LineView

LineView::LineView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineView::setLine(QLine line, QColor colour) {
    if (line == line_ && colour == colour_)
        return;
    line_ = line;
    colour_ = colour;
    update();
}

void LineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(colour_, 1));
    p.drawLine(line_);
}

// ---- ImageView

void ImageView::setPicture(const std::string& name) {
    if (name == name_)
        return;
    name_ = name;
    QDir folder(QCoreApplication::applicationDirPath());
    QString file = qs(name);
    if (!file.endsWith(".png", Qt::CaseInsensitive))
        file += ".png";
    pixmap_ = name.empty() ? QPixmap() : QPixmap(folder.filePath(file));
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!pixmap_.isNull()) {
        p.drawPixmap(0, 0, pixmap_);
        return;
    }
    p.fillRect(rect(), QColor(0xe8, 0xe8, 0xe8));
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(rect(), Qt::AlignCenter, qs(name_));
}

} // namespace morvane::ui::qt
