#pragma once
// The table of top-level windows of the desktop, as other programs (the built-in hosts)
// register them: found by title, closed by a posted request, with their owning process name
// and their child controls (class name and text).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace morvane::platform {

using WindowHandle = std::int64_t; // 0: none

class WindowTable {
  public:
    // A close request posted to a window is delivered to its owner at once.
    WindowHandle create(const std::string& title, const std::string& className,
                        const std::string& ownerProcess, std::function<void()> onCloseRequest);
    void destroy(WindowHandle window);
    bool exists(WindowHandle window) const;
    // Exact title; the first created of that title; 0 when none.
    WindowHandle findByTitle(const std::string& title) const;
    std::string title(WindowHandle window) const;
    std::string ownerProcess(WindowHandle window) const;
    // False when the window is gone or its owner refuses messages (a test switch).
    bool postClose(WindowHandle window);
    void setRefusesMessages(WindowHandle window, bool refuses);

    // Child controls ("Button", "msctls_statusbar32", ...), in the order they were added.
    WindowHandle addChild(WindowHandle parent, const std::string& className,
                          const std::string& text);
    std::vector<WindowHandle> children(WindowHandle parent) const;
    std::string className(WindowHandle window) const;
    std::string text(WindowHandle window) const;
    void setText(WindowHandle window, const std::string& text);
    // A control whose text its owner computes when it is read (a live status, such as a save
    // progress that moves on the clock); setText replaces the source by a fixed text.
    void setTextSource(WindowHandle window, std::function<std::string()> source);
    // A status bar's parts are its text split by '\t', numbered from 0 as the status bar
    // message numbers them (index 3 is the fourth part); "" when there is no such part.
    std::string statusBarPart(WindowHandle statusBar, int index) const;
    // A button's click as its owner handles it (a posted BM_CLICK); false when the control is
    // gone, has no handler or its owner refuses messages.
    void setClickHandler(WindowHandle control, std::function<void()> onClick);
    bool click(WindowHandle control);
    // The first direct child of that class and text; 0 when none.
    WindowHandle findChild(WindowHandle parent, const std::string& className,
                           const std::string& text) const;

    // Top-level windows in creation order.
    std::vector<WindowHandle> topLevel() const;

  private:
    struct Entry {
        WindowHandle handle;
        WindowHandle parent;
        std::string title;
        std::string className;
        std::string owner;
        std::function<void()> onClose;
        bool refuses = false;
        std::function<std::string()> textSource{};
        std::function<void()> onClick{};
    };
    const Entry* entry(WindowHandle window) const;
    Entry* entry(WindowHandle window);
    // Every call comes from the program's thread (the built-in hosts move on the clock, on no
    // thread of their own); the lock only keeps each call whole, and callbacks run outside it.
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    WindowHandle next_ = 0x10010;
};

} // namespace morvane::platform
