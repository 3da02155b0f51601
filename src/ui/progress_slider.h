#pragma once
// The controls that show a value within a range: the progress bar and the slider.

#include "ui/control.h"

namespace morvane::ui {

class ProgressBar : public Control {
  public:
    ProgressBar(Form& form, std::string name, Control* container, Rect rect);
    double min();
    double max();
    double value();
    void setMin(double v);   // PropertyError when above max or below 0
    void setMax(double v);   // PropertyError when below min
    void setValue(double v); // PropertyError outside min..max
    void reset() override;

  private:
    double min_ = 0, max_ = 100, value_ = 0;
};

class Slider : public Control {
  public:
    Slider(Form& form, std::string name, Control* container, Rect rect, int min, int max,
           int value);
    int min();
    int max();
    int value();
    // Code's assignment: refuses a value outside the range; runs no handler.
    void setValue(int v);
    // The user moves it: the value changes, then Click runs.
    void userMove(int v);
    void reset() override;

  private:
    int min_, max_, value_, designValue_;
};

} // namespace morvane::ui
