#pragma once
// Errors ignored, one statement at a time. Automation calls and control assignments that fail
// are skipped and the next statement runs; a test whose own read fails counts as met. Each
// statement keeps its own failure scope: wrap single statements, never a whole procedure.
//
// Only the failures the services below signal are swallowed (platform::ServiceError: the CAD
// program's cad::AutomationError, a control's ui::PropertyError, the printer's status text).
// Any other exception is a fault of the program itself and passes through to the composition
// root, as does ending the program (ui::EndProgram, no exception type at all).

#include "cad/automation.h"
#include "platform/service_error.h"

#include <memory>
#include <utility>

namespace morvane::app {

// Runs one statement; a failure skips it.
template <class F> void skip(F&& statement) {
    try {
        std::forward<F>(statement)();
    } catch (const platform::ServiceError&) {
    }
}

// The value of a read, or `fallback` when the read fails.
template <class F, class T> auto valueOr(F&& read, T fallback) -> decltype(read()) {
    try {
        return std::forward<F>(read)();
    } catch (const platform::ServiceError&) {
        return fallback;
    }
}

// A condition that counts as met when its own read fails.
template <class F> bool metOrFailed(F&& condition) {
    try {
        return static_cast<bool>(std::forward<F>(condition)());
    } catch (const platform::ServiceError&) {
        return true;
    }
}

// The object a pointer holds; a missing one (an earlier read that failed and was ignored)
// fails as a call on Nothing does. Use it within one expression: a reference kept from a
// temporary pointer outlives its object.
template <class T> T& need(const std::shared_ptr<T>& object) {
    if (!object)
        throw cad::AutomationError("object variable not set");
    return *object;
}

} // namespace morvane::app
