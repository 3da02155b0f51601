#pragma once
// The lists the code fills: the combo box and the list box.

#include "ui/control.h"

#include <functional>
#include <string>
#include <vector>

namespace morvane::ui {

class ComboBox : public Control {
  public:
    ComboBox(Form& form, std::string name, Control* container, Rect rect, std::string text);
    void addItem(const std::string& item, int index = -1);
    void removeItem(int index);
    void clear(); // empties the list; the text stays
    int listCount();
    std::string list(int index); // PropertyError outside 0..count-1
    // The current entry: set by a pick, or by a text equal to an entry; -1 for any other text.
    int listIndex();
    void setListIndex(int index); // sets the text to the entry and runs Click
    const std::string& text();
    void setText(const std::string& text); // runs Change when the text differs
    void onChange(Handler handler) { change_ = std::move(handler); }
    // What the user does: picks an entry (Click) or types a text (Change).
    void userPick(int index);
    void userType(const std::string& text);
    void reset() override;

  private:
    std::vector<std::string> items_;
    std::string text_;
    int index_ = -1;
    Handler change_;
};

class ListBox : public Control {
  public:
    // Positions and counts are 16-bit: a full list refuses more entries with PropertyError.
    static constexpr int MaxCount = 32767;
    ListBox(Form& form, std::string name, Control* container, Rect rect, bool checkBoxes);
    bool hasCheckBoxes() const { return checkBoxes_; }
    void addItem(const std::string& item, int index = -1);
    void removeItem(int index);
    void clear();
    int listCount();
    std::string list(int index);
    void setList(int index, const std::string& text);
    // The current row (-1 none); apart from the ticks in a check-box list.
    int listIndex();
    void setListIndex(int index); // runs Click
    // The tick of a row in a check-box list; the selection of a row in a plain list.
    bool selected(int index);
    void setSelected(int index, bool on); // runs ItemCheck in a check-box list when changed
    int selCount();
    void onItemCheck(std::function<void(int)> handler) { itemCheck_ = std::move(handler); }
    // Files dropped from the file manager onto the list.
    void onDrop(std::function<void(const std::vector<std::string>&)> handler) {
        drop_ = std::move(handler);
    }
    void userDrop(const std::vector<std::string>& paths);
    void userPick(int index);
    // The user clicks a row's box: the row becomes current, its tick changes (ItemCheck), then
    // Click runs.
    void userTick(int index, bool on);
    // Widest text the horizontal scroll bar allows, in pixels (0: none).
    int horizontalExtent();
    void setHorizontalExtent(int pixels);
    // Width of a text in pixels in the list's font, as the front end measures it.
    int textWidth(const std::string& text);
    void reset() override;

  private:
    struct Row {
        std::string text;
        bool selected = false;
    };
    bool checkBoxes_;
    std::vector<Row> rows_;
    int index_ = -1;
    int extent_ = 0;
    std::function<void(int)> itemCheck_;
    std::function<void(const std::vector<std::string>&)> drop_;
};

} // namespace morvane::ui
