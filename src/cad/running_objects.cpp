/*
 * Keeps a process-wide list of providers guarded by one mutex. Register appends an entry and hands
 * back a Registration whose id removes that entry on destruction. GetObject searches from the
 * newest entry back and asks the provider it finds, so whether the program runs is decided at each
 * call.
 */
#include "cad/running_objects.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace morvane::cad {
namespace {

struct Entry {
    long id;
    std::string key;
    RunningObjects::Provider provider;
};

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

// Built on first use, so static initialisation order does not matter. Callers hold tableMutex().
std::vector<Entry>& table() {
    static std::vector<Entry> t;
    return t;
}

void unregister(long id) {
    // Id 0 marks an empty or moved-from Registration; issued ids start at 1.
    if (id == 0)
        return;
    std::lock_guard lock(tableMutex());
    auto& t = table();
    t.erase(std::remove_if(t.begin(), t.end(), [id](const Entry& e) { return e.id == id; }),
            t.end());
}

} // namespace

RunningObjects::Registration::Registration(Registration&& other) noexcept : id_(other.id_) {
    other.id_ = 0;
}

RunningObjects::Registration&
RunningObjects::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        unregister(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

RunningObjects::Registration::~Registration() {
    unregister(id_);
}

RunningObjects::Registration RunningObjects::Register(const std::string& progId,
                                                      Provider provider) {
    static long nextId = 0;
    std::lock_guard lock(tableMutex());
    long id = ++nextId;
    table().push_back({id, platform::asciiLower(progId), std::move(provider)});
    return Registration(id);
}

ApplicationPtr RunningObjects::GetObject(const std::string& progId) {
    // Copied out so that the provider runs after the lock is released and may itself register or
    // look up without deadlock.
    Provider provider;
    {
        std::lock_guard lock(tableMutex());
        auto key = platform::asciiLower(progId);
        auto& t = table();
        auto it = std::find_if(t.rbegin(), t.rend(), [&](const Entry& e) { return e.key == key; });
        if (it != t.rend())
            provider = it->provider;
    }
    ApplicationPtr app = provider ? provider() : nullptr;
    if (!app)
        throw AutomationError("GetObject: no running object for " + progId);
    return app;
}

} // namespace morvane::cad
