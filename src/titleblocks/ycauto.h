#pragma once
// The result window of the title-block pre-processing: one row per listed drawing, saying how
// many frames went to the print layer (the batch run adds a row per frame scan as well). It
// has no close box; its menu "关闭" hides it.

#include "ui/form.h"

namespace morvane::app {
class Program;
}

namespace morvane::titleblocks {

class ycauto : public ui::Form {
  public:
    explicit ycauto(app::Program& program);

    app::Program& program;

    ui::MenuItem& close = add<ui::MenuItem>("close", nullptr, "关闭");
    ui::Label& Label1 = add<ui::Label>("Label1", nullptr, ui::Rect{120, 120, 8775, 615}, "Label1");
    ui::ListBox& List1 = add<ui::ListBox>("List1", nullptr, ui::Rect{120, 720, 12255, 4050}, true);

    // Ticks every row of List1.
    void tickAllRows();
    // Shows the window centred on the screen, wherever the user had moved it.
    void showCentred();
    // Shows the help window of the pre-processing; nothing calls it.
    void ShowPreprocessHelp();

  protected:
    void Load() override;

  private:
    void close_Click();
};

} // namespace morvane::titleblocks
