#pragma once
// The CAD server's on-screen pick as a Qt dialog: the space of the drawing fitted to the window;
// a click takes the entity whose outline is nearest, a drag takes a window (left to right:
// what lies inside; right to left: what it crosses); Shift takes away instead. Enter or "完成"
// ends the pick, and so do Esc and closing the window, as the CAD program ends a selection:
// every way out returns what is picked so far.

#include "hosts/cad/qt/pick_geometry.h"
#include "hosts/cad/server.h"

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QPushButton;

namespace morvane::hosts::cad::qt {

inline constexpr const char* kPickPrompt = "请选择对象，按回车或\"完成\"结束";

class PickCanvas;

class PickDialog : public QDialog {
  public:
    PickDialog(const std::string& drawingName, const Document& drawing, Handle spaceBlock,
               QWidget* parent = nullptr);

    // In the order they were picked.
    const std::vector<Handle>& picked() const;
    // Where the drawing is shown and clicked.
    QWidget* canvas() const;
    // How the canvas shows the drawing now (it follows resizing and the wheel).
    const ScreenView& view() const;
    QPushButton* doneButton() const { return done_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    PickCanvas* canvas_;
    QPushButton* done_;
};

// "plan.dwg - 请选择对象，按回车或"完成"结束"; the prompt alone without a name.
QString pickTitle(const std::string& drawingName);

// Shows the dialog, modal over `parent`, for every pick the server asks for. Needs a running
// QApplication; without one nothing can be shown and nothing is picked.
class QtPickProvider : public PickProvider {
  public:
    explicit QtPickProvider(QWidget* parent = nullptr) : parent_(parent) {}

    std::vector<Handle> pick(const Document& drawing, Handle spaceBlock) override;
    std::vector<Handle> pick(const std::string& drawingName, const Document& drawing,
                             Handle spaceBlock) override;

  private:
    QWidget* parent_;
};

} // namespace morvane::hosts::cad::qt
