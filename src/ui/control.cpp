/*
 * Holds the state of one control on a form and decides whether the user can see, reach and operate
 * it. Property calls usually make sure through touch() that the form is loaded, then read or store
 * a field; a setter that stores something ends with changed(), which passes the control on to the
 * form. The setDesign functions bypass this: they write the design copy and, where there is one,
 * the current value, and reset() later copies the design back. Reachability is worked out anew at
 * each question, by clipping the control to its container and cutting away earlier siblings.
 */
#include "ui/control.h"

#include "ui/form.h"
#include "ui/runtime.h"

#include <algorithm>
#include <vector>

namespace morvane::ui {

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not intersect and cut
// nothing from each other.
bool intersects(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

Rect intersection(const Rect& a, const Rect& b) {
    int left = std::max(a.left, b.left);
    int top = std::max(a.top, b.top);
    int right = std::min(a.left + a.width, b.left + b.width);
    int bottom = std::min(a.top + a.height, b.top + b.height);
    return Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool empty(const Rect& r) {
    return r.width <= 0 || r.height <= 0;
}

// The parts of `area` that `cover` leaves free (at most four rectangles).
std::vector<Rect> subtract(const Rect& area, const Rect& cover) {
    // Needed before the cutting below: for separate rectangles the clamped intersection may lie
    // outside the area, and the strips measured from it would too.
    if (!intersects(area, cover))
        return {area};
    Rect in = intersection(area, cover);
    std::vector<Rect> rest;
    int right = area.left + area.width, bottom = area.top + area.height;
    // The strips above and below take the full width, the ones at the sides just the height of the
    // overlap, so the pieces never overlap each other.
    if (in.top > area.top)
        rest.push_back({area.left, area.top, area.width, in.top - area.top});
    if (in.top + in.height < bottom)
        rest.push_back({area.left, in.top + in.height, area.width, bottom - in.top - in.height});
    if (in.left > area.left)
        rest.push_back({area.left, in.top, in.left - area.left, in.height});
    if (in.left + in.width < right)
        rest.push_back({in.left + in.width, in.top, right - in.left - in.width, in.height});
    return rest;
}

} // namespace

Control::Control(Form& form, std::string name, ControlKind kind, Control* container, Rect rect,
                 std::string caption)
    : form_(form), name_(std::move(name)), kind_(kind),
      container_(container), design_{rect, caption, true, true}, rect_(rect),
      caption_(std::move(caption)) {}

Control::~Control() = default;

void Control::touch() {
    if (!form_.loaded())
        form_.load();
}

void Control::changed() {
    form_.changed(this);
}

void Control::fireClick() {
    fire(click_);
}

void Control::fire(const Handler& handler) {
    if (!handler)
        return;
    Handler call = handler; // the handler may replace itself while it runs
    call();
}

void Control::setDesignEnabled(bool enabled) {
    design_.enabled = enabled_ = enabled;
}

const std::string& Control::caption() {
    touch();
    return caption_;
}

void Control::setCaption(const std::string& caption) {
    touch();
    // Storing an equal caption is dropped here, so the front end is not told of a change that did
    // not happen.
    if (caption_ == caption)
        return;
    caption_ = caption;
    changed();
}

bool Control::visible() {
    touch();
    return visible_;
}

void Control::setVisible(bool visible) {
    touch();
    if (visible_ == visible)
        return;
    visible_ = visible;
    changed();
}

bool Control::enabled() {
    touch();
    return enabled_;
}

void Control::setEnabled(bool enabled) {
    touch();
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    enabledChanged();
    changed();
}

Rect Control::rect() {
    touch();
    return rect_;
}

void Control::setRect(Rect rect) {
    touch();
    rect_ = rect;
    changed();
}

Color Control::foreColor() {
    touch();
    return foreColor_;
}

void Control::setForeColor(Color color) {
    touch();
    foreColor_ = color;
    changed();
}

Color Control::backColor() {
    touch();
    return backColor_;
}

void Control::setBackColor(Color color) {
    touch();
    backColor_ = color;
    changed();
}

Font Control::font() {
    touch();
    return font_;
}

void Control::setFont(Font font) {
    touch();
    font_ = font;
    changed();
}

MousePointer Control::mousePointer() {
    return design_.pointer;
}

void Control::setDesignLook(Color foreColor, Font font, MousePointer pointer) {
    design_.foreColor = foreColor_ = foreColor;
    design_.font = font_ = font;
    design_.pointer = pointer;
}

void Control::setDesignBackColor(Color backColor) {
    design_.backColor = backColor_ = backColor;
}

bool Control::reachable() {
    touch();
    if (!visible_ || kind_ == ControlKind::Timer || kind_ == ControlKind::Line ||
        kind_ == ControlKind::CommonDialog)
        return false;
    // A menu item is judged by its own visibility and that of its parent menus; its place and any
    // controls lying over it play no part.
    if (kind_ == ControlKind::MenuItem)
        return container_ == nullptr || container_->reachable();
    if (container_ != nullptr && !container_->reachable())
        return false;

    // The part inside the container's client area (the form's, at the top level).
    Rect area = container_ != nullptr ? container_->rect_ : form_.rect();
    // Places are relative to the container, so its client area starts at 0,0 whatever its own left
    // and top are. A control wholly outside gives an empty region, which counts as covered and
    // thus as not reachable.
    return !coveredWithin(intersection(rect_, Rect{0, 0, area.width, area.height}));
}

bool Control::covered() {
    touch();
    return coveredWithin(rect_);
}

bool Control::coveredWithin(const Rect& region) {
    std::vector<Rect> free{region};
    if (empty(free.front()))
        return true;
    // Minus what the earlier controls of the same container cover.
    for (const auto& other : form_.controls()) {
        if (other.get() == this)
            break;
        if (other->container_ != container_ || !other->visible_ ||
            other->kind_ == ControlKind::Timer || other->kind_ == ControlKind::MenuItem ||
            other->kind_ == ControlKind::Line || other->kind_ == ControlKind::CommonDialog)
            continue;
        // Each earlier sibling is cut from the pieces left by those before it, so several controls
        // can cover this one together though none does alone.
        std::vector<Rect> next;
        for (const Rect& part : free)
            for (const Rect& rest : subtract(part, other->rect_))
                if (!empty(rest))
                    next.push_back(rest);
        free = std::move(next);
        if (free.empty())
            return true;
    }
    return false;
}

bool Control::operable() {
    if (!reachable())
        return false;
    for (Control* c = this; c != nullptr; c = c->container_)
        if (!c->enabled_)
            return false;
    return true;
}

void Control::setFocus() {
    touch();
    // Just the control's own two flags are tested here; containers and covering siblings are left
    // to operable().
    if (!visible_ || !enabled_)
        throw PropertyError("the control cannot take the focus: " + name_);
    form_.setActiveControl(this);
}

void Control::refresh() {
    touch();
    form_.runtime().frontEnd().repaint(form_, this);
}

void Control::userClick() {
    touch();
    if (operable())
        fireClick();
}

void Control::reset() {
    // The fields are written directly: going through the setters would call touch(), which could
    // load the form again while it is being unloaded.
    rect_ = design_.rect;
    caption_ = design_.caption;
    foreColor_ = design_.foreColor;
    backColor_ = design_.backColor;
    font_ = design_.font;
    visible_ = design_.visible;
    enabled_ = design_.enabled;
}

} // namespace morvane::ui
