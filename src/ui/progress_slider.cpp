#include "ui/progress_slider.h"

#include <algorithm>
#include <string>

namespace morvane::ui {

// ---- ProgressBar

ProgressBar::ProgressBar(Form& form, std::string name, Control* container, Rect rect)
    : Control(form, std::move(name), ControlKind::ProgressBar, container, rect, "") {}

double ProgressBar::min() {
    touch();
    return min_;
}

double ProgressBar::max() {
    touch();
    return max_;
}

double ProgressBar::value() {
    touch();
    return value_;
}

void ProgressBar::setMin(double v) {
    touch();
    if (v < 0 || v > max_)
        throw PropertyError("progress bar minimum outside 0..max");
    min_ = v;
    value_ = std::max(value_, min_);
    changed();
}

void ProgressBar::setMax(double v) {
    touch();
    if (v < min_)
        throw PropertyError("progress bar maximum below its minimum");
    max_ = v;
    value_ = std::min(value_, max_);
    changed();
}

void ProgressBar::setValue(double v) {
    touch();
    if (v < min_ || v > max_)
        throw PropertyError("progress bar value outside its range");
    value_ = v;
    changed();
}

void ProgressBar::reset() {
    Control::reset();
    min_ = 0;
    max_ = 100;
    value_ = 0;
}

// ---- Slider

Slider::Slider(Form& form, std::string name, Control* container, Rect rect, int min, int max,
               int value)
    : Control(form, std::move(name), ControlKind::Slider, container, rect, ""), min_(min),
      max_(max), value_(value), designValue_(value) {}

int Slider::min() {
    touch();
    return min_;
}

int Slider::max() {
    touch();
    return max_;
}

int Slider::value() {
    touch();
    return value_;
}

void Slider::setValue(int v) {
    touch();
    if (v < min_ || v > max_)
        throw PropertyError("slider value outside its range: " + std::to_string(v));
    value_ = v;
    changed();
}

void Slider::userMove(int v) {
    touch();
    if (!operable())
        return;
    value_ = std::clamp(v, min_, max_);
    changed();
    fireClick();
}

void Slider::reset() {
    Control::reset();
    value_ = designValue_;
}

} // namespace morvane::ui
