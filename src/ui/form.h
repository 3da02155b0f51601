#pragma once
// A window of the program. A form class declares its controls in one place (name, kind,
// caption, container, twips rectangle, initial state) and its handlers as member functions
// named after control and event, so that a form's file reads like its window:
//
//     class Form6 : public ui::Form {
//     public:
//         explicit Form6(ui::Runtime& rt);
//         ui::Frame& Frame1 = add<ui::Frame>("Frame1", nullptr, ui::Rect{120, 120, 4000, 1500},
//                                            "速度");
//         ui::OptionButton& Option1 = add<ui::OptionButton>("Option1", &Frame1, ...);
//     protected:
//         void Load() override;
//     private:
//         void Option1_Click();
//     };

#include "ui/controls.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane::ui {

enum class WindowState { Normal, Minimized, Maximized };
enum class ShowMode { Modeless, Modal };
enum class BorderStyle { FixedSingle, FixedDialog, Sizable };

// How a window is framed, as designed: its border and the buttons of its title bar decide
// the items of its system menu and what the front end's title bar offers.
struct WindowStyle {
    BorderStyle border = BorderStyle::FixedSingle;
    bool minButton = true;
    bool maxButton = false;
};
// The styles of most dialogs: a fixed single or a dialog border, neither minimise nor maximise.
inline constexpr WindowStyle FixedSingleNoButtons{BorderStyle::FixedSingle, false, false};
inline constexpr WindowStyle FixedDialogNoButtons{BorderStyle::FixedDialog, false, false};

// A window's title bar and borders in twips: its outer size less these is its client area.
inline constexpr int WindowFrameWidth = 90;
inline constexpr int WindowFrameHeight = 420;

class Form {
  public:
    Form(Runtime& runtime, std::string name, std::string caption, Rect clientRect);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Runtime& runtime() const { return runtime_; }
    const std::string& name() const { return name_; }

    const std::string& caption();
    void setCaption(const std::string& caption);
    // Client-area geometry in twips; left and top are screen positions.
    Rect rect();
    void setRect(Rect rect);
    // Where the window really stands now (the user may have moved it, or the front end placed
    // it), as the front end tells; the form's own geometry when the front end does not show it.
    Rect screenPlace();
    int width() { return rect().width; }
    int height() { return rect().height; }

    // Load on first touch: any member, or any control of the form, loads it; Load runs once.
    bool loaded() const { return loaded_; }
    void load();
    // Shows the form (loading it first). Modal: returns when the form is hidden or unloaded.
    void show(ShowMode mode = ShowMode::Modeless);
    void hide();
    // Hides it, runs Unload, and discards its contents: every control goes back to its design
    // state and the next touch loads it again.
    void unload();
    // Shown now; reading it does not load the form.
    bool visible() const { return visible_; }
    bool modal() const { return modal_; }

    WindowState windowState();
    void setWindowState(WindowState state);
    bool topMost();
    void setTopMost(bool on);
    // The close box of the title bar; a form may refuse (see QueryUnload).
    void userClose();

    // The border and title-bar buttons; set in the form's constructor.
    const WindowStyle& windowStyle() const { return style_; }
    void setWindowStyle(const WindowStyle& style);

    // The items of the window's system menu; the last one is "关闭" (Close) at first. Only
    // what the window's style allows is listed ("最大化" only with a maximise button).
    std::vector<std::string> systemMenu();
    bool removeLastSystemMenuItem();
    bool closeButtonEnabled();

    // The buttons that Enter and Esc press (nullptr: none); set in the form's constructor.
    CommandButton* defaultButton() const { return default_; }
    void setDefaultButton(CommandButton* button) { default_ = button; }
    CommandButton* cancelButton() const { return cancel_; }
    void setCancelButton(CommandButton* button) { cancel_ = button; }
    // The user presses Enter or Esc in the window: the default or the cancel button is
    // clicked when the user could click it. False when no button took the key.
    bool userPressEnter();
    bool userPressEscape();

    // The control that has the keyboard focus (nullptr: none).
    Control* activeControl() const { return active_; }
    void setActiveControl(Control* control);

    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control* find(const std::string& name) const;
    std::vector<Control*> childrenOf(const Control* container) const;
    // Declared before `other` (earlier controls lie above later ones).
    bool declaredBefore(const Control* a, const Control* b) const;

    // Front end hooks: the toolkit-neutral runtime tells the front end what changed.
    void changed(Control* control); // nullptr: the form itself

  protected:
    template <class C, class... Args> C& add(const std::string& controlName, Args&&... args) {
        auto control = std::make_unique<C>(*this, controlName, std::forward<Args>(args)...);
        C& ref = *control;
        controls_.push_back(std::move(control));
        return ref;
    }

    // Handlers of the form itself; the defaults do nothing.
    virtual void Load() {}
    // Return false to refuse a close from the title bar.
    virtual bool QueryUnload() { return true; }
    virtual void Unload() {}

  private:
    Runtime& runtime_;
    std::string name_;
    Rect designRect_;
    std::string designCaption_;
    Rect rect_;
    std::string caption_;
    bool loaded_ = false;
    bool loading_ = false;
    bool visible_ = false;
    bool modal_ = false;
    bool topMost_ = false;
    WindowState state_ = WindowState::Normal;
    WindowStyle style_;
    std::vector<std::string> systemMenu_;
    CommandButton* default_ = nullptr;
    CommandButton* cancel_ = nullptr;
    Control* active_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
};

} // namespace morvane::ui
