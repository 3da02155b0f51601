#pragma once
// The window-control runtime: forms and their controls, toolkit-neutral.
//
// Settings live in the controls, and assigning a control runs its handler (the cascade rule):
// - a check box assigned a value different from its current one runs Click before the
//   assignment returns; the same value runs nothing;
// - an option button switched on while off runs Click; switching one off, or on again, runs
//   nothing; the other options of its container go off without handlers;
// - assigning a combo box's list index runs Click, assigning its text runs only Change;
// - assigning a folder list box's path runs Change;
// - nested handlers run to their end before the outer one goes on.
//
// Touching any member of a control loads its form first (the form's Load handler runs then).

#include "platform/service_error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane::ui {

class Form;
class Runtime;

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

class CheckBox : public Control {
  public:
    CheckBox(Form& form, std::string name, Control* container, Rect rect, std::string caption);
    int value();              // 0 unticked, 1 ticked, 2 greyed
    void setValue(int value); // runs Click when the value changes
    bool ticked() { return value() == 1; }
    void userClick() override;
    void reset() override;

  private:
    int value_ = 0;
};

class OptionButton : public Control {
  public:
    OptionButton(Form& form, std::string name, Control* container, Rect rect, std::string caption);
    bool value();
    // On while off: the others of the container go off, then Click runs. Off: nothing runs.
    void setValue(bool on);
    void userClick() override;
    void reset() override;

  private:
    bool value_ = false;
};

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

class TextBox : public Control {
  public:
    TextBox(Form& form, std::string name, Control* container, Rect rect, std::string text);
    const std::string& text();
    void setText(const std::string& text); // runs Change when the text differs
    void onChange(Handler handler) { change_ = std::move(handler); }
    void userType(const std::string& text);
    void reset() override;

  private:
    std::string text_;
    Handler change_;
};

class Label : public Control {
  public:
    Label(Form& form, std::string name, Control* container, Rect rect, std::string caption);
};

class Frame : public Control {
  public:
    Frame(Form& form, std::string name, Control* container, Rect rect, std::string caption);
};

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

// The common-dialog control: no window of its own; it shows the system's common dialogs.
class CommonDialog : public Control {
  public:
    CommonDialog(Form& form, std::string name);
    // The printer dialog with its default settings, over the installed printers; nothing is
    // read back.
    void ShowPrinter(const std::vector<std::string>& printers);
};

class CommandButton : public Control {
  public:
    CommandButton(Form& form, std::string name, Control* container, Rect rect, std::string caption);
    // Runs Click as code does (VB's `button.Value = True`), whatever its state.
    void press();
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

class Timer : public Control {
  public:
    Timer(Form& form, std::string name, int intervalMs, bool enabled);
    ~Timer() override;
    int interval();
    void setInterval(int ms); // 0 stops it
    // Enabled and interval above 0: fires every interval while events are processed.
    void onTimer(Handler handler) { timer_ = std::move(handler); }
    // Milliseconds of the runtime's clock at which it fires next (-1: not running).
    std::int64_t nextDue() const { return due_; }
    void fire(); // runs the handler and schedules the next tick
    void reset() override;

  protected:
    void enabledChanged() override { reschedule(); }

  private:
    friend class Runtime;
    friend class Form;
    void reschedule();
    int interval_;
    int designInterval_;
    bool designEnabled_;
    std::int64_t due_ = -1;
    bool firing_ = false; // a tick never re-enters its own handler
    Handler timer_;
};

class MenuItem : public Control {
  public:
    MenuItem(Form& form, std::string name, Control* parentMenu, std::string caption);
    bool checked();
    void setChecked(bool on);
    void reset() override;

  private:
    bool checked_ = false;
};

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

// The folder list of a folder: assigning its path runs Change.
class DirListBox : public Control {
  public:
    DirListBox(Form& form, std::string name, Control* container, Rect rect);
    const std::string& path();
    // Runs Change every time; a folder that does not exist is refused with PropertyError.
    void setPath(const std::string& nativePath);
    void onChange(Handler handler) { change_ = std::move(handler); }
    void refresh();
    void reset() override;

  private:
    std::string path_;
    Handler change_;
};

// The files of one folder matching a Windows-style pattern ("*.*", "*.dwg;*.dxf").
class FileListBox : public Control {
  public:
    FileListBox(Form& form, std::string name, Control* container, Rect rect);
    const std::string& path();
    // Re-reads the folder; a folder that does not exist is refused with PropertyError.
    void setPath(const std::string& nativePath);
    const std::string& pattern();
    void setPattern(const std::string& pattern); // re-reads the folder
    void refresh();                              // re-reads the folder
    int listCount();
    std::string list(int index); // the file name, without folder
    void reset() override;

  private:
    void reread();
    std::string path_;
    std::string pattern_ = "*.*";
    std::vector<std::string> files_;
};

} // namespace morvane::ui
