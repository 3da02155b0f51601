#pragma once
// The bounds check of the lists' row positions.

#include "ui/control.h"

#include <string>

namespace morvane::ui {

inline void checkIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw PropertyError("list index out of bounds: " + std::to_string(index));
}

} // namespace morvane::ui
