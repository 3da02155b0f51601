#include "ui/drawn_controls.h"

#include <algorithm>
#include <cstdlib>

namespace morvane::ui {

// ---- Line

namespace {

// The box a line is drawn in: at least one pixel (15 twips) across either way.
Rect lineBox(int x1, int y1, int x2, int y2) {
    return Rect{std::min(x1, x2), std::min(y1, y2), std::max(std::abs(x2 - x1), 15),
                std::max(std::abs(y2 - y1), 15)};
}

} // namespace

Line::Line(Form& form, std::string name, Control* container, int x1, int y1, int x2, int y2)
    : Control(form, std::move(name), ControlKind::Line, container, lineBox(x1, y1, x2, y2), ""),
      x1_(x1), y1_(y1), x2_(x2), y2_(y2) {
    setDesignLook(color::WindowText, Font{});
}

// ---- Image

Image::Image(Form& form, std::string name, Control* container, Rect rect, std::string picture)
    : Control(form, std::move(name), ControlKind::Image, container, rect, ""), picture_(picture),
      design_(std::move(picture)) {}

const std::string& Image::picture() {
    touch();
    return picture_;
}

void Image::setPicture(const std::string& picture) {
    touch();
    if (picture == picture_)
        return;
    picture_ = picture;
    changed();
}

void Image::reset() {
    Control::reset();
    picture_ = design_;
}

} // namespace morvane::ui
