#pragma once
// The widgets that Qt does not have as they are: the window of a form, a list that takes
// dropped files, list rows of one height, a line and a picture.

#include <QColor>
#include <QLine>
#include <QListWidget>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace morvane::ui::qt {

// A window of a form: closing it from the title bar asks the form, which decides; Enter and
// Esc that no control took go to the form (its default and cancel buttons).
class FormWindow : public QWidget {
  public:
    std::function<void()> onClose;
    std::function<void(bool enter)> onKey;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A list box that takes files dropped from the file manager.
class DropList : public QListWidget {
  public:
    explicit DropList(QWidget* parent);
    std::function<void(const std::vector<std::string>&)> onDrop;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    static void acceptUrls(QDropEvent* event);
};

// Rows of one height, as a Windows list box draws them, even where a fallback font for a
// character (Thai, emoji) is taller than the program's font.
class FixedRows : public QStyledItemDelegate {
  public:
    FixedRows(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    int height_;
};

// A line control: one pen's width from its first point to its second, in its colour.
class LineView : public QWidget {
  public:
    explicit LineView(QWidget* parent);
    void setLine(QLine line, QColor colour);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QLine line_;
    QColor colour_;
};

// A picture of the program folder by resource name, or a neutral placeholder.
class ImageView : public QWidget {
  public:
    using QWidget::QWidget;
    void setPicture(const std::string& name);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::string name_;
    QPixmap pixmap_;
};

} // namespace morvane::ui::qt
