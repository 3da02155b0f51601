#pragma once
// The rows a list shows, top to bottom: a list box, a combo box's list, a file list box.

#include <string>
#include <vector>

namespace morvane::tests {

template <class List> std::vector<std::string> rows(List& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i)
        out.push_back(list.list(i));
    return out;
}

// The ticked rows of a list box with check boxes, top to bottom.
template <class List> std::vector<std::string> tickedRows(List& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i)
        if (list.selected(i))
            out.push_back(list.list(i));
    return out;
}

} // namespace morvane::tests
