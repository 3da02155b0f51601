#pragma once
// The rows a user sees ticked in a check-box list, in list order.

#include "ui/controls.h"

#include <string>
#include <vector>

namespace morvane::titleblocks::testing {

inline std::vector<std::string> ticked(ui::ListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i)
        if (list.selected(i))
            out.push_back(list.list(i));
    return out;
}

} // namespace morvane::titleblocks::testing
