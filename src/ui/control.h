#pragma once
// What every control of a form has: its name, kind and container, its place, caption, colours
// and font, whether the user can reach it, and its Click handler.

#include "platform/service_error.h"

#include <cstdint>
#include <functional>
#include <string>

namespace morvane::ui {

class Form;

using Handler = std::function<void()>;

// A property value the control refuses (a progress-bar value outside its range, a list index
// out of bounds). Callers that ignore errors skip the statement.
class PropertyError : public platform::ServiceError {
  public:
    using platform::ServiceError::ServiceError;
};

// Geometry in twips (15 twips = 1 pixel), relative to the container's client area.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A colour: 0xRRGGBB, or one of the system colours (high bit set), which the desktop's theme
// decides.
using Color = std::uint32_t;
namespace color {
constexpr Color Red = 0xFF0000;
constexpr Color Blue = 0x0000FF;
constexpr Color Grey = 0xC0C0C0;
constexpr Color ButtonText = 0x80000012;
constexpr Color ButtonFace = 0x8000000F;
constexpr Color WindowText = 0x80000008;
constexpr Color InactiveTitleBar = 0x80000003;
constexpr Color HighlightText = 0x8000000E;
constexpr Color ButtonShadow = 0x80000010;
constexpr bool isSystem(Color c) {
    return (c & 0x80000000u) != 0;
}
} // namespace color

// The typeface's look as a window shows it. An empty face is the program's own font; a named
// face ("宋体", "微软雅黑") is drawn in the installed font that stands for it.
struct Font {
    bool bold = false;
    double size = 9; // points
    bool underline = false;
    std::string face;
    bool operator==(const Font&) const = default;
};

// The mouse pointer over a control.
enum class MousePointer { Default, Hand };

enum class ControlKind {
    CheckBox,
    OptionButton,
    ComboBox,
    ListBox,
    TextBox,
    Label,
    Frame,
    CommandButton,
    Image,
    Timer,
    MenuItem,
    ProgressBar,
    Slider,
    DirListBox,
    FileListBox,
    Line,
    CommonDialog,
};

class Control {
  public:
    Control(Form& form, std::string name, ControlKind kind, Control* container, Rect rect,
            std::string caption);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    Form& form() const { return form_; }
    Control* container() const { return container_; }

    const std::string& caption();
    void setCaption(const std::string& caption);
    bool visible();
    void setVisible(bool visible);
    bool enabled();
    void setEnabled(bool enabled);
    Rect rect();
    void setRect(Rect rect);
    // The text and background colours; the system's button colours until code sets others.
    Color foreColor();
    void setForeColor(Color color);
    Color backColor();
    void setBackColor(Color color);
    Font font();
    void setFont(Font font);
    MousePointer mousePointer();
    // The colour, font and pointer the control has in its design (it gets them back when its
    // form unloads); set while the form is built, so it loads nothing.
    void setDesignLook(Color foreColor, Font font, MousePointer pointer = MousePointer::Default);
    // The background colour of the design, set likewise while the form is built.
    void setDesignBackColor(Color backColor);

    // Whether the user can see and reach the control: visible, with every container visible,
    // inside its form's client area and its frame, and not covered by a control declared
    // earlier in the same container (an earlier control lies above a later one).
    bool reachable();
    // Wholly covered by the visible controls declared before it in its container.
    bool covered();

    // Visible-and-reachable, and enabled with every container: what user actions require.
    bool operable();

    // Gives the control the keyboard focus; PropertyError when it is hidden or disabled.
    void setFocus();

    // Repaint now (the front end shows the change at once even inside a long handler).
    void refresh();

    // Click: buttons, menu items, check boxes, option buttons, combo and list boxes, sliders.
    void onClick(Handler handler) { click_ = std::move(handler); }
    // What the user's click does: a check box toggles between 0 and 1, an option button is
    // switched on, a button or menu item runs Click; disabled or hidden controls do nothing.
    virtual void userClick();

    // Puts the control back to its design state (used when its form unloads).
    virtual void reset();

  protected:
    // Whether the visible earlier controls of the container cover all of that region.
    bool coveredWithin(const Rect& region);
    void touch();     // loads the form on first touch
    void changed();   // tells the front end that the control changed
    void fireClick(); // runs Click, if any
    static void fire(const Handler& handler);
    // The enabled state and the design caption, read without loading the form.
    bool enabledNow() const { return enabled_; }
    const std::string& designCaption() const { return design_.caption; }
    // Sets the enabled state of the design and of now (timers start disabled or enabled).
    void setDesignEnabled(bool enabled);
    // Runs after the enabled state changed (a timer starts or stops).
    virtual void enabledChanged() {}

  private:
    Form& form_;
    std::string name_;
    ControlKind kind_;
    Control* container_;
    struct Design {
        Rect rect;
        std::string caption;
        bool visible = true;
        bool enabled = true;
        Color foreColor = color::ButtonText;
        Color backColor = color::ButtonFace;
        Font font;
        MousePointer pointer = MousePointer::Default;
    } design_;
    Rect rect_;
    std::string caption_;
    Color foreColor_ = color::ButtonText;
    Color backColor_ = color::ButtonFace;
    Font font_;
    bool visible_ = true;
    bool enabled_ = true;
    Handler click_;
};

} // namespace morvane::ui
