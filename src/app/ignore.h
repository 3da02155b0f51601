#pragma once
// Errors ignored, one statement at a time. Automation calls and control assignments that fail
// are skipped and the next statement runs; a test whose own read fails counts as met. Each
// statement keeps its own failure scope: wrap single statements, never a whole procedure.
//
// Only failures are swallowed: cad::AutomationError, ui::PropertyError and any other
// std::exception. Ending the program (ui::EndProgram) is not an exception type and always
// passes through.

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace morvane::app {

// Runs one statement; a failure skips it.
template <class F> void skip(F&& statement) {
    try {
        std::forward<F>(statement)();
    } catch (const std::exception&) {
    }
}

// The value of a read, or `fallback` when the read fails.
template <class F, class T> auto valueOr(F&& read, T fallback) -> decltype(read()) {
    try {
        return std::forward<F>(read)();
    } catch (const std::exception&) {
        return fallback;
    }
}

// A condition that counts as met when its own read fails.
template <class F> bool metOrFailed(F&& condition) {
    try {
        return static_cast<bool>(std::forward<F>(condition)());
    } catch (const std::exception&) {
        return true;
    }
}

// The object a pointer holds; a missing one fails as a call on Nothing does. Use it within
// one expression: a reference kept from a temporary pointer outlives its object.
template <class T> T& need(const std::shared_ptr<T>& object) {
    if (!object)
        throw std::runtime_error("object variable not set");
    return *object;
}

} // namespace morvane::app
