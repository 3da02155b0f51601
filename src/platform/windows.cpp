/*
 * Keeps windows and their controls in one flat list, where a control is an entry with a nonzero
 * parent. Lookups run under one mutex and hand back copies, so no pointer into the list outlives
 * the lock. Callbacks are copied out under the lock and run after its release, because they may
 * call back into the table. Entries stay in creation order, which decides the first match of a
 * search and the order of a listing.
 */
#include "platform/windows.h"

#include <algorithm>
#include <utility>

namespace morvane::platform {

// The caller must hold mutex_. The pointer is good only until entries_ next changes, so it must
// not be kept past the lock.
const WindowTable::Entry* WindowTable::entry(WindowHandle window) const {
    for (const auto& e : entries_)
        if (e.handle == window)
            return &e;
    return nullptr;
}

WindowTable::Entry* WindowTable::entry(WindowHandle window) {
    // as_const picks the const overload; without it this function would call itself without end.
    return const_cast<Entry*>(std::as_const(*this).entry(window));
}

WindowHandle WindowTable::create(const std::string& title, const std::string& className,
                                 const std::string& ownerProcess,
                                 std::function<void()> onCloseRequest) {
    std::lock_guard lock(mutex_);
    // Handles only count up and are not reused, so a handle kept after destroy finds nothing
    // instead of a newer window.
    WindowHandle handle = next_++;
    entries_.push_back(Entry{handle, 0, title, className, ownerProcess, std::move(onCloseRequest)});
    return handle;
}

void WindowTable::destroy(WindowHandle window) {
    std::lock_guard lock(mutex_);
    // A window takes its children (and theirs) with it.
    std::vector<WindowHandle> doomed{window};
    // The list grows while it is walked, hence an index: push_back can invalidate iterators. With
    // window A, its child B and B's child C it goes {A}, {A, B}, {A, B, C}.
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (const auto& e : entries_)
            if (e.parent == doomed[i] && e.handle != 0)
                doomed.push_back(e.handle);
    std::erase_if(entries_, [&](const Entry& e) {
        return std::find(doomed.begin(), doomed.end(), e.handle) != doomed.end();
    });
}

bool WindowTable::exists(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    return window != 0 && entry(window) != nullptr;
}

WindowHandle WindowTable::findByTitle(const std::string& title) const {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
        if (e.parent == 0 && e.title == title)
            return e.handle;
    return 0;
}

std::string WindowTable::title(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    const Entry* e = entry(window);
    return e ? e->title : std::string();
}

std::string WindowTable::ownerProcess(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    const Entry* e = entry(window);
    return e ? e->owner : std::string();
}

bool WindowTable::postClose(WindowHandle window) {
    std::function<void()> onClose;
    {
        std::lock_guard lock(mutex_);
        const Entry* e = entry(window);
        if (!e || e->refuses)
            return false;
        // A copy, since the handler may destroy this very entry, and the stored function with it,
        // while it runs.
        onClose = e->onClose;
    }
    // Outside the lock: the owner usually destroys the window in answer.
    if (onClose)
        onClose();
    // True means the request was delivered, also to a window without a close handler; the window
    // may still exist.
    return true;
}

void WindowTable::setClickHandler(WindowHandle control, std::function<void()> onClick) {
    std::lock_guard lock(mutex_);
    if (Entry* e = entry(control))
        e->onClick = std::move(onClick);
}

bool WindowTable::click(WindowHandle control) {
    std::function<void()> onClick;
    {
        std::lock_guard lock(mutex_);
        const Entry* e = entry(control);
        const Entry* top = e ? entry(e->parent) : nullptr;
        if (!e || !e->onClick || (top && top->refuses))
            return false;
        onClick = e->onClick;
    }
    onClick();
    return true;
}

void WindowTable::setRefusesMessages(WindowHandle window, bool refuses) {
    std::lock_guard lock(mutex_);
    if (Entry* e = entry(window))
        e->refuses = refuses;
}

WindowHandle WindowTable::addChild(WindowHandle parent, const std::string& className,
                                   const std::string& text) {
    std::lock_guard lock(mutex_);
    const Entry* owner = entry(parent);
    if (!owner)
        return 0;
    WindowHandle handle = next_++;
    // The new Entry copies owner->owner before push_back can move the list and leave the owner
    // pointer dangling.
    entries_.push_back(Entry{handle, parent, text, className, owner->owner, nullptr});
    return handle;
}

std::vector<WindowHandle> WindowTable::children(WindowHandle parent) const {
    std::lock_guard lock(mutex_);
    std::vector<WindowHandle> result;
    // Top-level entries have parent 0, so without the test for 0 they would be listed as children
    // of "none".
    for (const auto& e : entries_)
        if (parent != 0 && e.parent == parent)
            result.push_back(e.handle);
    return result;
}

std::string WindowTable::className(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    const Entry* e = entry(window);
    return e ? e->className : std::string();
}

std::string WindowTable::text(WindowHandle window) const {
    std::function<std::string()> source;
    {
        std::lock_guard lock(mutex_);
        const Entry* e = entry(window);
        if (!e)
            return {};
        if (!e->textSource)
            return e->title;
        source = e->textSource;
    }
    // Outside the lock: the owner may look at its other windows while it computes the text.
    return source();
}

void WindowTable::setText(WindowHandle window, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (Entry* e = entry(window)) {
        e->title = text;
        // text() prefers a source over the title, so a source left in place would hide the fixed
        // text.
        e->textSource = nullptr;
    }
}

void WindowTable::setTextSource(WindowHandle window, std::function<std::string()> source) {
    std::lock_guard lock(mutex_);
    if (Entry* e = entry(window))
        e->textSource = std::move(source);
}

std::string WindowTable::statusBarPart(WindowHandle statusBar, int index) const {
    if (index < 0)
        return {};
    // text() takes the lock itself and the mutex is not recursive, so this method must not hold
    // it.
    std::string whole = text(statusBar);
    std::size_t start = 0;
    // Each pass moves start just behind the next tab. For "a\tb\tc" and index 2 it goes 0, 2, 4
    // and gives "c"; index 3 finds no third tab and gives "".
    for (int part = 0; part < index; ++part) {
        start = whole.find('\t', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    // For the last part find gives npos; npos - start is still longer than what remains, and
    // substr stops at the end.
    return whole.substr(start, whole.find('\t', start) - start);
}

WindowHandle WindowTable::findChild(WindowHandle parent, const std::string& className,
                                    const std::string& text) const {
    std::lock_guard lock(mutex_);
    // Compares the stored title; a text source is not asked, as that would run a callback under
    // the lock.
    for (const auto& e : entries_)
        if (parent != 0 && e.parent == parent && e.className == className && e.title == text)
            return e.handle;
    return 0;
}

std::vector<WindowHandle> WindowTable::topLevel() const {
    std::lock_guard lock(mutex_);
    std::vector<WindowHandle> result;
    for (const auto& e : entries_)
        if (e.parent == 0)
            result.push_back(e.handle);
    return result;
}

} // namespace morvane::platform
