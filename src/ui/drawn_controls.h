#pragma once
// What a form draws on its container: a line and a picture.

#include "ui/control.h"

#include <string>

namespace morvane::ui {

// A straight line drawn on its container, from one point to another (twips); its colour is
// the fore colour. It is a drawing, not a window: it covers nothing and takes no clicks.
class Line : public Control {
  public:
    Line(Form& form, std::string name, Control* container, int x1, int y1, int x2, int y2);
    int x1() const { return x1_; }
    int y1() const { return y1_; }
    int x2() const { return x2_; }
    int y2() const { return y2_; }

  private:
    int x1_, y1_, x2_, y2_;
};

class Image : public Control {
  public:
    Image(Form& form, std::string name, Control* container, Rect rect, std::string picture);
    // The picture's resource name (a PNG of the program's own); the caption is unused.
    const std::string& picture();
    void setPicture(const std::string& picture);
    void reset() override;

  private:
    std::string picture_;
    std::string design_;
};

} // namespace morvane::ui
