#pragma once
// The settings file config.dat as lines numbered from 1: the main window writes and restores
// its settings there, and the title-block window its frame kinds and layers (from
// FirstLayerLine on).

#include <optional>
#include <string>
#include <vector>

namespace morvane::ui {
class CheckBox;
class ComboBox;
class OptionButton;
class Slider;
class TextBox;
} // namespace morvane::ui

namespace morvane::app {

inline constexpr int ConfigLineCount = 100;
// The first of the lines that remember ticked title-block layers.
inline constexpr int FirstLayerLine = 45;

// The lines of an option button and a check box.
std::string optionText(ui::OptionButton& option);
std::string checkText(ui::CheckBox& box);

// Applies the saved lines to controls. A line beyond the end of the file is the empty value;
// a present line that does not convert is skipped and its control keeps its state.
class ConfigLineReader {
  public:
    explicit ConfigLineReader(const std::vector<std::string>& lines) : lines_(lines) {}

    std::optional<std::string> line(int number) const;
    std::string text(int number) const { return line(number).value_or(""); }
    void option(int number, ui::OptionButton& option) const;
    void check(int number, ui::CheckBox& box) const;
    void text(int number, ui::TextBox& box) const;
    void text(int number, ui::ComboBox& box) const;
    // Positions outside the slider's range leave it where it was.
    void slider(int number, ui::Slider& slider) const;

  private:
    const std::vector<std::string>& lines_;
};

} // namespace morvane::app
